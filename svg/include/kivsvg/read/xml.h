// A small XML tree, without comments and with entities expanded. Nothing outside the text is ever fetched.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stringmap.h>
#include <kivsvg/types/basics.h>

namespace kivsvg {

// A document is refused, or is beyond the limits of <kivsvg/limits.h>.
class ESVGRead : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

// A document is not well-formed.
class EXMLError : public ESVGRead {
 public:
  using ESVGRead::ESVGRead;
};

struct TXMLName {
  std::string QualifiedName;  // As written, such as "xlink:href".
  std::string LocalName;
  std::string NamespaceURI;
};

struct TXMLAttribute {
  const TXMLName* Name;
  std::string Value;
};

// An element, or one whole run of text or CDATA.
struct TXMLNode {
  const TXMLName* Name = nullptr;  // Null for text.
  std::string Text;
  std::vector<TXMLAttribute> Attributes;  // Without the namespace declarations.
  std::vector<TXMLNode> Children;
};

struct TXMLInstruction {
  std::string Target;
  std::string Data;
};

class TXMLDocument {
 public:
  // Parses text in UTF-16 or any ASCII-based encoding that iconv knows. Raises EXMLError or ESVGRead. If
  // external entities are tolerated, they stand for nothing.
  explicit TXMLDocument(std::string_view data, bool toleratesExternalEntities = false);
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  const TXMLNode& Root() const { return FTop.Children.front(); }

  // The processing instructions outside the root.
  const std::vector<TXMLInstruction>& Instructions() const { return FInstructions; }

  // How many elements the tree holds, the root among them.
  size_t ElementCount() const { return FElementCount; }

 private:
  class TBuilder;

  kiv::TStringMap<TXMLName> FNames;
  TXMLNode FTop;
  std::vector<TXMLInstruction> FInstructions;
  size_t FElementCount = 0;
};

}  // namespace kivsvg
