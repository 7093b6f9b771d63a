// Stores two notes in an SQLite database and reads them back.

#include <cstdio>

#include <kiv/db/query.h>
#include <kiv/db/sqlite.h>

// Binds each note in turn to one insert, so the apostrophe in O'Brien needs no escaping, and
// commits both together. The second query starts the transaction again, and its destructor rolls
// that back. A standard exception ends the program with status 1.
int main() try {
  kiv::TDbSQLiteConnection db;
  db.DatabaseName = ":memory:";
  db.ExecuteDirect("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");

  kiv::TDbTransaction transaction(db);
  kiv::TDbQuery insert(db, "INSERT INTO notes (body) VALUES (:body)");
  for (const char* body : {"Buy milk", "Call O'Brien"}) {
    insert.ParamByName("body").SetAsString(body);
    insert.ExecSQL();
  }
  transaction.Commit();

  kiv::TDbQuery notes(db, "SELECT id, body FROM notes ORDER BY id");
  for (notes.Open(); !notes.Eof(); notes.Next()) {
    std::printf("%d: %s\n", notes.Field(0).AsInteger(), notes.FieldByName("body").AsString().c_str());
  }
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
