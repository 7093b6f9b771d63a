#include <quill/writer.h>

#include <algorithm>
#include <utility>

#include <kiv/core/text.h>

namespace quill {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The byte at `at`, or NUL outside the text, where anything may stand.
char ByteAt(std::string_view text, size_t at) { return at < text.size() ? text[at] : '\0'; }

// Whether a run of "*" or "_" from `at` could open or close emphasis. A run between blanks cannot, nor one of
// "_" inside a word. Next to the edge of the text, or at the start of a line, it may. So may one next to a
// blank that may be written as a character reference: at the start or the end of a line, or of the text.
bool OpensEmphasis(std::string_view text, size_t at, bool lineStart) {
  const size_t end = std::min(text.find_first_not_of(text[at], at), text.size());
  if (lineStart || at == 0 || end == text.size()) return true;
  const char before = text[at - 1];
  const char after = text[end];
  const bool blankBefore = (before == ' ' || before == '\t') && at >= 2 && text[at - 2] != '\n';
  const bool blankAfter = (after == ' ' || after == '\t') && end + 1 < text.size() && text[end + 1] != '\n';
  if (blankBefore && blankAfter) return false;
  return text[at] == '*' || !kiv::IsAsciiAlnum(before) || !kiv::IsAsciiAlnum(after);
}

// Whether the byte at `at` could open or close markup wherever it stands.
bool OpensInline(std::string_view text, size_t at, bool lineStart) {
  const char next = ByteAt(text, at + 1);
  switch (text[at]) {
    case '\\':
    case '`':
    case '[':
    case ']':
      return true;
    case '*':
    case '_':
      return OpensEmphasis(text, at, lineStart);
    case '&':  // An entity or a numeric character reference.
      return next == '\0' || next == '#' || kiv::IsAsciiAlnum(next);
    case '<':  // A tag, a comment, a declaration, a processing instruction or an autolink.
      return next == '\0' || next == '/' || next == '!' || next == '?' || kiv::IsAsciiAlpha(next);
    default:
      return false;
  }
}

// The number of an ordered item: up to nine digits and "." or ")", then a blank or the end.
size_t ListNumberLength(std::string_view line) {
  const size_t digits = std::min(line.find_first_not_of("0123456789"), line.size());
  const char after = ByteAt(line, digits + 1);
  return digits >= 1 && digits <= 9 && (ByteAt(line, digits) == '.' || ByteAt(line, digits) == ')') &&
                 (after == '\0' || IsBlank(after))
             ? digits
             : 0;
}

// Whether the first byte of a line could open a block: a heading, a quote, a bullet, a fence, a table's row,
// or a line of "-", "=", ":" and "|" under a heading or a table's header.
bool OpensBlock(std::string_view line) {
  const char next = ByteAt(line, 1);
  const bool nextIsBlank = next == '\0' || IsBlank(next);
  const size_t run = std::min(line.find_first_not_of(line[0]), line.size());
  switch (line[0]) {
    case '#':
      return run <= 6 && (run == line.size() || IsBlank(line[run]));
    case '>':
    case '|':
      return true;
    case '+':
      return nextIsBlank;
    case '~':  // Text written next may make the run longer.
      return run >= 3 || run == line.size();
    case '-':
      if (nextIsBlank) return true;
      [[fallthrough]];
    case '=':
    case ':':
      return line.find_first_not_of("-=:| \t") == line.npos;
    default:
      return false;
  }
}

size_t LongestRun(std::string_view text, char c) {
  size_t longest = 0;
  for (size_t at = text.find(c); at != text.npos;) {
    const size_t end = std::min(text.find_first_not_of(c, at), text.size());
    longest = std::max(longest, end - at);
    at = text.find(c, end);
  }
  return longest;
}

}  // namespace

void TDocumentWriter::Dump(std::string_view text) {
  if (text.empty()) return;
  if (const char blank = std::exchange(FHeldBlank, '\0'); blank != '\0')
    Put(text[0] == '\n' || text[0] == ' ' ? FHeldReference : std::string_view(&blank, 1));
  if (!HoldLineBreaks) {
    ReleaseLines();
    PutLines(text);
    return;
  }
  const size_t body = text.find_last_not_of('\n') + 1;  // 0 when the text is nothing but line breaks.
  if (body > 0 || HoldsLineStart()) ReleaseLines();
  PutLines(text.substr(0, body));
  FHeldLineBreaks += text.size() - body;
}

void TDocumentWriter::DumpLn(std::string_view text) {
  Dump(text);
  Dump("\n");
}

char TDocumentWriter::LastByte() const {
  if (HoldsLineStart()) return FHeldLineStart.back();
  return FHeldLineBreaks > 0 ? '\n' : FLastByte;
}

void TDocumentWriter::HoldLineStart(std::string_view text) {
  if (HoldsLineStart()) ReleaseLines();
  FHeldLineStart = FHeldLineBreaks > 0 || FLastByte == '\n' ? LinePrefix : std::string();
  FHeldLineStart += text;
}

void TDocumentWriter::HoldBlank(char blank, std::string_view reference) {
  if (FHeldBlank != '\0') Put(std::string_view(&FHeldBlank, 1));
  FHeldBlank = blank;
  FHeldReference = reference;
}

void TDocumentWriter::ReleaseBlank() {
  if (FHeldBlank != '\0') Put(FHeldReference);
  FHeldBlank = '\0';
}

void TDocumentWriter::ReleaseHeld() {
  ReleaseBlank();
  ReleaseLines();
}

void TDocumentWriter::ReleaseLines() {
  Put(std::string(std::exchange(FHeldLineBreaks, 0), '\n'));
  Put(std::exchange(FHeldLineStart, {}));
}

void TDocumentWriter::PutLines(std::string_view text) {
  while (!text.empty()) {
    if (FLastByte == '\n' && text[0] != '\n') Put(LinePrefix);
    const size_t line = std::min(text.find('\n'), text.size() - 1) + 1;
    Put(text.substr(0, line));
    text.remove_prefix(line);
  }
}

void TDocumentWriter::Put(std::string_view text) {
  if (text.empty()) return;
  FStream.WriteText(text);
  FWritten += text.size();
  FLastByte = text.back();
}

std::string TMarkdownWriter::EscapeText(std::string_view text) const {
  std::string escaped;
  escaped.reserve(text.size());
  bool lineStart = StartsLine();
  const bool contentStart = StartsContent();
  const size_t numberEnd = NumberEndAfterDigits(text);
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    // A line break that cannot be one in the source: in a heading or a cell, or where it would leave an empty
    // line.
    if (c == '\n' && (FInHeader || FInCell || lineStart)) {
      escaped += "&#10;";
      lineStart = false;
      continue;
    }
    // Blanks that the parser would drop, or read as code or as a hard line break.
    if ((c == ' ' || c == '\t') && (lineStart || (contentStart && at == 0) || ByteAt(text, at + 1) == '\n')) {
      escaped += c == ' ' ? "&#32;" : "&#9;";
      lineStart = false;
      continue;
    }
    if (lineStart) {
      const std::string_view line = text.substr(at, text.find('\n', at) - at);
      if (const size_t digits = ListNumberLength(line)) {
        escaped.append(line.substr(0, digits)).append("\\");
        at += digits;
      } else if (OpensBlock(line)) {
        escaped += '\\';
      }
    }
    if (OpensInline(text, at, lineStart) || at == numberEnd ||
        (text[at] == '#' && FInHeader && (at == 0 || IsBlank(text[at - 1]))) || (text[at] == '|' && FInCell))
      escaped += '\\';
    escaped += text[at];
    lineStart = text[at] == '\n';
  }
  return escaped;
}

void TMarkdownWriter::Write(std::string_view text) {
  if (FInPreformat) {
    FPreformatted += text;
    return;
  }
  if (!FLists.empty() && FTableEnd == Written() && !text.empty()) MakeListLoose();  // Else it is a row.
  if (FOpenMarkup == 0) return WriteText(text);

  std::string pending = std::exchange(FMarkupBlanks, {}).append(text);
  if (!FMarkupOpening.empty()) {
    const size_t body = pending.find_first_not_of(" \t");
    if (body == pending.npos) {
      FMarkupBlanks = std::move(pending);
      return;
    }
    WriteText(std::string_view(pending).substr(0, body));
    Dump(std::exchange(FMarkupOpening, {}));
    pending.erase(0, body);
  }
  const size_t end = pending.find_last_not_of(" \t") + 1;
  FMarkupBlanks = pending.substr(end);
  pending.resize(end);
  WriteText(pending);
}

void TMarkdownWriter::WriteText(std::string_view text) {
  if (text.empty()) return;
  const bool startsLine = StartsLine();
  const size_t lineDigits = FLineDigitsEnd == Written() ? FLineDigits : 0;
  std::string escaped = EscapeText(text);
  const char last = escaped.empty() ? '\0' : escaped.back();
  if (last == ' ' || last == '\t') {
    // What comes next tells whether the reader would drop the blank.
    escaped.pop_back();
    Dump(escaped);
    HoldBlank(last, last == ' ' ? "&#32;" : "&#9;");
  } else {
    Dump(escaped);
  }
  NoteLineDigits(text, startsLine, lineDigits);
}

void TMarkdownWriter::OpenMarkup(std::string_view marker) {
  ++FOpenMarkup;
  FMarkupOpening += marker;
}

void TMarkdownWriter::CloseMarkup(std::string_view marker) {
  if (FOpenMarkup > 0) --FOpenMarkup;
  if (FMarkupOpening.ends_with(marker)) {
    FMarkupOpening.resize(FMarkupOpening.size() - marker.size());  // It holds nothing.
  } else {
    Dump(marker);
  }
  if (FOpenMarkup == 0) ReleaseMarkup();
}

// Before what is no text, the blanks and delimiters that wait go out as they are.
void TMarkdownWriter::ReleaseMarkup() {
  WriteText(std::exchange(FMarkupBlanks, {}));
  Dump(std::exchange(FMarkupOpening, {}));
}

bool TMarkdownWriter::StartsLine() const {
  return AtLineStart() || (FInListItem && FItemMarkerEnd == Written());
}

// Digits that earlier text began the line with become the number of an ordered item if this text goes on with
// "." or ")" and a blank: the index of that byte, or npos.
size_t TMarkdownWriter::NumberEndAfterDigits(std::string_view text) const {
  if (FLineDigitsEnd != Written() || FLineDigits == 0 || StartsLine()) return text.npos;
  const std::string line = std::string(FLineDigits, '0').append(text.substr(0, text.find('\n')));
  const size_t digits = ListNumberLength(line);
  return digits >= FLineDigits ? digits - FLineDigits : text.npos;
}

// How many digits the line that the text ends in begins with, if it holds nothing else.
void TMarkdownWriter::NoteLineDigits(std::string_view text, bool startsLine, size_t digitsBefore) {
  const size_t lineBreak = text.rfind('\n');
  const std::string_view tail = lineBreak == text.npos ? text : text.substr(lineBreak + 1);
  const bool onlyDigits = !tail.empty() && tail.find_first_not_of("0123456789") == tail.npos;
  const size_t before = lineBreak != text.npos || startsLine ? 0 : digitsBefore;
  FLineDigits = onlyDigits && (before > 0 || lineBreak != text.npos || startsLine) ? before + tail.size() : 0;
  FLineDigitsEnd = Written();
}

void TMarkdownWriter::DocumentStart(std::string_view title) {
  if (title.empty()) return;
  HeaderStart(0);
  Write(title);
  HeaderEnd(0);
}

// Italics directly inside bold or italics take the other delimiter, which cannot merge with that one.
void TMarkdownWriter::ItalicStart() {
  const char last = !FMarkupOpening.empty()  ? FMarkupOpening.back()
                    : !FMarkupBlanks.empty() ? ' '
                                             : LastByte();
  FItalics.push_back(last == '*' ? '_' : '*');
  OpenMarkup(std::string_view(&FItalics.back(), 1));
}

void TMarkdownWriter::ItalicEnd() {
  const char delimiter = FItalics.empty() ? '*' : FItalics.back();
  if (!FItalics.empty()) FItalics.pop_back();
  CloseMarkup(std::string_view(&delimiter, 1));
}

void TMarkdownWriter::UnderlineStart() {
  ReleaseMarkup();
  Dump("<u>");
}

void TMarkdownWriter::UnderlineEnd() {
  ReleaseMarkup();
  Dump("</u>");
}

// A heading has one line, and a cell's row too.
void TMarkdownWriter::LineBreak() {
  ReleaseMarkup();
  if (FInHeader) return WriteText(" ");
  if (FInCell) return Dump("<br>");
  DumpLn("  ");
}

void TMarkdownWriter::HeaderStart(int level) {
  if (!StartsLine()) LineBreaks(1);
  Dump(std::string(std::max(level, 0), '#') + "# ");
  FInHeader = true;
  FContentStart = Written();
}

void TMarkdownWriter::HeaderEnd(int) {
  ReleaseMarkup();
  FInHeader = false;
  Dump("\n");
  LineBreaks(1);
}

void TMarkdownWriter::ParagraphStart() { MakeListLoose(); }

// A paragraph makes its list loose. It needs an empty line before it, unless it opens the first item.
void TMarkdownWriter::MakeListLoose() {
  if (FLists.empty()) return;
  TOpenList& list = FLists.back();
  list.Loose = true;
  if (HoldsLineStart() ? list.Items > 1 : HeldLineBreaks() > 0) {
    SetHeldLineBreaks(std::max<size_t>(HeldLineBreaks(), 2));
    FItemMarkerEnd = Written();
  }
}

void TMarkdownWriter::ParagraphEnd() {
  ReleaseMarkup();
  if (!FLists.empty()) FLists.back().Loose = true;
  Dump("\n\n");
}

// After text, "---" would underline it as a heading. In a list the empty line that prevents that would make
// the list loose, and "***" needs none.
void TMarkdownWriter::Rule() {
  ReleaseMarkup();
  const bool afterText = !StartsLine();
  LineBreaks(1);
  if (afterText && FLists.empty()) Dump("\n");
  Dump(afterText && !FLists.empty() ? "***\n" : "---\n");
  LineBreaks(1);
}

void TMarkdownWriter::PreformatStart() {
  LineBreaks(1);
  FInPreformat = true;
  FPreformatted.clear();
}

void TMarkdownWriter::PreformatEnd() {
  FInPreformat = false;
  const std::string fence(std::max<size_t>(LongestRun(FPreformatted, '`') + 1, 3), '`');
  DumpLn(fence);
  Dump(FPreformatted);
  if (!AtLineStart()) DumpLn();
  DumpLn(fence);
  LineBreaks(1);
}

void TMarkdownWriter::TableStart(int columns, bool) {
  if (!FLists.empty() && FTableEnd == Written()) MakeListLoose();  // Else its rows join the other table.
  FColumns = columns;
  FSeparatorWritten = false;
  LineBreaks(1);
}

void TMarkdownWriter::TableEnd() {
  LineBreaks(1);
  FTableEnd = Written();
}

void TMarkdownWriter::RowStart() {
  Dump("|");
  FRowCells = 0;
}

// The separator under the header row needs as many cells as that row.
void TMarkdownWriter::RowEnd() {
  if (!FSeparatorWritten) {
    for (; FRowCells < FColumns; ++FRowCells) Dump("  |");
  }
  DumpLn();
  if (std::exchange(FSeparatorWritten, true)) return;
  Dump("|");
  for (int column = 0; column < FRowCells; ++column) Dump("---|");
  DumpLn();
}

void TMarkdownWriter::CellStart() {
  ++FRowCells;
  Dump(" ");
  FInCell = true;
  FContentStart = Written();
}

void TMarkdownWriter::CellEnd() {
  ReleaseMarkup();
  FInCell = false;
  Dump(" |");
}

void TMarkdownWriter::ListStart(TListType) {
  const bool followsList = FLastListEnd == Written() && FLastBullet != '\0';
  LineBreaks(1);
  FLists.push_back({.Bullet = followsList && FLastBullet == '-' ? '*' : '-'});
  HoldLineBreaks = true;
}

void TMarkdownWriter::ListEnd(TListType) {
  LimitHeldLineBreaks();
  FTableEnd = SIZE_MAX;
  if (!FLists.empty()) {
    FLastBullet = FLists.back().Bullet;
    FLists.pop_back();
  }
  HoldLineBreaks = !FLists.empty();
  LineBreaks(HeldLineBreaks() >= 2 ? 0 : 1);  // After a loose list's empty line, no second one.
  FLastListEnd = Written();
}

void TMarkdownWriter::ListItemStart() {
  const char bullet = FLists.empty() ? '-' : FLists.back().Bullet;
  HoldLineStart(bullet == '-' ? "- " : "* ");
  if (!FLists.empty()) ++FLists.back().Items;
  LinePrefix += "  ";
  FInListItem = true;
  FItemMarkerEnd = Written();
}

void TMarkdownWriter::ListItemEnd() {
  FTableEnd = SIZE_MAX;
  FInListItem = false;
  LinePrefix.resize(LinePrefix.size() >= 2 ? LinePrefix.size() - 2 : 0);
  LineBreaks(1);
}

// Line breaks that end a block.
void TMarkdownWriter::LineBreaks(size_t count) {
  Dump(std::string(count, '\n'));
  LimitHeldLineBreaks();
}

// In a tight list they only end its last line; in a loose one an empty line follows.
void TMarkdownWriter::LimitHeldLineBreaks() {
  if (!FLists.empty()) SetHeldLineBreaks(std::min<size_t>(HeldLineBreaks(), FLists.back().Loose ? 2 : 1));
}

void TMarkdownWriter::DefinitionItem(std::string_view term, std::string_view definition) {
  Write(term);
  Dump("\n: ");
  Write(definition);
  DumpLn();
}

}  // namespace quill
