// The root error, and small helpers for numbers and text.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/errors.h>

namespace kivsvg {

// The root of every exception of the package.
class ESVGError : public kiv::EError {
 public:
  using kiv::EError::EError;
};

using TSVGDoubleArray = std::vector<double>;
using TSVGIntegerArray = std::vector<int>;

constexpr double SVGClamp(double value, double lo, double hi) {
  return value < lo ? lo : value > hi ? hi : value;
}

// SVG's white space, which does not include the form feed.
constexpr bool SVGIsWsp(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Negative, zero or positive, byte by byte.
constexpr int SVGCompareText(std::string_view a, std::string_view b) { return a.compare(b); }

// At most six decimals, without trailing zeros or a negative zero. Every text form here prints numbers so.
std::string SVGFormatFloat(double value);

// The same for a list, separated by blanks.
std::string SVGFormatFloats(std::span<const double> values);

// Decodes the UTF-8 sequence at `index`, which counts from 1, and moves past it. A broken sequence gives
// U+FFFD, as does an index outside the text, which then stays. Overlong forms and surrogates are decoded.
char32_t SVGNextCodePoint(std::string_view text, size_t& index);

// Tells the :visited pseudo-class from :link.
class ISVGLinkHistory {
 public:
  virtual ~ISVGLinkHistory() = default;
  virtual bool IsVisited(std::string_view href, std::string_view baseURI) = 0;
};

}  // namespace kivsvg
