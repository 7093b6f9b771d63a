#include <quill/writer.h>

#include <algorithm>
#include <utility>

#include <kiv/core/text.h>

namespace quill {
namespace {

// Bytes that open or close markup wherever they stand.
constexpr std::string_view InlineMarkup = "\\`*_[]<&";

// Bytes that open a block at the start of a line: a heading, a quote, a bullet, the line under a heading or a
// rule, a fence, a table's row.
constexpr std::string_view LineStartMarkup = "#>-+=~|";

// The number of an ordered item: up to nine digits and "." or ")".
size_t ListNumberLength(std::string_view text) {
  const size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  return digits >= 1 && digits <= 9 && digits < text.size() && (text[digits] == '.' || text[digits] == ')')
             ? digits
             : 0;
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

void TDocumentWriter::DumpLn(std::string_view text) {
  Dump(text);
  Dump("\n");
}

std::string TMarkdownWriter::EscapeText(std::string_view text) const {
  std::string escaped;
  escaped.reserve(text.size());
  bool lineStart = AtLineStart() || (FInListItem && FItemMarkerEnd == Written());
  for (size_t at = 0; at < text.size(); ++at) {
    // A line break that cannot be one in the source: in a heading, or where it would leave an empty line.
    if (text[at] == '\n' && (FInHeader || FInCell || lineStart)) {
      escaped += "&#10;";
      lineStart = false;
      continue;
    }
    if (lineStart) {
      lineStart = false;
      if (text[at] == ' ' || text[at] == '\t') {
        escaped += text[at] == ' ' ? "&#32;" : "&#9;";  // Blanks that the parser would drop or read as code.
        continue;
      }
      if (const size_t digits = ListNumberLength(text.substr(at))) {
        escaped.append(text.substr(at, digits)).append("\\");
        at += digits;
      } else if (kiv::Contains(LineStartMarkup, text[at])) {
        escaped += '\\';
      }
    }
    const char c = text[at];
    if (kiv::Contains(InlineMarkup, c) || (c == '#' && FInHeader) || (c == '|' && FInCell)) escaped += '\\';
    escaped += c;
    if (c == '\n') lineStart = true;
  }
  return escaped;
}

void TMarkdownWriter::Write(std::string_view text) {
  if (FInPreformat) {
    FPreformatted += text;
  } else {
    Dump(EscapeText(text));
  }
}

void TMarkdownWriter::DocumentStart(std::string_view title) {
  if (title.empty()) return;
  Dump("# ");
  Write(title);
  Dump("\n\n");
}

// Italics directly inside bold or italics take the other delimiter, which cannot merge with that one.
void TMarkdownWriter::ItalicStart() {
  FItalics.push_back(LastByte() == '*' ? '_' : '*');
  Dump(std::string(1, FItalics.back()));
}

void TMarkdownWriter::ItalicEnd() {
  Dump(std::string(1, FItalics.empty() ? '*' : FItalics.back()));
  if (!FItalics.empty()) FItalics.pop_back();
}

void TMarkdownWriter::HeaderStart(int level) {
  Dump(std::string(std::max(level, 0), '#') + "# ");
  FInHeader = true;
}

void TMarkdownWriter::HeaderEnd(int) {
  FInHeader = false;
  Dump("\n\n");
}

void TMarkdownWriter::PreformatStart() {
  DumpLn();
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
  DumpLn();
}

void TMarkdownWriter::TableStart(int columns, bool) {
  FColumns = columns;
  FSeparatorWritten = false;
  DumpLn();
}

void TMarkdownWriter::RowEnd() {
  DumpLn();
  if (std::exchange(FSeparatorWritten, true)) return;
  Dump("|");
  for (int column = 0; column < FColumns; ++column) Dump("---|");
  DumpLn();
}

void TMarkdownWriter::CellStart() {
  Dump(" ");
  FInCell = true;
}

void TMarkdownWriter::CellEnd() {
  FInCell = false;
  Dump(" |");
}

void TMarkdownWriter::ListStart(TListType) {
  const bool followsList = FLastListEnd == Written() && FLastBullet != '\0';
  DumpLn();
  FBullets.push_back(followsList && FLastBullet == '-' ? '*' : '-');
}

void TMarkdownWriter::ListEnd(TListType) {
  DumpLn();
  if (FBullets.empty()) return;
  FLastBullet = FBullets.back();
  FBullets.pop_back();
  FLastListEnd = Written();
}

void TMarkdownWriter::ListItemStart() {
  Dump(FBullets.empty() || FBullets.back() == '-' ? "- " : "* ");
  LinePrefix += "  ";
  FInListItem = true;
  FItemMarkerEnd = Written();
}

void TMarkdownWriter::ListItemEnd() {
  FInListItem = false;
  LinePrefix.resize(LinePrefix.size() >= 2 ? LinePrefix.size() - 2 : 0);
  DumpLn();
}

void TMarkdownWriter::DefinitionItem(std::string_view term, std::string_view definition) {
  Write(term);
  Dump("\n: ");
  Write(definition);
  DumpLn();
}

}  // namespace quill
