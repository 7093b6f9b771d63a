// An API as Pascal will see it: types and services under legal, unique names.

#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <kivcodegen/names.h>
#include <kivcodegen/openapi.h>
#include <kivcodegen/settings.h>

namespace kivcodegen {

enum TPascalKind : uint8_t {
  pkBoolean,
  pkInteger,
  pkInt64,
  pkDateTime,
  pkSingle,
  pkDouble,
  pkString,
  pkEnum,
  pkStruct,
  pkArray,
  pkOther
};

constexpr bool IsSimple(TPascalKind kind) { return kind <= pkString; }

enum TNameType : uint8_t { ntSchema, ntPascal };

struct TTypeEntry;

struct TModelField {
  std::string JsonName;
  std::string PascalName;
  const TTypeEntry* Type = nullptr;
  bool Written = true;  // False where only a server may send it, and no server is generated.
};

struct TEnumValue {
  std::string Text;
  std::string PascalName;
};

struct TTypeEntry {
  std::string SchemaName;  // Empty for a built-in type, an array or an enumeration.
  std::string PascalName;
  TPascalKind Kind = pkOther;
  bool NeedsQualifier = false;  // See rtmQualify.

  // The stem of the routines that convert it, Codec + "FromJson" and Codec + "ToJson", or of an enumeration's
  // texts.
  std::string Codec;

  const TTypeEntry* Element = nullptr;  // Of an array.
  const TTypeEntry* AliasOf = nullptr;  // The built-in type that a schema without properties stands for.
  std::vector<TModelField> Fields;      // Of a structure.
  std::vector<TEnumValue> Values;       // Of an enumeration; the first stands for "not set".
};

// The types of an API. An entry keeps its address; an array comes after its element.
class TTypeTable {
 public:
  size_t GetSchemaTypeCount() const { return FTypes.size(); }
  const TTypeEntry& GetSchemaType(size_t index) const { return FTypes.at(index); }
  const std::deque<TTypeEntry>& Types() const { return FTypes; }

 protected:
  std::deque<TTypeEntry> FTypes;
};

enum TParamLocation : uint8_t { plQuery, plOther };

struct TModelServiceMethodParam {
  std::string Name;      // "aFileId"
  std::string WireName;  // "fileId"
  const TTypeEntry* Type = nullptr;
  TParamLocation Location = plQuery;
  bool Optional = false;
  std::string Default;  // Of an optional one, as a Pascal constant. That value is not sent.

  const std::string& TypeName() const { return Type->PascalName; }
  TParamLocation GetLocation() const { return Location; }
};

// Fixed text of a path, and the variable that follows it, if one does.
struct TPathPiece {
  std::string Text;
  int ParamIndex = -1;
  bool KeepsSlashes = false;  // It was written {+name}.
};

struct TModelServiceMethod {
  std::string Name;
  std::string AsyncName;  // With AsyncCalls.
  std::string Verb;
  std::vector<TPathPiece> Path;
  std::vector<TModelServiceMethodParam> Params;  // Those of the path, the required, then the optional.
  const TTypeEntry* RequestBodyType = nullptr;
  const TTypeEntry* ResultType = nullptr;

  // The name of the result's type; empty if there is no result.
  std::string GetResultType(TNameType nameType) const;

  bool HasOptionalParams() const { return !Params.empty() && Params.back().Optional; }
  size_t GetParamCount() const { return Params.size(); }
  const TModelServiceMethodParam& GetParam(size_t index) const { return Params.at(index); }
};

struct TModelService {
  std::string Name;      // "Files"
  std::string FullName;  // "FilesService"
  std::vector<TModelServiceMethod> Methods;

  std::string GetServiceInterfaceName() const { return "I" + FullName; }
  size_t GetMethodCount() const { return Methods.size(); }
  const TModelServiceMethod& GetMethod(size_t index) const { return Methods.at(index); }
};

class TApiModel : public TTypeTable {
 public:
  // Borrows the document. The model is empty until the four steps below have run, in their order.
  TApiModel(const TOpenAPI& api, TGeneratorSettings settings);
  TApiModel(const TApiModel&) = delete;
  TApiModel& operator=(const TApiModel&) = delete;

  TGeneratorSettings Settings;

  // The steps raise ECodeGen for a reference to a schema that does not exist. Without `serverCode`, read-only
  // properties are never written. An operation that the map does not name goes by its id; none is ever
  // dropped.
  void RegisterBuiltInTypes();
  void BuildSchemaTypes(bool serverCode);
  void ApplyServiceMap(const kiv::TStrings& map);
  void BuildServices();

  const TOpenAPI& Api() const { return FApi; }
  size_t GetServiceCount() const { return FServices.size(); }
  const TModelService& GetService(size_t index) const { return FServices.at(index); }
  const std::vector<TModelService>& Services() const { return FServices; }

  // What the generated units declare or rely on at their top level.
  const TNameScope& GlobalNames() const { return FGlobals; }

 private:
  // Each operation with its method's name.
  using TOperationList = std::vector<std::pair<const TOperation*, std::string>>;

  TTypeEntry& DeclareSchema(const TSchema& schema, std::string_view name, const TNameScope& reserved);
  std::vector<TModelField> BuildFields(const TSchema& schema, const TTypeEntry& owner, bool serverCode);
  const TTypeEntry& TypeOf(const TSchema& schema);
  const TTypeEntry& BuiltInTypeOf(const TSchema& schema) const;
  const TTypeEntry& SchemaType(std::string_view name) const;
  const TTypeEntry& ArrayOf(const TTypeEntry& element);
  const TTypeEntry& DeclareEnum(const TSchema& property, const TTypeEntry& owner);

  std::vector<std::pair<std::string, TOperationList>> GroupOperations() const;
  TModelService DeclareService(std::string_view name);
  void BuildMethods(TModelService& service, const TOperationList& operations) const;
  void BuildParams(TModelServiceMethod& method, const TOperation& operation, const TNameScope& members) const;

  const TOpenAPI& FApi;
  TNameScope FGlobals;
  kiv::TStringMap<const TTypeEntry*> FBuiltIns;  // By codec.
  kiv::TStringMap<const TTypeEntry*> FSchemas;   // By the schema's name.
  kiv::TStringMap<const TTypeEntry*> FArrays;    // By the element's Pascal name and codec.
  kiv::TStringMap<std::string> FServiceMap;
  std::vector<TModelService> FServices;
};

}  // namespace kivcodegen
