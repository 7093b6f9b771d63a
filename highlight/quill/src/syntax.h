// The pieces of syntax that both the block parser and the inline parser read.
//
// A Take function removes its piece from the front of the text and tells whether it was there. If not, the
// text may have lost some of it, so a caller that goes on works on a copy.

#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <quill/parser.h>

namespace quill {

inline constexpr size_t TabWidth = 4;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsAsciiPunctuation(char c);

// NUL outside the text.
inline char ByteAt(std::string_view text, size_t index) { return index < text.size() ? text[index] : '\0'; }

// How often `c` stands at the front.
inline size_t RunLength(std::string_view text, char c) {
  return std::min(text.find_first_not_of(c), text.size());
}

inline bool Take(std::string_view& text, char c) {
  if (!text.starts_with(c)) return false;
  text.remove_prefix(1);
  return true;
}

std::string_view TakeWhile(std::string_view& text, auto belongs) {
  const std::string_view taken(text.begin(), std::ranges::find_if_not(text, belongs));
  text.remove_prefix(taken.size());
  return taken;
}

// "&amp;" or "&#38;", whose meaning is appended to `output`.
bool TakeEntity(std::string_view& text, std::string& output);

// With its backslash escapes and entities undone.
std::string Unescaped(std::string_view text);

// With its entities undone, and backslashes left as they are, as in an autolink.
std::string EntitiesDecoded(std::string_view text);

// "[label]", without the brackets.
bool TakeLinkLabel(std::string_view& text, std::string_view& label);

// The form in which labels are compared; empty for one that is too long or only white space.
std::string NormalizedLabel(std::string_view label);

// (destination "title")
bool TakeInlineLink(std::string_view& text, TLinkDefinition& link);

// [label]: destination "title", with its line break.
bool TakeLinkDefinition(std::string_view& text, std::string& label, TLinkDefinition& link);

// "[^name]"
bool TakeFootnoteLabel(std::string_view& text, std::string_view& name);

// An opening or closing tag.
bool TakeHtmlTag(std::string_view& text);

// The parts of a comment that is a marker.
struct TMarkerParts {
  std::string_view Name;
  std::string_view Argument;
  std::string_view Value;
};
std::optional<TMarkerParts> ParseMarker(std::string_view comment);

}  // namespace quill
