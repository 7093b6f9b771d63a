// The values that the conversion library passes around: a parsed Discovery document, the entries of a service
// directory, and the options. In all of them an empty string means "absent".

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/errors.h>

namespace trevi {

// The root of the errors of this package.
class ETrevi : public kiv::EError {
 public:
  using EError::EError;
};

enum TProviderType : uint8_t { ptGoogleApis, ptFirebase, ptGoogleWorkspace, ptGoogleAdmin };
enum TSQLVerb : uint8_t { svSelect, svInsert, svUpdate, svReplace, svDelete, svExec };
enum THttpMethod : uint8_t { hmGet, hmPost, hmPut, hmPatch, hmDelete };
enum TParamLocation : uint8_t { plPath, plQuery, plHeader };
enum TLogLevel : uint8_t { llDebug, llInfo, llWarn, llError };

// The texts of the enumerations. FromString ignores case, and gives the value noted beside it for an unknown
// text.
struct TProviderTypeHelper {
  static std::string_view ToString(TProviderType provider);
  static TProviderType FromString(std::string_view text);  // ptGoogleApis
};

struct TSQLVerbHelper {
  static std::string_view ToString(TSQLVerb verb);
  static TSQLVerb FromString(std::string_view text);  // svExec
};

struct THttpMethodHelper {
  static std::string_view ToString(THttpMethod method);
  static THttpMethod FromString(std::string_view text);  // hmGet
};

struct TParamLocationHelper {
  static std::string_view ToString(TParamLocation location);
  static TParamLocation FromString(std::string_view text);  // plQuery
};

struct TLogLevelHelper {
  static std::string_view ToString(TLogLevel level);
};

using TStringArray = std::vector<std::string>;

// Comparisons are exact. IndexOf gives -1 for a value that is absent.
struct TStringArrayHelper {
  static int IndexOf(const TStringArray& array, std::string_view value);
  static bool Contains(const TStringArray& array, std::string_view value) {
    return IndexOf(array, value) >= 0;
  }
  static void Append(TStringArray& array, std::string_view value) { array.emplace_back(value); }
  static TStringArray Concat(TStringArray array, const TStringArray& other);
};

struct TOAuth2Scope {
  std::string Scope;
  std::string Description;
};
using TOAuth2ScopeArray = std::vector<TOAuth2Scope>;

struct TDiscoveryAuth {
  TOAuth2ScopeArray Scopes;
};

struct TDiscoveryParameter {
  std::string Name;
  std::string Description;
  std::string Type;
  TParamLocation Location = plPath;
  bool Required = false;
  std::string Default;
  std::string Pattern;
  TStringArray Enum;
};
using TDiscoveryParameterArray = std::vector<TDiscoveryParameter>;

struct TDiscoveryMethod {
  std::string Id;  // Such as "drive.files.list".
  std::string Path;
  std::string FlatPath;
  THttpMethod HttpMethod = hmGet;
  std::string Description;
  TDiscoveryParameterArray Parameters;
  TStringArray ParameterOrder;
  std::string RequestRef;  // The name of a schema.
  std::string ResponseRef;
  TStringArray Scopes;
  bool SupportsMediaDownload = false;
  bool SupportsMediaUpload = false;
  // The number of "." segments that lead its path under "paths", where other methods reach the same path with
  // the same verb (see SeparateSharedPaths).
  int DotSegments = 0;
};
using TDiscoveryMethodArray = std::vector<TDiscoveryMethod>;

struct TDiscoveryResource {
  std::string Name;
  TDiscoveryMethodArray Methods;
  std::vector<TDiscoveryResource> Resources;
};
using TDiscoveryResourceArray = std::vector<TDiscoveryResource>;

// The element type at one level of an array.
struct TSchemaItemDef {
  std::string Type;
  std::string Ref;
};
using TSchemaItemDefArray = std::vector<TSchemaItemDef>;

struct TSchemaProperty {
  std::string Name;
  std::string Type;
  std::string Description;
  std::string Format;
  std::string Ref;
  TSchemaItemDefArray Items;  // Outermost level first.
  bool Required = false;
  bool ReadOnly = false;
  TStringArray Enum;
  TStringArray EnumDescriptions;
};
using TSchemaPropertyArray = std::vector<TSchemaProperty>;

struct TDiscoverySchema {
  std::string Id;
  std::string Type;
  std::string Description;
  TSchemaPropertyArray Properties;
  std::string AdditionalPropertiesType;  // Of the values, where the schema is a map.
  std::string AdditionalPropertiesRef;
};
using TDiscoverySchemaArray = std::vector<TDiscoverySchema>;

struct TDiscoveryDocument {
  std::string Kind;
  std::string DiscoveryVersion;
  std::string Id;
  std::string Name;
  std::string Version;
  std::string Revision;
  std::string Title;
  std::string Description;
  std::string OwnerDomain;
  std::string OwnerName;
  std::string RootUrl;
  std::string ServicePath;
  std::string BasePath;
  std::string BaseUrl;
  std::string BatchPath;
  std::string DocumentationLink;
  TDiscoveryAuth Auth;
  TDiscoverySchemaArray Schemas;
  TDiscoveryParameterArray Parameters;  // Those that every method takes.
  TDiscoveryResourceArray Resources;
};

// One version of one service in a provider's directory. An empty Name stands for no entry.
struct TServiceEntry {
  std::string Kind;
  std::string Id;
  std::string Name;
  std::string Version;
  std::string Title;
  std::string Description;
  std::string DiscoveryRestUrl;
  std::string DocumentationLink;
  bool Preferred = false;
};
using TServiceEntryArray = std::vector<TServiceEntry>;

struct TServiceNameMapping {
  std::string ServiceName;
  std::string ShortName;
};
using TServiceNameMappingArray = std::vector<TServiceNameMapping>;

// Which entries of the directory belong to a provider. The patterns are regular expressions.
struct TProviderConfig {
  std::string Name;
  TProviderType ProviderType = ptGoogleApis;
  std::string DiscoveryUrl;
  TStringArray ExcludedServices;
  TStringArray IncludedServices;
  TStringArray ExcludedPatterns;
  TStringArray IncludedPatterns;
  TServiceNameMappingArray NameMappings;
  bool PreferredOnly = false;
};

struct TGenerateOptions {
  TProviderType Provider = ptGoogleApis;
  std::string OutputDir;
  std::string ServiceFilter;  // The one service to convert; empty for all.
};

struct THttpResponse {
  int32_t StatusCode = 0;
  std::string Body;
  TStringArray Headers;  // Not filled by HttpGet.
  bool Success = false;
  std::string ErrorMessage;
};

struct TResourceInfo {
  std::string Name;
  std::string Action;
  std::string MethodId;
};

}  // namespace trevi
