// What the statement builder (<ledra/sql.h>) and the DDL builder (<ledra/ddl.h>) have in common.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <kiv/core/set.h>
#include <ledra/driver.h>
#include <ledra/registry.h>

namespace ledra {

enum TSQLBuildOption : uint8_t {
  sboSpaceAfterSeparator,  // "a, b" and "a = b".
  sboKeyWordsLowerCase,
  sboQuoteIdentifiers,
  sboAlwaysPrependTable,  // "table.column". SQLite and PostgreSQL refuse that in INSERT and SET.
};
using TSQLBuildOptions = TSet<TSQLBuildOption>;

enum TIdentifierType : uint8_t { itField, itTable };
enum TSeparatorType : uint8_t { stComma, stEqual, stAnd };

// A component that writes SQL in one dialect. For one thread at a time, unless its driver exists and nobody
// changes its settings.
class TOPSQLWriter : public TOPRegistryClient {
 public:
  using TOPRegistryClient::TOPRegistryClient;

  TSQLBuildOptions Options;

  // What quotes names when they are forced to be quoted; the driver's unless one is set.
  std::string QuoteChar() const { return FQuoteChar.empty() ? GetDriver().QuoteChar : FQuoteChar; }
  void SetQuoteChar(std::string_view quote) { FQuoteChar = quote; }

  // Changing the dialect discards the writer's own driver, with its settings, but not one from SetDriver.
  TSQLDialect SQLDialect() const { return FDialect; }
  void SetSQLDialect(TSQLDialect dialect);

  // The writer creates its own driver when it first needs one. SetDriver lends it another and takes that
  // one's dialect; null ends the loan.
  TSQLDriver& GetDriver() const;
  void SetDriver(TSQLDriver* driver);

  // A table or column name as it is written into a statement. Raises for one that is empty or unsafe.
  virtual std::string MaybeQuoteIdentifier(std::string_view name, TIdentifierType type,
                                           bool forceQuote = false) const;
  virtual std::span<const std::string_view> GetUnsafeIdentifierPatterns() const;

  virtual std::string Keyword(TSQLKeyWord keyword) const;

  // Appends a separator unless the text is empty, and returns whether it did.
  virtual bool AddSep(std::string& text, TSeparatorType type) const;

 protected:
  // The parts with a blank between them; a part may be a keyword.
  template <class... TParts>
  std::string Words(const TParts&... parts) const {
    std::string text;
    (AddWord(text, parts), ...);
    return text;
  }

 private:
  static void AddWord(std::string& text, std::string_view word);
  void AddWord(std::string& text, TSQLKeyWord keyword) const { AddWord(text, Keyword(keyword)); }

  std::string FQuoteChar;
  TSQLDialect FDialect = dVanilla;
  mutable std::unique_ptr<TSQLDriver> FOwnDriver;
  TSQLDriver* FLentDriver = nullptr;
};

}  // namespace ledra
