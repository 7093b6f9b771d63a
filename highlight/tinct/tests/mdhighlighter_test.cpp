/*
 * Checks quill's default code highlighter by calling it directly and splitting its tokens into
 * lines, then through the parser and HTML renderer, where tokens become spans.
 */
#include <tinct/mdhighlighter.h>

#include <gmock/gmock.h>

#include <quill/htmlrender.h>
#include <quill/parser.h>
#include <tinct/rust.h>

namespace tinct {
namespace {

using quill::TMarkdownCodeToken;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(MarkdownCode, AKnownLanguageGivesLinesOfTokensAndNoNewCategory) {
  quill::TQuillCodeHighlighter& highlighter = *quill::TQuillCodeHighlighter::DefaultHighlighter();
  quill::TMarkdownCodeTokenArray tokens;
  ASSERT_TRUE(highlighter.Highlight("RUST", "fn/*a\r\n\r\nb*/\r\n", tokens));
  EXPECT_THAT(SplitCodeTokenLines(tokens),
              ElementsAre(ElementsAre(TMarkdownCodeToken{"fn", quill::ctkKeyword},
                                      TMarkdownCodeToken{"/*a", quill::ctkComment}),
                          IsEmpty(), ElementsAre(TMarkdownCodeToken{"b*/", quill::ctkComment})));

  // A difference of exactly one shows that the highlighting between the two registrations took no
  // category number.
  const int before = TSyntaxHighlighter::RegisterCategory("before");
  highlighter.Highlight("rust", "", tokens);
  EXPECT_EQ(TSyntaxHighlighter::RegisterCategory("after"), before + 1);
  EXPECT_FALSE(highlighter.Highlight("unknown", "fn", tokens));
}

TEST(MarkdownCode, FencesAreRenderedWithTheirTokens) {
  // The space between tokens stays outside the spans, and CRLF becomes a bare newline.
  EXPECT_EQ(RenderHtml(*quill::TQuillParser().Parse("```rs\r\nfn <\r\n```")),
            "<pre><code class=\"language-rs\"><span class=\"tok-keyword\">fn</span> <span "
            "class=\"tok-operator\">&lt;</span>\n</code></pre>\n");
}

}  // namespace
}  // namespace tinct
