/*
 * Maps enumeration values to text and back through small constant tables, and adds two helpers for
 * string arrays. TextOf and ValueOf do the linear searches, and the public helpers only pick a
 * table and a fallback. One value of a type may have no row: svExec, hmGet and plQuery exist only
 * as fallbacks, so a new enumerator without a row would be written as that default. Parsing never
 * reports an error, so a caller that must reject unknown text has to check it first.
 */
#include <trevi/types.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <trevi/config.h>

namespace trevi {
namespace {

template <class E>
struct TName {
  E Value;
  std::string_view Text;
};

// A value's first name is the one that is written; the others are understood too.
constexpr TName<TProviderType> ProviderNames[] = {
    {ptGoogleApis, GoogleApisDomain}, {ptFirebase, "firebase"},       {ptGoogleWorkspace, "googleworkspace"},
    {ptGoogleWorkspace, "workspace"}, {ptGoogleAdmin, "googleadmin"}, {ptGoogleAdmin, "admin"}};
constexpr TName<TSQLVerb> VerbNames[] = {{svSelect, "select"},
                                         {svInsert, "insert"},
                                         {svUpdate, "update"},
                                         {svReplace, "replace"},
                                         {svDelete, "delete"}};
constexpr TName<THttpMethod> MethodNames[] = {
    {hmPost, "POST"}, {hmPut, "PUT"}, {hmPatch, "PATCH"}, {hmDelete, "DELETE"}};
constexpr TName<TParamLocation> LocationNames[] = {{plPath, "path"}, {plHeader, "header"}};
constexpr TName<TLogLevel> LevelNames[] = {{llDebug, "DEBUG"}, {llWarn, "WARN"}, {llError, "ERROR"}};

template <class E, size_t N>
std::string_view TextOf(const TName<E> (&names)[N], E value, std::string_view otherwise) {
  // Stops at the first row with the value, so the order of rows matters: ptGoogleWorkspace gives
  // "googleworkspace", not "workspace".
  const auto found = std::ranges::find(names, value, &TName<E>::Value);
  return found != std::end(names) ? found->Text : otherwise;
}

template <class E, size_t N>
E ValueOf(const TName<E> (&names)[N], std::string_view text, E otherwise) {
  const auto found =
      std::ranges::find_if(names, [&](const TName<E>& name) { return kiv::SameText(name.Text, text); });
  return found != std::end(names) ? found->Value : otherwise;
}

}  // namespace

std::string_view TProviderTypeHelper::ToString(TProviderType provider) {
  return TextOf(ProviderNames, provider, "unknown");
}

TProviderType TProviderTypeHelper::FromString(std::string_view text) {
  // Not symmetric with ToString: "unknown" is written for a value without a row, but reads back as
  // ptGoogleApis.
  return ValueOf(ProviderNames, text, ptGoogleApis);
}

std::string_view TSQLVerbHelper::ToString(TSQLVerb verb) { return TextOf(VerbNames, verb, "exec"); }

TSQLVerb TSQLVerbHelper::FromString(std::string_view text) { return ValueOf(VerbNames, text, svExec); }

std::string_view THttpMethodHelper::ToString(THttpMethod method) {
  return TextOf(MethodNames, method, "GET");
}

THttpMethod THttpMethodHelper::FromString(std::string_view text) { return ValueOf(MethodNames, text, hmGet); }

std::string_view TParamLocationHelper::ToString(TParamLocation location) {
  return TextOf(LocationNames, location, "query");
}

TParamLocation TParamLocationHelper::FromString(std::string_view text) {
  return ValueOf(LocationNames, text, plQuery);
}

std::string_view TLogLevelHelper::ToString(TLogLevel level) { return TextOf(LevelNames, level, "INFO"); }

// Gives the first position of an exact, case-sensitive match, or -1, so check the sign before
// using it as an index.
int TStringArrayHelper::IndexOf(const TStringArray& array, std::string_view value) {
  const auto found = std::ranges::find(array, value);
  return found != array.end() ? static_cast<int>(found - array.begin()) : -1;
}

// The first array is taken by value: Concat(a, a) inserts from the original into a copy, never
// from a vector into itself. Duplicates stay.
TStringArray TStringArrayHelper::Concat(TStringArray array, const TStringArray& other) {
  array.insert(array.end(), other.begin(), other.end());
  return array;
}

}  // namespace trevi
