// From operations to services and their methods.

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kivcodegen/model.h>
#include <trevi/servicemap.h>

#include "literal.h"
#include "pairs.h"
#include "vocabulary.h"

namespace kivcodegen {
namespace {

using kiv::Concat;

// Takes the text up to the next "{name}" off a path template, with that variable; its name is empty if there
// is none.
TPathPiece TakePiece(std::string_view& path, std::string_view& variable) {
  const size_t open = path.find('{');
  // If there is no "{", the search starts at npos and fails too, so this one test covers a missing
  // and an unclosed brace.
  const size_t close = path.find('}', open);
  if (close == path.npos) {
    variable = {};
    // Emptying the path is what ends the caller's loop.
    return {std::string(std::exchange(path, {}))};
  }
  // For "v1/{+name}:copy" the piece is "v1/" with KeepsSlashes set, the variable is "name", and
  // ":copy" stays in the path. Reading open + 1 is within bounds because a "}" follows.
  TPathPiece piece{.Text = std::string(path.substr(0, open)), .KeepsSlashes = path[open + 1] == '+'};
  variable = path.substr(0, close).substr(open + (piece.KeepsSlashes ? 2 : 1));
  path.remove_prefix(close + 1);
  return piece;
}

// The path without its "." segments, which name the place they stand in (RFC 3986, 5.2.4): a document may
// write them to keep apart two operations on one path.
std::string WithoutDotSegments(std::string_view path) {
  std::string result;
  for (size_t i = 0; i < path.size();) {
    // "/v1/./files" becomes "/v1/files", while "/.hidden" and "/.." stay as they are. The size
    // test comes first and guards the index after it.
    if (path.substr(i).starts_with("/.") && (i + 2 == path.size() || path[i + 2] == '/')) {
      i += 2;
    } else {
      result += path[i++];
    }
  }
  return result;
}

// What an optional parameter has when the caller leaves it out. For a Boolean, an integer or a string that is
// the server's own default, so that every other value can be sent.
std::string DefaultOf(const TSchema& schema, TPascalKind kind, bool delphiCode) {
  if (kind == pkBoolean) return schema.Default == "true" ? "True" : "False";
  // Text that does not parse as a 32-bit integer, the empty one included, counts as 0.
  if (kind == pkInteger) return std::to_string(kiv::ParseIntOr<int32_t>(schema.Default, 0));
  return kind == pkDouble ? "0" : PascalString(schema.Default, delphiCode);
}

}  // namespace

std::string TModelServiceMethod::GetResultType(TNameType nameType) const {
  if (ResultType == nullptr) return {};
  return nameType == ntPascal ? ResultType->PascalName : ResultType->SchemaName;
}

void TApiModel::ApplyServiceMap(const kiv::TStrings& map) { FServiceMap = PairsOf(map); }

void TApiModel::BuildServices() {
  const auto groups = GroupOperations();
  // All services are declared before any method is built, so method names are claimed against the
  // type names of every service. It also means that FServices no longer grows while BuildMethods
  // holds a reference into it.
  for (const auto& [name, operations] : groups) FServices.push_back(DeclareService(name));
  for (size_t i = 0; i < groups.size(); ++i) BuildMethods(FServices[i], groups[i].second);
}

std::vector<std::pair<std::string, TApiModel::TOperationList>> TApiModel::GroupOperations() const {
  std::vector<std::pair<std::string, TOperationList>> groups;
  kiv::TTextMap<size_t> indexes;
  for (const TOperation& operation : FApi.Operations) {
    const std::string* mapped = kiv::FindValue(FServiceMap, operation.Id);
    std::string service;
    std::string method;
    trevi::ParseOperationId(mapped != nullptr ? *mapped : operation.Id, service, method);
    service = PascalCase(service);
    method = PascalCase(method);
    // An id may yield no service or no method. The method is then named after the verb, so GET
    // gives "Get".
    if (service.empty()) service = "Default";
    if (method.empty()) method = PascalCase(kiv::LowerCase(operation.Verb));

    // The position is recorded before the group is appended, when groups.size() is exactly the
    // index it will get. Groups thus keep the order in which their services first appear.
    const auto [index, isNew] = indexes.try_emplace(service, groups.size());
    if (isNew) groups.emplace_back(service, TOperationList());
    groups[index->second].second.emplace_back(&operation, method);
  }
  return groups;
}

TModelService TApiModel::DeclareService(std::string_view name) {
  const std::string prefix = PascalCase(Settings.ServiceNamePrefix);
  const std::string suffix = PascalCase(Settings.ServiceNameSuffix);
  // A name is accepted only if all four derived names are free. With the default affixes, Files
  // needs IFilesService, TFilesServiceImpl, TFilesServiceHandler and TFilesResource; if one is
  // taken, Files_ is tried next. The affixes are views of temporary strings, which live until
  // Claim returns.
  const std::string claimed =
      FGlobals.Claim(name, {{"I" + prefix, suffix},
                            {"T" + prefix, suffix + "Impl"},
                            {"T" + prefix, suffix + "Handler"},
                            {"T", "Resource"}});  // Its wrapper in a compatibility unit.
  return {.Name = claimed, .FullName = Concat(prefix, claimed, suffix)};
}

void TApiModel::BuildMethods(TModelService& service, const TOperationList& operations) const {
  TNameScope members(&FGlobals);
  members.ReserveAll(MemberNames);
  members.ReserveAll(ServiceMemberNames);
  // A qualified type is written with its unit's name, such as drive.Dto, in front. A method called
  // Drive would hide the first part of that name, so it is reserved.
  if (Settings.ReservedTypeMode == rtmQualify)
    members.Reserve(kiv::Split(Settings.UnitName(""), '.').front());

  kiv::TTextSet wishes;
  for (const auto& [operation, wish] : operations) {
    TModelServiceMethod& method = service.Methods.emplace_back();
    // The form with Serve_ has to be free as well, so both are claimed together.
    method.Name = members.Claim(wish, {{}, {"Serve_", ""}});
    method.Verb = operation->Verb;
    if (!operation->RequestRef.empty()) method.RequestBodyType = &SchemaType(operation->RequestRef);
    if (!operation->ResponseRef.empty()) method.ResultType = &SchemaType(operation->ResponseRef);
    // Two operations that both wish for List become List and List_, and the second is logged.
    if (!wishes.insert(wish).second) {
      Settings.Log(etInfo, kiv::Format("%s.%s is taken: %s becomes %s.%s", service.Name, wish, operation->Id,
                                       service.Name, method.Name));
    }
  }

  // These names come after all the plain ones, so an operation that is itself called GetAsync
  // keeps its name and the callback form of Get gives way.
  if (Settings.AsyncCalls) {
    for (TModelServiceMethod& method : service.Methods)
      method.AsyncName = members.Claim(method.Name + "Async");
  }
  // Parameters come last because their names must avoid every member, the Async forms included.
  for (size_t i = 0; i < operations.size(); ++i)
    BuildParams(service.Methods[i], *operations[i].first, members);
}

// The template alone decides the path's arguments: real documents often declare a parameter "name" for a path
// that reads "v1/projects/{projectsId}".
void TApiModel::BuildParams(TModelServiceMethod& method, const TOperation& operation,
                            const TNameScope& members) const {
  // Each method has its own scope, so two methods can both have aFileId, but no parameter can hide
  // a member.
  TNameScope names(&members);
  const auto add = [&](const TParameter& parameter) {
    const std::string_view declared = parameter.Schema.Type;
    const bool isTyped = declared == "boolean" || declared == "integer" || declared == "number";
    // Only the type's name is passed on. Arrays, references and undeclared types all become
    // strings here.
    const TTypeEntry& type = BuiltInTypeOf({.Type = std::string(isTyped ? declared : "string")});
    const bool optional = !parameter.InPath && !parameter.Required;
    method.Params.push_back(
        {.Name = names.Claim("a" + PascalCase(parameter.Name.empty() ? "value" : parameter.Name)),
         .WireName = parameter.Name,
         .Type = &type,
         .Location = parameter.InPath ? plOther : plQuery,
         .Optional = optional,
         .Default = optional ? DefaultOf(parameter.Schema, type.Kind, Settings.DelphiCode) : ""});
  };

  kiv::TStringMap<const TParameter*> declared;
  for (const TParameter& parameter : operation.Parameters) {
    if (parameter.InPath) declared.emplace(parameter.Name, &parameter);
  }
  kiv::TStringMap<int> indexes;
  const std::string path = WithoutDotSegments(operation.Path);
  for (std::string_view rest = path, variable; !rest.empty();) {
    TPathPiece& piece = method.Path.emplace_back(TakePiece(rest, variable));
    // This is fixed text with no variable after it, so ParamIndex stays -1.
    if (variable.empty()) continue;
    // A variable that occurs twice, as in "{id}/copy/{id}", gets one parameter, and both pieces
    // point to its index. The size is read before add appends, so it is the new parameter's index.
    const auto [index, isNew] =
        indexes.try_emplace(std::string(variable), static_cast<int>(method.Params.size()));
    piece.ParamIndex = index->second;
    const auto* parameter = kiv::FindValue(declared, variable);
    // A variable that the document does not declare becomes a string argument. A declared path
    // parameter that the template lacks gets none.
    if (isNew)
      add(parameter != nullptr ? **parameter : TParameter{.Name = std::string(variable), .InPath = true});
  }

  // Two passes put the required ones before the optional, which HasOptionalParams relies on when
  // it looks at the last parameter alone.
  for (const bool required : {true, false}) {
    for (const TParameter& parameter : operation.Parameters) {
      if (!parameter.InPath && parameter.Required == required) add(parameter);
    }
  }
}

}  // namespace kivcodegen
