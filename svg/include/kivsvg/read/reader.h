// From SVG text, plain or compressed with gzip, to a document. Separate readers may run in separate threads.

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/set.h>
#include <kiv/core/stream.h>
#include <kivsvg/dom/document.h>
#include <kivsvg/read/xml.h>

namespace kivsvg {

enum TSVGReadOption : uint8_t {
  roKeepForeign,       // Elements of other namespaces become TSVGForeignElement instead of being dropped.
  roKeepComments,      // Has no effect: comments are never kept.
  roPreserveSpace,     // Text that is only white space is kept outside text elements too.
  roExternalEntities,  // Declaring external entities is no error. They are still not fetched.
};

using TSVGReadOptions = kiv::TSet<TSVGReadOption>;

// Every call raises ESVGRead for a document that is malformed or refused, and lets stream errors through.
class TSVGReader {
 public:
  TSVGReadOptions Options;

  // The file name becomes the document's BaseURI.
  std::unique_ptr<TSVGDocument> ReadFromFile(std::string_view fileName) const;

  // Reads from the beginning, wherever the stream stands.
  std::unique_ptr<TSVGDocument> ReadFromStream(kiv::TStream& stream) const;
  std::unique_ptr<TSVGDocument> ReadFromString(std::string_view data) const;
  std::unique_ptr<TSVGDocument> ReadFromXML(const TXMLDocument& xml) const;

 private:
  std::unique_ptr<TSVGElement> BuildElement(const TXMLNode& node) const;
  void BuildChildren(const TXMLNode& node, TSVGElement& element) const;
};

// The same without options.
std::unique_ptr<TSVGDocument> ReadSVGFile(std::string_view fileName);
std::unique_ptr<TSVGDocument> ReadSVGStream(kiv::TStream& stream);
std::unique_ptr<TSVGDocument> ReadSVGString(std::string_view data);

// Null, and no exception, unless the URI holds an SVG document that can be read.
std::unique_ptr<TSVGDocument> ReadSVGDataURI(std::string_view uri);

// Data URIs (RFC 2397). The head is what stands before the comma, in lower case and without blanks; the body
// is decoded, and empty if it cannot be. A URI without a media type may hold SVG.
bool SVGIsDataURI(std::string_view text);
std::string SVGDataURIHead(std::string_view uri);
bool SVGDataURIHoldsSVG(std::string_view uri);
std::string SVGDataURIBody(std::string_view uri);
std::string DecodedBase64(std::string_view data);

// The content of the first gzip member (RFC 1952), whose checksum is not verified; or `data` itself if it is
// not gzip or is damaged. Raises ESVGRead beyond MaxDocumentBytes.
std::string SVGInflated(std::string_view data);

// Whether the internal subset of the document type plainly declares an external entity. This only looks at
// the bytes; the parser catches what it misses.
bool SVGDeclaresExternalEntity(std::string_view data);

// Adds the CSS sheets that xml-stylesheet instructions name, other than alternate ones.
void SVGCollectStyleSheetHrefs(const TXMLDocument& xml, TSVGDocument& document);

// The value of name="value" in the data of a processing instruction, or empty text.
std::string_view SVGPseudoAttribute(std::string_view data, std::string_view name);

// Whether it is text, tspan or textPath, in which white space is kept.
bool IsSVGTextContentElement(const TSVGElement& element);

}  // namespace kivsvg
