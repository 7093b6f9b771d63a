/*
 * Parses attribute specs such as "{#id .class name=value}", and holds small helpers for blanks and
 * tabs. The parsing functions consume a view from its front and collect views into it, so the text
 * must outlive the pairs. On failure they may stop halfway, and their callers then drop both the
 * rest and the pairs. TMarkdownAttributes merges the pairs only after a whole spec has parsed, so
 * a bad one changes nothing.
 */
#include <quill/utils.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

#include "syntax.h"

namespace quill {
namespace {

using TPairs = std::vector<std::pair<std::string_view, std::string_view>>;

bool IsNameByte(char c) { return kiv::IsAsciiAlnum(c) || kiv::Contains("-_:.", c); }

bool IsValueByte(char c) { return !IsWhitespaceChar(c) && !kiv::Contains("{}\"'", c); }

bool TakeValue(std::string_view& text, std::string_view& value) {
  const char quote = ByteAt(text, 0);
  // A bare value ends at whitespace, a brace or a quote, and must not be empty. A quoted one may
  // be empty or hold blanks, but a brace or a line break makes it fail even inside the quotes.
  if (quote != '"' && quote != '\'') {
    value = TakeWhile(text, IsValueByte);
    return !value.empty();
  }
  text.remove_prefix(1);
  value = TakeWhile(text, [quote](char c) { return c != quote && !kiv::Contains("{}\n", c); });
  return Take(text, quote);
}

// "#id", ".class" or "name=value"
bool TakeAttribute(std::string_view& text, TPairs& pairs) {
  auto& [name, value] = pairs.emplace_back();
  if (Take(text, '#')) {
    name = "id";
  } else if (Take(text, '.')) {
    name = "class";
  } else {
    name = TakeWhile(text, IsNameByte);
    if (name.empty() || !Take(text, '=')) return false;
  }
  return TakeValue(text, value);
}

bool TakeAttributes(std::string_view& text, TPairs& pairs) {
  if (!Take(text, '{')) return false;
  for (TakeWhile(text, IsBlank); !Take(text, '}'); TakeWhile(text, IsBlank)) {
    if (pairs.size() == MaxAttributes || !TakeAttribute(text, pairs)) return false;
  }
  // An empty "{}" is no spec.
  return !pairs.empty();
}

}  // namespace

bool IsWhitespaceChar(char c) { return kiv::IsAsciiSpace(c); }

bool IsWhitespace(std::string_view text) { return std::ranges::all_of(text, IsWhitespaceChar); }

std::string_view TrimWhitespace(std::string_view text) {
  TakeWhile(text, IsWhitespaceChar);
  while (!text.empty() && IsWhitespaceChar(text.back())) text.remove_suffix(1);
  return text;
}

std::string TransformTabs(std::string_view line) {
  std::string result;
  size_t column = 0;
  for (const char c : line) {
    // A tab fills up to the next stop: with stops every 4 columns, one at column 2 becomes 2
    // spaces. Continuation bytes do not advance the column, so "é" takes one.
    const size_t width = c == '\t' ? TabWidth - column % TabWidth : 1;
    result.append(width, c == '\t' ? ' ' : c);
    if (!kiv::IsUtf8Continuation(c)) column += width;
  }
  return result;
}

std::string_view TMarkdownAttributes::Get(std::string_view name) const {
  for (const auto& pair : FPairs) {
    if (pair.first == name) return pair.second;
  }
  return {};
}

bool TMarkdownAttributes::Contains(std::string_view name) const {
  return std::ranges::any_of(FPairs, [&](const auto& pair) { return pair.first == name; });
}

void TMarkdownAttributes::Set(std::string_view name, std::string_view value) {
  const auto found = std::ranges::find_if(FPairs, [&](const auto& pair) { return pair.first == name; });
  if (found == FPairs.end()) {
    FPairs.emplace_back(name, value);
  } else {
    found->second = value;
  }
}

bool TMarkdownAttributes::Apply(std::string_view text, bool keepId) {
  TPairs pairs;
  text = TrimWhitespace(text);
  if (!TakeAttributes(text, pairs) || !text.empty()) return false;
  for (const auto& [name, value] : pairs) {
    // An id from earlier in the same spec counts too: if there was none before, "{#a #b}" leaves
    // "a" with keepId and "b" without.
    if (name == "id" && keepId && Contains(name)) continue;
    Set(name, name == "class" && Contains(name) ? kiv::Concat(Get(name), " ", value) : value);
  }
  return true;
}

size_t AttributeSpecLength(std::string_view text) {
  TPairs pairs;
  std::string_view rest = text;
  return TakeAttributes(rest, pairs) ? text.size() - rest.size() : 0;
}

std::string ExtractTrailingAttributeSpec(std::string& text) {
  const std::string_view trimmed = TrimWhitespace(text);
  // A value cannot hold a brace, so only the last "{" can begin the spec.
  const size_t open = trimmed.ends_with('}') ? trimmed.rfind('{') : trimmed.npos;
  if (open == trimmed.npos || AttributeSpecLength(trimmed.substr(open)) != trimmed.size() - open) return {};
  if (open > 0 && kiv::Contains("\\]", trimmed[open - 1]))
    return {};  // They are escaped, or those of a span.

  // The trimmed view points into the text, so the spec is copied out before the text is replaced.
  std::string attributes(trimmed.substr(open));
  text = std::string(TrimWhitespace(trimmed.substr(0, open)));
  return attributes;
}

}  // namespace quill
