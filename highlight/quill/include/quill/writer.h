// Writers for a generator of documents, which calls them in the order of the text. For one thread at a time.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/core/stream.h>

namespace quill {

enum TListType : uint8_t { ltUnordered, ltOrdered, ltDefinition };

// The base of the writer of each format. It borrows the stream, whose errors pass through.
class TDocumentWriter {
 public:
  explicit TDocumentWriter(kiv::TStream& stream) : FStream(stream) {}
  virtual ~TDocumentWriter() = default;

  // Text as it is; DumpLn adds LF.
  void Dump(std::string_view text) { FStream.WriteText(text); }
  void DumpLn(std::string_view text = {});

  // Running text, which is escaped.
  virtual void Write(std::string_view text) { Dump(EscapeText(text)); }
  virtual std::string EscapeText(std::string_view text) const = 0;

  virtual void DocumentStart(std::string_view title) = 0;
  virtual void DocumentEnd() = 0;
  virtual void HeaderStart(int level) = 0;
  virtual void HeaderEnd(int level) = 0;
  virtual void ParagraphStart() = 0;
  virtual void ParagraphEnd() = 0;
  virtual void LineBreak() = 0;
  virtual void Rule() = 0;
  virtual void BoldStart() = 0;
  virtual void BoldEnd() = 0;
  virtual void ItalicStart() = 0;
  virtual void ItalicEnd() = 0;
  virtual void UnderlineStart() = 0;
  virtual void UnderlineEnd() = 0;
  virtual void PreformatStart() = 0;
  virtual void PreformatEnd() = 0;
  virtual void TableStart(int columns, bool border) = 0;
  virtual void TableEnd() = 0;
  virtual void RowStart() = 0;
  virtual void RowEnd() = 0;
  virtual void CellStart() = 0;
  virtual void CellEnd() = 0;
  virtual void HeaderCellStart() = 0;
  virtual void HeaderCellEnd() = 0;
  virtual void ListStart(TListType type) = 0;
  virtual void ListEnd(TListType type) = 0;
  virtual void ListItemStart() = 0;
  virtual void ListItemEnd() = 0;
  virtual void DefinitionItem(std::string_view term, std::string_view definition) = 0;

 private:
  kiv::TStream& FStream;
};

// Writes Markdown. A header is one level below the one asked for, since the title is the first; every list
// has bullets; the first row of a table is its header.
class TMarkdownWriter : public TDocumentWriter {
 public:
  using TDocumentWriter::TDocumentWriter;

  // Only "\", "[" and "]".
  std::string EscapeText(std::string_view text) const override;

  void DocumentStart(std::string_view title) override;
  void DocumentEnd() override {}
  void HeaderStart(int level) override;
  void HeaderEnd(int) override { Dump("\n\n"); }
  void ParagraphStart() override {}
  void ParagraphEnd() override { Dump("\n\n"); }
  void LineBreak() override { DumpLn("  "); }
  void Rule() override { Dump("\n---\n\n"); }
  void BoldStart() override { Dump("**"); }
  void BoldEnd() override { Dump("**"); }
  void ItalicStart() override { Dump("*"); }
  void ItalicEnd() override { Dump("*"); }
  void UnderlineStart() override { Dump("<u>"); }
  void UnderlineEnd() override { Dump("</u>"); }
  void PreformatStart() override { Dump("\n```\n"); }
  void PreformatEnd() override { Dump("```\n\n"); }
  void TableStart(int columns, bool border) override;
  void TableEnd() override { DumpLn(); }
  void RowStart() override { Dump("|"); }
  void RowEnd() override;
  void CellStart() override { Dump(" "); }
  void CellEnd() override { Dump(" |"); }
  void HeaderCellStart() override { CellStart(); }
  void HeaderCellEnd() override { CellEnd(); }
  void ListStart(TListType) override { DumpLn(); }
  void ListEnd(TListType) override { DumpLn(); }
  void ListItemStart() override { Dump("- "); }
  void ListItemEnd() override { DumpLn(); }
  void DefinitionItem(std::string_view term, std::string_view definition) override;

 private:
  int FColumns = 0;
  bool FSeparatorWritten = false;
};

}  // namespace quill
