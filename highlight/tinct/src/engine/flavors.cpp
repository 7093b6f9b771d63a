#include "engine/flavors.h"

#include <string>

namespace tinct {
namespace {

using TMatch = std::optional<TSyntaxHighlightKind>;

constexpr TByteSet Hashes = "#";
constexpr TByteSet Quotes = "\"";

TMatch KindIf(bool matched, TSyntaxHighlightKind kind) { return matched ? TMatch(kind) : std::nullopt; }

// Passes an opener of that length and the text through `close`.
bool SkipRaw(TByteScanner& in, size_t openerLength, std::string_view close) {
  in.Advance(openerLength);
  const size_t end = in.Rest().find(close);
  in.Advance(end == close.npos ? end : end + close.size());
  return true;
}

// r#"..."#, after a prefix of that length.
bool SkipHashQuoted(TByteScanner& in, size_t prefixLength) {
  const size_t hashes = in.CountWhile(Hashes, prefixLength);
  return in.At("\"", prefixLength + hashes) &&
         SkipRaw(in, prefixLength + hashes + 1, '"' + std::string(hashes, '#'));
}

bool SkipRustRaw(TByteScanner& in) {
  return in.At("r") ? SkipHashQuoted(in, 1) : in.At("r", 1) && SkipHashQuoted(in, 2);
}

TSyntaxHighlightKind ScanSwiftHashes(TByteScanner& in) {
  if (SkipHashQuoted(in, 0)) return shkRawString;
  in.SkipWhile(Hashes);
  return shkSymbol;
}

// R"tag(...)tag"
bool SkipCppRaw(TByteScanner& in) {
  constexpr size_t MaxTagLength = 16;
  for (const std::string_view opener : {"R\"", "u8R\"", "uR\"", "UR\"", "LR\""}) {
    if (!in.At(opener)) continue;
    const std::string_view head = in.Rest(opener.size()).substr(0, MaxTagLength + 1);
    const size_t length = head.find_first_of(" ()\\\t\n\r");
    return length != head.npos && head[length] == '(' &&
           SkipRaw(in, opener.size() + length + 1, kiv::Concat(")", head.substr(0, length), "\""));
  }
  return false;
}

// Three or more quotes, closed by as many.
bool SkipCSharpRaw(TByteScanner& in) {
  const size_t dollars = in.At("$") ? 1 : 0;
  if (!in.At(R"(""")", dollars)) return false;
  const size_t quotes = in.CountWhile(Quotes, dollars);
  in.Advance(dollars + quotes);
  for (size_t run = 0; run < quotes && !in.AtEnd(); in.Advance(run)) {
    in.SkipUntil(Quotes);
    run = std::min(in.CountWhile(Quotes), quotes);
  }
  return true;
}

// [==[...]==], which after "--" is a comment.
TMatch ScanLuaLongBracket(TByteScanner& in) {
  static constexpr TByteSet Equals = "=";
  const size_t dashes = in.At("--") ? 2 : 0;
  if (!in.At("[", dashes)) return std::nullopt;
  const size_t level = in.CountWhile(Equals, dashes + 1);
  if (!in.At("[", dashes + 1 + level)) return std::nullopt;
  SkipRaw(in, dashes + level + 2, kiv::Concat("]", std::string(level, '='), "]"));
  return dashes != 0 ? shkComment : shkRawString;
}

bool SkipZigLine(TByteScanner& in) {
  if (!in.At("\\\\")) return false;
  in.LineEnd();
  return true;
}

constexpr std::string_view Openers = "(<[{";
constexpr std::string_view Closers = ")>]}";

// From the delimiter at the cursor through the one that closes it, or to the end. Brackets close with their
// partner and nest; a backslash takes the next byte.
void SkipDelimitedPart(TByteScanner& in) {
  const char open = in.Ch();
  const size_t pair = Openers.find(open);
  const char close = pair == Openers.npos ? open : Closers[pair];
  in.Advance();
  for (size_t depth = 1; depth > 0 && !in.AtEnd(); in.Advance(in.At("\\") ? 2 : 1)) {
    if (in.Ch() == close) {
      --depth;
    } else if (in.Ch() == open) {
      ++depth;
    }
  }
}

// %w(a b) or %r{text}: one byte, perhaps one of `letters`, and a delimiter.
bool SkipDelimited(TByteScanner& in, std::string_view letters) {
  const ptrdiff_t prefixLength = in.AtAnyOf(letters, 1) ? 2 : 1;
  if (!in.AtAnyOf("(<[{!/|", prefixLength)) return false;
  in.Advance(prefixLength);
  SkipDelimitedPart(in);
  return true;
}

// Variables such as $" or $/ in Perl and Ruby, whose names would open strings, patterns or comments.
bool SkipPunctuationVariable(TByteScanner& in) {
  static constexpr TByteSet Names = "\"#&'+,./;<>?\\^`|~";
  if (!in.At("$") || !in.In(Names, 1)) return false;
  in.Advance(2);
  return true;
}

bool AtLineStart(const TByteScanner& in) { return in.Cursor == 0 || LineBreaks.Contains(in.Ch(-1)); }

bool AtWord(const TByteScanner& in, std::string_view word, const TByteSet& wordBytes) {
  return in.At(word) && !in.In(wordBytes, std::ssize(word));
}

// From "=head1" or any other command at the start of a line through the line that begins with "=cut".
void SkipPod(TByteScanner& in) {
  in.LineEnd();
  while (in.SkipLineBreak()) {
    const bool last = AtWord(in, "=cut", WordBytes);
    in.LineEnd();
    if (last) return;
  }
}

// Passes a string whose opening quote the cursor stands on, with the code of each #{...} in it and the
// strings and patterns in that code, through its closing quote or to the end of the source. The contexts nest
// as deep as the text does, on the heap. Tells whether the string was closed; with `oneLine`, a line break
// leaves it open, so that a search that fails stops at the end of its line.
bool SkipInterpolated(TByteScanner& in, bool oneLine) {
  static constexpr TByteSet OperandMayFollow = "!%&(*+,-:;<=>?[^{|~";
  std::string closers(1, in.Ch());  // What closes each open context, the innermost last; "}" closes code.
  char previous = '{';              // The last byte of code that is not blank.
  in.Advance();
  while (!closers.empty() && !in.AtEnd()) {
    const char close = closers.back();
    const char c = in.Ch();
    if (oneLine && LineBreaks.Contains(c)) break;
    if (c == close) {
      closers.pop_back();
      in.Advance();
      previous = c;
    } else if (close != '}') {
      if (in.Skip("#{")) {
        closers.push_back('}');
        previous = '{';
      } else {
        in.Advance(c == '\\' ? 2 : 1);
      }
    } else {
      if (SkipPunctuationVariable(in)) {
        previous = '$';
        continue;
      }
      if (c == '"' || c == '`' || (c == '/' && OperandMayFollow.Contains(previous))) {
        closers.push_back(c);
      } else if (c == '{') {
        closers.push_back('}');
      } else if (c == '\'') {
        in.Quoted("'", "'", '\\', true);
        previous = c;
        continue;
      }
      in.Advance();
      if (!WhiteSpace.Contains(c)) previous = c;
    }
  }
  return closers.empty();
}

// A pattern between slashes, which must end on its line, and the letters of its modifiers. With
// `interpolates`, each #{...} in it is code.
bool SkipSlashed(TByteScanner& in, bool interpolates) {
  const size_t start = in.Cursor;
  bool closed = false;
  if (interpolates) {
    closed = SkipInterpolated(in, true);
  } else {
    in.Advance();
    while (!closed && !in.AtEnd() && !in.In(LineBreaks)) {
      closed = in.Skip("/");
      if (!closed) in.Advance(in.At("\\") ? 2 : 1);
    }
  }
  if (!closed) {
    in.Cursor = start;
    return false;
  }
  in.SkipWhile(Letters);
  return true;
}

// Perl's quote-like operators: each name, how many delimited parts follow it, and the kind of the whole.
struct TQuoteLike {
  std::string_view Name;
  int Parts = 1;
  TSyntaxHighlightKind Kind = shkString;
  bool Modifiers = true;  // Letters after the last delimiter belong to it.
};

constexpr TQuoteLike PerlQuoteLikes[] = {{.Name = "q", .Modifiers = false},
                                         {.Name = "qq", .Modifiers = false},
                                         {.Name = "qw", .Modifiers = false},
                                         {.Name = "qx", .Modifiers = false},
                                         {.Name = "qr"},
                                         {.Name = "m", .Kind = shkRegex},
                                         {.Name = "s", .Parts = 2, .Kind = shkRegex},
                                         {.Name = "tr", .Parts = 2},
                                         {.Name = "y", .Parts = 2}};

// The punctuation that may delimit them; not "=", which makes "y => 1" a pair, nor what ends an expression.
constexpr TByteSet PerlDelimiters = "!\"#%'+,/:@^`|~([{<";

// q{...}, qw(a b), m!x!i, s/a/b/g or tr{a-z} {A-Z}. A blank may stand before a bracket. Not after "->", "::"
// or "&", nor as a file test such as -s, where the word names a method, a function or an operator; nor after
// a backslash, as in the \s of a pattern that spans lines, which this highlighter does not follow.
std::optional<TSyntaxHighlightKind> ScanPerlQuoteLike(TByteScanner& in) {
  if (in.AtAnyOf("-:&\\", -1) || (in.Ch(-1) == '>' && in.Ch(-2) == '-')) return std::nullopt;
  const size_t length = in.CountWhile(WordBytes);
  const auto form = std::ranges::find(PerlQuoteLikes, in.Rest().substr(0, length), &TQuoteLike::Name);
  if (form == std::end(PerlQuoteLikes)) return std::nullopt;
  const size_t blanks = in.CountWhile(Blanks, length);
  if (blanks > 0 ? !in.AtAnyOf(Openers, static_cast<ptrdiff_t>(length + blanks))
                 : !in.In(PerlDelimiters, static_cast<ptrdiff_t>(length)))
    return std::nullopt;

  in.Advance(length + blanks);
  const bool bracketed = in.AtAnyOf(Openers);
  SkipDelimitedPart(in);
  if (form->Parts == 2) {
    if (!bracketed) {
      --in.Cursor;  // The closer of the first part opens the second.
      SkipDelimitedPart(in);
    } else if (const size_t gap = in.CountWhile(WhiteSpace);
               in.In(PerlDelimiters, static_cast<ptrdiff_t>(gap))) {
      in.Advance(gap);
      SkipDelimitedPart(in);
    }
  }
  if (form->Modifiers) in.SkipWhile(Letters);
  return form->Kind;
}

// ?a, ?\n or ?\u00e9, where no letter or digit follows.
bool SkipRubyCharacter(TByteScanner& in) {
  static constexpr TByteSet Continuations = TByteSet::Range(128, 191);
  size_t length = 2 + in.CountWhile(Continuations, 2);
  if (in.At("\\u{", 1)) {
    length = 4 + in.CountWhile(HexDigits | " ", 4);
    if (!in.At("}", length)) return false;
    ++length;
  } else if (in.At("\\u", 1)) {
    length = 7;
  } else if (in.At("\\", 1)) {
    length = 3;
  } else if (in.In(WhiteSpace, 1)) {
    return false;
  }
  if (in.Rest().size() < length || in.In(WordBytes, static_cast<ptrdiff_t>(length))) return false;
  in.Advance(length);
  return true;
}

// D's q{...}, whose content is tokens.
bool SkipTokenString(TByteScanner& in) {
  if (!in.At("q{")) return false;
  in.Advance();
  SkipDelimitedPart(in);
  return true;
}

// From @" at the end of a line to "@ at the start of one.
bool SkipPowerShellHereString(TByteScanner& in) {
  if (!in.AtAnyOf("\"'", 1) || !in.In(LineBreaks, 2)) return false;
  const char close[] = {in.Ch(1), '@', '\0'};
  do {
    in.LineEnd();
  } while (in.SkipWhile(LineBreaks) && !in.Skip(close));
  return true;
}

}  // namespace

std::string_view FirstBytesOf(TLanguageFlavor flavor) {
  constexpr std::pair<TLanguageFlavor, std::string_view> FirstBytes[] = {
      {lfCpp, "LRUu"}, {lfCSharp, "\"$"},    {lfRust, "bcr"},        {lfSwift, "#"}, {lfLua, "-["},
      {lfZig, "\\"},   {lfRuby, "%<\"`/?$"}, {lfPerl, "<qmsty=_/$"}, {lfPhp, "<"},   {lfPowerShell, "@"},
      {lfD, "q"}};
  for (const auto& [candidate, bytes] : FirstBytes) {
    if (candidate == flavor) return bytes;
  }
  return {};
}

TMatch TFlavorScanner::Scan(TByteScanner& in, bool operandMayStart) {
  switch (FLanguage.Flavor) {
    case lfCpp:
      return KindIf(SkipCppRaw(in), shkRawString);
    case lfCSharp:
      return KindIf(SkipCSharpRaw(in), shkRawString);
    case lfRust:
      return KindIf(SkipRustRaw(in), shkRawString);
    case lfSwift:
      return ScanSwiftHashes(in);
    case lfLua:
      return ScanLuaLongBracket(in);
    case lfZig:
      return KindIf(SkipZigLine(in), shkRawString);
    case lfRuby:
      return ScanRuby(in, operandMayStart);
    case lfPerl:
      return ScanPerl(in, operandMayStart);
    case lfPhp:
      return KindIf(SkipHeredoc(in, "<<<"), shkString);
    case lfPowerShell:
      return KindIf(SkipPowerShellHereString(in), shkString);
    case lfD:
      return KindIf(SkipTokenString(in), shkString);
    default:
      return std::nullopt;
  }
}

// Code and comments end where POD begins, and at __END__ or __DATA__ the program ends.
TMatch TFlavorScanner::ScanPerl(TByteScanner& in, bool operandMayStart) {
  if (AtLineStart(in)) {
    if (in.At("=") && in.In(Letters, 1)) {
      SkipPod(in);
      return shkComment;
    }
    if (AtWord(in, "__END__", FLanguage.IdentChars) || AtWord(in, "__DATA__", FLanguage.IdentChars)) {
      in.Advance(in.Rest().size());
      return shkComment;
    }
  }
  if (SkipPunctuationVariable(in)) return shkDefault;
  if (in.At("<")) return KindIf(SkipHeredoc(in, "<<"), shkString);
  if (in.At("/")) return KindIf(operandMayStart && SkipSlashed(in, false), shkRegex);
  return in.In(Letters) ? ScanPerlQuoteLike(in) : std::nullopt;
}

// Double quotes and backquotes hold code in #{...}; where an operand may start, "/" opens a pattern and "?"
// a character.
TMatch TFlavorScanner::ScanRuby(TByteScanner& in, bool operandMayStart) {
  if (SkipPunctuationVariable(in)) return shkDefault;
  if (in.At("%")) return KindIf(SkipDelimited(in, "IQWiqrswx"), shkString);
  if (in.At("<")) return KindIf(SkipHeredoc(in, "<<"), shkString);
  if (in.AtAnyOf("\"`")) {
    SkipInterpolated(in, false);
    return shkString;
  }
  if (!operandMayStart) return std::nullopt;
  if (in.At("/")) return KindIf(SkipSlashed(in, true), shkRegex);
  return KindIf(SkipRubyCharacter(in), shkCharacter);
}

bool TFlavorScanner::OperandMayFollow(std::string_view word) const {
  constexpr std::string_view PerlWords = "split grep map join push unshift";
  constexpr std::string_view RubyWords = "split scan gsub gsub! sub sub! match match? puts";
  if (FLanguage.Flavor == lfPerl) return WordsContain(PerlWords, word);
  return FLanguage.Flavor == lfRuby && WordsContain(RubyWords, word);
}

// <<TAG, perhaps quoted, if a line that starts with TAG follows. The lines up to that one wait for the end of
// the line, whose rest is code.
bool TFlavorScanner::SkipHeredoc(TByteScanner& in, std::string_view opener) {
  if (!in.At(opener)) return false;
  const size_t openerLength = opener.size() + (in.AtAnyOf("-~", std::ssize(opener)) ? 1 : 0);
  const size_t blanks = in.CountWhile(Blanks, openerLength);
  const auto quoteOffset = static_cast<ptrdiff_t>(openerLength + blanks);
  const bool quoted = in.AtAnyOf("\"'", quoteOffset);
  const ptrdiff_t tagOffset = quoteOffset + (quoted ? 1 : 0);
  if (!in.In(WordStarts, tagOffset)) return false;

  const std::string_view tag = in.Rest(tagOffset).substr(0, in.CountWhile(WordBytes, tagOffset));
  const ptrdiff_t tagEnd = tagOffset + std::ssize(tag);
  if (quoted && in.Ch(tagEnd) != in.Ch(quoteOffset)) return false;
  // That is a shift, or in Ruby an append such as "lines << 'end'": Ruby takes no blank after "<<", Perl one
  // before a quoted tag only.
  if (blanks != 0 && (FLanguage.Flavor == lfRuby || (!quoted && FLanguage.Flavor != lfPhp))) return false;

  if (!FLeadingWords) IndexLines(in);
  const std::vector<size_t>& ends = (*FLeadingWords)[tag];
  // A second here-document on the line begins where the first one ends.
  const auto end = std::ranges::upper_bound(ends, std::max(in.Cursor + tagEnd, FHereDocumentsEnd));
  if (end == ends.end()) return false;
  FHereDocumentsEnd = *end;
  in.Advance(tagEnd + (quoted ? 1 : 0));
  return true;
}

bool TFlavorScanner::SkipHereDocumentLines(TByteScanner& in) {
  if (FHereDocumentsEnd == 0 || !AtLineStart(in)) return false;
  // A string on the line that opened them may have run over them already.
  const bool waiting = FHereDocumentsEnd > in.Cursor;
  if (waiting) in.Cursor = FHereDocumentsEnd;
  FHereDocumentsEnd = 0;
  return waiting;
}

void TFlavorScanner::IndexLines(const TByteScanner& in) {
  FLeadingWords.emplace();
  for (size_t offset = in.CountUntil(LineBreaks); !in.Rest(offset).empty();
       offset += in.CountUntil(LineBreaks, offset)) {
    offset += in.CountWhile(WhiteSpace, offset);
    const size_t length = in.CountWhile(FLanguage.IdentChars, offset);
    (*FLeadingWords)[in.Rest(offset).substr(0, length)].push_back(in.Cursor + offset + length);
  }
}

}  // namespace tinct
