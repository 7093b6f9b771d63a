/*
 * Holds stateless text helpers for the rest of the generator: changes between naming styles,
 * reading of URL paths and dotted method ids, sorting of action words into groups, and English
 * plurals. Most return new strings or arrays and leave their input alone. Letters are judged as
 * ASCII where words are split, so other bytes act as separators in CamelToSnake.
 */
#include <trevi/transform.h>

#include <kiv/core/text.h>
#include <trevi/json.h>

#include "words.h"

namespace trevi {
namespace {

using kiv::Concat;
using kiv::IsAsciiLower;
using kiv::IsAsciiUpper;
using kiv::SameText;

// A capital starts a word after a small letter, or as the last of several before a small one.
bool StartsWord(std::string_view text, size_t at) {
  if (at == 0 || !IsAsciiUpper(text[at])) return false;
  return IsAsciiLower(text[at - 1]) ||
         (IsAsciiUpper(text[at - 1]) && at + 1 < text.size() && IsAsciiLower(text[at + 1]));
}

// The part of a dotted id that stands `distance` places before the last.
std::string PartFromEnd(std::string_view id, size_t distance) {
  const std::vector<std::string_view> parts = kiv::Split(id, '.');
  // For "drive.files.list", distance 0 is "list" and 1 is "files". The comparison also keeps the
  // unsigned subtraction from wrapping when the id has too few parts.
  return distance < parts.size() ? std::string(parts[parts.size() - 1 - distance]) : std::string();
}

// The count must not exceed the word's length, or the subtraction wraps and the whole word comes
// back.
std::string WithoutLast(std::string_view word, size_t count) {
  return std::string(word.substr(0, word.size() - count));
}

}  // namespace

std::string CamelToSnake(std::string_view text) {
  std::string result;
  bool separate = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!kiv::IsAsciiAlnum(text[i])) {
      // Only remembered here and written before the next letter or digit, so a run of separators
      // gives one underscore, and those at either end give none.
      separate = true;
      continue;
    }
    if ((separate || StartsWord(text, i)) && !result.empty()) result += '_';
    result += kiv::LowerCase(text[i]);
    separate = false;
  }
  return result;
}

std::string PascalToSnake(std::string_view text) { return CamelToSnake(text); }

std::string SnakeToCamel(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    // The letter after an underscore is raised, also after a leading one: "page_token" gives
    // "pageToken" and "_id" gives "Id".
    if (text[i] != '_') result += i > 0 && text[i - 1] == '_' ? kiv::UpperCase(text[i]) : text[i];
  }
  return result;
}

std::string SnakeToPascal(std::string_view text) { return ToUpperFirst(SnakeToCamel(text)); }

std::string ToLowerFirst(std::string_view text) {
  return text.empty() ? std::string() : kiv::LowerCase(text[0]) + std::string(text.substr(1));
}

std::string ToUpperFirst(std::string_view text) {
  return text.empty() ? std::string() : kiv::UpperCase(text[0]) + std::string(text.substr(1));
}

// Collects the names between braces in order, repeats included: "v1/{project}/items/{id}" gives
// "project" and "id". Any operator is kept, so "{+name}" gives "+name".
TStringArray ExtractPathParams(std::string_view path) {
  TStringArray names;
  size_t start = path.npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '{') start = i + 1;
    if (path[i] != '}') continue;
    // While no brace is open, start is npos and the test fails, so a stray closing brace is
    // ignored; "{}" fails it too, as start equals i.
    if (start < i) names.emplace_back(path.substr(start, i - start));
    start = path.npos;
  }
  return names;
}

bool HasPathParam(std::string_view path, std::string_view name) {
  return TStringArrayHelper::Contains(ExtractPathParams(path), name);
}

size_t CountPathParams(std::string_view path) { return ExtractPathParams(path).size(); }

// Gives one leading slash, none at the end and none doubled: "v1//files/" becomes "/v1/files". A
// path of slashes alone becomes "/", while an empty or blank one stays empty.
std::string NormalizePath(std::string_view path) {
  path = kiv::Trim(path);
  std::string result;
  for (const std::string_view segment : kiv::Split(path, '/')) {
    if (!segment.empty()) result.append("/").append(segment);
  }
  return result.empty() && !path.empty() ? "/" : result;
}

std::string PathToOpenAPIPath(std::string_view path) { return NormalizePath(path); }

std::string EscapeOpenAPIPathRef(std::string_view text) { return EscapeJSONPointer(text); }

TStringArray SplitOperationId(std::string_view id) { return SplitString(id, '.'); }

// Without a dot, find returns npos and the whole id is the service, whereas the resource of such
// an id is empty.
std::string ExtractServiceFromOperationId(std::string_view id) {
  return std::string(id.substr(0, id.find('.')));
}

std::string ExtractResourceFromOperationId(std::string_view id) { return PartFromEnd(id, 1); }

std::string ExtractMethodFromOperationId(std::string_view id) { return PartFromEnd(id, 0); }

std::string ExtractActionFromMethod(std::string_view methodName) {
  // The action is what precedes the first capital: "setLabels" gives "set". A name that begins
  // with a capital would give nothing, so it is used whole in lower case.
  const std::string action(methodName.begin(), std::ranges::find_if(methodName, IsAsciiUpper));
  return action.empty() ? kiv::LowerCase(methodName) : action;
}

// In this and the next four tests, IsOneOfText takes whole words and StartsWithOneOf takes
// beginnings: "listAll" passes here, but "queryAll" does not.
bool IsListAction(std::string_view action) {
  return kiv::IsOneOfText(action, {"query", "fetch"}) || StartsWithOneOf(action, {"list", "search"});
}

bool IsGetAction(std::string_view action) {
  return kiv::IsOneOfText(action, {"read", "lookup"}) || StartsWithOneOf(action, {"get"});
}

bool IsCreateAction(std::string_view action) {
  return kiv::IsOneOfText(action, {"add"}) ||
         StartsWithOneOf(action, {"create", "insert", "batch_create", "batchcreate"});
}

bool IsUpdateAction(std::string_view action) {
  return kiv::IsOneOfText(action, {"modify"}) ||
         StartsWithOneOf(action, {"update", "patch", "batch_update", "batchupdate"});
}

bool IsDeleteAction(std::string_view action) {
  return StartsWithOneOf(action, {"delete", "remove", "batch_delete", "batchdelete"});
}

std::string Pluralize(std::string_view word) {
  if (word.empty()) return {};
  if (SameText(word, "child")) return Concat(word, "ren");
  if (SameText(word, "person")) return "people";
  if (SameText(word, "analysis")) return kiv::ReplaceAll(word, "sis", "ses");
  // A y after a vowel just takes an s: "key" gives "keys", but "policy" gives "policies".
  if (word.size() >= 2 && kiv::EndsWithText(word, "y") &&
      !EndsWithOneOf(word, {"ay", "ey", "iy", "oy", "uy"})) {
    return WithoutLast(word, 1) + "ies";
  }
  return Concat(word, EndsWithOneOf(word, {"s", "x", "ch", "sh"}) ? "es" : "s");
}

// The irregular words must come first, since the general rules below would turn "analyses" into
// "analys" and "indices" into "indice".
std::string Singularize(std::string_view word) {
  if (SameText(word, "children")) return TrimSuffix(word, "ren");
  if (SameText(word, "people")) return "person";
  if (SameText(word, "indices")) return TrimSuffix(word, "ices") + "ex";
  if (SameText(word, "analyses")) return TrimSuffix(word, "es") + "is";
  // Has to precede the last rule, which would leave "policie" of "policies".
  if (word.size() > 3 && kiv::EndsWithText(word, "ies")) return WithoutLast(word, 3) + "y";
  if (EndsWithOneOf(word, {"ses", "xes", "ches", "shes"})) return WithoutLast(word, 2);
  return WithoutLast(word, word.size() > 1 && kiv::EndsWithText(word, "s") ? 1 : 0);
}

TStringArray SplitString(std::string_view text, char delimiter) {
  const std::vector<std::string_view> pieces = kiv::Split(text, delimiter);
  return {pieces.begin(), pieces.end()};
}

std::string JoinStrings(const TStringArray& pieces, std::string_view separator) {
  return kiv::Join(pieces, separator);
}

// Removes the prefix once at most; a text without it comes back whole.
std::string TrimPrefix(std::string_view text, std::string_view prefix) {
  return std::string(text.substr(text.starts_with(prefix) ? prefix.size() : 0));
}

std::string TrimSuffix(std::string_view text, std::string_view suffix) {
  // A suffix that matched is no longer than the text, which meets the condition of WithoutLast.
  return WithoutLast(text, text.ends_with(suffix) ? suffix.size() : 0);
}

}  // namespace trevi
