/*
 * Answers the points on which SQL dialects differ, such as quoting, column types, paging and the
 * return of generated keys. Many answers are read straight from the TDialectRules given to the
 * constructor, and others are built from them or are empty defaults. A name takes the longest
 * path: FormatIdentifier validates it, applies the reserved word strategy and then quotes what is
 * still not a regular name.
 */
#include <ledra/driver.h>

#include <algorithm>

#include <kiv/core/hash.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <ledra/types.h>

#include "sql/rules.h"

namespace ledra {
namespace {

constexpr TDialectRules CommonRules;

// The space is added only if both parts hold text, so a lone clause gets no stray blank.
std::string JoinClauses(std::string_view first, std::string_view second) {
  return Concat(first, first.empty() || second.empty() ? "" : " ", second);
}

}  // namespace

std::string LedraNameHash(std::string_view name) { return Format("%08x", Fnv1a32(name)); }

// Lengths are in bytes, and a maxLength of zero or less means no limit. A longer name keeps its
// start and ends in an underscore and the hash of the whole name, so long names that begin alike
// stay apart. With a maxLength of 30, the tail takes 9 bytes and 21 remain for the start.
std::string LedraShortenIdentifier(std::string_view name, int maxLength) {
  if (maxLength <= 0 || name.size() <= static_cast<size_t>(maxLength)) return std::string(name);
  const std::string tail = "_" + LedraNameHash(name);
  // The max keeps the unsigned subtraction from wrapping when maxLength is less than the tail. The
  // loop below then steps back to the start of a UTF-8 character, so that a multi-byte one is
  // dropped whole instead of split.
  size_t head = std::max<size_t>(maxLength, tail.size()) - tail.size();
  while (head > 0 && IsUtf8Continuation(name[head])) --head;
  return Concat(name.substr(0, head), tail);
}

TSQLDriver::TSQLDriver(TSQLDialect dialect) : TSQLDriver(dialect, CommonRules) {}

TSQLDriver::TSQLDriver(TSQLDialect dialect, const TDialectRules& rules)
    : QuoteChar(rules.Quote), FDialect(dialect), FRules(rules) {}

// Validation comes first, so forceQuote cannot let a refused name through.
std::string TSQLDriver::FormatIdentifier(std::string_view name, bool forceQuote) const {
  ValidateIdentifier(name);
  if (forceQuote) return QuoteIdentifier(name);
  std::string transformed = TransformIdentifier(name);
  // A name that was changed is already quoted or suffixed and must not be quoted again. An
  // unchanged one such as "unit price" still needs quotes because of its space.
  if (transformed == name && !IsRegularIdentifier(name)) return QuoteIdentifier(name);
  return transformed;
}

// Each part between dots is formatted by itself, so a dot can never belong to a name here. An
// empty part, as in "a..b", makes ValidateIdentifier throw.
std::string TSQLDriver::FormatQualifiedIdentifier(std::string_view name) const {
  std::string text;
  for (size_t dot = 0; (dot = name.find('.')) != name.npos; name.remove_prefix(dot + 1)) {
    text += FormatIdentifier(name.substr(0, dot)) + '.';
  }
  return text + FormatIdentifier(name);
}

void TSQLDriver::ValidateIdentifier(std::string_view name) const {
  const auto patterns = GetUnsafeIdentifierPatterns();
  const auto occurs = [&](std::string_view pattern) { return Contains(name, pattern); };
  if (name.empty() || std::any_of(patterns.begin(), patterns.end(), occurs)) {
    throw ELedra(Format(SErrUnsafeIdentifier, name));
  }
}

std::span<const std::string_view> TSQLDriver::GetUnsafeIdentifierPatterns() const {
  // The zero character needs an explicit length, because a view made from the bare literal would
  // be empty. The array is static since the returned span points into it.
  static constexpr std::string_view Patterns[] = {";", "'", "--", "/*", {"\0", 1}, "\n", "\r"};
  return Patterns;
}

// With rwsAppendChar a reserved "order" becomes "order_". With rwsAlwaysQuote the word list is not
// consulted at all.
std::string TSQLDriver::TransformIdentifier(std::string_view name) const {
  if (ReservedWordStrategy == rwsAlwaysQuote) return QuoteIdentifier(name);
  if (ReservedWordStrategy == rwsNone || !IsReservedWord(name)) return std::string(name);
  return ReservedWordStrategy == rwsAppendChar ? Concat(name, "_") : QuoteIdentifier(name);
}

std::string TSQLDriver::QuoteIdentifier(std::string_view name) const { return Quoted(name, QuoteChar); }

std::string TSQLDriver::FoldIdentifier(std::string_view name) const {
  if (FRules.Folding == TFolding::None) return std::string(name);
  return FRules.Folding == TFolding::Lower ? LowerCase(name) : UpperCase(name);
}

// Non-ASCII letters fail the test, so such names end up quoted. "_id" passes unless
// NamesStartWithLetter is set, and "2nd" fails under any rules.
bool TSQLDriver::IsRegularIdentifier(std::string_view name) const {
  if (name.empty()) return false;
  if (!IsAsciiAlpha(name[0]) && (name[0] != '_' || FRules.NamesStartWithLetter)) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '$'; });
}

bool TSQLDriver::IsReservedWord(std::string_view name) const { return GetReservedWords().contains(name); }

// Rules without a word list count as having no reserved words. The empty set is static because a
// reference to it is returned.
const TTextSet& TSQLDriver::GetReservedWords() const {
  static const TTextSet None;
  return FRules.ReservedWords != nullptr ? FRules.ReservedWords() : None;
}

bool TSQLDriver::IsValidParamName(std::string_view name) const { return !name.empty(); }
int TSQLDriver::MaxIdentifierLength() const { return FRules.MaxIdentifierLength; }
int TSQLDriver::MaxCharacterLength() const { return FRules.MaxCharacterLength; }
int TSQLDriver::MaxFixedCharacterLength() const { return FRules.MaxFixedCharacterLength; }

// O'Neil becomes 'O''Neil'.
std::string TSQLDriver::QuoteStringLiteral(std::string_view text) const { return Quoted(text, "'"); }

std::string TSQLDriver::GetDateTimeLiteral(TOPFloatKind kind, TDateTime value) const {
  if (kind == fkDate) return QuoteStringLiteral(DateToText(DateOf(value)));
  if (kind == fkTime) return QuoteStringLiteral(TimeToText(TimeOf(value)));
  return QuoteStringLiteral(DateTimeToText(value, ' '));
}

std::string TSQLDriver::EscapeLikeText(std::string_view text) const { return LedraEscapeLikeText(text); }
std::string TSQLDriver::GetLikeEscapeSQL() const { return std::string(FRules.LikeEscape); }

TSQLKeyWord TSQLDriver::GetBooleanKeyword() const { return FRules.Boolean; }
TSQLKeyWord TSQLDriver::GetBlobKeyword() const { return FRules.Blob; }
TSQLKeyWord TSQLDriver::GetMemoKeyword() const { return FRules.Memo; }
std::string TSQLDriver::GetMemoSuffix() const { return std::string(FRules.MemoSuffix); }
bool TSQLDriver::NeedsFloatOverDecimal() const { return FRules.FloatOverDecimal; }
std::string TSQLDriver::GetDoubleTypeSQL() const { return std::string(FRules.DoubleType); }
std::string TSQLDriver::GetSingleTypeSQL() const { return std::string(FRules.SingleType); }
std::string TSQLDriver::GetCurrencyTypeSQL() const { return std::string(FRules.CurrencyType); }
std::string TSQLDriver::GetBigIntTypeSQL() const { return std::string(FRules.BigIntType); }
std::string TSQLDriver::GetIntTypeSQL() const { return std::string(FRules.IntType); }
std::string TSQLDriver::GetSmallIntTypeSQL() const { return std::string(FRules.SmallIntType); }
std::string TSQLDriver::GetMemoTypeSQL() const { return std::string(FRules.MemoType); }
std::string TSQLDriver::GetBlobTypeSQL() const { return std::string(FRules.BlobType); }
std::string TSQLDriver::GetStringTypeSQL(bool, int) const { return {}; }

std::string TSQLDriver::GetDateTimeTypeSQL(TOPFloatKind kind) const {
  return std::string(kind == fkDate ? "DATE" : kind == fkTime ? FRules.TimeType : FRules.DateTimeType);
}

// RETURNING is preferred to a query after the insert. TOPExecutor chooses how to read the key by
// this answer.
TOPAutoIncRetrieval TSQLDriver::AutoIncRetrieval() const {
  if (SupportsReturningClause()) return airReturning;
  return GetPostInsertValueSQL().empty() ? airNone : airPostQuery;
}

bool TSQLDriver::SupportsReturningClause() const { return FRules.Returning; }

// The text starts with a space, and is empty if there is no auto-increment field, so it can be
// appended to an INSERT as it is.
std::string TSQLDriver::GetReturningClause(TOPFieldSpan fields) const {
  if (!SupportsReturningClause()) return {};
  std::string clause;
  for (const TOPFieldMap* field : fields) {
    if (!field->Has(foAutoInc)) continue;
    clause += Concat(clause.empty() ? " RETURNING " : ",", FormatIdentifier(field->FieldName()));
  }
  return clause;
}

std::string TSQLDriver::GetPostInsertValueSQL() const { return std::string(FRules.PostInsertValue); }
std::string TSQLDriver::GetSameBatchResetSQL() const { return {}; }
std::string TSQLDriver::GetSequenceNextValSQL(std::string_view) const { return {}; }

// The column is written as given, so the caller has to format its name first.
std::string TSQLDriver::GetAutoIncColumnSQL(std::string_view column, bool big) const {
  if (FRules.AutoInc.empty()) throw ELedra(Format(SErrAutoIncNeedsFirebird3, column));
  return Concat(column, " ", big ? FRules.BigAutoInc : FRules.AutoInc);
}

std::string TSQLDriver::GetEmptyInsertSQL(std::string_view table, std::string_view) const {
  return Concat("INSERT INTO ", table, " DEFAULT VALUES");
}

// A limit or offset below 1 counts as not set. Limit 10 with offset 20 gives "LIMIT 10 OFFSET 20",
// "ROWS 21 TO 30" or "OFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY", depending on the paging rule.
std::string TSQLDriver::GetLimitOffsetSQL(int32_t limit, int32_t offset) const {
  if (limit < 1 && offset < 1) return {};
  // The 64-bit type keeps skipped + limit from overflowing when both are large.
  const int64_t skipped = std::max(offset, 0);
  if (FRules.Paging == TPaging::Rows) {
    // ROWS counts from 1 and includes its end, so an offset without a limit needs the largest
    // number as its end.
    return Format("ROWS %d TO %d", skipped + 1, limit > 0 ? skipped + limit : INT64_MAX);
  }
  if (FRules.Paging == TPaging::Limit) {
    // An offset alone takes the dialect's NoLimit text in place of LIMIT. If that is empty too,
    // only OFFSET is written.
    return JoinClauses(limit > 0 ? Format("LIMIT %d", limit) : GetNoLimitSQL(),
                       offset > 0 ? Format("OFFSET %d", offset) : "");
  }
  // FetchAfterOffset stands for dialects in which FETCH needs an OFFSET before it, so a limit
  // alone is preceded by "OFFSET 0 ROWS".
  const bool withOffset = offset > 0 || FRules.Paging == TPaging::FetchAfterOffset;
  return JoinClauses(withOffset ? Format("OFFSET %d ROWS", skipped) : "",
                     limit > 0 ? Format("FETCH NEXT %d ROWS ONLY", limit) : "");
}

std::string TSQLDriver::GetNoLimitSQL() const { return std::string(FRules.NoLimit); }
bool TSQLDriver::PaginationRequiresOrderBy() const { return false; }

std::string TSQLDriver::GetTableOptionsSQL() const { return {}; }
bool TSQLDriver::SupportsIfNotExists() const { return FRules.IfNotExists; }
bool TSQLDriver::SupportsTransactionalDDL() const { return FRules.TransactionalDDL; }
bool TSQLDriver::CanAlterColumnType() const { return FRules.AltersType; }
bool TSQLDriver::CanAlterNullability() const { return FRules.AltersNullability; }

TOPSchemaInfo TSQLDriver::IntrospectSchema(TDbConnection& connection) const {
  if (FRules.ReadCatalog == nullptr) {
    throw ELedra(Format("IntrospectSchema is not supported by %s dialect", ToString(FDialect)));
  }
  return FRules.ReadCatalog(*this, connection);
}

}  // namespace ledra
