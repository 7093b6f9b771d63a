// Text that an application may take from its users: an order, a name and a search; and a raw condition.

#include <cstdint>
#include <cstdlib>

#include <ledra/criteria.h>

using namespace ledra;

namespace {

void Try(const auto& action) {
  try {
    action();
  } catch (const ELedra&) {
  }
}

void RequireHarmless(const std::string& sql) {
  if (sql.find_first_of(";\"`-/") != sql.npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Try([&] { RequireHarmless(TOPCriteria().OrderBy(text).ToOrderBySQL()); });
  Try([&] { RequireHarmless(TOPCriteria().Where(text, opContains, text).ToWhereSQL()); });
  Try([&] { TOPCriteria().WhereRaw(text, {1, "a"}).ToWhereSQL(); });
  return 0;
}
