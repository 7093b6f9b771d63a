/*
 * Colours SQL by cutting the source into tokens with Scan, which tries its rules in a fixed order
 * and returns the kind of what the first match consumed. Scan remembers nothing from one token to
 * the next; the only setting it gets is the highlighter's escape mode, which changes how strings
 * are read.
 */
#include <tinct/sql.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "select from where insert update delete create drop alter table database index view procedure "
    "function trigger integer int bigint smallint decimal numeric float real double varchar char text "
    "blob clob date time timestamp boolean primary foreign key references constraint unique not null "
    "default check auto_increment identity join inner left right full outer cross on using union "
    "intersect except minus and or in exists between like is as distinct all any some order by group "
    "having limit offset top count sum avg min max case when then else end cast convert coalesce nullif "
    "begin commit rollback transaction savepoint grant revoke role user privileges if elsif elseif while "
    "for loop declare set schema catalog domain sequence";

const TSyntaxWordTable& Words() {
  // Built once, at the first call, even if several threads get here together.
  static const TSyntaxWordTable Table = TSyntaxWordTable(false).AddWords(Keywords, shkKeyword);
  return Table;
}

TSyntaxHighlightKind Scan(TByteScanner& in, TSqlStringEscapeMode mode) {
  if (in.White()) return shkDefault;
  if (SkipWord(in, WordStarts, WordBytes)) return Words().Lookup(in.Passed());
  if (in.SkipAnyOf(BracketsAndSeparators)) return shkSymbol;
  if (SkipString(in, "\"'", mode == semBackslash ? '\\' : '\0', true, mode == semDoubled)) return shkString;
  if (SkipLineComment(in, "--") || SkipBlock(in, "/*", "*/")) return shkComment;
  if (in.SkipOneOf({"<<", "<=", "<>", "><", ">=", "!="}) || in.SkipAnyOf("-/!%&*+<=>^|~")) return shkOperator;
  if (in.In(Digits)) {
    SkipMantissa(in);
    SkipExponent(in);
    return shkNumber;
  }
  // "$" starts a hexadecimal number such as "$1F"; a lone "$" gets shkNumber too.
  if (!in.Skip("$")) return OneByte(in, shkInvalid);
  in.SkipWhile(HexDigits);
  return shkNumber;
}

}  // namespace

void TSqlSyntaxHighlighter::DoExecute(std::string_view source) {
  Start(source).Run([this](TByteScanner& in) { return Scan(in, EscapeMode); });
}

}  // namespace tinct
