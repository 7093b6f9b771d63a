#include <quill/writer.h>

#include <algorithm>
#include <utility>

namespace quill {

void TDocumentWriter::DumpLn(std::string_view text) {
  Dump(text);
  Dump("\n");
}

std::string TMarkdownWriter::EscapeText(std::string_view text) const {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '[' || c == ']') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void TMarkdownWriter::DocumentStart(std::string_view title) {
  if (title.empty()) return;
  Dump("# ");
  Write(title);
  Dump("\n\n");
}

void TMarkdownWriter::HeaderStart(int level) { Dump(std::string(std::max(level, 0), '#') + "# "); }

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

void TMarkdownWriter::DefinitionItem(std::string_view term, std::string_view definition) {
  Write(term);
  Dump("\n: ");
  Write(definition);
  DumpLn();
}

}  // namespace quill
