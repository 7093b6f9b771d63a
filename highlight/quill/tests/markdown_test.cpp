/*
 * Runs the parser and the HTML renderer end to end, and compares the result with literal HTML,
 * with an outline of the block tree, or with what the cmark-gfm program prints for the same
 * source. The tests that compare with that program need it to be installed. The emoji registry is
 * shared by the whole process, so the test that fills it empties it again.
 */
#include <ctime>

#include <gmock/gmock.h>

#include <kiv/test/process.h>
#include <quill/emoji.h>
#include <quill/htmlrender.h>
#include <quill/transforms.h>

#include "document.h"

namespace quill {
namespace {

using kiv::Concat;
using testing::ElementsAre;

std::string Html(std::string_view source, TMarkdownOptions options = AllMarkdownOptions) {
  return RenderHtml(*TQuillParser(options).Parse(source));
}

std::string Repeated(std::string_view text, size_t count) { return kiv::Join(std::vector(count, text), ""); }

// Two tests expect line numbers of this text, such as 11 for the undefined footnote and 26 for the
// unused one, so a line added or removed shifts them.
constexpr std::string_view Extensions = R"(# Plan
# Plan
Plan
====

- [x] done
  - [ ] open
- [y] no task

> [!WARNING]
> Hot[^b], very[^B] and[^none].

Table: *Sizes* {#sizes}

| a | b |
|:--|--:|
| 1 | 2\|3 |

![A cat](cat.png)

<!-- index[cats]: Felines -->

::include [more]{.wide}

[^b]: Boiling.
[^unused]: Cold.
)";

TEST(Markdown, TheExtensionsWorkTogether) {
  TQuillParser parser(AllMarkdownOptions);
  std::vector<std::string> messages;
  // The handler is set before parsing, so that no message is missed.
  parser.OnMessage = [&](TMessageSeverity severity, int line, const std::string& message) {
    messages.push_back(
        Concat(severity == msError ? "error " : "warning ", std::to_string(line), ": ", message));
  };
  const auto document = parser.Parse(Extensions);

  // Footnote labels match whatever their case, so "[^B]" is the second reference to note 1, and
  // the note links back to the first reference only. The unused footnote is not rendered. The
  // literal has two pieces, which the compiler joins without a line break.
  EXPECT_EQ(RenderHtml(*document),
            R"(<h1 id="plan">Plan</h1>
<h1 id="plan-1">Plan</h1>
<h1 id="plan-2">Plan</h1>
<ul>
<li><input type="checkbox" checked="" disabled="" /> done
<ul>
<li><input type="checkbox" disabled="" /> open</li>
</ul>
</li>
<li>[y] no task</li>
</ul>
<div class="alert alert-warning">
<p class="alert-title">Warning</p>
<p>Hot<sup class="footnote-ref"><a href="#fn-1" id="fnref-1-1">1</a></sup>, )"
            R"(very<sup class="footnote-ref"><a href="#fn-1" id="fnref-1-2">1</a></sup> and[^none].</p>
</div>
<table id="sizes">
<caption><em>Sizes</em></caption>
<thead>
<tr>
<th align="left">a</th>
<th align="right">b</th>
</tr>
</thead>
<tbody>
<tr>
<td align="left">1</td>
<td align="right">2|3</td>
</tr>
</tbody>
</table>
<figure>
<img src="cat.png" alt="A cat" />
<figcaption>A cat</figcaption>
</figure>
<!-- index[cats]: Felines -->
<div class="directive directive-include">
<span class="wide">more</span>
</div>
<ol class="footnotes">
<li id="fn-1">
<p>Boiling.</p>
<a href="#fnref-1-1" class="footnote-back">↩</a></li>
</ol>
)");
  EXPECT_THAT(messages, ElementsAre("error 11: The footnote \"none\" is not defined",
                                    "warning 26: The footnote \"unused\" is never referred to"));
  // The id after the caption goes to the table.
  EXPECT_NE(document->FindAnchor("sizes")->As<TMarkdownTableBlock>(), nullptr);
  // The marker's comment is collected here, though it is also kept in the HTML.
  ASSERT_EQ(document->Markers.size(), 1U);
  const TMarkdownMarker& marker = document->Markers[0];
  EXPECT_EQ(Concat(marker.Name, "/", marker.Argument, "/", marker.Value), "index/cats/Felines");
}

// Each block as its kind and line, then its raw text or its children.
std::string Outline(TMarkdownBlock& block) {
  // The names of all kinds that apply are joined, so a block taken for two kinds at once shows up
  // in the outline. The document itself matches none and begins with a bare "@1".
  const std::pair<bool, std::string_view> kinds[] = {{IsHeadingBlock(block), "heading"},
                                                     {IsPlainParagraph(block), "paragraph"},
                                                     {block.As<TMarkdownListBlock>(), "list"},
                                                     {block.As<TMarkdownListItemBlock>(), "item"},
                                                     {block.As<TMarkdownAlertBlock>(), "alert"},
                                                     {block.As<TMarkdownTableBlock>(), "table"},
                                                     {block.As<TMarkdownTableRowBlock>(), "row"},
                                                     {block.As<TMarkdownFigureBlock>(), "figure"},
                                                     {block.As<TMarkdownCommentBlock>(), "comment"},
                                                     {block.As<TMarkdownDirectiveBlock>(), "directive"},
                                                     {block.As<TMarkdownFootnoteBlock>(), "footnote"}};
  EXPECT_TRUE(block.Closed);
  if (const auto* text = block.As<TMarkdownTextBlock>()) return Concat("'", text->Text, "'");

  std::string outline;
  for (const auto& [applies, name] : kinds) outline += applies ? name : "";
  outline += Concat("@", std::to_string(block.Line));
  if (block.AsContainer() == nullptr) return outline;
  for (const TMarkdownBlockPtr& child : block.AsContainer()->Children()) {
    // This fails if a transform moves a block without updating its parent.
    EXPECT_EQ(child->Parent(), &block);
    outline += Concat(" ", Outline(*child));
  }
  return Concat("(", outline, ")");
}

TEST(Markdown, TheTransformsLeaveATreeWithItsLinesAndRawTexts) {
  // Blocks keep the lines of the source: the alert's paragraph is at 11, below its title, and the
  // table's second row at 17, since 16 is the delimiter row. The caption's paragraph is gone,
  // while the unused footnote, absent from the HTML, is still in the tree.
  EXPECT_EQ(Outline(*TQuillParser(AllMarkdownOptions).Parse(Extensions)),
            "(@1 (heading@1 'Plan') (heading@2 'Plan') (heading@3 'Plan') "
            "(list@6 (item@6 (paragraph@6 'done') (list@7 (item@7 (paragraph@7 'open')))) "
            "(item@8 (paragraph@8 '[y] no task'))) "
            "(alert@10 (paragraph@11 'Hot[^b], very[^B] and[^none].')) "
            "(table@15 (row@15 'a' 'b') (row@17 '1' '2|3')) (figure@19 '![A cat](cat.png)') "
            "comment@21 directive@23 "
            "(footnote@25 (paragraph@25 'Boiling.')) (footnote@26 (paragraph@26 'Cold.')))");
}

TEST(Markdown, WithoutOptionsItIsWhatCmarkWrites) {
  // With "--unsafe", cmark-gfm passes raw HTML through instead of replacing it with a comment.
  for (const std::string_view source : {Extensions, PlainDocument})
    EXPECT_EQ(Html(source, {}), kiv::test::OutputOf({"cmark-gfm", "--unsafe"}, source));
  EXPECT_EQ(Html(PlainDocument, {moTables}),
            kiv::test::OutputOf({"cmark-gfm", "--unsafe", "-e", "table"}, PlainDocument));
}

// Enough definitions that their table grows many times; the first of a label counts, whatever its case.
TEST(Markdown, ManyLinkDefinitionsResolveAsCmarkResolvesThem) {
  std::string source;
  for (int n = 0; n < 30'000; ++n)
    source += kiv::Concat("[Label ", std::to_string(n), "]: /", std::to_string(n), "\n");
  // The second definitions differ in case and in blanks, yet must lose: "[label 91]", where 91 is
  // a multiple of both 7 and 13, has to lead to "/91" and not to "/again".
  for (int n = 0; n < 30'000; n += 7) source += kiv::Concat("[LABEL  ", std::to_string(n), "]: /again\n");
  source += "\n";
  // Labels from 30000 up have no definition, so these references stay text.
  for (int n = 0; n < 31'000; n += 13) source += kiv::Concat("[label ", std::to_string(n), "] ");
  EXPECT_EQ(Html(source, {}), kiv::test::OutputOf({"cmark-gfm"}, source));
}

TEST(Markdown, AutolinksDecodeEntitiesButNotBackslashes) {
  // The entity is decoded first and escaped again on output, so its ampersand is not escaped
  // twice.
  EXPECT_EQ(Html("<http://x.y&amp;z>", {}), "<p><a href=\"http://x.y&amp;z\">http://x.y&amp;z</a></p>\n");
  for (const std::string_view source : {"<http://a&quot;b&copy;&#x41;\\_>", "<a&amp;b@c.d> <x:&#0;&bogus;>"})
    EXPECT_EQ(Html(source, {}), kiv::test::OutputOf({"cmark-gfm"}, source)) << source;
}

TEST(Markdown, ExplicitIdsComeFirstAndOutliveTheirParagraphs) {
  // Explicit ids are reserved before any is derived, so the earlier heading is the one that gets a
  // suffix.
  EXPECT_EQ(Html("# Top\n# End {#top}"), "<h1 id=\"top-1\">Top</h1>\n<h1 id=\"top\">End</h1>\n");

  const auto document =
      TQuillParser(AllMarkdownOptions).Parse("a|b\n-|-\n1|2\n\nTable: [see]{#here} [it]\n\n[it]: x");
  // The caption's paragraph has left the tree, and the anchor inside it now leads to the table.
  ASSERT_EQ(document->FindAnchor("here"), document->FirstChild());
  EXPECT_THAT(RenderHtml(*document), testing::HasSubstr("<a href=\"x\">it</a></caption>"));
}

TEST(Markdown, EmojiAndMarkupComeFromTheRegistry) {
  TEmojiRegistry::RegisterDefaults();
  // The markup contains its own name, so expanding it must come to an end. Only the start of the
  // result is checked.
  TEmojiRegistry::RegisterMarkup("loop", "*again* :loop:");
  // Names match whatever their case, unknown ones stay text, and code spans are left alone.
  EXPECT_EQ(Html(":+1: :SMILE: :none: `:smile:`"), "<p>👍 😄 :none: <code>:smile:</code></p>\n");
  EXPECT_THAT(Html(":loop:"), testing::StartsWith("<p><em>again</em> "));
  TEmojiRegistry::Clear();
}

TEST(Markdown, HostileTextTakesLittleTimeAndLittleStack) {
  constexpr size_t Count = 100'000;
  const std::string sources[] = {
      Repeated("[", Count),
      Repeated(">", Count),
      Repeated("<<a\n", Count),
      Repeated("- ", Count) + "a",
      Repeated("*a _b ", Count),
      Repeated("**a ", Count) + Repeated("b** ", Count),
      Repeated("![", Count) + Repeated("](a)", Count),
      Repeated("[a](", Count),
      Repeated("[a]{b=\"", Count),
      Repeated("[^", Count),
      Repeated("a <!--", Count),
      Repeated("# a\n", Count),
      Repeated("![a](b)\n\n", Count),
      Concat("[a]: ", Repeated("b", Count), "\n\n", Repeated("[a]", Count)),
      Concat(Repeated("a|", Count), "\n", Repeated("-|", Count), "\n", Repeated("a\n", Count)),
  };
  for (const std::string& source : sources) {
    const std::clock_t start = std::clock();
    // Output must stay in proportion to the source. A link target of 100,000 bytes, written out
    // for each of 100,000 references, would take about 10 GB, while the limit for that source of
    // some 400 KB is about 40 MB.
    EXPECT_LT(Html(source).size(), 100 * source.size()) << source.substr(0, 12);
    // The clock counts processor time, so waiting for other processes does not add to it.
    EXPECT_LT(std::clock() - start, 10 * CLOCKS_PER_SEC) << source.substr(0, 12);
  }
}

}  // namespace
}  // namespace quill
