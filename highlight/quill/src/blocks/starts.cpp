#include "blocks/starts.h"

#include <kiv/core/numbertext.h>

#include "syntax.h"

namespace quill {
namespace {

constexpr std::string_view RawTextTags[] = {"pre", "script", "style", "textarea"};
constexpr std::string_view BlockTags[] = {
    "address",  "article",    "aside",  "base",    "basefont", "blockquote", "body",     "caption",  "center",
    "col",      "colgroup",   "dd",     "details", "dialog",   "dir",        "div",      "dl",       "dt",
    "fieldset", "figcaption", "figure", "footer",  "form",     "frame",      "frameset", "h1",       "h2",
    "h3",       "h4",         "h5",     "h6",      "head",     "header",     "hr",       "html",     "iframe",
    "legend",   "li",         "link",   "main",    "menu",     "menuitem",   "nav",      "noframes", "ol",
    "optgroup", "option",     "p",      "param",   "search",   "section",    "summary",  "table",    "tbody",
    "td",       "tfoot",      "th",     "thead",   "title",    "tr",         "track",    "ul"};

bool SeparatesAt(std::string_view text, size_t index) { return index >= text.size() || IsBlank(text[index]); }

bool IsAllBlank(std::string_view text) { return std::ranges::all_of(text, IsBlank); }

}  // namespace

bool IsThematicBreak(std::string_view text) {
  if (!kiv::Contains("*-_", ByteAt(text, 0))) return false;
  return std::ranges::all_of(text, [&](char c) { return c == text[0] || IsBlank(c); }) &&
         std::ranges::count(text, text[0]) >= 3;
}

int AtxHeadingLevel(std::string_view text) {
  const size_t level = RunLength(text, '#');
  return level <= 6 && SeparatesAt(text, level) ? static_cast<int>(level) : 0;
}

int SetextHeadingLevel(std::string_view text) {
  const char sign = ByteAt(text, 0);
  if ((sign != '=' && sign != '-') || !IsAllBlank(text.substr(RunLength(text, sign)))) return 0;
  return sign == '=' ? 1 : 2;
}

std::string_view AtxHeadingText(std::string_view text) {
  text = TrimWhitespace(text.substr(RunLength(text, '#')));
  const std::string_view opened = text.substr(0, text.find_last_not_of('#') + 1);  // npos wraps to 0.
  return opened.empty() || IsBlank(opened.back()) ? TrimWhitespace(opened) : text;
}

std::string_view OpeningFence(std::string_view text) {
  const char sign = ByteAt(text, 0);
  const size_t length = sign == '`' || sign == '~' ? RunLength(text, sign) : 0;
  return length < 3 || (sign == '`' && kiv::Contains(text.substr(length), '`')) ? std::string_view()
                                                                                : text.substr(0, length);
}

bool ClosesFence(std::string_view text, std::string_view fence) {
  return text.starts_with(fence) && IsAllBlank(text.substr(RunLength(text, fence[0])));
}

std::optional<TListMarker> ParseListMarker(std::string_view text) {
  const std::string_view digits = TakeWhile(text, kiv::IsAsciiDigit);
  if (digits.size() > 9 || !kiv::Contains(digits.empty() ? "-+*" : ".)", ByteAt(text, 0)) ||
      !SeparatesAt(text, 1))
    return std::nullopt;
  return TListMarker{digits.size() + 1, text[0], kiv::ParseIntOr(digits, 1)};
}

std::optional<THtmlEnd> StartsHtmlBlock(std::string_view text, bool inParagraph) {
  std::string_view rest = text;
  if (!Take(rest, '<')) return std::nullopt;
  if (rest.starts_with("!--")) return heComment;
  if (rest.starts_with('?')) return heInstruction;
  if (rest.starts_with("![CDATA[")) return heCData;
  if (rest.starts_with('!') && kiv::IsAsciiAlpha(ByteAt(rest, 1))) return heDeclaration;

  const bool closing = Take(rest, '/');
  const std::string name = kiv::LowerCase(TakeWhile(rest, kiv::IsAsciiAlnum));
  const bool nameEnds = SeparatesAt(rest, 0) || rest.starts_with('>');
  if (nameEnds && !closing && std::ranges::count(RawTextTags, name) != 0) return heRawTextTag;
  if ((nameEnds || rest.starts_with("/>")) && std::ranges::binary_search(BlockTags, name)) return heEmptyLine;
  if (!inParagraph && TakeHtmlTag(text) && IsAllBlank(text)) return heEmptyLine;
  return std::nullopt;
}

bool EndsHtmlBlock(std::string_view text, THtmlEnd end) {
  constexpr std::string_view Closers[] = {"", "-->", "?>", ">", "]]>"};
  if (end != heRawTextTag) return end != heEmptyLine && kiv::Contains(text, Closers[end]);
  return std::ranges::any_of(RawTextTags, [&](std::string_view tag) {
    return kiv::ContainsText(text, kiv::Concat("</", tag, ">"));
  });
}

std::vector<std::string> SplitTableRow(std::string_view text) {
  std::vector<std::string> cells;
  text = TrimWhitespace(text);
  Take(text, '|');
  while (!text.empty()) {
    size_t bar = text.find('|');
    while (bar != text.npos && bar > 0 && text[bar - 1] == '\\') bar = text.find('|', bar + 1);
    cells.push_back(kiv::ReplaceAll(TrimWhitespace(text.substr(0, bar)), "\\|", "|"));
    text = bar == text.npos ? std::string_view() : text.substr(bar + 1);
  }
  return cells;
}

std::vector<TCellAlign> ParseDelimiterRow(std::string_view text) {
  std::vector<TCellAlign> columns;
  if (text.find_first_not_of("|:- \t") != text.npos) return columns;
  for (std::string_view cell : SplitTableRow(text)) {
    const bool left = Take(cell, ':');
    const bool hasDashes = !TakeWhile(cell, [](char c) { return c == '-'; }).empty();
    const bool right = Take(cell, ':');
    if (!hasDashes || !cell.empty()) return {};
    columns.push_back(left && right ? caCenter : left ? caLeft : right ? caRight : caNone);
  }
  return columns;
}

std::string_view DirectiveName(std::string_view text) {
  if (!Take(text, ':') || !Take(text, ':') || !kiv::IsAsciiAlpha(ByteAt(text, 0))) return {};
  const std::string_view name =
      TakeWhile(text, [](char c) { return kiv::IsAsciiAlnum(c) || c == '-' || c == '_'; });
  return SeparatesAt(text, 0) ? name : std::string_view();
}

}  // namespace quill
