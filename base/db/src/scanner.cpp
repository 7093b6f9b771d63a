// Splits SQL into just enough tokens to tell a parameter from a colon inside something else. A literal or
// comment that is never closed runs to the end; the engine reports it.

#include "scanner.h"

#include <algorithm>

#include <kiv/core/stringmap.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

// Bytes from 0x80 up count as letters, so a name in UTF-8 stays one token.
bool IsNameStart(char c) { return IsAsciiAlpha(c) || c == '_' || (c & 0x80) != 0; }
bool IsNamePart(char c) { return IsNameStart(c) || IsAsciiDigit(c); }

// Each of these is given text that starts with its token, and returns the token's length.

size_t NameLength(std::string_view text, size_t from, bool withDollars = false) {
  while (from < text.size() && (IsNamePart(text[from]) || (withDollars && text[from] == '$'))) ++from;
  return from;
}

size_t LengthThrough(std::string_view text, size_t from, std::string_view closer) {
  const size_t found = text.find(closer, from);
  return found == text.npos ? text.size() : found + closer.size();
}

// A doubled quote, or a backslash with the byte after it, is skipped as a pair and cannot end the
// literal: 'it''s' is one token of seven bytes.
size_t QuotedLength(std::string_view text, bool backslashEscapes) {
  const char quote = text[0];
  for (size_t i = 1; i < text.size(); ++i) {
    const bool doubled = text[i] == quote && i + 1 < text.size() && text[i + 1] == quote;
    if (doubled || (backslashEscapes && text[i] == '\\')) {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return text.size();
}

size_t BlockCommentLength(std::string_view text, bool nests) {
  size_t depth = 1;
  size_t i = 2;
  while (depth > 0 && i < text.size()) {
    const std::string_view pair = text.substr(i, 2);
    const bool opens = nests && pair == "/*";
    const bool closes = pair == "*/";
    depth = depth + opens - closes;
    i += opens || closes ? 2 : 1;
  }
  return i;
}

// The opening tag is also the closer. In "$a$x$a$" tagEnd is 2, the closer is "$a$" and the length
// is 7. Where no second dollar follows, as in "$1", only the dollar is taken.
size_t DollarQuotedLength(std::string_view text) {
  const size_t tagEnd = text.size() > 1 && IsNameStart(text[1]) ? NameLength(text, 1) : 1;
  if (tagEnd == text.size() || text[tagEnd] != '$') return 1;
  return LengthThrough(text, tagEnd + 1, text.substr(0, tagEnd + 1));
}

// Engines with hash comments need a space after the two dashes, so there "5--3" remains
// arithmetic.
bool StartsLineComment(std::string_view text, const TSqlSyntax& syntax) {
  if (!syntax.HashComments) return text.starts_with("--");
  return text[0] == '#' || (text.starts_with("--") && (text.size() == 2 || IsAsciiSpace(text[2])));
}

// The order of the tests matters. An e before a quote must be seen before names are, or the
// literal would be read without its backslash escapes. "::" comes before ":name", so the cast
// x::int gives no parameter. The length is at least 1, which keeps the loop in ParseSql moving.
size_t TokenLength(std::string_view text, const TSqlSyntax& syntax) {
  const char first = text[0];
  const char second = text.size() > 1 ? text[1] : '\0';
  if (first == '\'' || first == '"') return QuotedLength(text, syntax.BackslashEscapes);
  if (first == '`' && syntax.BacktickNames) return QuotedLength(text, false);
  if (first == '[' && syntax.BracketNames) return LengthThrough(text, 1, "]");
  if (first == '$' && syntax.DollarQuotes) return DollarQuotedLength(text);
  if (LowerCase(first) == 'e' && second == '\'' && syntax.DollarQuotes)
    return 1 + QuotedLength(text.substr(1), true);
  if (first == '/' && second == '*') return BlockCommentLength(text, syntax.NestedComments);
  if (StartsLineComment(text, syntax)) return LengthThrough(text, 1, "\n");
  if (first == ':' && second == ':') return 2;
  if (first == ':' && IsNameStart(second)) return NameLength(text, 1);
  // A dollar within a name belongs to it, so a$b$c does not open a dollar-quoted string.
  return IsNameStart(first) ? NameLength(text, 1, true) : 1;
}

bool StartsDDL(std::string_view word) {
  static constexpr std::string_view Words[] = {"ALTER", "COMMENT",  "CREATE", "DO",     "DROP",
                                               "GRANT", "RECREATE", "RENAME", "REVOKE", "TRUNCATE"};
  return std::any_of(std::begin(Words), std::end(Words),
                     [&](std::string_view w) { return SameText(w, word); });
}

std::string Placeholder(TPlaceholderStyle style, std::string_view token, size_t number) {
  if (style == psDollarNumber) return Concat("$", std::to_string(number));
  return std::string(style == psQuestionMark ? "?" : token);
}

}  // namespace

// Copies the tokens to NativeText, putting a placeholder where a parameter stands. A repeated name
// gets a new placeholder but no new parameter: with dollar numbers "a = :x OR b = :x" becomes "a =
// $1 OR b = $2", Params holds x once, and Placeholders is {0, 0}.
TParsedSql ParseSql(std::string_view sql, const TSqlSyntax& syntax) {
  if (Contains(sql, '\0')) throw EDatabaseError("The SQL text holds a NUL character");
  TParsedSql parsed{.Text = std::string(sql)};
  TTextMap<size_t> indexes;
  bool seenWord = false;
  while (!sql.empty()) {
    const std::string_view token = sql.substr(0, TokenLength(sql, syntax));
    sql.remove_prefix(token.size());
    // The exchange runs only for a token that starts like a name, so leading spaces and comments
    // do not use up the first word.
    if (IsNameStart(token[0]) && !std::exchange(seenWord, true)) parsed.IsDDL = StartsDDL(token);

    const bool isParam = token.size() > 1 && token[0] == ':' && token[1] != ':';
    // DDL may hold a routine's body, where :name is a variable; such an engine gets it unchanged.
    if (!isParam || (parsed.IsDDL && syntax.VariablesInDDL)) {
      parsed.NativeText += token;
      continue;
    }
    // The size is taken before the insertion, so the first name gets index 0, and the index
    // matches the position in Params.
    const auto [entry, isNew] = indexes.emplace(token.substr(1), indexes.size());
    if (isNew) parsed.Params.Add(entry->first);
    parsed.Placeholders.push_back(entry->second);
    parsed.NativeText += Placeholder(syntax.Placeholders, token, parsed.Placeholders.size());
  }
  return parsed;
}

}  // namespace kiv
