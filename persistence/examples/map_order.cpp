// Maps a class by attributes, and takes one object to an SQLite row and back with nothing but its field map.

#include <iostream>

#include <kiv/db/query.h>
#include <kiv/db/sqlite.h>
#include <ledra/persister/extrtti.h>

using namespace ledra;

namespace shop {

enum class TStatus { Open, Paid };

class TOrder : public TReflect<TOrder, TPersistent> {
 public:
  static void Describe(TType<TOrder>& t) {
    t.Attributes(OPTableName("Orders"), OPIndex("Title", "ix_title"));
    t.Property("Id", &TOrder::Id, OPFieldOptions{foInKey, foAutoInc});
    t.Property("Title", &TOrder::Title, OPSize(100), OPUnique());
    t.Property("Total", &TOrder::Total);
    t.Property("State", &TOrder::State, OPFieldOptions{foAsString});
    // Stored follows FHasNote, and SetNote sets that even for an empty text, so an empty note and
    // no note at all are different states.
    t.Property("Note", &TOrder::Note, &TOrder::SetNote).Stored(&TOrder::FHasNote);
    // With the default pkProperties a plain field is mapped if it is a TNullable, so Age gets its
    // column without being a property.
    t.Field("Age", &TOrder::Age);
  }

  const std::string& Note() const { return FNote; }
  void SetNote(std::string note) {
    FNote = std::move(note);
    FHasNote = true;
  }

  int64_t Id = 0;
  std::string Title;
  TCurrency Total;
  TStatus State{};
  TNullable<int32_t> Age;

 private:
  std::string FNote;
  bool FHasNote = false;
};

}  // namespace shop

int main() try {
  const TPersisterDef& def = OPRegistry().RegisterPersister<shop::TOrder, TAttributePersister>();
  const auto persister = def.PersisterClass->Create();

  TDbSQLiteConnection connection;
  connection.InMemory = true;
  connection.Open();
  // The table is written by hand, so its names must match the mapping: OPTableName gives Orders,
  // and the loops below look up each parameter and column by FieldName().
  TDbQuery(connection, "CREATE TABLE Orders (Id, Title, Total, State, Note, Age)").ExecSQL();

  shop::TOrder order;
  order.Id = 7;
  order.Title = "Tea";
  order.Total = TCurrency::Parse("12.3456");
  // Paid differs from the Open that State{} gives a new object, so a value that was never applied
  // cannot pass the check below.
  order.State = shop::TStatus::Paid;
  order.Age = 3;

  TDbQuery insert(connection, "INSERT INTO Orders VALUES (:Id, :Title, :Total, :State, :Note, :Age)");
  for (const TOPFieldMap& entry : *def.FieldMap()) {
    persister->PersistProperty(order, entry, insert.ParamByName(entry.FieldName()));
  }
  insert.ExecSQL();

  shop::TOrder loaded;
  TDbQuery select(connection, "SELECT * FROM " + def.GetTableName());
  select.Open();
  for (const TOPFieldMap& entry : *def.FieldMap()) {
    persister->ApplyProperty(loaded, entry, select.FieldByName(entry.FieldName()));
    const TMember& member = entry.Member(loaded);
    std::cout << entry.FieldName() << " = " << member.GetValue(loaded) << '\n';
    // Both notes are empty, so comparing values would miss a load that called SetNote with an
    // empty text. FHasNote would then be true against false, and IsStored shows it.
    if (member.Copy(loaded) != member.Copy(order) || member.IsStored(loaded) != member.IsStored(order)) {
      throw EError(entry.FieldName() + " came back changed");
    }
  }
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
