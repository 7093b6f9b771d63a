/*
 * Tests that the Markdown writer's output reads back as what was meant. One group parses Markdown,
 * walks the tree with TTreeWriter to drive a TMarkdownWriter, parses the result again and compares
 * either the HTML or the calls that TCallWriter notes. The other group calls the writer directly
 * and checks its text, the blocks it parses to, or both. The inputs run from single phrases
 * through random texts to the CommonMark examples and the Markdown files installed on the machine,
 * so two tests need files under /usr/share/doc.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include <kiv/core/files.h>
#include <kiv/test/process.h>
#include <quill/htmlrender.h>
#include <quill/parser.h>
#include <quill/writer.h>

namespace quill {
namespace {

// Drives a writer through a document, as a generator of documents would. What the writer has no call for is
// written as what comes nearest to it: a link as its text, an image as its description or else its source,
// code and HTML as text, a numbered list with bullets, and a block of code or HTML and a quote's text as
// preformatted text; Exact() is false then.
class TTreeWriter {
 public:
  explicit TTreeWriter(TDocumentWriter& writer) : FWriter(writer) {}

  void Document(TMarkdownDocument& document) {
    FWriter.DocumentStart("");
    Blocks(document, false);
    FWriter.DocumentEnd();
  }

  // Tells about the blocks and nodes visited so far, so it has a meaning only after Document() has
  // returned.
  bool Exact() const { return FExact; }

 private:
  // The flag belongs to the nearest list: an item's blocks get that list's own Tight, whatever the
  // list around it has, and blocks at the top level get false.
  void Blocks(const TMarkdownContainerBlock& container, bool tight) {
    for (const TMarkdownBlockPtr& child : container.Children()) Block(*child, tight);
  }

  void Block(TMarkdownBlock& block, bool tight) {
    if (auto* paragraph = block.As<TMarkdownParagraphBlock>()) {
      // A paragraph can itself carry a heading level. It must be caught here, before
      // ParagraphStart, or the heading would be written as plain text.
      if (paragraph->HeadingLevel != 0) return Heading(paragraph->HeadingLevel, *paragraph->FirstChild());
      // In a tight list the text goes out without paragraph calls, because a single ParagraphStart
      // makes the writer turn the list around it into a loose one.
      if (!tight) FWriter.ParagraphStart();
      Inlines(*paragraph->FirstChild()->InlineNodes());
      if (!tight) FWriter.ParagraphEnd();
    } else if (auto* heading = block.As<TMarkdownHeadingBlock>()) {
      Heading(heading->Level, *heading->FirstChild());
    } else if (block.As<TMarkdownRuleBlock>() != nullptr) {
      FWriter.Rule();
    } else if (const auto* code = block.As<TMarkdownCodeBlock>()) {
      // PreformatStart takes no argument, so a fence's info string has nowhere to go. The code
      // itself is still written, and only the claim to exactness is lost.
      FExact = FExact && code->Info.empty();
      Preformatted(code->Text);
    } else if (const auto* html = dynamic_cast<const TMarkdownHtmlBlock*>(&block)) {
      FExact = false;
      Preformatted(html->Text);
    } else if (const auto* list = block.As<TMarkdownListBlock>()) {
      FExact = FExact && !list->IsOrdered();
      FWriter.ListStart(ltUnordered);
      for (const TMarkdownBlockPtr& item : list->Children()) {
        FWriter.ListItemStart();
        Blocks(*item->AsContainer(), list->Tight);
        FWriter.ListItemEnd();
      }
      FWriter.ListEnd(ltUnordered);
    } else if (auto* table = block.As<TMarkdownTableBlock>()) {
      Table(*table);
    } else if (const auto* quote = block.As<TMarkdownQuoteBlock>()) {
      FExact = false;
      // A preformatted block read back has a text that ends in a line feed. With the same ending
      // here, a quote gives equal calls before and after: "> a" is noted as "<pre>a", a line feed
      // and "</pre>" both times.
      Preformatted(quote->PlainText() + "\n");
    } else {
      // A block of another kind leaves no call at all, so that both walks in CallsBeforeAndAfter
      // pass over it.
      FExact = false;
    }
  }

  void Heading(int level, TMarkdownBlock& text) {
    // The document counts heading levels from 1 and the writer from 0: level 2 becomes
    // HeaderStart(1), which writes "## ".
    FWriter.HeaderStart(level - 1);
    Inlines(*text.InlineNodes());
    FWriter.HeaderEnd(level - 1);
  }

  void Preformatted(std::string_view text) {
    FWriter.PreformatStart();
    FWriter.Write(text);
    FWriter.PreformatEnd();
  }

  void Table(TMarkdownTableBlock& table) {
    FWriter.TableStart(static_cast<int>(table.Columns.size()), false);
    for (const TMarkdownBlockPtr& row : table.Children()) {
      // The header is the first row by identity, not by a mark on the row. Only its cells get the
      // header calls.
      const bool header = row.get() == table.FirstChild();
      FWriter.RowStart();
      for (const TMarkdownBlockPtr& cell : row->AsContainer()->Children()) {
        header ? FWriter.HeaderCellStart() : FWriter.CellStart();
        Inlines(*cell->InlineNodes());
        header ? FWriter.HeaderCellEnd() : FWriter.CellEnd();
      }
      FWriter.RowEnd();
    }
    FWriter.TableEnd();
  }

  // Recurses through nested nodes, so that the start and end calls of bold and italic text always
  // come in matching pairs around their children.
  void Inlines(const TMarkdownTextNodeList& nodes) {
    for (const TMarkdownTextNode& node : nodes) {
      switch (node.Kind) {
        case nkText:
          FWriter.Write(node.Text);
          break;
        case nkLineBreak:
          FWriter.LineBreak();
          break;
        case nkEmphasis:
          FWriter.ItalicStart();
          Inlines(node.Children);
          FWriter.ItalicEnd();
          break;
        case nkStrong:
          FWriter.BoldStart();
          Inlines(node.Children);
          FWriter.BoldEnd();
          break;
        case nkCode:
        case nkHtml:
          FExact = false;
          FWriter.Write(node.Text);
          break;
        case nkImage:
          FExact = false;
          // The children of an image are its description. With none, the source is written, so
          // that the image leaves some text behind.
          node.Children.empty() ? FWriter.Write(node.Attributes.Get("src")) : Inlines(node.Children);
          break;
        // Nodes without a call of their own, such as links, lose their marks but keep their
        // children, which may still hold bold or italic text.
        default:
          FExact = false;
          Inlines(node.Children);
      }
    }
  }

  TDocumentWriter& FWriter;
  // Goes from true to false and never back, so a TTreeWriter serves for one document.
  bool FExact = true;
};

// Notes the calls that a writer gets as text, in which the written texts run together.
class TCallWriter final : public TDocumentWriter {
 public:
  TCallWriter() : TDocumentWriter(FStream) {}

  std::string Calls;

  // Returns the text unescaped, so that the calls show what a generator passed in and not how some
  // format would spell it.
  std::string EscapeText(std::string_view text) const override { return std::string(text); }
  // Adds no mark of its own. Write("a") and Write("b") leave the same trace as Write("ab"), since
  // a parser may cut a text into nodes differently after a round trip.
  void Write(std::string_view text) override { Calls += text; }
  void DocumentStart(std::string_view) override {}
  void DocumentEnd() override {}
  void HeaderStart(int level) override { Note(kiv::Concat("<h", std::to_string(level), ">")); }
  void HeaderEnd(int) override { Note("</h>"); }
  void ParagraphStart() override { Note("<p>"); }
  void ParagraphEnd() override { Note("</p>"); }
  void LineBreak() override { Note("<br>"); }
  void Rule() override { Note("<hr>"); }
  void BoldStart() override { Note("<b>"); }
  void BoldEnd() override { Note("</b>"); }
  void ItalicStart() override { Note("<i>"); }
  void ItalicEnd() override { Note("</i>"); }
  void UnderlineStart() override { Note("<u>"); }
  void UnderlineEnd() override { Note("</u>"); }
  void PreformatStart() override { Note("<pre>"); }
  void PreformatEnd() override { Note("</pre>"); }
  // The number of columns is part of the trace, so a table that gains or loses a column shows up
  // as a difference.
  void TableStart(int columns, bool) override { Note(kiv::Concat("<table ", std::to_string(columns), ">")); }
  void TableEnd() override { Note("</table>"); }
  void RowStart() override { Note("<tr>"); }
  void RowEnd() override { Note("</tr>"); }
  void CellStart() override { Note("<td>"); }
  void CellEnd() override { Note("</td>"); }
  void HeaderCellStart() override { Note("<th>"); }
  void HeaderCellEnd() override { Note("</th>"); }
  // The type of the list is left out, which costs nothing here: TTreeWriter asks for bullets even
  // where the document has numbers.
  void ListStart(TListType) override { Note("<ul>"); }
  void ListEnd(TListType) override { Note("</ul>"); }
  void ListItemStart() override { Note("<li>"); }
  void ListItemEnd() override { Note("</li>"); }
  void DefinitionItem(std::string_view, std::string_view) override { Note("<dl>"); }

 private:
  void Note(std::string_view call) { Calls += call; }

  // Here only to give the base class its stream; the calls go to the string and nothing in this
  // class writes to it.
  kiv::TMemoryStream FStream;
};

struct TWritten {
  std::string Markdown;
  bool Exact = true;
};

// The text is copied out of the stream before the stream goes out of scope, so the result owns its
// Markdown.
TWritten WrittenMarkdown(TMarkdownDocument& document) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  TTreeWriter tree(writer);
  tree.Document(document);
  return {std::string(kiv::AsText(stream.Bytes())), tree.Exact()};
}

// Whether the walk was exact does not matter here. What cannot be expressed is replaced in the
// same way on both sides of a comparison.
std::string Calls(TMarkdownDocument& document) {
  TCallWriter writer;
  TTreeWriter(writer).Document(document);
  return writer.Calls;
}

// Parses with the default options. Tests that expect tables pass moTables to a parser themselves.
std::string Html(std::string_view markdown) { return RenderHtml(*TQuillParser().Parse(markdown)); }

// What a document reads as after the writer has written it; null if it holds what the writer cannot express.
std::optional<std::string> RoundTrip(std::string_view markdown) {
  const TWritten written = WrittenMarkdown(*TQuillParser().Parse(markdown));
  return written.Exact ? std::optional(Html(written.Markdown)) : std::nullopt;
}

// The calls that a generator makes for a document, and those that it makes for what the writer writes of it:
// for text that the writer reads back as it was, these are the same.
std::pair<std::string, std::string> CallsBeforeAndAfter(std::string_view markdown, TMarkdownOptions options) {
  // The same tree is walked twice, once for the writer and once for the calls. The second parse
  // must use the same options, or a table written with moTables would come back as a paragraph.
  const auto document = TQuillParser(options).Parse(markdown);
  const std::string written = WrittenMarkdown(*document).Markdown;
  return {Calls(*document), Calls(*TQuillParser(options).Parse(written))};
}

// The examples of the CommonMark standard, from the copy that cmark-gfm's package installs, less those of its
// extensions. "→" stands for a tab there.
std::vector<std::string> CommonMarkExamples() {
  const std::string fence(32, '`');
  const std::string text = kiv::test::OutputOf({"gzip", "-dc", "/usr/share/doc/cmark-gfm/spec.txt.gz"});
  std::vector<std::string> examples;
  std::optional<std::string> example;
  bool inMarkdown = false;
  for (const std::string_view line : kiv::Split(text, '\n')) {
    // The whole line must match. A fence with an extension's name after "example" does not, so no
    // example is begun and its lines fall through all the branches.
    if (line == fence + " example") {
      example.emplace();
      inMarkdown = true;
    } else if (example && inMarkdown && line == ".") {
      // The first line with a lone dot ends the Markdown. The expected HTML after it matches no
      // branch and is dropped, as the tests compare with this library's own rendering.
      inMarkdown = false;
    } else if (example && inMarkdown) {
      *example += kiv::Concat(line, "\n");
    } else if (example && line == fence) {
      // The exchange moves the text out and leaves no example open, so that the prose up to the
      // next opening fence is not collected.
      examples.push_back(kiv::ReplaceAll(*std::exchange(example, std::nullopt), "→", "\t"));
    }
  }
  return examples;
}

TEST(Writer, WhatItWritesOfTheCommonMarkExamplesReadsBackTheSame) {
  const std::vector<std::string> examples = CommonMarkExamples();
  // Without this check, a specification that is empty or cut into examples wrongly would let the
  // loop below pass with nothing tested.
  ASSERT_GT(examples.size(), 600U);
  size_t written = 0;
  for (const std::string& example : examples) {
    const std::optional<std::string> html = RoundTrip(example);
    if (!html) continue;
    ++written;
    EXPECT_EQ(*html, Html(example)) << example;
  }
  // Examples that the writer cannot express are skipped above. This bound keeps the test from
  // passing because nearly all of them were.
  EXPECT_GT(written, 250U);
}

// A generator that writes what the writer wrote of a document makes the same calls as for the document.
TEST(Writer, WhatItWritesOfAnyCommonMarkExampleGivesTheSameCalls) {
  for (const std::string& example : CommonMarkExamples()) {
    const auto [before, after] = CallsBeforeAndAfter(example, {});
    EXPECT_EQ(after, before) << example;
  }
}

// The Markdown files that Debian's packages install, with tables.
TEST(Writer, WhatItWritesOfRealMarkdownGivesTheSameCalls) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/doc")) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") paths.push_back(entry.path());
  }
  ASSERT_GT(paths.size(), 20U);
  // The order in which a directory is walked is unspecified; sorting makes the failures come in
  // the same order on each run.
  std::ranges::sort(paths);
  size_t differing = 0;
  for (const std::filesystem::path& path : paths) {
    const auto [before, after] = CallsBeforeAndAfter(kiv::ReadFile(path.string()), {moTables});
    if (after == before) continue;
    ++differing;
    // The first byte that differs, or the length of the shorter string if that is a prefix of the
    // longer. It is thus never past the end of either, which both substr calls below rely on. With
    // a difference at byte 100 they show bytes 60 to 179, and at byte 10 they start from 0.
    const size_t at = std::ranges::mismatch(before, after).in1 - before.begin();
    ADD_FAILURE() << path << " differs from byte " << at << ": " << before.substr(at >= 40 ? at - 40 : 0, 120)
                  << "\n...becomes...\n"
                  << after.substr(at >= 40 ? at - 40 : 0, 120);
  }
  EXPECT_EQ(differing, 0U) << "of " << paths.size();
}

TEST(Writer, TextThatLooksLikeMarkupStaysText) {
  // Unescaped, these would turn into emphasis, headings, lists, quotes, entities, HTML, links,
  // code or fences, or would lose blanks: in "a  \nb" the two blanks make a hard line break, and
  // in "a\n    b" the indent would be dropped.
  const std::string_view texts[] = {
      "*x* _y_ **z**", "# x",         "1. one",   "1986) year", "- x",        "+ x",
      "> x",           "&#35; &amp;", "<b>x</b>", "<http://a>", "`code`",     "[a](b)",
      "![a](b)",       "a\\",         "a\n===",   "a\n---",     "a\n- b",     "~~~",
      "x ###",         "| a |",       "\\*",      "a_b_ c",     "_a_b",       "a\n1) b",
      "a \nb",         "a  \nb",      "a\n    b", "a\n-- -",    "a * \n * b",
  };
  for (const std::string_view text : texts) {
    kiv::TMemoryStream stream;
    TMarkdownWriter writer(stream);
    writer.ParagraphStart();
    writer.Write(text);
    writer.ParagraphEnd();
    const std::string markdown(kiv::AsText(stream.Bytes()));
    const auto document = TQuillParser().Parse(markdown);
    // Has to be fatal, since the next line takes the first child without a look at whether there
    // is one.
    ASSERT_EQ(document->Children().size(), 1U) << markdown;
    const TMarkdownBlock& paragraph = *document->FirstChild();
    ASSERT_NE(paragraph.As<TMarkdownParagraphBlock>(), nullptr) << markdown;
    EXPECT_EQ(paragraph.PlainText(), text) << markdown;
  }
}

TEST(Writer, TextsThatBeginALineTogetherStayText) {
  // Each half is harmless or judged differently alone: "1" and "2. x" make the list item "12. x",
  // and "~~" and "~" make a fence. The writer must therefore judge the line as it stands, not the
  // text of one call.
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"1", "2. x"}, {"a\n12", ") x"}, {"~~", "~"}, {"-", " x"}, {"#", "# x"}, {"=", "="},
  };
  for (const auto& [first, second] : texts) {
    kiv::TMemoryStream stream;
    TMarkdownWriter writer(stream);
    writer.Write(first);
    writer.Write(second);
    writer.ParagraphEnd();
    const std::string markdown(kiv::AsText(stream.Bytes()));
    // The texts can be put into the expected HTML as they are because none holds a character that
    // HTML escapes.
    EXPECT_EQ(Html(markdown), kiv::Concat("<p>", first, second, "</p>\n")) << markdown;
  }
}

TEST(Writer, TextThatOpensNothingIsWrittenAsItIs) {
  // The counterpart of the tests above, against needless escapes. A number's dot here has no blank
  // after it at the start of a line, "#1" and "-x" lack the blank that a heading or an item needs,
  // and underscores inside a word or between blanks mark nothing.
  const std::string_view texts[] = {
      "1.5 or 1.", "a_b_c", "2 * 3 _ 4", "a && b & c", "a < b, 1<2", "#1 and -x", "+1", "=x", "~~x", "x >= y",
  };
  for (const std::string_view text : texts) {
    kiv::TMemoryStream stream;
    TMarkdownWriter writer(stream);
    writer.Write(text);
    EXPECT_EQ(kiv::AsText(stream.Bytes()), text);
  }
}

TEST(Writer, BlanksThatEndATextAreKeptWhereTheReaderWouldDropThem) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.ParagraphStart();
  writer.Write("a ");
  writer.LineBreak();
  writer.Write("b\t");
  writer.ParagraphEnd();
  writer.HeaderStart(1);
  writer.Write("c ");
  writer.HeaderEnd(1);
  writer.Write("d ");
  writer.Write(" e ");
  writer.DocumentEnd();
  const std::string markdown(kiv::AsText(stream.Bytes()));
  // A blank before a line break or at the end of a block would be dropped by the reader, so it is
  // written as a character reference, &#32; for a space and &#9; for a tab. "d " is treated so
  // too, although " e " follows it on the same line.
  EXPECT_EQ(markdown, "a&#32;  \nb&#9;\n\n## c&#32;\n\nd&#32; e&#32;");
  EXPECT_EQ(Html(markdown), "<p>a <br />\nb\t</p>\n<h2>c </h2>\n<p>d  e </p>\n");
}

// Writes a text as a paragraph, a heading and the two cells of a table, and checks that each reads back as
// it.
void ExpectTextReadsBackInEachBlock(std::string_view text) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.Write(text);
  writer.ParagraphEnd();
  writer.HeaderStart(0);
  writer.Write(text);
  writer.HeaderEnd(0);
  writer.TableStart(1, false);
  // The first row is read back as the header even though it is made with CellStart, so two rows
  // are needed to cover a header cell and a body cell.
  for (int row = 0; row < 2; ++row) {
    writer.RowStart();
    writer.CellStart();
    writer.Write(text);
    writer.CellEnd();
    writer.RowEnd();
  }
  writer.TableEnd();
  writer.DocumentEnd();
  const std::string markdown(kiv::AsText(stream.Bytes()));
  const auto document = TQuillParser({moTables}).Parse(markdown);
  const auto& blocks = document->Children();
  // A text that was taken for markup often splits a block or joins two, and then the count is no
  // longer three. The indexes below depend on it.
  ASSERT_EQ(blocks.size(), 3U) << markdown;
  EXPECT_NE(blocks[0]->As<TMarkdownParagraphBlock>(), nullptr) << markdown;
  EXPECT_NE(blocks[1]->As<TMarkdownHeadingBlock>(), nullptr) << markdown;
  ASSERT_NE(blocks[2]->As<TMarkdownTableBlock>(), nullptr) << markdown;
  EXPECT_EQ(blocks[0]->PlainText(), text) << markdown;
  EXPECT_EQ(blocks[1]->PlainText(), text) << markdown;
  // Each row has one cell, so the row's text is the cell's. A line feed in the text must survive
  // even here, where a row has only one line of Markdown.
  for (const TMarkdownBlockPtr& row : blocks[2]->AsContainer()->Children())
    EXPECT_EQ(row->PlainText(), text) << markdown;
}

TEST(Writer, BlanksAtTheEdgesOfHeadingsAndCellsAreKept) {
  for (const std::string_view text : {" x", "\tx", "  x  ", " ", "x\t", " # x #"})
    ExpectTextReadsBackInEachBlock(text);
}

// Random texts of the bytes that mean most to a reader. A paragraph cannot end in a line break.
TEST(Writer, RandomTextsReadBackAsTheyWere) {
  constexpr std::string_view Bytes = " \t\na1#*_-|\\`[]<&.)=>~+!:";
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(38);
  for (int n = 0; n < 30'000; ++n) {
    std::string text(1 + random() % 10, ' ');
    for (char& c : text) c = Bytes[random() % Bytes.size()];
    if (text.back() == '\n') text.back() = 'a';
    ExpectTextReadsBackInEachBlock(text);
    // A fatal check in the helper only leaves the helper. Stopping here shows the first bad text
    // instead of thousands.
    if (HasFailure()) return;
  }
}

// Each item holds a second block, and no paragraph: nothing may come between the items.
TEST(Writer, TightListsStayTight) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.ListStart(ltUnordered);
  writer.ListItemStart();
  writer.Write("a");
  writer.ListStart(ltUnordered);
  writer.ListItemStart();
  writer.Write("b");
  writer.ListItemEnd();
  writer.ListEnd(ltUnordered);
  writer.ListItemEnd();
  writer.ListItemStart();
  writer.Write("c");
  writer.PreformatStart();
  writer.Write("d");
  writer.PreformatEnd();
  writer.ListItemEnd();
  writer.ListItemStart();
  writer.Write("e");
  writer.TableStart(1, false);
  writer.RowStart();
  writer.HeaderCellStart();
  writer.Write("f");
  writer.HeaderCellEnd();
  writer.RowEnd();
  writer.TableEnd();
  writer.ListItemEnd();
  writer.ListItemStart();
  writer.HeaderStart(1);
  writer.Write("g");
  writer.HeaderEnd(1);
  writer.Rule();
  writer.ListItemEnd();
  writer.ListEnd(ltUnordered);
  writer.Write("i");
  writer.DocumentEnd();
  const std::string markdown(kiv::AsText(stream.Bytes()));
  // One blank line between items would make the list loose and wrap "a", "c" and "e" in
  // paragraphs. The inner blocks are indented by two, the width of "- ", to stay in their item.
  // The rule can follow "## g" directly because only a paragraph can be underlined.
  EXPECT_EQ(markdown, "\n- a\n  - b\n- c\n  ```\n  d\n  ```\n- e\n  | f |\n  |---|\n- ## g\n  ---\n\ni");
  EXPECT_EQ(RenderHtml(*TQuillParser({moTables}).Parse(markdown)),
            "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n</li>\n<li>c\n<pre><code>d\n</code></pre>\n</li>\n<li>e\n"
            "<table>\n<thead>\n<tr>\n<th>f</th>\n</tr>\n</thead>\n</table>\n</li>\n<li>\n<h2>g</h2>\n<hr />\n"
            "</li>\n</ul>\n<p>i</p>\n");
}

TEST(Writer, ARuleAfterTextDoesNotUnderlineIt) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.Write("a");
  writer.Rule();
  // Without the blank line, "---" right under "a" would make it a heading of level 2.
  EXPECT_EQ(kiv::AsText(stream.Bytes()), "a\n\n---\n\n");
  EXPECT_EQ(Html(std::string(kiv::AsText(stream.Bytes()))), "<p>a</p>\n<hr />\n");
}

// A list is loose once a paragraph starts in it, even in its last item.
TEST(Writer, AParagraphMakesItsListLoose) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.ListStart(ltUnordered);
  writer.ListItemStart();
  writer.ListStart(ltUnordered);
  writer.ListItemStart();
  writer.Write("a");
  writer.ListItemEnd();
  writer.ListEnd(ltUnordered);
  writer.ListItemEnd();
  writer.ListItemStart();
  writer.ParagraphStart();
  writer.Write("b");
  writer.ParagraphEnd();
  writer.ListItemEnd();
  writer.ListEnd(ltUnordered);
  writer.DocumentEnd();
  const std::string markdown(kiv::AsText(stream.Bytes()));
  // The blank line that loosens the outer list stands before "- b", although the ParagraphStart
  // that asks for it comes after that item's start. The inner list stays tight, so "a" gets no
  // paragraph.
  EXPECT_EQ(markdown, "\n- \n  - a\n\n- b\n\n");
  EXPECT_EQ(Html(markdown), "<ul>\n<li>\n<ul>\n<li>a</li>\n</ul>\n</li>\n<li>\n<p>b</p>\n</li>\n</ul>\n");
}

// Calls that a converter makes, each with the document that what the writer writes of them reads back as.
TEST(Writer, KeepsTheShapesThatAConverterMakes) {
  using TCalls = std::function<void(TMarkdownWriter&)>;
  // The second item, "z", is the probe: it reads back as a bare "z" if the list stayed tight and
  // as a paragraph if the calls made it loose. The calls are captured by value because the
  // returned function outlives the parameter.
  const auto item = [](const TCalls& calls) {
    return [calls](TMarkdownWriter& writer) {
      writer.ListStart(ltUnordered);
      writer.ListItemStart();
      calls(writer);
      writer.ListItemEnd();
      writer.ListItemStart();
      writer.Write("z");
      writer.ListItemEnd();
      writer.ListEnd(ltUnordered);
    };
  };
  // Rows may be shorter than the number of columns. In the last case, the row with "a" alone comes
  // back with an empty second header cell.
  const auto table = [](int columns, std::vector<std::vector<std::string_view>> rows) {
    return [columns, rows](TMarkdownWriter& writer) {
      writer.TableStart(columns, false);
      for (const auto& row : rows) {
        writer.RowStart();
        for (const std::string_view cell : row) {
          writer.CellStart();
          writer.Write(cell);
          writer.CellEnd();
        }
        writer.RowEnd();
      }
      writer.TableEnd();
    };
  };
  // The same break has to become different things: a heading has one line, so it reads back as a
  // space, while a table cell keeps it as <br>.
  const auto lineBreakIn = [](const TCalls& start, const TCalls& end) {
    return [start, end](TMarkdownWriter& writer) {
      start(writer);
      writer.Write("a");
      writer.LineBreak();
      writer.Write("b");
      end(writer);
    };
  };
  const std::pair<TCalls, std::string_view> cases[] = {
      {item([](TMarkdownWriter& writer) {
         writer.Write("a");
         writer.HeaderStart(0);
         writer.Write("h");
         writer.HeaderEnd(0);
       }),
       "<ul>\n<li>a\n<h1>h</h1>\n</li>\n<li>z</li>\n</ul>\n"},
      {item([&](TMarkdownWriter& writer) {
         // A line right after a table would be read as another row, so the text needs a blank line
         // before it. That makes the list loose, and "z" becomes a paragraph. A second table, in
         // the next case, has the same effect.
         table(1, {{"t"}})(writer);
         writer.Write("a");
       }),
       "<ul>\n<li>\n<table>\n<thead>\n<tr>\n<th>t</th>\n</tr>\n</thead>\n</table>\n<p>a</p>\n</li>\n"
       "<li>\n<p>z</p>\n</li>\n</ul>\n"},
      {item([&](TMarkdownWriter& writer) {
         table(1, {{"t"}})(writer);
         table(1, {{"u"}})(writer);
       }),
       "<ul>\n<li>\n<table>\n<thead>\n<tr>\n<th>t</th>\n</tr>\n</thead>\n</table>\n<table>\n<thead>\n<tr>\n"
       "<th>u</th>\n</tr>\n</thead>\n</table>\n</li>\n<li>\n<p>z</p>\n</li>\n</ul>\n"},
      {item([](TMarkdownWriter& writer) {
         // The blank line that parts a rule from text elsewhere is no way out here: the expected
         // list is tight, and "a" must still not become a heading.
         writer.Write("a");
         writer.Rule();
         writer.Write("b");
       }),
       "<ul>\n<li>a\n<hr />\nb</li>\n<li>z</li>\n</ul>\n"},
      {lineBreakIn([](TMarkdownWriter& writer) { writer.HeaderStart(0); },
                   [](TMarkdownWriter& writer) { writer.HeaderEnd(0); }),
       "<h1>a b</h1>\n"},
      {lineBreakIn(
           [](TMarkdownWriter& writer) {
             writer.TableStart(1, false);
             writer.RowStart();
             writer.CellStart();
           },
           [](TMarkdownWriter& writer) {
             writer.CellEnd();
             writer.RowEnd();
             writer.TableEnd();
           }),
       "<table>\n<thead>\n<tr>\n<th>a<br>b</th>\n</tr>\n</thead>\n</table>\n"},
      {[](TMarkdownWriter& writer) {
         writer.Write("a");
         writer.BoldStart();
         // Marks with a blank just inside them open or close nothing, so blanks at the edges move
         // outside. After the bold "b" come its own blank and the two of the next Write, three in
         // all, and the tab after "c" lands behind the italic text.
         writer.Write(" b ");
         writer.BoldEnd();
         writer.ItalicStart();
         writer.Write("  ");
         writer.Write("c\t");
         writer.ItalicEnd();
         writer.Write("d");
         writer.ParagraphEnd();
       },
       "<p>a <strong>b</strong>   <em>c</em>\td</p>\n"},
      {table(2, {{"a"}, {"b", "c"}}),
       "<table>\n<thead>\n<tr>\n<th>a</th>\n<th></th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>b</td>\n"
       "<td>c</td>\n</tr>\n</tbody>\n</table>\n"},
  };
  for (const auto& [calls, html] : cases) {
    kiv::TMemoryStream stream;
    TMarkdownWriter writer(stream);
    calls(writer);
    writer.DocumentEnd();
    const std::string markdown(kiv::AsText(stream.Bytes()));
    EXPECT_EQ(RenderHtml(*TQuillParser({moTables}).Parse(markdown)), html) << markdown;
  }
}

TEST(Writer, HeadingsCellsFencesAndListsKeepTheirText) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.DocumentStart("A ##");
  writer.HeaderStart(1);
  writer.Write("C# ##");
  writer.HeaderEnd(1);
  writer.PreformatStart();
  // The fence must be longer than any run of backticks in the text: the longest here has five, so
  // the fence gets six.
  writer.Write("```\n`````x");
  writer.PreformatEnd();
  // Two lists in a row with the same bullet would be read as one, so the second is written with
  // "*".
  for (const std::string_view item : {"- a", "b"}) {
    writer.ListStart(ltUnordered);
    writer.ListItemStart();
    writer.Write(item);
    writer.ListItemEnd();
    writer.ListEnd(ltUnordered);
  }
  // A run of # after a blank at the end of a heading would be taken for its closing marks and
  // dropped, hence the backslash. The # in "C#" has no blank before it and stays as it is.
  EXPECT_EQ(kiv::AsText(stream.Bytes()),
            "# A \\##\n\n## C# \\##\n\n\n``````\n```\n`````x\n``````\n\n\n- \\- a\n\n\n* b\n\n");
  EXPECT_EQ(Html(std::string(kiv::AsText(stream.Bytes()))),
            "<h1>A ##</h1>\n<h2>C# ##</h2>\n<pre><code>```\n`````x\n</code></pre>\n<ul>\n<li>- "
            "a</li>\n</ul>\n<ul>\n<li>b</li>\n</ul>\n");
}

}  // namespace
}  // namespace quill
