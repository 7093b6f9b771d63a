// The lexer of the table languages. At each byte the first rule that applies makes one token; the sets of
// first bytes keep most rules from being tried at all.

#include <tinct/table.h>

#include "engine/flavors.h"

namespace tinct {
namespace {

constexpr TByteSet BinaryDigits = "01";
constexpr TByteSet OctalDigits = "01234567";
constexpr TByteSet SeparatedDigits = Digits | "_";
constexpr TByteSet SeparatedHexDigits = HexDigits | "_";

// Passes a prefix such as "0x" or BASIC's "&h", and returns the digits that go with it.
const TByteSet& SkipRadixPrefix(TByteScanner& in, const TNumberForms& forms) {
  // SkipNumber tells these sets apart by address, so the constants themselves must be returned,
  // not copies.
  if (forms.HexPrefix && in.SkipOneOf({"0x", "0X", "&h", "&H"})) return HexDigits;
  if (forms.BinaryPrefix && in.SkipOneOf({"0b", "0B", "&b", "&B"})) return BinaryDigits;
  if (forms.OctalPrefix && in.SkipOneOf({"0o", "0O", "&o", "&O"})) return OctalDigits;
  // The zero stays for the digit loop: 017 is read as octal, but 0 alone and 08 as decimal.
  return forms.LeadingZeroOctal && in.At("0") && in.In(OctalDigits, 1) ? OctalDigits : Digits;
}

// Nothing is passed unless a digit follows the marker and its sign.
void SkipExponent(TByteScanner& in, std::string_view markers) {
  const ptrdiff_t length = in.AtAnyOf("+-", 1) ? 2 : 1;
  if (!in.AtAnyOf(markers) || !in.In(Digits, length)) return;
  in.Advance(length);
  in.SkipWhile(SeparatedDigits);
}

void SkipNumber(TByteScanner& in, const TNumberForms& forms) {
  static constexpr TByteSet BasedDigits = SeparatedHexDigits | ".";
  static constexpr TByteSet SuffixedDigits = HexDigits | "HXhx";
  const TByteSet& digits = SkipRadixPrefix(in, forms);
  const bool isHex = &digits == &HexDigits;
  const auto isDigit = [&](ptrdiff_t offset) {
    return in.In(digits, offset) || (forms.DigitSeparator && in.AtAnyOf({&forms.Separator, 1}, offset));
  };
  const auto skipDigits = [&] {
    while (isDigit(0) && !in.AtEnd()) in.Advance();
  };

  skipDigits();
  // For 16#FF# the digit loop has stopped after 16, and the rest is taken here. In the other
  // branch a dot needs a digit after it, so 1..5 ends at 1 and keeps its range operator.
  if (forms.BasedLiteral && in.Skip("#")) {
    in.SkipWhile(BasedDigits);
    in.Skip("#");
  } else if (forms.Fraction && (isHex || &digits == &Digits) && isDigit(1) && in.Skip(".")) {
    skipDigits();
  }
  // In hexadecimal "e" is a digit, so only "p" can mark an exponent there, and only where HexFloat
  // allows it.
  if (forms.Exponent)
    SkipExponent(in, !isHex ? std::string_view(forms.ExponentChars) : forms.HexFloat ? "pP" : "");
  // Of 0FFh the digit loop took just the 0; this takes FFh.
  if (forms.RadixSuffix) in.SkipWhile(SuffixedDigits);
  while (in.SkipAnyOf(forms.SuffixChars)) continue;
  // A token must not be empty: with LeadingDot but without Fraction, .5 gets here with nothing
  // passed.
  if (in.Passed().empty()) in.Advance();
}

// Only a well-formed literal, so that a Rust lifetime or an Ada attribute opens none.
bool SkipCharacterLiteral(TByteScanner& in) {
  static constexpr TByteSet Continuations = TByteSet::Range(128, 191);
  // The length is the offset of the closing quote. A character of two bytes has one continuation
  // byte, so its quote is expected at 3.
  size_t length = 2 + in.CountWhile(Continuations, 2);
  if (in.At("\\u{", 1)) {
    length = 4 + in.CountWhile(SeparatedHexDigits, 4);
    if (in.At("}", length)) ++length;
  } else if (in.At("\\", 1)) {
    // '\n' closes at offset 3 and '\x41' at 5.
    length = in.At("x", 2) ? 5 : 3;
  }
  if (!in.At("'", length)) return false;
  in.Advance(length + 1);
  return true;
}

// Holds the state of one run. Each call makes one token, and the two flags carry what earlier
// tokens mean for the next: whether the line has only blanks so far, and whether an operand may
// start.
class TTableLexer {
 public:
  TTableLexer(const TTableSyntaxHighlighter& highlighter, const TCompiledLanguage& language)
      : FHighlighter(highlighter), FLanguage(language), FFlavor(language) {}

  TSyntaxHighlightKind operator()(TByteScanner& in) {
    // This goes before blanks and line breaks, because the body may begin with either, and once
    // the cursor has left the line start the body would be read as code.
    if (FFlavor.SkipHereDocumentLines(in)) {
      // The body ends right after its closing tag, so what follows on that line is not at a line
      // start.
      FAtLineStart = false;
      return shkString;
    }
    // Blanks leave both flags alone, so an indented directive still counts as the first thing on
    // its line.
    if (in.SkipWhile(Blanks)) return shkDefault;
    if (in.SkipLineBreak()) {
      FAtLineStart = true;
      return shkDefault;
    }
    const TSyntaxHighlightKind kind = ScanToken(in);
    // In a batch file a command may also follow "&".
    FAtLineStart = FLanguage.Flavor == lfBatch && in.Passed() == "&";
    // A comment does not change what is expected: if an operand was due before it, a slash on the
    // next line can still open a pattern.
    if (kind != shkComment) FOperandMayStart = OperandMayFollow(kind, in.Passed());
    return kind;
  }

 private:
  TSyntaxHighlightKind ScanToken(TByteScanner& in) {
    // Flavours go first, or Lua's "--[[" could be taken for a line comment and the R of a C++ raw
    // string for a word. Without a match the cursor has not moved and the general rules apply.
    if (in.In(FLanguage.FlavorStarts)) {
      if (const auto kind = FFlavor.Scan(in, FOperandMayStart)) return *kind;
    }
    if (SkipComment(in)) return shkComment;
    if (const TStringForm* form = SkipString(in)) return form->Kind;
    if (FAtLineStart && in.Skip(FLanguage.LineDirective)) {
      in.LineEnd();
      return shkDirective;
    }
    if (in.Skip(FLanguage.AttributePrefix)) {
      while (in.SkipWhile(FLanguage.IdentChars) || in.Skip(".")) continue;
      return shkAttribute;
    }
    // Numbers are tried before single bytes, so that .5 and BASIC's &HFF are not split after their
    // first byte.
    if (AtNumber(in)) {
      SkipNumber(in, FLanguage.Numbers);
      return shkNumber;
    }
    if (in.In(FLanguage.IdentStart)) return ScanWord(in);

    const char first = in.Ch();
    in.Unknown();
    if (FLanguage.OperatorChars.Contains(first)) return shkOperator;
    return FLanguage.SymbolChars.Contains(first) ? shkSymbol : shkDefault;
  }

  bool SkipComment(TByteScanner& in) const {
    // In assembly, "#" before a number marks an immediate operand.
    if (FLanguage.Flavor == lfAssembly && in.At("#") && !in.AtAnyOf("+-0123456789", 1)) {
      in.LineEnd();
      return true;
    }
    // An attribute prefix wins over a comment that starts alike, such as "#[" where "#" opens a
    // comment.
    if (!in.In(FLanguage.CommentStarts) || in.At(FLanguage.AttributePrefix)) return false;

    const auto form = std::ranges::find_if(
        FLanguage.Comments, [&](const TCommentForm& candidate) { return Opens(in, candidate); });
    if (form == FLanguage.Comments.end()) return false;
    if (form->Close.empty()) {
      in.LineEnd();
    } else {
      in.Block(form->Open, form->Close, form->Nested);
    }
    return true;
  }

  bool Opens(const TByteScanner& in, const TCommentForm& form) const {
    const bool matches =
        FLanguage.CaseSensitive ? in.At(form.Open) : !form.Open.empty() && in.AtText(form.Open);
    // WholeWord keeps an opener "rem" from matching in "remove", where an identifier byte follows
    // at offset 3.
    return matches && (FAtLineStart || !form.AtLineStart) &&
           !(form.WholeWord && in.In(FLanguage.IdentChars, std::ssize(form.Open)));
  }

  const TStringForm* SkipString(TByteScanner& in) const {
    if (!in.In(FLanguage.StringStarts)) return nullptr;
    // A tick need not open a literal here. Quoted would run from the lifetime 'a towards some
    // later quote, so character forms must pass SkipCharacterLiteral; if none does, the tick
    // becomes a token of one byte.
    const bool mayBeTick = (FLanguage.Flavor == lfRust || FLanguage.Flavor == lfAda) && in.At("'");
    for (const TStringForm& form : FLanguage.Strings) {
      if (!in.At(form.Open)) continue;
      if (!mayBeTick || form.Kind != shkCharacter) {
        in.Quoted(form.Open, form.Close, form.Escape, form.Multiline, form.DoubledQuote);
        return &form;
      }
      if (SkipCharacterLiteral(in)) return &form;
    }
    return nullptr;
  }

  bool AtNumber(const TByteScanner& in) const {
    return in.In(Digits) || (FLanguage.Numbers.LeadingDot && in.At(".") && in.In(Digits, 1)) ||
           (FLanguage.Flavor == lfBasic && in.At("&") && in.AtAnyOf("BHObho", 1));
  }

  TSyntaxHighlightKind ScanWord(TByteScanner& in) const {
    // The first byte is passed unchecked, since IdentStart may hold bytes that IdentChars lacks.
    in.Advance();
    in.SkipWhile(FLanguage.IdentChars);
    // Only the first word of a line can be an instruction: in "FROM alpine AS build" just FROM is
    // looked up.
    if (FLanguage.Flavor == lfDocker && !FAtLineStart) return shkDefault;
    // In "port = 80" one blank is counted after the word and "=" stands at offset 1, so port is a
    // key.
    if (FLanguage.Flavor == lfToml && in.At("=", in.CountWhile(Blanks))) return shkKey;
    // The call goes through the highlighter, not straight to the word table, so that an override
    // of WordKind takes effect.
    return FHighlighter.WordKind(in.Passed());
  }

  // After an operator, an opening bracket, a separator or a keyword, what follows is an operand. A slash that
  // divides is no pattern's start: "//" is Perl's defined-or, as in $a // '/'.
  bool OperandMayFollow(TSyntaxHighlightKind kind, std::string_view token) const {
    // Closing brackets are left out: after f(x) or a[0] a slash divides.
    static constexpr TByteSet OperandOpeners = "(,:;[{";
    switch (kind) {
      case shkOperator:
        return token != "/";
      case shkKeyword:
        return true;
      case shkSymbol:
        return OperandOpeners.Contains(token[0]);
      case shkDefault:
        // Plain words are values unless the flavour lists them: in Perl "split /,/" has a pattern,
        // "total / 2" a division.
        return FFlavor.OperandMayFollow(token);
      default:
        return false;
    }
  }

  const TTableSyntaxHighlighter& FHighlighter;
  const TCompiledLanguage& FLanguage;
  TFlavorScanner FFlavor;
  bool FAtLineStart = true;
  bool FOperandMayStart = true;
};

// The result is a view into the list; a list without a blank after its first word is returned
// whole.
std::string_view FirstWord(std::string_view list) {
  list = kiv::TrimLeft(list);
  return list.substr(0, list.find(' '));
}

}  // namespace

TTableSyntaxHighlighter::TTableSyntaxHighlighter(const TCompiledLanguage& language)
    : TByteSyntaxHighlighter(FirstWord(language.Names)), FLanguage(language) {}

void TTableSyntaxHighlighter::DoExecute(std::string_view source) {
  // A new lexer for each call keeps flags and pending here-documents of one source out of the
  // next.
  Start(source).Run(TTableLexer(*this, FLanguage));
}

}  // namespace tinct
