// Counts a browser's visits in a web session that lives in SQLite. The browser is played by main.

#include <fmt/core.h>

#include <kiv/core/numbertext.h>
#include <kiv/db/sqlite.h>
#include <kiv/misc/sqlwebsession.h>

namespace {

void Handle(kiv::TSessionFactory& sessions, const kiv::TKivHTTPRequest& request,
            kiv::TKivHTTPResponse& response) {
  auto session = sessions.CreateSession(request);
  session->InitSession(request);
  const int visits = kiv::ParseIntOr(session->GetSessionVariable("visits"), 0) + 1;
  session->SetSessionVariable("visits", std::to_string(visits));
  session->InitResponse(response);
  sessions.DoneSession(std::move(session));

  response.Content = fmt::format("This is visit {}.", visits);
}

}  // namespace

int main() try {
  kiv::TDbSQLiteConnection database;
  database.DatabaseName = ":memory:";
  kiv::TDBSessionFactory sessions;
  sessions.SetConnection(&database);
  sessions.CreateTables();

  kiv::TKivHTTPRequest request;
  for (int i = 0; i < 3; ++i) {
    kiv::TKivHTTPResponse response;
    Handle(sessions, request, response);
    fmt::print("{}\n", response.Content);
    request.CookieFields = {{response.Cookies[0].Name, response.Cookies[0].Value}};
  }
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
