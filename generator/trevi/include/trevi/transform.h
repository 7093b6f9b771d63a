// Operations on the names and paths of Discovery documents. Letters and their case are those of ASCII.

#pragma once

#include <string>
#include <string_view>

#include <trevi/types.h>

namespace trevi {

// "getIamPolicy" becomes "get_iam_policy", "HTTPServer" "http_server" and "v1Beta" "v1beta". Anything but a
// letter or digit separates words.
std::string CamelToSnake(std::string_view text);
std::string PascalToSnake(std::string_view text);

// "foo_bar" becomes "fooBar" and "FooBar".
std::string SnakeToCamel(std::string_view text);
std::string SnakeToPascal(std::string_view text);

std::string ToLowerFirst(std::string_view text);
std::string ToUpperFirst(std::string_view text);

// The variables of a path template, as written: "name" and "+parent" in "p/{name}/{+parent}".
TStringArray ExtractPathParams(std::string_view path);
bool HasPathParam(std::string_view path, std::string_view name);
size_t CountPathParams(std::string_view path);

// Trimmed, with a slash at its start, none at its end and none doubled. An empty path stays empty.
std::string NormalizePath(std::string_view path);
std::string PathToOpenAPIPath(std::string_view path);

// As a token of a JSON pointer (RFC 6901).
std::string EscapeOpenAPIPathRef(std::string_view text);

// The parts of an id such as "drive.files.list": all, the first, the last but one and the last. One that is
// missing is empty.
TStringArray SplitOperationId(std::string_view id);
std::string ExtractServiceFromOperationId(std::string_view id);
std::string ExtractResourceFromOperationId(std::string_view id);
std::string ExtractMethodFromOperationId(std::string_view id);

// The word before the first capital: "get" of "getIamPolicy". A name that starts with one is lower-cased as a
// whole.
std::string ExtractActionFromMethod(std::string_view methodName);

// The kinds of action word, in any case.
bool IsListAction(std::string_view action);
bool IsGetAction(std::string_view action);
bool IsCreateAction(std::string_view action);
bool IsUpdateAction(std::string_view action);
bool IsDeleteAction(std::string_view action);

// By simple rules of English, and a few exceptions; "status" becomes "statuses", but in the singular "statu".
std::string Pluralize(std::string_view word);
std::string Singularize(std::string_view word);

// Empty pieces are kept; empty text has none.
TStringArray SplitString(std::string_view text, char delimiter);
std::string JoinStrings(const TStringArray& pieces, std::string_view separator);

std::string TrimPrefix(std::string_view text, std::string_view prefix);
std::string TrimSuffix(std::string_view text, std::string_view suffix);
inline bool StartsWithStr(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
inline bool EndsWithStr(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

}  // namespace trevi
