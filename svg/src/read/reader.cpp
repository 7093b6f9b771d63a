/*
 * Turns SVG input into a document tree. File, stream and string all end in ReadFromString, which
 * inflates gzip, refuses external entities unless the options allow them, and parses the XML;
 * ReadFromXML then builds the elements from the top down. Input that is refused ends in an
 * exception, not in an empty document. The style sheets named by processing instructions are
 * gathered last.
 */
#include <kivsvg/read/reader.h>

#include <kiv/core/filestream.h>
#include <kivsvg/dom/classes.h>
#include <kivsvg/limits.h>
#include <kivsvg/types/scanner.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

constexpr std::string_view SVGNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view XLinkNamespace = "http://www.w3.org/1999/xlink";

std::string ReadRest(kiv::TStream& stream) {
  std::string data;
  uint8_t buffer[16384];
  while (const size_t count = stream.Read(buffer)) {
    // Checked before appending, so `data` stays within the limit however long the stream is.
    if (data.size() + count > MaxDocumentBytes) throw ESVGRead(SErrDocumentTooLarge);
    data.append(reinterpret_cast<const char*>(buffer), count);
  }
  return data;
}

void CopyAttributes(const TXMLNode& node, TSVGElement& element) {
  for (const auto& [name, value] : node.Attributes) {
    // An xlink:href is stored as "href", whatever prefix the text binds to that namespace; names
    // outside it keep their prefix.
    element.SetAttribute(name->NamespaceURI == XLinkNamespace ? name->LocalName : name->QualifiedName, value);
  }
}

}  // namespace

std::unique_ptr<TSVGDocument> TSVGReader::ReadFromFile(std::string_view fileName) const {
  kiv::TFileStream stream(fileName);
  auto document = ReadFromString(ReadRest(stream));
  document->BaseURI = fileName;
  return document;
}

std::unique_ptr<TSVGDocument> TSVGReader::ReadFromStream(kiv::TStream& stream) const {
  // Reads from the beginning wherever the stream stood, so it has to be one that can seek.
  stream.SetPosition(0);
  return ReadFromString(ReadRest(stream));
}

std::unique_ptr<TSVGDocument> TSVGReader::ReadFromString(std::string_view data) const {
  // Inflating comes first, since the entity scan could not read compressed bytes.
  const std::string text = SVGInflated(data);
  const bool tolerant = Options.Contains(roExternalEntities);
  if (!tolerant && SVGDeclaresExternalEntity(text)) throw ESVGRead(SErrExternalEntity);
  return ReadFromXML(TXMLDocument(text, tolerant));
}

std::unique_ptr<TSVGDocument> TSVGReader::ReadFromXML(const TXMLDocument& xml) const {
  auto document = std::make_unique<TSVGDocument>();
  document->ReserveIDs(xml.ElementCount());  // Growing the index is a large part of reading a large tree.
  document->SetRoot(BuildElement(xml.Root()));
  if (!document->Root()) throw ESVGRead(SErrRootNotSVG);
  BuildChildren(xml.Root(), *document->Root());
  SVGCollectStyleSheetHrefs(xml, *document);
  return document;
}

std::unique_ptr<TSVGElement> TSVGReader::BuildElement(const TXMLNode& node) const {
  const TXMLName& name = *node.Name;
  // A name without a namespace passes for SVG, so a root that declares none is still read.
  const bool foreign = !name.NamespaceURI.empty() && name.NamespaceURI != SVGNamespace;
  if (foreign && !Options.Contains(roKeepForeign)) return nullptr;
  std::unique_ptr<TSVGElement> element =
      foreign ? std::make_unique<TSVGForeignElement>(name.LocalName, name.NamespaceURI)
              : CreateSVGElement(name.LocalName);
  CopyAttributes(node, *element);
  return element;
}

// A foreign child that BuildElement drops takes its whole subtree with it. Text of white space
// alone is kept only directly inside the text elements or with roPreserveSpace.
void TSVGReader::BuildChildren(const TXMLNode& node, TSVGElement& element) const {
  const bool keepsSpace = Options.Contains(roPreserveSpace) || IsSVGTextContentElement(element);
  for (const TXMLNode& child : node.Children) {
    if (child.Name) {
      // From the top down, so that each id is registered as it arrives.
      if (auto built = BuildElement(child)) BuildChildren(child, element.AppendChild(std::move(built)));
    } else if (keepsSpace || !kiv::Trim(child.Text).empty()) {
      element.AppendChild(std::make_unique<TSVGTextNode>(child.Text));
    }
  }
}

std::unique_ptr<TSVGDocument> ReadSVGFile(std::string_view fileName) {
  return TSVGReader().ReadFromFile(fileName);
}
std::unique_ptr<TSVGDocument> ReadSVGStream(kiv::TStream& stream) {
  return TSVGReader().ReadFromStream(stream);
}
std::unique_ptr<TSVGDocument> ReadSVGString(std::string_view data) {
  return TSVGReader().ReadFromString(data);
}

bool SVGDeclaresExternalEntity(std::string_view data) {
  // Without a DOCTYPE the inner search gives npos, and a search from there finds nothing, so a "["
  // elsewhere does not count.
  const size_t open = data.find('[', data.find("<!DOCTYPE"));
  if (open == data.npos) return false;
  const std::string_view subset = data.substr(open, data.find(']', open) - open);
  for (size_t start = 0, end = 0; (start = subset.find("<!ENTITY", end)) != subset.npos;) {
    end = subset.find('>', start);
    const std::string_view declaration = subset.substr(start, end - start);
    if (kiv::Contains(declaration, "SYSTEM") || kiv::Contains(declaration, "PUBLIC")) return true;
  }
  return false;
}

void SVGCollectStyleSheetHrefs(const TXMLDocument& xml, TSVGDocument& document) {
  for (const auto& [target, data] : xml.Instructions()) {
    if (!kiv::SameText(target, "xml-stylesheet")) continue;
    if (kiv::SameText(SVGPseudoAttribute(data, "alternate"), "yes")) continue;
    const std::string_view type = SVGPseudoAttribute(data, "type");
    // A missing type reads as empty text and is taken for CSS.
    if (IsKeyword(type, "") || IsKeyword(type, "text/css"))
      document.AddStyleSheetHref(SVGPseudoAttribute(data, "href"));
  }
}

std::string_view SVGPseudoAttribute(std::string_view data, std::string_view name) {
  for (size_t at = data.find(name); at != data.npos; at = data.find(name, at + 1)) {
    // Only a whole name counts: in mytype="a" type="b" the first hit for "type" follows a "y" and
    // is passed over.
    if (at > 0 && !SVGIsWsp(data[at - 1])) continue;
    TSVGScanner scanner(data.substr(at + name.size()));
    scanner.SkipWsp();
    if (!scanner.SkipChar('=')) continue;
    scanner.SkipWsp();
    // Kept before it is skipped, as the value ends at the same kind of quote; without a closing
    // one it runs to the end.
    const char quote = scanner.Current();
    if (!scanner.SkipChar('"') && !scanner.SkipChar('\'')) return {};
    return scanner.Rest().substr(0, scanner.Rest().find(quote));
  }
  return {};
}

bool IsSVGTextContentElement(const TSVGElement& element) {
  return element.Kind() == ekText || element.Kind() == ekTSpan || element.Kind() == ekTextPath;
}

}  // namespace kivsvg
