// The text of the statements that read and write the rows of a mapped class.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <kiv/core/set.h>
#include <ledra/fields.h>
#include <ledra/sqlwriter.h>

namespace ledra {

enum TSQLSelectOption : uint8_t { soFieldListOnly, soPrependTable };
enum TSQLInsertOption : uint8_t { ioSkipFieldList, ioPrependTable };
enum TSQLUpdateOption : uint8_t { uoFieldListOnly, uoPrependTable, uoSkipWhere };
enum TSQLDeleteOption : uint8_t { doPrependTable };
enum TSQLWhereOption : uint8_t { woPrependTable };
using TSQLSelectOptions = TSet<TSQLSelectOption>;
using TSQLInsertOptions = TSet<TSQLInsertOption>;
using TSQLUpdateOptions = TSet<TSQLUpdateOption>;
using TSQLDeleteOptions = TSet<TSQLDeleteOption>;
using TSQLWhereOptions = TSet<TSQLWhereOption>;

// The parameters that carry the soft-delete value and, on Oracle, the generated key.
inline constexpr std::string_view LedraSoftDeleteParam = "ledra_sd";
inline constexpr std::string_view LedraReturnParam = "ledra_ret";

// A column's name if that is a plain word which does not start with "ledra_" or "_ledra_"; or else the
// encoded form, "ledra_c_Unit_Price_" and the name's hash.
std::string LedraFieldParamName(std::string_view fieldName);
std::string LedraEncodedParamName(std::string_view fieldName);

// Takes bare table names, and writes each value as the parameter that FieldParamName names. Finished
// statements are logged as lkSQL. Errors are ELedraSQL.
class TOPSQLBuilder : public TOPSQLWriter, public TOPSingleton<TOPSQLBuilder, ssServices> {
 public:
  using TOPSQLWriter::TOPSQLWriter;

  // "SELECT a,b FROM t", for the caller to add a WHERE clause to; empty if no entry has foInSelect.
  virtual std::string GetSelectSQL(std::string_view table, TOPFieldSpan fields,
                                   TSQLSelectOptions options = {}) const;

  // Leaves auto-increment columns out, and adds the dialect's way of getting their values back.
  virtual std::string GetInsertSQL(std::string_view table, TOPFieldSpan fields,
                                   TSQLInsertOptions options = {}) const;

  // These address one row by its key, and raise if there is none.
  virtual std::string GetUpdateSQL(std::string_view table, TOPFieldSpan fields,
                                   TSQLUpdateOptions options = {}) const;
  virtual std::string GetDeleteSQL(std::string_view table, TOPFieldSpan fields,
                                   TSQLDeleteOptions options = {}) const;
  virtual std::string GetSoftDeleteSQL(std::string_view table, TOPFieldSpan fields,
                                       const TOPFieldMap& softDeleteField) const;

  // "(a=:a) AND (b=:b)"; empty if no entry has foInKey.
  std::string GetWhereKey(std::string_view table, TOPFieldSpan fields, TSQLWhereOptions options = {}) const;

  // Names as they are written into a statement.
  std::string Identifier(std::string_view name, TIdentifierType type) const {
    return MaybeQuoteIdentifier(name, type);
  }
  std::string FormatFieldIdentifier(std::string_view name) const {
    return MaybeQuoteIdentifier(name, itField);
  }
  std::string QualifiedIdentifier(std::string_view table, std::string_view field) const;

  // The name that a table or column has in the database, which rwsAppendChar may have changed.
  virtual std::string PhysicalName(std::string_view name) const;

  // Without the colon.
  std::string FieldParamName(const TOPFieldMap& field) const { return GetParamName(field); }

  virtual std::string AddAutoIncRetrieval(std::string sql, TOPFieldSpan fields) const;
  virtual std::string GetReturningClause(TOPFieldSpan fields) const;
  virtual bool SupportsReturningClause() const { return GetDriver().SupportsReturningClause(); }
  virtual std::string GetPostInsertValueSQL() const { return GetDriver().GetPostInsertValueSQL(); }
  virtual std::string GetSequenceNextValSQL(std::string_view sequence) const {
    return GetDriver().GetSequenceNextValSQL(sequence);
  }

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraSQL>; }

 protected:
  virtual std::string GetParamName(const TOPFieldMap& field) const;
  virtual TSQLWhereOptions UpdateToWhereOptions(TSQLUpdateOptions options) const;
  virtual TSQLWhereOptions DeleteToWhereOptions(TSQLDeleteOptions options) const;

 private:
  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrSQLBuilderCreated); }

  std::string TableFor(std::string_view method, std::string_view table) const;
  std::string ColumnPrefix(std::string_view table, bool wanted) const;
  std::string FirstAutoIncColumn(TOPFieldSpan fields) const;
  void AddEquation(std::string& text, std::string_view prefix, const TOPFieldMap& field) const;
  std::string Logged(std::string sql) const;
};

inline TOPSQLBuilder& OPSQLBuilder() { return TOPSQLBuilder::Instance(); }

}  // namespace ledra
