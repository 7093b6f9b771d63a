/*
 * Quotes identifiers, renders keywords and separators, and picks the driver that formats for the
 * current dialect. A lent driver takes precedence over the writer's own, which GetDriver creates
 * on first need. The setters drop the own driver once it no longer applies, so the next call that
 * needs one builds it anew.
 */
#include <ledra/sqlwriter.h>

#include <kiv/core/text.h>

#include "sql/rules.h"

namespace ledra {

void TOPSQLWriter::SetSQLDialect(TSQLDialect dialect) {
  // Only the own driver was built from FDialect; a lent one stays in use whatever is set here.
  if (dialect != FDialect) FOwnDriver.reset();
  FDialect = dialect;
}

TSQLDriver& TOPSQLWriter::GetDriver() const {
  if (FLentDriver != nullptr) return *FLentDriver;
  if (FOwnDriver == nullptr) FOwnDriver = TSQLDriver::CreateDriver(FDialect);
  return *FOwnDriver;
}

void TOPSQLWriter::SetDriver(TSQLDriver* driver) {
  // Without this return, passing in the own driver would destroy it in the reset and leave
  // FLentDriver dangling.
  if (driver == (FLentDriver != nullptr ? FLentDriver : FOwnDriver.get())) return;
  FOwnDriver.reset();
  FLentDriver = driver;
  if (driver != nullptr) FDialect = driver->Dialect();
}

std::string TOPSQLWriter::MaybeQuoteIdentifier(std::string_view name, TIdentifierType,
                                               bool forceQuote) const {
  // Runs before either way of quoting, so forceQuote does not let a name such as "a;b" through.
  for (const std::string_view pattern : GetUnsafeIdentifierPatterns()) {
    if (Contains(name, pattern)) RaiseError("MaybeQuoteIdentifier", SErrUnsafeIdentifier, name);
  }
  forceQuote = forceQuote || Options.Contains(sboQuoteIdentifiers);
  if (forceQuote && !FQuoteChar.empty()) return Quoted(name, FQuoteChar);
  return GetDriver().FormatIdentifier(name, forceQuote);
}

std::span<const std::string_view> TOPSQLWriter::GetUnsafeIdentifierPatterns() const {
  static constexpr std::string_view Patterns[] = {";", "'", "--", "/*", "\n", "\r"};
  return Patterns;
}

std::string TOPSQLWriter::Keyword(TSQLKeyWord keyword) const {
  const std::string_view text = SQLKeyWords[keyword];
  return Options.Contains(sboKeyWordsLowerCase) ? LowerCase(text) : std::string(text);
}

bool TOPSQLWriter::AddSep(std::string& text, TSeparatorType type) const {
  // Empty text means that no item precedes, so the first item of a list gets no separator.
  if (text.empty()) return false;
  const bool spaced = Options.Contains(sboSpaceAfterSeparator);
  if (type == stAnd) text.append(" ").append(Keyword(kwAnd)).append(" ");
  if (type == stComma) text += spaced ? ", " : ",";
  if (type == stEqual) text += spaced ? " = " : "=";
  return true;
}

void TOPSQLWriter::AddWord(std::string& text, std::string_view word) {
  if (!text.empty() && !word.empty()) text += ' ';
  text += word;
}

}  // namespace ledra
