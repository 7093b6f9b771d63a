/*
 * Writes text as a Pascal string constant, switching between quoted runs of printable ASCII and
 * numeric character codes; the dialect decides whether it works on UTF-16 units or on bytes.
 */
#include "literal.h"

#include <type_traits>

#include <kiv/core/format.h>
#include <kiv/core/unicode.h>

namespace kivcodegen {
namespace {

// A string constant may not be longer than 255 characters; longer ones are sums.
constexpr size_t MaxLiteralLength = 200;

template <class TUnits>
std::string LiteralOfUnits(const TUnits& units, std::string_view escape) {
  std::string result;
  bool quoted = false;
  // Adds a quote only when the state changes, so one call serves to open and to close.
  const auto setQuoted = [&](bool wanted) {
    if (quoted != wanted) result += '\'';
    quoted = wanted;
  };

  for (size_t i = 0; i < units.size(); ++i) {
    if (i > 0 && i % MaxLiteralLength == 0) {
      setQuoted(false);
      result += " +\n    ";
    }
    // A plain char may be signed, and byte 0xC3 would otherwise widen to a huge number.
    const unsigned unit = static_cast<std::make_unsigned_t<typename TUnits::value_type>>(units[i]);
    setQuoted(unit >= ' ' && unit <= '~');
    if (quoted) {
      result.append(unit == '\'' ? 2 : 1, static_cast<char>(unit));
    } else {
      result += kiv::Format(escape, unit);
    }
  }
  setQuoted(false);
  return result.empty() ? "''" : result;
}

}  // namespace

std::string PascalString(std::string_view text, bool delphiCode) {
  return delphiCode ? LiteralOfUnits(kiv::Utf8ToUtf16(text), "#$%04X") : LiteralOfUnits(text, "#$%02X");
}

}  // namespace kivcodegen
