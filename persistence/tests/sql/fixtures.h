// Registries, a log and databases for the tests of the SQL layer.

#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include <kiv/core/stream.h>
#include <kiv/reflect/reflect.h>
#include <kiv/test/databases.h>
#include <ledra/logging.h>
#include <ledra/m2m.h>
#include <ledra/migration.h>
#include <ledra/relations.h>

namespace ledra::sqltest {

using test::RowsOf;
using test::TEngine;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The exception of class E that `action` raises.
template <class E>
E Caught(const std::function<void()>& action) {
  // Exceptions of other types pass through and fail the test. The error is returned as a copy of
  // type E, so parts added by a class derived from E are lost.
  try {
    action();
  } catch (const E& error) {
    return error;
  }
  throw std::logic_error("Nothing was raised");
}

struct TColumn {
  std::string Name;
  // A reference to the type's shared description, so its address stays usable after the column
  // list is gone.
  const TTypeInfo& Type;
  TOPFieldOptions Options;
  int MaxSize = 0;
  TVariant Default;
};

template <class T>
TColumn Column(std::string name, TOPFieldOptions options = {}, int maxSize = 0, TVariant defaultValue = {}) {
  return {std::move(name), TypeOf<T>(), options, maxSize, std::move(defaultValue)};
}

inline TColumn Key() { return Column<int32_t>("Id", {foInKey, foRequired}); }

// A schema is all field maps, so its classes need no members: they are told apart by a number.
template <int Number>
class TEntity : public TObject {};

class TMapping {
 public:
  // The registries and the migrator hold pointers to members of this same object, so a copy would
  // go on using the registries of its source.
  TMapping() {
    Relations.SetRegistry(&Registry);
    Links.SetRegistry(&Registry);
    Migrator.Registry = &Registry;
    Migrator.RelationRegistry = &Relations;
    Migrator.M2MRegistry = &Links;
  }

  // The returned definition belongs to the registry and may be refined before the schema is
  // created, for instance by setting MinSize on one of its fields.
  template <int Number>
  TPersisterDef& Table(std::string name, std::initializer_list<TColumn> columns,
                       TOPIndexDefArray indexes = {}) {
    return Table(ClassOf<TEntity<Number>>(), std::move(name), columns, std::move(indexes));
  }

  template <int Parent, int Child>
  TOPRelationDef& Relate(std::string_view column, bool cascade = false) {
    return Relations.RegisterRelationship<TEntity<Parent>, TEntity<Child>>(column, cascade);
  }

  TOPRegistry Registry;
  TOPRelationRegistry Relations;
  TOPManyToManyRegistry Links;
  TOPSchemaMigrator Migrator;

 private:
  TPersisterDef& Table(TClass type, std::string name, std::initializer_list<TColumn> columns,
                       TOPIndexDefArray indexes) {
    TPersisterDef& definition = Registry.RegisterPersister(type, nullptr);
    definition.TableName = std::move(name);
    definition.Indexes = std::move(indexes);
    for (const TColumn& column : columns) {
      // Each column takes part in selects, inserts and updates, whatever options it was given;
      // those are added on top. The column name also serves as the property name.
      const TOPFieldOptions options = column.Options | TOPFieldOptions{foInSelect, foInInsert, foInUpdate};
      TOPFieldMap& entry = definition.FieldMap()->AddField(column.Name, column.Name, options);
      entry.SetTypeInfo(&column.Type);
      entry.MaxSize = column.MaxSize;
      entry.DefaultValue = column.Default;
    }
    return definition;
  }
};

// Collects the warnings of the shared logger.
class TWarnings {
 public:
  TWarnings() {
    // The callback captures this object and the logger is shared, so two collectors can't be
    // active together: the later one takes over, and whichever ends first clears the callback for
    // both.
    OPLogger().OnLog = [this](const TObject*, TLogKind kind, const std::string& line) {
      if (kind == lkWarning) Lines.push_back(line);
    };
  }
  ~TWarnings() { OPLogger().OnLog = nullptr; }

  std::vector<std::string> Lines;
};

// An empty database and a connection to it.
struct TDatabase {
  explicit TDatabase(TEngine engine) : Server(engine), Connection(Server.Connect()) {}

  TSQLDialect Dialect() const {
    // The constructor doesn't open the connection, so it is opened here before the dialect is
    // detected.
    Db.Open();
    return DetectDialectFromConnection(&Db);
  }
  TOPSchemaInfo Catalog() const { return TSQLDriver::CreateDriver(Dialect())->IntrospectSchema(Db); }
  std::string Rows(std::string_view sql) const { return RowsOf(Db, sql); }
  void Execute(std::initializer_list<std::string_view> statements) const {
    for (const std::string_view sql : statements) Db.ExecuteDirect(sql);
  }

  // Members are destroyed in reverse order, so the connection goes before the database it uses. Db
  // is a reference, which lets the const methods above run statements.
  test::TTestDatabase Server;
  std::unique_ptr<TDbConnection> Connection;
  TDbConnection& Db = *Connection;
};

// The test framework builds a new fixture for each test, so each test begins with a database of
// its own.
class TEngineTest : public testing::TestWithParam<TEngine>, protected TDatabase {
 protected:
  TEngineTest() : TDatabase(GetParam()) {}

  static bool On(auto... engines) { return ((GetParam() == engines) || ...); }
};

}  // namespace ledra::sqltest
