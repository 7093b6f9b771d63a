/*
 * Takes names, flags, numbers and separators off a text by moving Pos, which counts from 1. A
 * failed ScanNumber puts Pos back, whereas a failed ScanListNumber stays past the separators.
 */
#include <kivsvg/types/scanner.h>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kivsvg/types/basics.h>

namespace kivsvg {
namespace {

template <auto IsWanted>
bool SkipWhile(TSVGScanner& scanner) {
  const size_t start = scanner.Pos;
  while (IsWanted(scanner.Current())) ++scanner.Pos;
  return scanner.Pos > start;
}

bool SkipDigits(TSVGScanner& scanner) { return SkipWhile<kiv::IsAsciiDigit>(scanner); }

void SkipSign(TSVGScanner& scanner) {
  if (!scanner.SkipChar('-')) scanner.SkipChar('+');
}

void SkipExponent(TSVGScanner& scanner) {
  const size_t start = scanner.Pos;
  if (!scanner.SkipChar('e') && !scanner.SkipChar('E')) return;
  SkipSign(scanner);
  // An e without digits belongs to what follows: 2em gives the number 2 and leaves em.
  if (!SkipDigits(scanner)) scanner.Pos = start;
}

}  // namespace

bool TSVGScanner::SkipWsp() { return SkipWhile<SVGIsWsp>(*this); }

bool TSVGScanner::SkipWspComma() {
  const size_t start = Pos;
  SkipWsp();
  // Takes one comma at most, so a second one is left to stop the next number.
  if (SkipChar(',')) SkipWsp();
  return Pos > start;
}

bool TSVGScanner::SkipChar(char c) {
  if (AtEnd() || Current() != c) return false;
  ++Pos;
  return true;
}

bool TSVGScanner::ScanNumber(double& value) {
  value = 0;
  const size_t start = Pos;
  SkipSign(*this);
  const bool hasWhole = SkipDigits(*this);
  const bool hasFraction = SkipChar('.') && SkipDigits(*this);
  if (hasWhole || hasFraction) {
    SkipExponent(*this);
    if (kiv::TryParseFloat(Text.substr(start - 1, Pos - start), value)) return true;
  }
  Pos = start;
  return false;
}

bool TSVGScanner::ScanListNumber(double& value) {
  SkipWspComma();
  return ScanNumber(value);
}

bool TSVGScanner::ScanFlag(bool& flag) {
  // Takes a single character, so that 014 can be read as the flags 0 and 1 and the number 4.
  flag = SkipChar('1');
  return flag || SkipChar('0');
}

std::string_view TSVGScanner::ScanName() {
  const std::string_view rest = Rest();
  const size_t start = Pos;
  SkipWhile<kiv::IsAsciiAlpha>(*this);
  return rest.substr(0, Pos - start);
}

}  // namespace kivsvg
