#include <quill/htmlrender.h>

#include <array>
#include <cstdint>
#include <cstring>

#include <kiv/core/encoding.h>
#include <quill/codehighlight.h>

namespace quill {
namespace {

using kiv::Concat;

class THtmlWriter {
 public:
  std::string Render(const TMarkdownDocument& document) && {
    // The HTML is mostly about a quarter longer than the source: it goes into one string that seldom moves.
    FHtml.reserve(document.SourceSize + document.SourceSize / 4);
    WriteChildren(document);
    WriteFootnotes(document);
    return std::move(FHtml);
  }

 private:
  // Text and tags.

  void Raw(const auto&... pieces) { (FHtml.append(pieces), ...); }

  void Escaped(std::string_view text) {
    static constexpr auto Special = [] {
      std::array<bool, 256> special{};
      for (const unsigned char c : std::string_view("&<>\"")) special[c] = true;
      return special;
    }();
    size_t done = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      i = SkipOrdinaryWords(text, i);
      if (i == text.size()) break;
      const char c = text[i];
      if (!Special[static_cast<unsigned char>(c)]) continue;
      Raw(text.substr(done, i - done), c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;");
      done = i + 1;
    }
    Raw(text.substr(done));
  }

  // Most text needs no escapes, so it is searched eight bytes at a time: the index of the first word from
  // `at` that holds one of & < > ".
  static size_t SkipOrdinaryWords(std::string_view text, size_t at) {
    constexpr uint64_t Ones = 0x0101010101010101;
    constexpr uint64_t Highs = Ones * 0x80;
    const auto holds = [](uint64_t word, uint8_t byte) {
      const uint64_t x = word ^ (Ones * byte);
      return ((x - Ones) & ~x & Highs) != 0;
    };
    for (uint64_t word = 0; at + sizeof word <= text.size(); at += sizeof word) {
      std::memcpy(&word, text.data() + at, sizeof word);
      if (holds(word, '&') || holds(word, '<') || holds(word, '>') || holds(word, '"')) break;
    }
    return at;
  }

  void EndLine() {
    if (!FHtml.empty() && FHtml.back() != '\n') FHtml += '\n';
  }

  void Attribute(std::string_view name, std::string_view value) {
    Raw(" ", name, "=\"");
    Escaped(name == "href" || name == "src" ? std::string_view(kiv::EncodePercent(value, "!#$%&'()*+,/:;=?@"))
                                            : value);
    Raw("\"");
  }

  void OpenTag(std::string_view tag, const TMarkdownAttributes& attributes, std::string_view ownClass = {}) {
    Raw("<", tag);
    const std::string_view moreClasses = attributes.Get("class");
    if (!ownClass.empty())
      Attribute("class", moreClasses.empty() ? ownClass : Concat(ownClass, " ", moreClasses));
    for (const auto& [name, value] : attributes) {
      if (name != "class" || ownClass.empty()) Attribute(name, value);
    }
    Raw(">");
  }

  void Element(std::string_view tag, const TMarkdownAttributes& attributes,
               const TMarkdownTextNodeList& nodes) {
    OpenTag(tag, attributes);
    WriteNodes(nodes);
    Raw("</", tag, ">");
  }

  // An element whose tags stand on lines of their own.
  void Section(std::string_view tag, const TMarkdownAttributes& attributes, std::string_view ownClass,
               auto writeContent) {
    EndLine();
    OpenTag(tag, attributes, ownClass);
    EndLine();
    writeContent();
    EndLine();
    Raw("</", tag, ">\n");
  }

  // Inline nodes.

  void WriteNodes(const TMarkdownTextNodeList& nodes) {
    for (const TMarkdownTextNode& node : nodes) WriteNode(node);
  }

  void WriteNode(const TMarkdownTextNode& node) {
    switch (node.Kind) {
      case nkText:
        return Escaped(node.Text);
      case nkLineBreak:
        return Raw("<br />\n");
      case nkCode:
        Raw("<code>");
        Escaped(node.Text);
        return Raw("</code>");
      case nkHtml:
        return Raw(node.Text);
      case nkEmphasis:
        return Element("em", node.Attributes, node.Children);
      case nkStrong:
        return Element("strong", node.Attributes, node.Children);
      case nkLink:
        return Element("a", node.Attributes, node.Children);
      case nkImage:
        return WriteImage(node);
      case nkFootnoteRef:
        return WriteFootnoteRef(node.Attributes);
      case nkSpan:  // A marker keeps the comment that it was written as.
        return node.Text.empty() ? Element("span", node.Attributes, node.Children) : Raw(node.Text);
    }
  }

  void WriteImage(const TMarkdownTextNode& image) {
    Raw("<img");
    Attribute("src", image.Attributes.Get("src"));
    Attribute("alt", PlainText(image.Children));
    if (image.Attributes.Contains("title")) Attribute("title", image.Attributes.Get("title"));
    Raw(" />");
  }

  void WriteFootnoteRef(const TMarkdownAttributes& reference) {
    const std::string_view number = reference.Get("number");
    if (number.empty()) return Escaped(Concat("[^", reference.Get("label"), "]"));
    Raw("<sup class=\"footnote-ref\"><a href=\"#fn-", number, "\" id=\"fnref-", number, "-",
        reference.Get("refindex"), "\">", number, "</a></sup>");
  }

  // Blocks.

  void WriteChildren(const TMarkdownContainerBlock& container) {
    for (const TMarkdownBlockPtr& child : container.Children()) WriteBlock(*child);
  }

  template <class... TClasses>
  bool WriteAsOneOf(const TMarkdownBlock& block) {
    return ((block.As<TClasses>() != nullptr && (Write(static_cast<const TClasses&>(block)), true)) || ...);
  }

  // Of a class that a transform of the program has added, only the children are written.
  void WriteBlock(TMarkdownBlock& block) {
    const bool known =
        WriteAsOneOf<TMarkdownTextBlock, TMarkdownParagraphBlock, TMarkdownListItemBlock,
                     TMarkdownHeadingBlock, TMarkdownListBlock, TMarkdownCodeBlock, TMarkdownQuoteBlock,
                     TMarkdownRuleBlock, TMarkdownHtmlBlock, TMarkdownCommentBlock, TMarkdownTableBlock,
                     TMarkdownAlertBlock, TMarkdownFigureBlock, TMarkdownDirectiveBlock,
                     TMarkdownFootnoteBlock>(block);
    if (!known && block.AsContainer() != nullptr) WriteChildren(*block.AsContainer());
  }

  void Write(const TMarkdownTextBlock& text) { WriteNodes(text.Nodes); }
  void Write(const TMarkdownHeadingBlock& heading) { WriteLine("h" + IntToMarkdown(heading.Level), heading); }
  void Write(const TMarkdownFootnoteBlock&) {}  // They come at the end.

  void Write(const TMarkdownParagraphBlock& paragraph) {
    if (paragraph.HeadingLevel > 0) return WriteLine("h" + IntToMarkdown(paragraph.HeadingLevel), paragraph);
    const TMarkdownBlock* grandparent = paragraph.Parent()->Parent();
    const auto* list = grandparent != nullptr ? grandparent->As<TMarkdownListBlock>() : nullptr;
    return list != nullptr && list->Tight ? WriteChildren(paragraph) : WriteLine("p", paragraph);
  }

  void WriteLine(std::string_view tag, const TMarkdownContainerBlock& block) {
    EndLine();
    OpenTag(tag, block.Attributes);
    WriteChildren(block);
    Raw("</", tag, ">\n");
  }

  void Write(const TMarkdownRuleBlock&) {
    EndLine();
    Raw("<hr />\n");
  }

  void Write(const TMarkdownHtmlBlock& html) {
    EndLine();
    Raw(html.Text);
  }

  void Write(const TMarkdownQuoteBlock& quote) {
    Section("blockquote", quote.Attributes, "", [&] { WriteChildren(quote); });
  }

  void Write(const TMarkdownAlertBlock& alert) {
    const std::string_view name = ALERTTYPENAMES[alert.AlertType];
    Section("div", alert.Attributes, Concat("alert alert-", name), [&] {
      Raw("<p class=\"alert-title\">", kiv::UpperCase(name.substr(0, 1)), name.substr(1), "</p>\n");
      WriteChildren(alert);
    });
  }

  void Write(const TMarkdownListBlock& list) {
    TMarkdownAttributes attributes = list.Attributes;
    if (list.Start != 1) attributes.Set("start", IntToMarkdown(list.Start));
    Section(list.IsOrdered() ? "ol" : "ul", attributes, "", [&] { WriteChildren(list); });
  }

  void Write(const TMarkdownListItemBlock& item) {
    OpenTag("li", item.Attributes);
    if (item.TaskState != tsNone)
      Raw("<input type=\"checkbox\"", item.TaskState == tsDone ? " checked=\"\"" : "", " disabled=\"\" /> ");
    WriteChildren(item);
    Raw("</li>\n");
  }

  void Write(const TMarkdownCodeBlock& code) {
    EndLine();
    OpenTag("pre", code.Attributes);
    OpenTag("code", {}, code.Info.empty() ? "" : Concat("language-", code.Language()));
    TQuillCodeHighlighter* highlighter = TQuillCodeHighlighter::DefaultHighlighter();
    if (TMarkdownCodeTokenArray tokens;
        highlighter != nullptr && highlighter->Highlight(code.Language(), code.Text, tokens)) {
      for (const TMarkdownCodeTokenArray& line : SplitCodeTokenLines(tokens)) WriteCodeLine(line);
    } else {
      Escaped(code.Text);
    }
    Raw("</code></pre>\n");
  }

  void WriteCodeLine(const TMarkdownCodeTokenArray& tokens) {
    for (const TMarkdownCodeToken& token : tokens) {
      if (token.Kind != ctkDefault) Raw("<span class=\"tok-", CODETOKENKINDNAMES[token.Kind], "\">");
      Escaped(token.Text);
      if (token.Kind != ctkDefault) Raw("</span>");
    }
    Raw("\n");
  }

  void Write(const TMarkdownTableBlock& table) {
    const size_t rows = table.Children().size();
    Section("table", table.Attributes, "", [&] {
      if (!table.Caption.empty()) Element("caption", {}, table.Caption);
      if (rows > 0) Section("thead", {}, "", [&] { WriteRow(table, 0); });
      if (rows <= 1) return;
      Section("tbody", {}, "", [&] {
        for (size_t row = 1; row < rows; ++row) WriteRow(table, row);
      });
    });
  }

  void WriteRow(const TMarkdownTableBlock& table, size_t index) {
    constexpr std::string_view Alignments[] = {"", " align=\"left\"", " align=\"center\"",
                                               " align=\"right\""};
    const std::string_view tag = index == 0 ? "th" : "td";
    const std::vector<TMarkdownBlockPtr>& cells = table.Children()[index]->AsContainer()->Children();
    Raw("<tr>\n");
    for (size_t column = 0; column < cells.size(); ++column) {
      Raw("<", tag, Alignments[table.Columns.at(column)], ">");
      WriteBlock(*cells[column]);
      Raw("</", tag, ">\n");
    }
    Raw("</tr>\n");
  }

  void Write(const TMarkdownFigureBlock& figure) {
    Section("figure", figure.Attributes, "", [&] {
      WriteChildren(figure);
      EndLine();
      if (!figure.Caption.empty()) Element("figcaption", {}, figure.Caption);
    });
  }

  void Write(const TMarkdownDirectiveBlock& directive) {
    Section("div", directive.Attributes, "directive directive-" + directive.Name,
            [&] { WriteNodes(directive.Nodes); });
  }

  void WriteFootnotes(const TMarkdownDocument& document) {
    if (document.UsedFootnotes.empty()) return;
    Section("ol", {}, "footnotes", [&] {
      for (const TMarkdownFootnoteBlock* footnote : document.UsedFootnotes) {
        const std::string number = IntToMarkdown(footnote->Number);
        Raw("<li id=\"fn-", number, "\">");
        WriteChildren(*footnote);
        Raw("<a href=\"#fnref-", number, "-1\" class=\"footnote-back\">↩</a></li>\n");
      }
    });
  }

  std::string FHtml;
};

}  // namespace

std::string RenderHtml(const TMarkdownDocument& document) { return THtmlWriter().Render(document); }

}  // namespace quill
