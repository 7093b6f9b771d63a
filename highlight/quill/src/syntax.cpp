/*
 * Reads pieces of Markdown and HTML syntax off the front of a view, with larger pieces built from
 * smaller ones: a link definition is a label, a colon, a destination and perhaps a title. Where
 * the text may go on in two ways, one is tried on a copy, which replaces the text only on success.
 * Destinations and titles are cut out still escaped and decoded last, since an escaped bracket
 * must not end them.
 */
#include "syntax.h"

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

#include "unicode.h"

namespace quill {
namespace {

constexpr size_t MaxLabelLength = 999;
constexpr size_t MaxParenthesisDepth = 32;

struct TEntity {
  char Name[32];
  char32_t First;
  char32_t Second = 0;
};

// Must be sorted by name in byte order, since AppendNamed finds entries by binary search.
constexpr TEntity Entities[] = {
#include "entities.inc"
};

bool AppendNamed(std::string_view name, std::string& output) {
  const auto found = std::ranges::lower_bound(
      Entities, name, {}, [](const TEntity& entity) { return std::string_view(entity.Name); });
  if (found == std::end(Entities) || found->Name != name) return false;
  kiv::AppendUtf8(output, found->First);
  if (found->Second != 0) kiv::AppendUtf8(output, found->Second);
  return true;
}

bool AppendNumbered(std::string_view digits, std::string& output) {
  const bool isHex = Take(digits, 'x') || Take(digits, 'X');
  uint32_t code = 0;
  // At most six hex or seven decimal digits, so the value, up to 0xFFFFFF or 9,999,999, fits in 32
  // bits.
  if (digits.size() > (isHex ? 6u : 7u) || !kiv::TryParseInt(digits, code, isHex ? 16 : 10)) return false;
  kiv::AppendUtf8(output, code == 0 ? kiv::ReplacementCharacter : code);
  return true;
}

// A backslash at the end of the text is no escape, since ByteAt then gives NUL. So a caller that
// steps over two bytes stays within the text.
bool IsEscapeAt(std::string_view text, size_t index) {
  return text[index] == '\\' && IsAsciiPunctuation(ByteAt(text, index + 1));
}

bool TakeSpace(std::string_view& text) {
  return !TakeWhile(text, [](char c) { return IsBlank(c) || c == '\n'; }).empty();
}

// Takes an opener and the text through `close`, which is given without the two. None of `forbidden` may stand
// in it unescaped.
bool TakeEnclosed(std::string_view& text, char close, std::string_view forbidden, std::string_view& content) {
  // Starts behind the opener. In "(a\)b)" the index goes 1, 2, 4, 5, so the escaped bracket is
  // passed over and the content is "a\)b". On failure the text stays as it was.
  size_t end = 1;
  while (end < text.size() && text[end] != close && !kiv::Contains(forbidden, text[end]))
    end += IsEscapeAt(text, end) ? 2 : 1;
  if (end >= text.size() || text[end] != close) return false;
  content = text.substr(1, end - 1);
  text.remove_prefix(end + 1);
  return true;
}

bool TakeDestination(std::string_view& text, std::string_view& destination) {
  if (text.starts_with('<')) return TakeEnclosed(text, '>', "<\n", destination);
  size_t end = 0;
  size_t depth = 0;
  // Bytes are compared as unsigned so that UTF-8 belongs to the destination, while blanks and
  // control characters end it. Of "a(b)c)" it takes "a(b)c", since the last bracket closes nothing
  // opened here. Only the form in angle brackets may be empty.
  for (; static_cast<unsigned char>(ByteAt(text, end)) > ' ' && text[end] != 0x7F;
       end += IsEscapeAt(text, end) ? 2 : 1) {
    if (text[end] == '(' && ++depth > MaxParenthesisDepth) return false;
    if (text[end] == ')' && depth == 0) break;
    if (text[end] == ')') --depth;
  }
  destination = text.substr(0, end);
  text.remove_prefix(end);
  return end > 0 && depth == 0;
}

bool TakeTitle(std::string_view& text, std::string_view& title) {
  if (text.starts_with('(')) return TakeEnclosed(text, ')', "(", title);
  return (text.starts_with('"') || text.starts_with('\'')) && TakeEnclosed(text, text[0], "", title);
}

bool TakeLineEnd(std::string_view& text) {
  TakeWhile(text, IsBlank);
  return text.empty() || Take(text, '\n');
}

bool TakeHtmlAttributeValue(std::string_view& text) {
  if (!text.starts_with('"') && !text.starts_with('\'')) {
    return !TakeWhile(text, [](char c) { return !kiv::Contains(" \t\n\"'=<>`", c); }).empty();
  }
  const size_t close = text.find(text[0], 1);
  text.remove_prefix(close + 1);  // npos wraps to 0.
  return close != text.npos;
}

bool TakeHtmlAttributes(std::string_view& text) {
  const auto startsName = [](char c) { return kiv::IsAsciiAlpha(c) || c == '_' || c == ':'; };
  while (TakeSpace(text) && startsName(ByteAt(text, 0))) {
    TakeWhile(text, [&](char c) { return startsName(c) || kiv::IsAsciiDigit(c) || c == '.' || c == '-'; });
    std::string_view value = text;
    // Looks for the equals sign on a copy: in "a b" the blank must stay for the next round, which
    // demands white space before each name.
    TakeSpace(value);
    if (!Take(value, '=')) continue;
    TakeSpace(value);
    if (!TakeHtmlAttributeValue(value)) return false;
    text = value;
  }
  return true;
}

}  // namespace

bool IsAsciiPunctuation(char c) { return c > ' ' && c < 0x7F && !kiv::IsAsciiAlnum(c); }

bool TakeEntity(std::string_view& text, std::string& output) {
  if (!Take(text, '&')) return false;
  const bool numbered = Take(text, '#');
  const std::string_view name = TakeWhile(text, kiv::IsAsciiAlnum);
  // The output is touched only on success, so after a failure Decoded can still copy the ampersand
  // as plain text.
  return Take(text, ';') && (numbered ? AppendNumbered(name, output) : AppendNamed(name, output));
}

namespace {

std::string Decoded(std::string_view text, bool escapes) {
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) {
    const size_t plain = std::min(text.find_first_of(escapes ? "&\\" : "&"), text.size());
    result.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) break;
    if (std::string_view rest = text; text[0] == '&' && TakeEntity(rest, result)) {
      text = rest;
      continue;
    }
    // Dropping the backslash and copying the next character in one go keeps an escaped ampersand
    // from starting an entity: "\&amp;" becomes "&amp;".
    if (escapes && IsEscapeAt(text, 0)) text.remove_prefix(1);
    result += text[0];
    text.remove_prefix(1);
  }
  return result;
}

}  // namespace

std::string Unescaped(std::string_view text) { return Decoded(text, true); }

std::string EntitiesDecoded(std::string_view text) { return Decoded(text, false); }

bool TakeLinkLabel(std::string_view& text, std::string_view& label) {
  return text.starts_with('[') && TakeEnclosed(text, ']', "[", label);
}

std::string NormalizedLabel(std::string_view label) {
  constexpr size_t MaxBytesPerCharacter = 4;
  if (label.size() > MaxBytesPerCharacter * MaxLabelLength) return {};
  // Counts characters by leaving out UTF-8 continuation bytes. The check before it turns away
  // labels of over 3996 bytes without reading them.
  if (label.size() - std::ranges::count_if(label, kiv::IsUtf8Continuation) > MaxLabelLength) return {};
  std::string words;
  for (TakeSpace(label); !label.empty(); TakeSpace(label)) {
    words.append(words.empty() ? "" : " ").append(TakeWhile(label, [](char c) {
      return !IsBlank(c) && c != '\n';
    }));
  }
  return FoldCase(words);
}

bool TakeInlineLink(std::string_view& text, TLinkDefinition& link) {
  std::string_view destination;
  std::string_view title;
  if (!Take(text, '(')) return false;
  TakeSpace(text);
  if (!text.starts_with(')') && !TakeDestination(text, destination)) return false;
  // A title needs white space before it, but white space without a title is fine, as in "(a )".
  if (TakeSpace(text) && TakeTitle(text, title)) TakeSpace(text);
  if (!Take(text, ')')) return false;
  link = {Unescaped(destination), Unescaped(title)};
  return true;
}

bool TakeLinkDefinition(std::string_view& text, std::string& label, TLinkDefinition& link) {
  std::string_view written;
  std::string_view destination;
  if (!TakeLinkLabel(text, written) || !Take(text, ':')) return false;
  TakeSpace(text);
  label = NormalizedLabel(written);
  if (label.empty() || !TakeDestination(text, destination)) return false;
  link = {Unescaped(destination)};

  // A title with more after it is none; the definition may then still end with the destination's line.
  std::string_view title;
  std::string_view rest = text;
  // If "[a]: /u" is followed by a line with "t" in quotes and then x, the title fails, the
  // definition ends after /u and the second line stays in the text. With all of it on one line,
  // neither way reaches a line end, so there is no definition.
  if (!TakeSpace(rest) || !TakeTitle(rest, title) || !TakeLineEnd(rest)) return TakeLineEnd(text);
  link.Title = Unescaped(title);
  text = rest;
  return true;
}

bool TakeFootnoteLabel(std::string_view& text, std::string_view& name) {
  if (!Take(text, '[') || !Take(text, '^')) return false;
  name = TakeWhile(text, [](char c) { return c != '[' && c != ']' && !IsWhitespaceChar(c); });
  return !name.empty() && Take(text, ']');
}

bool TakeHtmlTag(std::string_view& text) {
  if (!Take(text, '<')) return false;
  const bool closing = Take(text, '/');
  if (!kiv::IsAsciiAlpha(ByteAt(text, 0))) return false;
  TakeWhile(text, [](char c) { return kiv::IsAsciiAlnum(c) || c == '-'; });
  if (closing) {
    TakeSpace(text);
  } else {
    if (!TakeHtmlAttributes(text)) return false;
    Take(text, '/');
  }
  return Take(text, '>');
}

std::optional<TMarkerParts> ParseMarker(std::string_view comment) {
  constexpr std::string_view Open = "<!--";
  constexpr std::string_view Close = "-->";
  comment = TrimWhitespace(comment);
  if (!comment.starts_with(Open)) return std::nullopt;
  comment.remove_prefix(Open.size());
  // The first close must also be the last, or the comment would end early with other text behind
  // it. The opener is already gone, so "<!-->" cannot use its dashes twice.
  if (!comment.ends_with(Close) || comment.find(Close) != comment.size() - Close.size()) return std::nullopt;

  std::string_view text = TrimWhitespace(comment.substr(0, comment.size() - Close.size()));
  TMarkerParts marker{
      .Name = TakeWhile(text, [](char c) { return kiv::IsAsciiAlnum(c) || c == '-' || c == '_'; })};
  const bool hasArgument = TakeLinkLabel(text, marker.Argument);
  const bool hasValue = Take(text, ':');
  marker.Value = TrimWhitespace(text);
  // A name alone is an ordinary comment. "toc: 2" has a value and "x[a]" an argument, but "x[a] b"
  // is no marker.
  if (marker.Name.empty() || !(hasValue || (hasArgument && text.empty()))) return std::nullopt;
  return marker;
}

}  // namespace quill
