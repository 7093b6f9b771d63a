/*
 * Provides the standard text fonts, which a PDF names without embedding them. A name is looked up
 * in one table that also leads to the widths, and text is turned from UTF-8 into one byte for each
 * character. Those bytes have to agree with the WinAnsiEncoding that Describe declares.
 */
#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

#include "font.h"
#include "standardwidths.h"
#include "syntax.h"

namespace kiv {
namespace {

constexpr TPDFFontWidths CourierWidths = [] {
  TPDFFontWidths widths{};
  widths.fill(1229);  // 600 thousandths.
  return widths;
}();

struct TStandardFace {
  std::string_view Name;
  // A reference, so that slanted faces share the table of the upright ones; the tables must have
  // static storage.
  const TPDFFontWidths& Widths;
};

constexpr TStandardFace StandardFaces[] = {
    {"Helvetica", pdf::HelveticaWidths},
    {"Helvetica-Bold", pdf::HelveticaBoldWidths},
    {"Helvetica-Oblique", pdf::HelveticaWidths},
    {"Helvetica-BoldOblique", pdf::HelveticaBoldWidths},
    {"Times-Roman", pdf::TimesRomanWidths},
    {"Times-Bold", pdf::TimesBoldWidths},
    {"Times-Italic", pdf::TimesItalicWidths},
    {"Times-BoldItalic", pdf::TimesBoldItalicWidths},
    {"Courier", CourierWidths},
    {"Courier-Bold", CourierWidths},
    {"Courier-Oblique", CourierWidths},
    {"Courier-BoldOblique", CourierWidths},
};

// The name must match exactly, including case. The result refers to the static table and stays
// valid.
const TStandardFace& FindFace(std::string_view name) {
  const auto* face = std::ranges::find(StandardFaces, name, &TStandardFace::Name);
  if (face == std::end(StandardFaces)) throw EPDF(Concat("\"", name, "\" is not a standard PDF font"));
  return *face;
}

char ToCP1252(char32_t codePoint) {
  // The bytes 0x80 to 0x9F, where the code page differs from Latin-1. Five of them are unassigned.
  constexpr std::u32string_view differing = U"€?‚ƒ„…†‡ˆ‰Š‹Œ?Ž??‘’“”•–—˜™š›œ?žŸ";
  static_assert(differing.size() == 32);
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  // The place in the table gives the byte: the trademark sign is at 25, so it becomes 0x80 + 25 =
  // 0x99. Characters outside the code page become a question mark; a real one has already returned
  // above.
  const size_t position = differing.find(codePoint);
  return position == differing.npos ? '?' : static_cast<char>(0x80 + position);
}

class TStandardFont final : public TPDFFont {
 public:
  // Keeps the table's own name and not the argument, whose text may be gone by the time of
  // Describe.
  explicit TStandardFont(std::string_view name) : FName(FindFace(name).Name) {}

  std::string Encode(std::string_view text) override { return pdf::LiteralString(Utf8ToCP1252(text)); }

  std::string Describe(pdf::TObjectWriter&) const override {
    return "/Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding /BaseFont " + pdf::Name(FName);
  }

 private:
  std::string_view FName;
};

}  // namespace

TCP1252String Utf8ToCP1252(std::string_view text) {
  TCP1252String result;
  // NextCodePoint moves `position` on, so the loop has no step of its own.
  for (size_t position = 0; position < text.size();) result += ToCP1252(NextCodePoint(text, position));
  return result;
}

const TPDFFontWidths& StandardFontWidths(std::string_view name) { return FindFace(name).Widths; }

std::unique_ptr<TPDFFont> pdf::MakeStandardFont(std::string_view name) {
  return std::make_unique<TStandardFont>(name);
}

}  // namespace kiv
