/*
 * Cuts a makefile into tokens, where the kind of a word depends on its place in the logical line.
 * The flags for that are renewed on the first call after a line break that no backslash precedes.
 * ScanToken() and KindOfWord() then read them, and the first operator ends the part of the line
 * where plain words are shkAttribute.
 */
#include <tinct/makefile.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Directives =
    "define endef undefine ifdef ifndef ifeq ifneq else endif include -include sinclude override export "
    "unexport private vpath";

// The "-" lets "-include" be read as one word and so be found among the directives.
constexpr TByteSet NameStarts = WordStarts | HighBytes | "%-./";
constexpr TByteSet NameBytes = NameStarts | Digits;

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table = TSyntaxWordTable().AddWords(Directives, shkKeyword);
  return Table;
}

// "$(...)" or "${...}", through its own closer.
void SkipReference(TByteScanner& in) {
  // A stack of the closers still due: "$(a ${b})" pushes ")", then "}", and pops them in turn. The
  // caller stands on "$(" or "${", so the first round pushes and back() never meets an empty
  // stack.
  std::string closers;
  in.Advance();
  do {
    if (in.AtAnyOf("({")) {
      closers += in.At("(") ? ')' : '}';
    } else if (in.Ch() == closers.back()) {
      closers.pop_back();
    }
    in.Advance();
  } while (!closers.empty() && !in.AtEnd());
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (FNewLine) {
      FRecipe = in.At("\t");
      FBeforeOperator = true;
    }
    // This has to be read before the line break is passed. A continued line keeps its flags, so
    // the second line of a recipe needs no tab to remain one.
    const bool continued = in.Ch(-1) == '\\';
    const bool atLineBreak = in.SkipLineBreak();
    FNewLine = atLineBreak && !continued;
    return atLineBreak ? shkDefault : ScanToken(in);
  }

 private:
  TSyntaxHighlightKind ScanToken(TByteScanner& in) {
    if (in.At("$(") || in.At("${")) {
      SkipReference(in);
      return shkCommand;
    }
    if (in.Rest().size() > 1 && in.Skip("$")) {
      in.Unknown();
      return shkCommand;
    }
    if (!FRecipe && SkipLineComment(in, "#")) return shkComment;
    if (in.SkipAnyOf("!+:=?")) {
      in.Skip(":");
      in.Skip("=");
      FBeforeOperator = false;
      return shkOperator;
    }
    if (SkipWord(in, NameStarts, NameBytes)) return KindOfWord(in);
    // Passing "\#" as a pair keeps its "#" from starting a comment.
    if (!in.SkipOneOf({"\\#", "\\$", "\\\\"}) && !in.SkipWhile(Blanks)) in.Unknown();
    return shkDefault;
  }

  TSyntaxHighlightKind KindOfWord(const TByteScanner& in) const {
    if (FRecipe) return shkDefault;
    if (Words().Contains(in.Passed())) return shkKeyword;
    // Looks past the blanks without passing them: in "CC = gcc" the name is shkKey, and "gcc"
    // comes after the operator and is plain.
    if (in.AtAnyOf("!+=?", in.CountWhile(Blanks))) return shkKey;
    return FBeforeOperator ? shkAttribute : shkDefault;
  }

  bool FNewLine = true;
  bool FRecipe = false;  // The logical line starts with a tab.
  bool FBeforeOperator = true;
};

}  // namespace

void TMakeSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
