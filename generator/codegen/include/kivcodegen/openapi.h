// The part of an OpenAPI 3.1 document that code is generated from. It covers what the Discovery conversion
// writes: no allOf or oneOf, and no references to other files.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/json/json.h>
#include <trevi/types.h>

namespace kivcodegen {

class ECodeGen : public trevi::ETrevi {
 public:
  using ETrevi::ETrevi;
};

// A named schema, a property, an array's element or the type of a parameter.
struct TSchema {
  std::string Name;  // Of a named schema or a property.
  std::string Ref;   // The name of the schema that it stands for.
  std::string Type;
  std::string Format;
  std::string Default;  // As text.
  bool ReadOnly = false;
  std::vector<std::string> Enum;
  std::vector<TSchema> Properties;
  std::vector<TSchema> Items;  // None or one.
};

struct TParameter {
  std::string Name;
  bool InPath = false;
  bool Required = false;
  TSchema Schema;
};

struct TOperation {
  std::string Id;
  std::string Verb;  // In upper case.
  std::string Path;
  std::vector<TParameter> Parameters;
  std::string RequestRef;  // The names of schemas; empty for none.
  std::string ResponseRef;
};

struct TComponents {
  std::vector<TSchema> Schemas;
};

// Everything keeps the order of the document.
struct TOpenAPI {
  std::string ServerUrl;
  std::vector<TOperation> Operations;
  std::optional<TComponents> Components;
};

struct TOpenAPIReader {
  // Raises ECodeGen for a reference that points anywhere but at the document's schemas.
  static TOpenAPI Read(const kiv::TJsonObject& document);

  // Also raises kiv::EJsonSyntaxError, and ECodeGen if the text is not an object.
  static TOpenAPI ReadFromString(std::string_view text);
};

}  // namespace kivcodegen
