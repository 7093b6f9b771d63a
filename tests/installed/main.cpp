// Finds one class of each kind that registers itself, by name, in its registry. Linked statically, only the
// headers included here keep them in the program.

#include <cstdio>

#include <kiv/db/connector.h>
#include <kiv/db/sqlite.h>
#include <kiv/image/handlers.h>
#include <kiv/imaging/kivreadwebp.h>
#include <kivsvg/backend.h>
#include <kivsvg/pdf.h>
#include <tinct/highlighter.h>
#include <tinct/rust.h>

namespace {

bool Check(bool found, const char* what) {
  if (!found) std::fprintf(stderr, "Not registered: %s\n", what);
  return found;
}

bool SQLiteConnectorFound() {
  kiv::TDbConnector connector;
  connector.SetConnectorType("SQLite3");
  connector.DatabaseName = ":memory:";
  return connector.IsInMemory();
}

}  // namespace

int main() {
  const bool found =
      Check(tinct::TSyntaxHighlighterRegistry::Instance().FindSyntaxHighlighterClass("rust") != nullptr,
            "the Rust highlighter") &
      Check(kiv::ImageHandlers().FindReaderFromFileName("picture.webp") != nullptr, "the WebP reader") &
      Check(kivsvg::SVGBackends().FindBackend("pdf") != nullptr, "the PDF backend of SVG") &
      Check(SQLiteConnectorFound(), "the SQLite connector");
  return found ? 0 : 1;
}
