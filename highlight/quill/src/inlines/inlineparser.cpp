#include "inlines/inlineparser.h"

#include <array>
#include <map>
#include <utility>

#include <kiv/core/unicode.h>
#include <quill/scanner.h>

#include "inlines/pieces.h"
#include "syntax.h"
#include "unicode.h"

namespace quill {
namespace {

const TCharSet& PlainBytes() {
  static const TCharSet Set = ~CharSetOf("\n\\`*_&<![]:");
  return Set;
}

// Each piece but text begins with a byte that may open markup, and text lies between them: room for that many
// spares the growth of a long text's pieces, each of which would move them all. A run of one such byte counts
// once, as a run of delimiters is one piece: counting each byte of "a***...a" would reserve a hundred times
// the text.
size_t PieceBound(std::string_view text) {
  const TCharSet& plain = PlainBytes();
  size_t markup = 0;
  char previous = '\0';
  for (const char c : text) {
    markup += plain[static_cast<uint8_t>(c)] || c == previous ? 0 : 1;
    previous = c;
  }
  return std::max<size_t>(2 * markup + 1, 16);
}

// The ends of the text count as white space.
char32_t CharacterBefore(std::string_view text, size_t index) {
  if (index == 0) return '\n';
  size_t start = index - 1;
  while (start > 0 && index - start < 4 && kiv::IsUtf8Continuation(text[start])) --start;
  return kiv::NextCodePoint(text, start);
}

char32_t CharacterAt(std::string_view text, size_t index) {
  return index < text.size() ? kiv::NextCodePoint(text, index) : '\n';
}

// Whether a run of delimiters leans towards the character on its one side, given that on its other.
bool Flanks(char32_t inner, char32_t outer) {
  return !IsUnicodeWhitespace(inner) &&
         (!IsUnicodePunctuation(inner) || IsUnicodeWhitespace(outer) || IsUnicodePunctuation(outer));
}

bool IsAbsoluteUri(std::string_view text) {
  const std::string_view scheme =
      TakeWhile(text, [](char c) { return kiv::IsAsciiAlnum(c) || kiv::Contains("+.-", c); });
  return scheme.size() >= 2 && scheme.size() <= 32 && kiv::IsAsciiAlpha(scheme[0]) && text.starts_with(':');
}

bool IsEmailAddress(std::string_view text) {
  const auto isLabel = [](std::string_view label) {
    return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
           std::ranges::all_of(label, [](char c) { return kiv::IsAsciiAlnum(c) || c == '-'; });
  };
  const std::string_view user = TakeWhile(
      text, [](char c) { return kiv::IsAsciiAlnum(c) || kiv::Contains(".!#$%&'*+/=?^_`{|}~-", c); });
  return !user.empty() && Take(text, '@') && !text.empty() &&
         std::ranges::all_of(kiv::Split(text, '.'), isLabel);
}

std::string CodeSpanText(std::string_view content) {
  std::string text(content);
  std::ranges::replace(text, '\n', ' ');
  const bool padded =
      text.starts_with(' ') && text.ends_with(' ') && text.find_first_not_of(' ') != text.npos;
  return padded ? text.substr(1, text.size() - 2) : text;
}

// The pieces of a text being read. Their arrays go back to a small store of the thread's when the text is
// read, so that the next text can use them again and most texts allocate none; one that has grown very large
// is let go.
class TPieceArray {
 public:
  TPieceArray() {
    if (Store().Count > 0) Pieces = std::move(Store().Arrays[--Store().Count]);
  }
  ~TPieceArray() {
    Pieces.clear();
    if (Store().Count < Store().Arrays.size() && Pieces.capacity() <= MaxKeptPieces)
      Store().Arrays[Store().Count++] = std::move(Pieces);
  }
  TPieceArray(const TPieceArray&) = delete;
  TPieceArray& operator=(const TPieceArray&) = delete;

  std::vector<TPiece> Pieces;

 private:
  static constexpr size_t MaxKeptPieces = 4096;

  struct TStore {
    std::array<std::vector<TPiece>, 4> Arrays;
    size_t Count = 0;
  };
  static TStore& Store() {
    thread_local TStore Kept;
    return Kept;
  }
};

class TInlineParser {
 public:
  TInlineParser(std::string_view text, int line, const TInlineContext& context)
      : FText(text), FIn(text, line), FContext(context) {}

  TMarkdownTextNodeList Parse() {
    FPieces.reserve(PieceBound(FText));
    while (!FIn.Eof()) {
      if (!TryMarkup()) ReadPlainText();
    }
    size_t height = 0;
    return BuildNodes(FPieces, height);
  }

 private:
  // An open "[" or "![", whose piece is text until it closes.
  struct TBracket {
    size_t Piece;
    size_t ContentStart;
    bool IsImage;
    size_t Height = 0;         // Of the tallest piece after it.
    bool HasBrackets = false;  // So its content cannot be a label.
  };

  // Each of the Try functions reads its markup at the position, or leaves everything as it is.
  bool TryMarkup() {
    switch (FIn.Peek()) {
      case '\\':
        return TryEscape();
      case '&':
        return TryEntity();
      case '`':
        return TryCodeSpan();
      case '*':
      case '_':
        return TryDelimiters();
      case '<':
        return TryAutolink() || TryHtml();
      case '[':
        return TryFootnoteRef() || TryOpenBracket("[");
      case '!':
        return !AtFootnoteRef(FIn.Rest().substr(1)) && TryOpenBracket("![");
      case ']':
        return TryCloseBracket();
      case ':':
        return TryEmoji();
      default:
        return false;
    }
  }

  bool Allows(TMarkdownOption option) const { return FContext.Options.Contains(option); }
  size_t Index() const { return FIn.Position() - 1; }
  void MoveTo(std::string_view rest) { FIn.NextChars(FIn.Rest().size() - rest.size()); }

  TPiece& AddPiece(TTextNodeKind kind, std::string text = {}) {
    FEndsInText = false;
    FPieces.push_back({.Text = std::move(text), .Line = FIn.Location().Line, .Kind = kind});
    return FPieces.back();
  }

  // For a node with attributes or children.
  TMarkdownTextNode& AddNode(TTextNodeKind kind, std::string text = {}) {
    TPiece& piece = AddPiece(kind);
    piece.Node = std::make_unique<TMarkdownTextNode>(
        TMarkdownTextNode{.Kind = kind, .Line = piece.Line, .Text = std::move(text)});
    return *piece.Node;
  }

  void AddText(std::string_view text) {
    (FEndsInText ? FPieces.back() : AddPiece(nkText)).Text += text;
    FEndsInText = true;
  }

  // At least one byte, up to the next markup or through the end of the line.
  void ReadPlainText() {
    AddText("");
    const size_t start = Index();
    if (FIn.Peek() != '\n') FIn.NextChar();
    FIn.NextChars(FIn.PeekWhile(PlainBytes()).size());
    const std::string_view text = FText.substr(start, Index() - start);
    if (FIn.Peek() != '\n') return AddText(text);

    AddText(text.substr(0, text.find_last_not_of(" \t") + 1));  // npos wraps to 0.
    if (text.ends_with("  ")) {
      AddPiece(nkLineBreak);
    } else {
      AddText("\n");
    }
    FIn.NextChar();
  }

  bool TryEscape() {
    if (FIn.PeekNext() == '\n') {
      AddPiece(nkLineBreak);
    } else if (IsAsciiPunctuation(FIn.PeekNext())) {
      AddText(FIn.PeekLen(2).substr(1));
    } else {
      return false;
    }
    FIn.NextChars(2);
    return true;
  }

  bool TryEntity() {
    std::string meaning;
    std::string_view rest = FIn.Rest();
    if (!TakeEntity(rest, meaning)) return false;
    AddText(meaning);
    MoveTo(rest);
    return true;
  }

  bool TryCodeSpan() {
    const size_t length = FIn.PeekRun().size();
    const size_t start = Index() + length;
    const size_t end = FindBackquotes(length, start);
    if (end == FText.npos) {
      AddText(FIn.NextEquals());
    } else {
      AddPiece(nkCode, CodeSpanText(FText.substr(start, end - start)));
      MoveTo(FText.substr(end + length));
    }
    return true;
  }

  // The next run of exactly that length. After one search has reached the end, the last run of each length is
  // known.
  size_t FindBackquotes(size_t length, size_t from) {
    if (FSawAllBackquotes && FLastBackquotes[length] < from) return FText.npos;
    for (size_t at = FText.find('`', from); at != FText.npos;) {
      const size_t found = RunLength(FText.substr(at), '`');
      if (found == length) return at;
      if (!FSawAllBackquotes) FLastBackquotes[found] = at;
      at = FText.find('`', at + found);
    }
    FSawAllBackquotes = true;
    return FText.npos;
  }

  bool TryDelimiters() {
    const std::string_view run = FIn.PeekRun();
    const char32_t before = CharacterBefore(FText, Index());
    const char32_t after = CharacterAt(FText, Index() + run.size());
    const bool left = Flanks(after, before);
    const bool right = Flanks(before, after);
    const bool insideWords = run[0] == '*';

    TPiece& piece = AddPiece(nkText, std::string(FIn.NextEquals()));
    piece.CanOpen = left && (insideWords || !right || IsUnicodePunctuation(before));
    piece.CanClose = right && (insideWords || !left || IsUnicodePunctuation(after));
    return true;
  }

  bool TryAutolink() {
    std::string_view rest = FIn.Rest().substr(1);
    const std::string_view target =
        TakeWhile(rest, [](unsigned char c) { return c > ' ' && c != '<' && c != '>' && c != 0x7F; });
    const bool isUri = IsAbsoluteUri(target);
    if (!Take(rest, '>') || !(isUri || IsEmailAddress(target))) return false;
    std::string decoded = EntitiesDecoded(target);
    TMarkdownTextNode& link = AddNode(nkLink);
    link.Attributes.Set("href", kiv::Concat(isUri ? "" : "mailto:", decoded));
    link.Children.push_back({nkText, link.Line, std::move(decoded)});
    MoveTo(rest);
    return true;
  }

  bool TryHtml() {
    std::string_view rest = FIn.Rest();
    if (!TakeHtml(rest)) return false;
    const std::string_view html = FIn.PeekLen(FIn.Rest().size() - rest.size());
    const auto marker = Allows(moMarkers) ? ParseMarker(html) : std::nullopt;
    if (!marker) {
      AddPiece(nkHtml, std::string(html));
    } else {
      TMarkdownTextNode& node = AddNode(nkSpan, std::string(html));
      node.Attributes.Set("marker", marker->Name);
      node.Attributes.Set("argument", marker->Argument);
      node.Attributes.Set("value", marker->Value);
    }
    MoveTo(rest);
    return true;
  }

  bool TakeHtml(std::string_view& text) {
    if (text.starts_with("<!--")) return TakeThrough(text, "-->");
    if (text.starts_with("<?")) return TakeThrough(text, "?>");
    if (text.starts_with("<![CDATA[")) return TakeThrough(text, "]]>");
    return text.starts_with("<!") ? kiv::IsAsciiAlpha(ByteAt(text, 2)) && TakeThrough(text, ">")
                                  : TakeHtmlTag(text);
  }

  // A closer that is missing once is missing from there on.
  bool TakeThrough(std::string_view& text, std::string_view closer) {
    if (std::ranges::count(FMissingClosers, closer) != 0) return false;
    const size_t at = text.find(closer, 2);
    if (at == text.npos) FMissingClosers.push_back(closer);
    if (at != text.npos) text.remove_prefix(at + closer.size());
    return at != text.npos;
  }

  bool TryEmoji() {
    if (!Allows(moEmoji) || TInlineTextProcessor::EmojiResolver == nullptr) return false;
    const TCharSet& nameBytes = TInlineTextProcessor::EmojiNameChars();
    std::string_view rest = FIn.Rest().substr(1);
    const std::string_view name = TakeWhile(rest, [&](unsigned char c) { return c != ':' && nameBytes[c]; });
    std::string replacement;
    bool isMarkup = false;
    if (name.empty() || !Take(rest, ':') || !TInlineTextProcessor::EmojiResolver(name, replacement, isMarkup))
      return false;

    if (isMarkup) {
      const TInlineContext inner{FContext.Options - TMarkdownOptions{moEmoji}, FContext.Links,
                                 FContext.LinkBudget};
      for (TMarkdownTextNode& node : ParseInlineNodes(replacement, FIn.Location().Line, inner))
        AddNode(nkText) = std::move(node);
    } else {
      AddText(replacement);
    }
    MoveTo(rest);
    return true;
  }

  // Brackets.

  bool AtFootnoteRef(std::string_view text) const {
    std::string_view name;
    return Allows(moFootnotes) && TakeFootnoteLabel(text, name) && !text.starts_with('(');
  }

  bool TryFootnoteRef() {
    if (!AtFootnoteRef(FIn.Rest())) return false;
    const std::string_view written = FIn.NextChars(FIn.Rest().find(']') + 1);
    AddNode(nkFootnoteRef).Attributes.Set("label", written.substr(2, written.size() - 3));
    return true;
  }

  bool TryOpenBracket(std::string_view opener) {
    if (!FIn.Has(opener)) return false;
    AddPiece(nkText, std::string(FIn.NextChars(opener.size())));
    if (!FBrackets.empty()) FBrackets.back().HasBrackets = true;
    FBrackets.push_back({FPieces.size() - 1, Index(), opener.size() == 2});
    return true;
  }

  bool TryCloseBracket() {
    if (FBrackets.empty()) return false;
    const TBracket bracket = FBrackets.back();
    FBrackets.pop_back();
    const bool holdsLink = FBrackets.size() < FBracketsAroundLink;
    FBracketsAroundLink = std::min(FBracketsAroundLink, FBrackets.size());
    NoteHeight(bracket.Height);
    return bracket.Height < MaxNesting &&
           (((bracket.IsImage || !holdsLink) && TryLink(bracket)) || TrySpan(bracket));
  }

  bool TryLink(const TBracket& bracket) {
    TLinkDefinition link;
    std::string_view rest = FIn.Rest().substr(1);
    if (!TakeInlineLink(rest, link) && !TakeReference(bracket, rest = FIn.Rest().substr(1), link))
      return false;

    TMarkdownTextNode& node = Enclose(bracket, bracket.IsImage ? nkImage : nkLink);
    node.Attributes.Set(bracket.IsImage ? "src" : "href", link.Destination);
    if (!link.Title.empty()) node.Attributes.Set("title", link.Title);
    if (!bracket.IsImage) FBracketsAroundLink = FBrackets.size();
    MoveTo(rest);
    return true;
  }

  // "[label]" or "[]" after the bracket, or nothing; in the last two cases its content is the label.
  bool TakeReference(const TBracket& bracket, std::string_view& rest, TLinkDefinition& link) {
    if (FContext.Links.Empty()) return false;
    std::string_view label;
    TakeLinkLabel(rest, label);
    if (label.empty() && !bracket.HasBrackets)
      label = FText.substr(bracket.ContentStart, Index() - bracket.ContentStart);

    std::string_view destination;
    std::string_view title;
    if (!FContext.Links.TryFind(NormalizedLabel(label), destination, title) ||
        destination.size() + title.size() > FContext.LinkBudget)
      return false;
    FContext.LinkBudget -= destination.size() + title.size();
    link = {std::string(destination), std::string(title)};
    return true;
  }

  bool TrySpan(const TBracket& bracket) {
    const size_t length =
        Allows(moAttributes) && !bracket.IsImage ? AttributeSpecLength(FIn.Rest().substr(1)) : 0;
    if (length == 0) return false;
    Enclose(bracket, nkSpan).Attributes.Apply(FIn.NextChars(1 + length).substr(1));
    return true;
  }

  // Turns the bracket's piece into a node that holds all pieces after it.
  TMarkdownTextNode& Enclose(const TBracket& bracket, TTextNodeKind kind) {
    TPiece& piece = FPieces[bracket.Piece];
    size_t height = 0;
    piece.Node = std::make_unique<TMarkdownTextNode>(
        TMarkdownTextNode{.Kind = kind,
                          .Line = piece.Line,
                          .Children = BuildNodes(std::span(FPieces).subspan(bracket.Piece + 1), height)});
    piece.Height = static_cast<uint32_t>(height + 1);
    NoteHeight(piece.Height);
    FPieces.resize(bracket.Piece + 1);
    FEndsInText = false;
    return *piece.Node;
  }

  void NoteHeight(size_t height) {
    if (!FBrackets.empty()) FBrackets.back().Height = std::max(FBrackets.back().Height, height);
  }

  std::string_view FText;
  TMarkdownTextScanner FIn;
  const TInlineContext& FContext;

  TPieceArray FPieceArray;
  std::vector<TPiece>& FPieces = FPieceArray.Pieces;
  bool FEndsInText = false;  // More text may join the last piece.
  std::vector<TBracket> FBrackets;
  size_t FBracketsAroundLink = 0;  // So many of them hold a link, and so cannot become one.

  std::map<size_t, size_t> FLastBackquotes;
  bool FSawAllBackquotes = false;
  std::vector<std::string_view> FMissingClosers;
};

}  // namespace

TCharSet CharSetOf(std::string_view bytes) {
  TCharSet set;
  for (const unsigned char byte : bytes) set[byte] = true;
  return set;
}

TCharSet& TInlineTextProcessor::EmojiNameChars() {
  static TCharSet Set = CharSetOf("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_+-");
  return Set;
}

TMarkdownTextNodeList ParseInlineNodes(std::string_view text, int line, const TInlineContext& context) {
  return TInlineParser(text, line, context).Parse();
}

}  // namespace quill
