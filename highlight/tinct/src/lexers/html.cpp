/*
 * Splits HTML into tokens and hands the contents of script and style elements to the JavaScript
 * and CSS highlighters. Text, entities and the doctype are returned to the scanner as one token
 * per call, while other markup is emitted piece by piece within a single call. Tokens of embedded
 * code come back through a callback that forwards them to EmitToken, so the caller receives one
 * stream. The Take helpers emit what they pass, which keeps the kinds of neighboring pieces apart.
 */
#include <tinct/html.h>

#include <tinct/css.h>
#include <tinct/javascript.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr TByteSet TagBytes = Alphanumerics | "-:";
constexpr TByteSet AttributeBytes = WordBytes | "-";
constexpr TByteSet TextEnds = "<&";

// Emits the next bytes, if they are `text` in either case.
bool TakeSymbol(TByteScanner& in, std::string_view text) {
  if (!in.AtText(text)) return false;
  in.Advance(text.size());
  in.Emit(shkSymbol);
  return true;
}

void TakeWhiteSpace(TByteScanner& in) {
  in.White();
  in.Emit(shkDefault);
}

void TakeBlanksSingly(TByteScanner& in) {
  while (in.SkipAnyOf(" \t")) in.Emit(shkDefault);
}

std::string_view TakeTagName(TByteScanner& in) {
  TakeWhiteSpace(in);
  in.SkipWhile(TagBytes);
  // Read before Emit, which ends the passed text. The caller compares the name after the whole tag
  // has been taken.
  const std::string_view name = in.Passed();
  in.Emit(shkKeyword);
  return name;
}

TSyntaxHighlightKind ScanEntity(TByteScanner& in) {
  in.Advance();
  // "&#x41;" takes "#x" and then hexadecimal digits; "&amp;" takes letters. A missing ";" is
  // accepted.
  in.SkipWhile(in.SkipOneOf({"#x", "#"}) ? HexDigits : Alphanumerics);
  in.Skip(";");
  return shkEscape;
}

class TLexer {
 public:
  explicit TLexer(TSyntaxTokenEvent onEmbeddedToken) : FOnEmbeddedToken(std::move(onEmbeddedToken)) {
    FStyles.Category = TSyntaxHighlighter::RegisterCategory("EmbeddedCSS");
    FScripts.Category = TSyntaxHighlighter::RegisterCategory("EmbeddedJS");
  }

  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (in.SkipUntil(TextEnds)) return shkDefault;
    if (in.At("&")) return ScanEntity(in);
    if (in.AtText("<!DOCTYPE")) {
      in.Block("", ">");
      return shkDirective;
    }

    // This and the next two forms must be tried before TakeStartTag, which accepts any "<".
    if (TakeSymbol(in, "<!--")) {
      in.Block("", "-->");
      in.Emit(shkComment, THtmlSyntaxHighlighter::CategoryHTMLComment);
    } else if (TakeSymbol(in, "<![CDATA[")) {
      in.Block("", "]]>");
      in.Emit(shkRawString);
    } else if (TakeSymbol(in, "</")) {
      TakeTagName(in);
      TakeWhiteSpace(in);
      TakeSymbol(in, ">");
    } else {
      TakeStartTag(in);
    }
    return shkDefault;  // All has been emitted.
  }

 private:
  void TakeStartTag(TByteScanner& in) {
    TakeSymbol(in, "<");
    const std::string_view name = TakeTagName(in);
    FInStyleAttribute = false;
    while (!in.AtEnd() && !TakeSymbol(in, ">")) {
      const size_t start = in.Cursor;
      TakeWhiteSpace(in);
      if (!TakeSymbol(in, "/")) TakeAttribute(in);
      // If nothing moved the cursor, one byte is passed as invalid; without this the loop would
      // never end on a stray quote.
      if (in.Cursor == start) in.Emit(OneByte(in, shkInvalid));
    }
    if (kiv::SameText(name, "script")) TakeEmbedded(in, FScripts, "</script>");
    if (kiv::SameText(name, "style")) TakeEmbedded(in, FStyles, "</style>");
  }

  // A value without quotes is left for the next call, which takes it for a name.
  void TakeAttribute(TByteScanner& in) {
    if (in.SkipWhile(AttributeBytes)) {
      // Kept in a member because the value may come in a later call: a line break before "=" makes
      // this call return early, and the next one finds no name and leaves the flag as it is.
      FInStyleAttribute = in.Passed() == "style";
      in.Emit(shkDefault, FInStyleAttribute ? FStyleNameCategory : FNameCategory);
    }
    TakeBlanksSingly(in);
    if (!TakeSymbol(in, "=")) return;
    TakeBlanksSingly(in);

    const size_t start = in.Cursor;
    SkipString(in, "\"'", '\0', true);
    const size_t end = in.Cursor;
    // Fewer than three bytes cannot hold two quotes and some content, so an empty value is emitted
    // whole.
    if (!FInStyleAttribute || end - start < 3) return in.Emit(shkString);
    // Moves the cursor back to emit the value in three parts: for "color:red" with its quotes, 11
    // bytes become 1, 9 and 1.
    in.Cursor = start + 1;
    in.Emit(shkSymbol);
    in.Cursor = end - 1;
    in.Emit(shkDefault, FStyles.Category);
    in.Emit(OneByte(in, shkSymbol));
  }

  void TakeEmbedded(TByteScanner& in, TSyntaxHighlighter& highlighter, std::string_view endTag) const {
    // Stops before the end tag, which the next call of the lexer takes as ordinary markup.
    in.Advance(kiv::FindText(in.Rest(), endTag));
    // TakePassed hands over the text without emitting it here, as the embedded highlighter's
    // tokens stand in its place.
    highlighter.Execute(in.TakePassed(), FOnEmbeddedToken);
  }

  TSyntaxTokenEvent FOnEmbeddedToken;
  TCssSyntaxHighlighter FStyles;
  TJavaScriptSyntaxHighlighter FScripts;
  int FStyleNameCategory = TSyntaxHighlighter::RegisterCategory("HTMLStyleAttr");
  int FNameCategory = TSyntaxHighlighter::RegisterCategory("HTMLAttribute");
  bool FInStyleAttribute = false;
};

}  // namespace

void THtmlSyntaxHighlighter::DoExecute(std::string_view source) {
  Start(source).Run(TLexer([this](TSyntaxToken token) { EmitToken(std::move(token)); }));
}

}  // namespace tinct
