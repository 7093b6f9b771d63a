// Writers for a generator of documents, which calls them in the order of the text. For one thread at a time.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stream.h>

namespace quill {

enum TListType : uint8_t { ltUnordered, ltOrdered, ltDefinition };

// The base of the writer of each format. It borrows the stream, whose errors pass through.
class TDocumentWriter {
 public:
  explicit TDocumentWriter(kiv::TStream& stream) : FStream(stream) {}
  virtual ~TDocumentWriter() = default;

  // Text as it is, but for the line prefix before each line that has any, and a blank held back before it;
  // DumpLn adds LF.
  void Dump(std::string_view text);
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

 protected:
  // How many bytes have been written, and the last of them (NUL before the first), counting what is held back
  // as written.
  size_t Written() const { return FWritten + FHeldLineBreaks + FHeldLineStart.size(); }
  char LastByte() const;
  bool AtLineStart() const {
    return FHeldLineStart.empty() && (FHeldLineBreaks > 0 || FLastByte == '\n' || FLastByte == '\0');
  }

  // Written before each line but the current one, such as the indentation of a list item's content.
  std::string LinePrefix;

  // Holds a blank back until the next output, which decides its form: as it is, or as `reference` where a
  // reader would drop it, before a line break or a blank. ReleaseBlank writes it in the form that ends a
  // text.
  void HoldBlank(char blank, std::string_view reference);
  void ReleaseBlank();

  // While HoldLineBreaks is set, the line breaks that end what is dumped wait for the next output, so that
  // the writer can still decide how many it wants; after them waits the text that HoldLineStart gave, such
  // as the marker of a list item, with LinePrefix as it stood then. ReleaseHeld writes what waits, and so
  // does clearing HoldLineBreaks before the next dump.
  bool HoldLineBreaks = false;
  size_t HeldLineBreaks() const { return FHeldLineBreaks; }
  void SetHeldLineBreaks(size_t count) { FHeldLineBreaks = count; }
  bool HoldsLineStart() const { return !FHeldLineStart.empty(); }
  void HoldLineStart(std::string_view text);
  void ReleaseHeld();

 private:
  void Put(std::string_view text);
  void PutLines(std::string_view text);
  void ReleaseLines();

  kiv::TStream& FStream;
  size_t FWritten = 0;
  char FLastByte = '\0';
  char FHeldBlank = '\0';
  std::string_view FHeldReference;
  size_t FHeldLineBreaks = 0;
  std::string FHeldLineStart;
};

// Writes Markdown. A header is one level below the one asked for, since the title is the first; every list
// has bullets; the first row of a table is its header.
//
// Text reads back as the same text: whatever could open markup where it stands is escaped, the fence of
// preformatted text is longer than any run of backquotes in it, and a list that follows another directly has
// the other bullet, so that the two stay apart. The content of a list item is indented under it. A list is
// tight, with no empty line between its items or their blocks, until a paragraph starts in one of its items,
// or text or a table follows a table in one, which would else become its rows. A loose list has one empty
// line between its blocks. A blank that ends a text, and inside a list the line breaks that end a block and
// the marker of an item, wait for what follows them, which tells their form: DocumentEnd writes what still
// waits. Blanks at the edges of bold or italic text are written outside its delimiters; a line break is a
// blank in a heading and "<br>" in a cell; a header row with fewer cells than the table has columns is filled
// with empty ones, and a rule after text in a list item is "***", which needs no empty line before it.
class TMarkdownWriter : public TDocumentWriter {
 public:
  using TDocumentWriter::TDocumentWriter;

  // Escapes for the place where the text would be written now.
  std::string EscapeText(std::string_view text) const override;
  void Write(std::string_view text) override;

  void DocumentStart(std::string_view title) override;
  void DocumentEnd() override {
    ReleaseMarkup();
    ReleaseHeld();
  }
  void HeaderStart(int level) override;
  void HeaderEnd(int level) override;
  void ParagraphStart() override;
  void ParagraphEnd() override;
  void LineBreak() override;
  void Rule() override;
  void BoldStart() override { OpenMarkup("**"); }
  void BoldEnd() override { CloseMarkup("**"); }
  void ItalicStart() override;
  void ItalicEnd() override;
  void UnderlineStart() override;
  void UnderlineEnd() override;
  void PreformatStart() override;
  void PreformatEnd() override;
  void TableStart(int columns, bool border) override;
  void TableEnd() override;
  void RowStart() override;
  void RowEnd() override;
  void CellStart() override;
  void CellEnd() override;
  void HeaderCellStart() override { CellStart(); }
  void HeaderCellEnd() override { CellEnd(); }
  void ListStart(TListType type) override;
  void ListEnd(TListType type) override;
  void ListItemStart() override;
  void ListItemEnd() override;
  void DefinitionItem(std::string_view term, std::string_view definition) override;

 private:
  struct TOpenList {
    char Bullet = '-';
    bool Loose = false;
    int Items = 0;
  };

  bool StartsLine() const;
  void WriteText(std::string_view text);
  void OpenMarkup(std::string_view marker);
  void CloseMarkup(std::string_view marker);
  void ReleaseMarkup();
  void MakeListLoose();
  void LimitHeldLineBreaks();
  bool StartsContent() const { return (FInHeader || FInCell) && FContentStart == Written(); }
  void LineBreaks(size_t count);
  size_t NumberEndAfterDigits(std::string_view text) const;
  void NoteLineDigits(std::string_view text, bool startsLine, size_t digitsBefore);

  int FColumns = 0;
  int FRowCells = 0;
  bool FSeparatorWritten = false;
  size_t FTableEnd = SIZE_MAX;  // Where the last table ended, as Written() counts.
  bool FInHeader = false;
  bool FInCell = false;
  size_t FContentStart = 0;  // Of the heading or cell, as Written() counts.
  bool FInListItem = false;
  size_t FItemMarkerEnd = 0;   // Where the marker of the last item ended, as Written() counts.
  std::vector<char> FItalics;  // The delimiters of the open italics.

  // Bold and italics are opened before their first text that is not blank, and blanks that end a text in
  // them wait for what follows: blanks next to a delimiter would keep it from opening or closing.
  int FOpenMarkup = 0;
  std::string FMarkupOpening;
  std::string FMarkupBlanks;

  // Digits that Write began the current line with, and where Written() stood after them.
  size_t FLineDigits = 0;
  size_t FLineDigitsEnd = 0;

  // Preformatted text waits for its end, which tells how long its fence must be.
  bool FInPreformat = false;
  std::string FPreformatted;

  std::vector<TOpenList> FLists;
  char FLastBullet = '\0';  // Of the list that ended last,
  size_t FLastListEnd = 0;  // where Written() stood after it.
};

}  // namespace quill
