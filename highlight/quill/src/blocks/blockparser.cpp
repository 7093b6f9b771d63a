// The blocks that are open form a chain from the document down. Each line first continues as many of them as
// its prefixes allow, then starts new ones, and what is left of it is text. The open blocks that it did not
// continue are closed, unless it is merely more text of a paragraph.

#include "blocks/blockparser.h"

#include <algorithm>
#include <utility>

#include "blocks/linecursor.h"
#include "blocks/starts.h"

namespace quill {
namespace {

// Builds the tree of blocks in one pass over the source and leaves inline markup unread in text
// blocks. FOpen holds the chain, and FMatched says how much of it the current line has reached;
// Add and Open close what lies beyond that before they attach a block. The lines of a paragraph
// gather in FParagraph, and what they are is settled late: a later line may turn them into a
// heading or a table's header, and closing takes link definitions out of them.
constexpr size_t CodeIndent = 4;

// The containers come first.
enum TOpenKind : uint8_t {
  // IsContainer and TakesLinesAsTheyAre compare with okParagraph and okTable, so a new kind must
  // join the right group: containers, then paragraph and table, then blocks that keep their lines
  // literally.
  okDocument,
  okQuote,
  okList,
  okItem,
  okFootnote,
  okParagraph,
  okTable,
  okIndentedCode,
  okFencedCode,
  okHtml
};

struct TOpenBlock {
  TOpenKind Kind;
  TMarkdownBlock* Block;
  size_t Indent = 0;  // Of an item's content, or of a fence.
  // A view that later lines are compared with, so its bytes have to outlive FLine, which each line
  // replaces.
  std::string_view Fence;
  THtmlEnd HtmlEnd = heEmptyLine;
  int LastLine = 0;  // The last that was not empty within it.
  // Stays true when the child is deleted later, as a paragraph of nothing but link definitions is.
  bool HasChildren = false;

  bool IsContainer() const { return Kind < okParagraph; }
  bool TakesLinesAsTheyAre() const { return Kind > okTable; }

  template <class T>
  T& As() const {
    // The cast is unchecked, so test Kind first.
    return static_cast<T&>(*Block);
  }
};

class TBlockParser {
 public:
  TBlockParser(TMarkdownOptions options, TMarkdownDocument& document, TLinkDefinitions& links)
      : FOptions(options), FDocument(document), FLinks(links), FOpen{{okDocument, &document}} {}

  // Line by line, each ended by LF, CR LF or CR.
  void Parse(std::string_view source) {
    const bool hasCarriageReturns = source.find('\r') != source.npos;
    while (!source.empty()) {
      const size_t lineFeed = std::min(source.find('\n'), source.size());
      // The search for CR stops at the next LF, so "a\r\nb" gives end 1, and the two removals
      // below then take CR LF as one line end.
      const size_t end =
          hasCarriageReturns ? std::min(source.substr(0, lineFeed).find('\r'), lineFeed) : lineFeed;
      ++FLineNumber;
      FLine = TLineCursor(source.substr(0, end));
      source.remove_prefix(end);
      if (source.starts_with('\r')) source.remove_prefix(1);
      if (source.starts_with('\n')) source.remove_prefix(1);
      ParseLine();
    }
    // This closes the document too and leaves FOpen empty, so a parser serves for one source.
    CloseFrom(0);
  }

 private:
  void ParseLine() {
    // The document, at index 0, continues on every line, so Matched() has a block to return.
    FMatched = 1;
    while (FMatched < FOpen.size() && Continues(FOpen[FMatched])) ++FMatched;
    const bool empty = FLine.Text().empty();

    if (Matched().TakesLinesAsTheyAre()) {
      AddLiteralLine();
    } else if (empty) {
      CloseFrom(FMatched);
    } else {
      while (TryStartContainer()) continue;
      // The text may have run out after a marker, as in a line of only ">"; TryStartLeaf reads its
      // first byte and needs one.
      if (!FLine.Text().empty() && !TryStartLeaf()) AddText();
    }
    // An empty line inside fenced code is content, so it must not make the list around it loose.
    NoteLine(empty && FOpen.back().Kind != okFencedCode);
  }

  TOpenBlock& Matched() { return FOpen[FMatched - 1]; }

  // Takes the block's prefix off the line.
  bool Continues(const TOpenBlock& open) {
    const bool empty = FLine.Text().empty();
    switch (open.Kind) {
      case okQuote:
        return SkipQuoteMarker();
      case okItem:
      case okFootnote:
      case okIndentedCode:
        // An item whose first line was empty ends at a second empty line. Otherwise empty lines
        // continue these blocks, and other lines need the full indent.
        if (empty ? open.Kind == okItem && !open.HasChildren : FLine.Indent() < open.Indent) return false;
        FLine.SkipIndent(open.Indent);
        return true;
      case okParagraph:
      case okTable:
        return !empty;
      case okHtml:
        return !empty || open.HtmlEnd != heEmptyLine;
      default:
        // A list continues on any line; Add steps out of it if something other than an item
        // follows. A fence is checked in AddLiteralLine.
        return true;
    }
  }

  bool SkipQuoteMarker() {
    if (FLine.Indent() >= CodeIndent || !FLine.Text().starts_with('>')) return false;
    FLine.SkipMarker(1);
    FLine.SkipIndent(1);
    return true;
  }

  // A line that is empty after ">" still is a line of that quote, and of the blocks around it.
  void NoteLine(bool empty) {
    for (size_t i = FOpen.size(); i-- > 0;) {
      if (FOpen[i].Kind == okQuote) empty = false;
      if (!empty) FOpen[i].LastLine = FLineNumber;
    }
  }

  // Opening and closing.

  // Adds a block to the innermost container that the line has continued and that can hold it.
  template <class T>
  T& Add() {
    // Ends at the document at the latest, since that can hold any block but an item, and
    // TryStartItem provides a list for those.
    while (!Matched().IsContainer() ||
           (Matched().Kind == okList && !std::is_same_v<T, TMarkdownListItemBlock>))
      --FMatched;
    CloseFrom(FMatched);

    TOpenBlock& parent = FOpen.back();
    if (std::exchange(parent.HasChildren, true) && parent.LastLine + 1 < FLineNumber) {
      if (parent.Kind == okList) parent.As<TMarkdownListBlock>().Tight = false;
      // An item is opened directly inside its list, so the list is the entry before it.
      if (parent.Kind == okItem) FOpen[FOpen.size() - 2].As<TMarkdownListBlock>().Tight = false;
    }
    T& block = parent.As<TMarkdownContainerBlock>().Add(std::make_unique<T>(FLineNumber));
    block.Closed = true;
    return block;
  }

  template <class T>
  T& Open(TOpenBlock open) {
    T& block = Add<T>();
    block.Closed = false;
    open.Block = &block;
    FOpen.push_back(open);
    FMatched = FOpen.size();
    return block;
  }

  void CloseFrom(size_t depth) {
    for (; FOpen.size() > depth; FOpen.pop_back()) {
      const TOpenBlock& open = FOpen.back();
      // This has to come before FinishParagraph, which may delete the block.
      open.Block->Closed = true;
      if (open.Kind == okParagraph) FinishParagraph(open.As<TMarkdownParagraphBlock>());
      if (open.Kind == okIndentedCode) FinishIndentedCode(open.As<TMarkdownCodeBlock>().Text);
      if (open.Kind == okHtml && open.HtmlEnd == heComment) FinishComment(open.As<TMarkdownCommentBlock>());
    }
  }

  static void FinishIndentedCode(std::string& text) {
    // Empty lines continue indented code, so those at its end are cut only now: "a\n\n\n" becomes
    // "a\n". Blanks that end the last line of code stay.
    text.erase(text.find('\n', text.find_last_not_of(" \t\n")) + 1);
  }

  void FinishComment(TMarkdownCommentBlock& comment) const {
    const auto marker = FOptions.Contains(moMarkers) ? ParseMarker(comment.Text) : std::nullopt;
    if (!marker) return;
    comment.MarkerName = marker->Name;
    comment.MarkerArgument = marker->Argument;
    comment.MarkerValue = marker->Value;
  }

  void FinishParagraph(TMarkdownParagraphBlock& paragraph) {
    TakeLinkDefinitions(paragraph);
    FParagraph.erase(FParagraph.find_last_not_of(" \t\n") + 1);
    // An open paragraph is the last child of its parent. The reference is dead after this.
    if (FParagraph.empty()) return paragraph.Parent()->DeleteChild(paragraph.Parent()->Children().size() - 1);
    if (paragraph.HeadingLevel > 0) TakeAttributes(paragraph, FParagraph);
    AddTextBlock(paragraph, FParagraph);
    FParagraph.clear();
  }

  void TakeLinkDefinitions(TMarkdownParagraphBlock& paragraph) {
    std::string_view rest = FParagraph;
    std::string label;
    TLinkDefinition link;
    // Only a successful call moves `rest`, so whatever a failed attempt consumed stays in the
    // paragraph.
    for (std::string_view next = rest; TakeLinkDefinition(next, label, link); rest = next)
      FLinks.Add(label, link);
    const size_t taken = FParagraph.size() - rest.size();
    paragraph.Line += static_cast<int>(std::count(FParagraph.data(), FParagraph.data() + taken, '\n'));
    FParagraph.erase(0, taken);
  }

  void TakeAttributes(TMarkdownBlock& block, std::string& text) const {
    if (FOptions.Contains(moAttributes)) block.ApplyAttributes(ExtractTrailingAttributeSpec(text));
  }

  static void AddTextBlock(TMarkdownContainerBlock& parent, std::string text) {
    TMarkdownTextBlock& block = parent.Add(std::make_unique<TMarkdownTextBlock>(parent.Line));
    block.Text = std::move(text);
    block.Closed = true;
  }

  // Containers.

  bool TryStartContainer() {
    // The chain counts the document, and a list and its item separately.
    if (FLine.Indent() >= CodeIndent || FLine.Text().empty() || FMatched >= MaxNesting) return false;
    if (!SkipQuoteMarker()) return TryStartItem() || TryStartFootnote();
    Open<TMarkdownQuoteBlock>({okQuote});
    return true;
  }

  bool TryStartItem() {
    const std::optional<TListMarker> marker = ParseListMarker(FLine.Text());
    if (!marker || IsThematicBreak(FLine.Text())) return false;
    const bool startsEmpty = IsWhitespace(FLine.Text().substr(marker->Length));
    // Only an item with content and the number 1 may interrupt a paragraph, so "2. b" below a line
    // of text stays text.
    if (Matched().Kind == okParagraph && (startsEmpty || marker->Number != 1)) return false;

    // Taken before SkipMarker, after which Indent() measures the blanks behind the marker.
    const size_t markerEnd = FLine.Indent() + marker->Length;
    FLine.SkipMarker(marker->Length);
    // "-   a" has padding 3, so its content starts at indent 4. With five or more blanks only one
    // is padding, and the rest makes the content indented code.
    const size_t padding = startsEmpty || FLine.Indent() > CodeIndent ? 1 : FLine.Indent();
    FLine.SkipIndent(padding);

    // Another sign starts another list: Open then leaves the old one, which cannot hold a list
    // directly.
    if (Matched().Kind != okList || Matched().As<TMarkdownListBlock>().Marker != marker->Sign) {
      TMarkdownListBlock& list = Open<TMarkdownListBlock>({okList});
      list.Marker = marker->Sign;
      list.Start = marker->Number;
    }
    Open<TMarkdownListItemBlock>({.Kind = okItem, .Indent = markerEnd + padding});
    return true;
  }

  bool TryStartFootnote() {
    std::string_view rest = FLine.Text();
    std::string_view name;
    if (!FOptions.Contains(moFootnotes) || !TakeFootnoteLabel(rest, name) || !Take(rest, ':')) return false;
    FLine.SkipMarker(FLine.Text().size() - rest.size());
    FLine.SkipMarker(0);
    TMarkdownFootnoteBlock& footnote =
        Open<TMarkdownFootnoteBlock>({.Kind = okFootnote, .Indent = CodeIndent});
    footnote.Name = name;
    FDocument.AddFootnoteDef(footnote);
    return true;
  }

  // Leaves, which take the rest of the line.

  bool TryStartLeaf() {
    if (FLine.Indent() >= CodeIndent) return TryStartIndentedCode();
    // A shortcut that holds as long as no leaf below can start with a letter.
    if (kiv::IsAsciiAlpha(FLine.Text()[0])) return false;
    // The order counts: "---" below a paragraph is a heading before it can be a rule or the
    // delimiter row of a table.
    return TryAtxHeading() || TryStartFence() || TryStartHtml() || TrySetextHeading() || TryRule() ||
           TryStartTable() || TryDirective();
  }

  bool TryStartIndentedCode() {
    // This asks for the last open block, not the matched one, so an indented line also carries on
    // a paragraph whose containers it did not continue.
    if (FOpen.back().Kind == okParagraph) return false;
    FLine.SkipIndent(CodeIndent);
    Open<TMarkdownCodeBlock>({.Kind = okIndentedCode, .Indent = CodeIndent});
    AddLiteralLine();
    return true;
  }

  bool TryAtxHeading() {
    const int level = AtxHeadingLevel(FLine.Text());
    if (level == 0) return false;
    TMarkdownHeadingBlock& heading = Add<TMarkdownHeadingBlock>();
    heading.Level = level;
    std::string text(FLine.Text());
    // Attributes are only found at the very end of the text, so they come off before
    // AtxHeadingText reads it.
    TakeAttributes(heading, text);
    AddTextBlock(heading, std::string(AtxHeadingText(text)));
    return true;
  }

  bool TryStartFence() {
    const std::string_view fence = OpeningFence(FLine.Text());
    if (fence.empty()) return false;
    TMarkdownCodeBlock& code =
        Open<TMarkdownCodeBlock>({.Kind = okFencedCode, .Indent = FLine.Indent(), .Fence = fence});
    std::string info(TrimWhitespace(FLine.Text().substr(fence.size())));
    TakeAttributes(code, info);
    code.Info = Unescaped(info);
    return true;
  }

  bool TryStartHtml() {
    const std::optional<THtmlEnd> end = StartsHtmlBlock(FLine.Text(), FOpen.back().Kind == okParagraph);
    if (!end) return false;
    if (end == heComment) {
      Open<TMarkdownCommentBlock>({.Kind = okHtml, .HtmlEnd = *end});
    } else {
      Open<TMarkdownHtmlBlock>({.Kind = okHtml, .HtmlEnd = *end});
    }
    // The first line is content too, and may already end the block, as "<!-- x -->" does.
    AddLiteralLine();
    return true;
  }

  bool TrySetextHeading() {
    // The line must have continued the paragraph itself: in "> a" followed by "---" it has not,
    // and a rule follows the quote.
    const int level = Matched().Kind == okParagraph ? SetextHeadingLevel(FLine.Text()) : 0;
    if (level == 0) return false;
    auto& paragraph = Matched().As<TMarkdownParagraphBlock>();
    TakeLinkDefinitions(paragraph);
    // Nothing but definitions cannot be a heading. The paragraph stays open with no text, and the
    // line is tried as something else.
    if (FParagraph.empty()) return false;
    paragraph.HeadingLevel = level;
    // FinishParagraph reads HeadingLevel, so that is set first. FMatched now exceeds the chain, so
    // Matched() must not be called again on this line.
    CloseFrom(FMatched - 1);
    return true;
  }

  bool TryRule() {
    if (!IsThematicBreak(FLine.Text())) return false;
    Add<TMarkdownRuleBlock>();
    return true;
  }

  // The last line of the open paragraph becomes the header.
  bool TryStartTable() {
    // FParagraph may be empty here, because TrySetextHeading has just taken the definitions out;
    // the subtraction below would then wrap.
    if (!FOptions.Contains(moTables) || Matched().Kind != okParagraph || FParagraph.empty()) return false;
    std::vector<TCellAlign> columns = ParseDelimiterRow(FLine.Text());
    if (columns.empty()) return false;
    // Starts before the final line feed: in "a\nb | c\n" the search from 6 finds 1, so the header
    // starts at 2.
    const size_t headerStart = FParagraph.rfind('\n', FParagraph.size() - 2) + 1;  // npos wraps to 0.
    std::vector<std::string> header = SplitTableRow(std::string_view(FParagraph).substr(headerStart));
    if (header.size() != columns.size()) return false;

    // Must precede Open, which closes the paragraph: the lines above the header remain one, and if
    // there are none it is deleted.
    FParagraph.erase(headerStart);
    TMarkdownTableBlock& table = Open<TMarkdownTableBlock>({okTable});
    table.Line = FLineNumber - 1;
    table.Columns = std::move(columns);
    AddRow(table, table.Line, std::move(header));
    return true;
  }

  void AddRow(TMarkdownTableBlock& table, int line, std::vector<std::string> cells) {
    // The count runs over all tables of the document. At 99,999, a row that lacks two cells brings
    // it to 100,001 and stays short, as do later short rows; long rows are still cut.
    if (cells.size() < table.Columns.size()) FFilledCells += table.Columns.size() - cells.size();
    if (cells.size() > table.Columns.size() || FFilledCells <= MaxFilledCells)
      cells.resize(table.Columns.size());
    TMarkdownTableRowBlock& row = table.Add(std::make_unique<TMarkdownTableRowBlock>(line));
    row.Closed = true;
    for (std::string& cell : cells) AddTextBlock(row, std::move(cell));
  }

  bool TryDirective() {
    const std::string_view name = FOptions.Contains(moDirectives) ? DirectiveName(FLine.Text()) : "";
    if (name.empty()) return false;
    TMarkdownDirectiveBlock& directive = Add<TMarkdownDirectiveBlock>();
    directive.Name = name;
    directive.Text = TrimWhitespace(FLine.Text().substr(2 + name.size()));
    return true;
  }

  // Content.

  void AddText() {
    if (Matched().Kind == okTable)
      return AddRow(Matched().As<TMarkdownTableBlock>(), FLineNumber, SplitTableRow(FLine.Text()));
    // An open paragraph takes the line even if its containers did not continue, so "b" after "> a"
    // joins the quote's paragraph.
    if (FOpen.back().Kind != okParagraph) Open<TMarkdownParagraphBlock>({okParagraph});
    FParagraph.append(FLine.Text()).push_back('\n');
  }

  void AddLiteralLine() {
    const TOpenBlock& open = FOpen.back();
    if (open.Kind == okHtml) {
      FLine.AppendRestTo(open.As<TMarkdownHtmlBlock>().Text);
      // The line that ends the block has been added by now. `open` is invalid after the call.
      if (EndsHtmlBlock(FLine.Text(), open.HtmlEnd)) CloseFrom(FOpen.size() - 1);
      return;
    }
    if (open.Kind == okFencedCode) {
      if (FLine.Indent() < CodeIndent && ClosesFence(FLine.Text(), open.Fence))
        return CloseFrom(FOpen.size() - 1);
      // Content loses at most the indent that the opening fence had.
      FLine.SkipIndent(open.Indent);
    }
    FLine.AppendRestTo(open.As<TMarkdownCodeBlock>().Text);
  }

  TMarkdownOptions FOptions;
  TMarkdownDocument& FDocument;
  TLinkDefinitions& FLinks;

  std::vector<TOpenBlock> FOpen;
  size_t FMatched = 1;     // How many of them the line has continued or started.
  // One buffer is enough, since only the innermost open block can be a paragraph; FinishParagraph
  // leaves it empty for the next.
  std::string FParagraph;  // The text of the open paragraph.
  size_t FFilledCells = 0;
  TLineCursor FLine;
  int FLineNumber = 0;
};

}  // namespace

void ParseBlocks(std::string_view source, TMarkdownOptions options, TMarkdownDocument& document,
                 TLinkDefinitions& links) {
  // Definitions are added to `links` as paragraphs close, so the table is complete only on return;
  // references read earlier could miss later ones.
  TBlockParser(options, document, links).Parse(source);
}

}  // namespace quill
