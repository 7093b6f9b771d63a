#include <tinct/bash.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "case do done elif else esac fi for function if in select then until while break continue return exit "
    "declare local readonly export alias unalias type which command builtin enable help let eval exec "
    "source trap umask ulimit set shift";

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table = TSyntaxWordTable().AddWords(Keywords, shkKeyword);
  return Table;
}

bool SkipVariable(TByteScanner& in) {
  if (!in.Skip("$")) return false;
  if (!in.SkipAnyOf("!#$*-0123456789?@") && !SkipBlock(in, "{", "}")) in.SkipWhile(WordBytes);
  return true;
}

TSyntaxHighlightKind Scan(TByteScanner& in) {
  if (in.White() || SkipVariable(in)) return shkDefault;
  if (SkipWord(in, WordStarts, WordBytes)) return Words().Lookup(in.Passed());
  if (SkipLineComment(in, "#")) return shkComment;
  if (SkipBlock(in, "'", "'") || SkipString(in, "\"", '\\', true)) return shkString;
  if (SkipString(in, "`", '\\', true)) return shkCommand;
  if (in.SkipAnyOf(BracketsAndSeparators)) return shkSymbol;
  if (in.SkipOneOf({"!=", "&&", "<<", "<=", "==", ">=", ">>", "||"}) || in.SkipAnyOf("!%&*+-/<=>^|"))
    return shkOperator;
  if (!in.In(Digits)) return OneByte(in, shkInvalid);
  SkipMantissa(in);
  return shkNumber;
}

}  // namespace

void TBashSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(Scan); }

}  // namespace tinct
