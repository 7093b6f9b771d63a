// A small order book in an SQLite file: a schema, a migration, saves, a query and a lazy list.
//
// Usage: order_book [FILE]
//
// The file, order_book.db unless one is named, is created if need be. Each run adds two orders to it.

#include <iostream>

#include <kiv/db/sqlite.h>
#include <ledra/linq.h>
#include <ledra/persister/extrtti.h>
#include <ledra/proxy.h>

using namespace ledra;

namespace shop {

// What all our classes share: a key that the database generates, and the state that says what Save is to do.
class TEntity : public TReflect<TEntity, TPersistent>, public IOPPersistenceState {
 public:
  static void Describe(TType<TEntity>& t) {
    t.Property("Id", &TEntity::Id, OPFieldOptions{foInKey, foAutoInc});
  }

  TObjectPersistenceState GetPersistenceState() const override { return State; }
  void SetPersistenceState(TObjectPersistenceState state) override { State = state; }

  int64_t Id = 0;
  TObjectPersistenceState State = opsNew;
};

class TLine : public TReflect<TLine, TEntity> {
 public:
  static void Describe(TType<TLine>& t) {
    t.Property("OrderId", &TLine::OrderId, OPRelation("TOrder"));
    t.Property("Article", &TLine::Article, OPSize(100));
  }

  int64_t OrderId = 0;
  std::string Article;
};

class TOrder : public TReflect<TOrder, TEntity> {
 public:
  static void Describe(TType<TOrder>& t) {
    t.Attributes(OPTableName("Orders"));
    t.Property("Customer", &TOrder::Customer, OPSize(100));
    t.Property("Total", &TOrder::Total);
    t.Property("Version", &TOrder::Version, OPFieldOptions{foVersion});
    t.Field("FLineList", &TOrder::FLineList);  // By this name the manager knows it for the TLine children.
    t.Field("Lines", &TOrder::Lines);
  }

  std::string Customer;
  TCurrency Total;
  int32_t Version = 0;

 private:
  TObjectListOf<TLine> FLineList;

 public:
  TOPLazy<TObjectListOf<TLine>> Lines{&FLineList};
};

// Joins the schema in its second version.
class TArticle : public TReflect<TArticle, TEntity> {
 public:
  static void Describe(TType<TArticle>& t) { t.Property("Name", &TArticle::Name, OPSize(100), OPUnique()); }

  std::string Name;
};

// The order and its lines are stored together, or not at all.
void PlaceOrder(TOPManager& manager, const char* customer, const char* total,
                std::initializer_list<const char*> articles) {
  TOrder order;
  order.Customer = customer;
  order.Total = TCurrency::Parse(total);

  manager.BeginTransaction();
  try {
    manager.Save(order);  // Now it has its Id.
    TObjectListOf<TLine> lines;
    for (const char* article : articles) {
      TLine& line = lines.Add();
      line.OrderId = order.Id;
      line.Article = article;
    }
    manager.Save(lines);
  } catch (...) {
    manager.Rollback();
    throw;
  }
  manager.Commit();
}

// The migration finds the new table by itself; the step fills it. Neither runs a second time.
void AddCatalogue(TOPManager& manager, TDbConnection& database) {
  OPRegistry().RegisterPersister<TArticle, TAttributePersister>();
  manager.RegisterMigration(1, 2, [](TDbConnection& connection, int32_t) {
    connection.ExecuteDirect("INSERT INTO Article (Name) SELECT DISTINCT Article FROM Line");
  });
  std::cout << "The schema is at version " << manager.MigrateSchema(database, 2).ReachedVersion << '\n';
}

void DiscountLargeOrders(TOPManager& manager) {
  TObjectListOf<TOrder> orders;
  Load<TOrder>(manager, orders, Prop("Total") > 100 && Prop("Customer").Contains("Ada"));
  for (TOrder& order : orders) {
    std::cout << "Order " << order.Id << " of " << order.Customer << ":";
    for (const TLine& line : *order.Lines) std::cout << ' ' << line.Article;  // Loaded here.
    std::cout << '\n';
    order.Total = TCurrency::Parse("99.90");
    order.State = opsUpdate;
  }
  manager.Save(orders);  // All of them, or none.
}

}  // namespace shop

int main(int argc, char** argv) try {
  OPRegistry().RegisterPersister<shop::TOrder, TAttributePersister>();
  OPRegistry().RegisterPersister<shop::TLine, TAttributePersister>();
  OPSQLBuilder().SetSQLDialect(dSQLite);

  TDbSQLiteConnection database;
  database.DatabaseName = argc > 1 ? argv[1] : "order_book.db";

  TOPManager manager;
  TOPConnection& connection = manager.Connections().Add();
  connection.SetSingleConnection(&database);
  connection.SetIsDefault(true);
  manager.CreateSchema(database, {coIfNotExists});

  shop::PlaceOrder(manager, "Ada", "120.50", {"tea", "scones"});
  shop::PlaceOrder(manager, "Bert", "8", {"tea"});
  shop::AddCatalogue(manager, database);
  shop::DiscountLargeOrders(manager);
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
