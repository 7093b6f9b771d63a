/*
 * Raises EDatabaseError for a connection parameter that is no whole number from 0 to its limit,
 * and for a statement whose placeholders and parameters differ in number.
 */
#include <kiv/db/backend.h>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>

namespace kiv {

int IntegerParam(const TDbSettings& settings, std::string_view name, int fallback, int limit) {
  const std::string text = settings.Params.Value(name);
  if (text.empty()) return fallback;
  // Text that is no number becomes -1 and fails the range check too.
  const int value = ParseIntOr(Trim(text), -1);
  if (value < 0 || value > limit) {
    throw EDatabaseError(
        Format("The parameter %s must be a number from 0 to %d, not \"%s\"", name, limit, text));
  }
  return value;
}

void CheckPlaceholderCount(size_t placeholders, size_t params) {
  if (placeholders == params) return;
  throw EDatabaseError(
      Format("The statement has %d placeholders, but %d of the form \":name\"", placeholders, params));
}

}  // namespace kiv
