#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include <kiv/test/process.h>
#include <quill/htmlrender.h>
#include <quill/parser.h>
#include <quill/writer.h>

namespace quill {
namespace {

// Drives a writer through a document, as a generator of documents would. Null for a document that holds
// what the writer cannot express: links, code, HTML, quotes, numbered lists, info strings, and tight lists
// with other blocks in their items than paragraphs and tight lists.
class TTreeWriter {
 public:
  static std::optional<std::string> Markdown(TMarkdownDocument& document) {
    kiv::TMemoryStream stream;
    TTreeWriter tree(stream);
    tree.FWriter.DocumentStart("");
    tree.Blocks(document, false);
    tree.FWriter.DocumentEnd();
    if (!tree.FExpressible) return std::nullopt;
    return std::string(kiv::AsText(stream.Bytes()));
  }

 private:
  explicit TTreeWriter(kiv::TStream& stream) : FWriter(stream) {}

  void Blocks(const TMarkdownContainerBlock& container, bool tight) {
    for (const TMarkdownBlockPtr& child : container.Children()) Block(*child, tight);
  }

  void Block(TMarkdownBlock& block, bool tight) {
    if (auto* paragraph = block.As<TMarkdownParagraphBlock>()) {
      if (paragraph->HeadingLevel != 0) return Heading(paragraph->HeadingLevel, *paragraph->FirstChild());
      if (!tight) FWriter.ParagraphStart();
      Inlines(*paragraph->FirstChild()->InlineNodes());
      if (!tight) FWriter.ParagraphEnd();
    } else if (auto* heading = block.As<TMarkdownHeadingBlock>()) {
      Heading(heading->Level, *heading->FirstChild());
    } else if (block.As<TMarkdownRuleBlock>() != nullptr) {
      FWriter.Rule();
    } else if (const auto* code = block.As<TMarkdownCodeBlock>(); code != nullptr && code->Info.empty()) {
      FWriter.PreformatStart();
      FWriter.Write(code->Text);
      FWriter.PreformatEnd();
    } else if (const auto* list = block.As<TMarkdownListBlock>(); list != nullptr && !list->IsOrdered()) {
      FWriter.ListStart(ltUnordered);
      for (const TMarkdownBlockPtr& item : list->Children()) {
        if (list->Tight)
          FExpressible =
              FExpressible && std::ranges::all_of(item->AsContainer()->Children(), IsParagraphOrList);
        FWriter.ListItemStart();
        Blocks(*item->AsContainer(), list->Tight);
        FWriter.ListItemEnd();
      }
      FWriter.ListEnd(ltUnordered);
    } else {
      FExpressible = false;
    }
  }

  // The writer ends a heading, a rule, preformatted text and a loose list with an empty line, which would
  // make a tight list around them loose.
  static bool IsParagraphOrList(const TMarkdownBlockPtr& block) {
    const auto* paragraph = block->As<TMarkdownParagraphBlock>();
    const auto* list = block->As<TMarkdownListBlock>();
    return (paragraph != nullptr && paragraph->HeadingLevel == 0) || (list != nullptr && list->Tight);
  }

  void Heading(int level, TMarkdownBlock& text) {
    FWriter.HeaderStart(level - 1);
    Inlines(*text.InlineNodes());
    FWriter.HeaderEnd(level - 1);
  }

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
        default:
          FExpressible = false;
      }
    }
  }

  TMarkdownWriter FWriter;
  bool FExpressible = true;
};

std::string Html(std::string_view markdown) { return RenderHtml(*TQuillParser().Parse(markdown)); }

// What a document reads as after the writer has written it; null if it cannot.
std::optional<std::string> RoundTrip(std::string_view markdown) {
  const std::optional<std::string> written = TTreeWriter::Markdown(*TQuillParser().Parse(markdown));
  return written ? std::optional(Html(*written)) : std::nullopt;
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
    if (line == fence + " example") {
      example.emplace();
      inMarkdown = true;
    } else if (example && inMarkdown && line == ".") {
      inMarkdown = false;
    } else if (example && inMarkdown) {
      *example += kiv::Concat(line, "\n");
    } else if (example && line == fence) {
      examples.push_back(kiv::ReplaceAll(*std::exchange(example, std::nullopt), "→", "\t"));
    }
  }
  return examples;
}

TEST(Writer, WhatItWritesOfTheCommonMarkExamplesReadsBackTheSame) {
  const std::vector<std::string> examples = CommonMarkExamples();
  ASSERT_GT(examples.size(), 600U);
  size_t written = 0;
  for (const std::string& example : examples) {
    const std::optional<std::string> html = RoundTrip(example);
    if (!html) continue;
    ++written;
    EXPECT_EQ(*html, Html(example)) << example;
  }
  EXPECT_GT(written, 250U);
}

TEST(Writer, TextThatLooksLikeMarkupStaysText) {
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
    ASSERT_EQ(document->Children().size(), 1U) << markdown;
    const TMarkdownBlock& paragraph = *document->FirstChild();
    ASSERT_NE(paragraph.As<TMarkdownParagraphBlock>(), nullptr) << markdown;
    EXPECT_EQ(paragraph.PlainText(), text) << markdown;
  }
}

TEST(Writer, TextsThatBeginALineTogetherStayText) {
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
    EXPECT_EQ(Html(markdown), kiv::Concat("<p>", first, second, "</p>\n")) << markdown;
  }
}

TEST(Writer, TextThatOpensNothingIsWrittenAsItIs) {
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
  EXPECT_EQ(markdown, "a&#32;  \nb&#9;\n\n## c&#32;\n\nd&#32; e&#32;");
  EXPECT_EQ(Html(markdown), "<p>a <br />\nb\t</p>\n<h2>c </h2>\n<p>d  e </p>\n");
}

TEST(Writer, HeadingsCellsFencesAndListsKeepTheirText) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.DocumentStart("A ##");
  writer.HeaderStart(1);
  writer.Write("C# ##");
  writer.HeaderEnd(1);
  writer.PreformatStart();
  writer.Write("```\n`````x");
  writer.PreformatEnd();
  for (const std::string_view item : {"- a", "b"}) {
    writer.ListStart(ltUnordered);
    writer.ListItemStart();
    writer.Write(item);
    writer.ListItemEnd();
    writer.ListEnd(ltUnordered);
  }
  EXPECT_EQ(kiv::AsText(stream.Bytes()),
            "# A \\##\n\n## C# \\##\n\n\n``````\n```\n`````x\n``````\n\n\n- \\- a\n\n\n* b\n\n");
  EXPECT_EQ(Html(std::string(kiv::AsText(stream.Bytes()))),
            "<h1>A ##</h1>\n<h2>C# ##</h2>\n<pre><code>```\n`````x\n</code></pre>\n<ul>\n<li>- "
            "a</li>\n</ul>\n<ul>\n<li>b</li>\n</ul>\n");
}

}  // namespace
}  // namespace quill
