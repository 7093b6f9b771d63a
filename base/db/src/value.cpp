/*
 * Converts a database value from the type it is stored as to the type asked for, and finds
 * statement parameters by name. The order of the type constants matters: from ftString up the
 * value is in FText, below that in FBits. Text is trimmed and parsed when a number or a moment is
 * wanted, and raises EConvertError if it does not fit, while NULL reads as zero or as empty text.
 */
#include <kiv/db/value.h>

#include <algorithm>
#include <cmath>

#include <kiv/core/arithmetic.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

// The value may be a secret, so the message leaves it out.
[[noreturn]] void RaiseNotA(std::string_view kind) {
  throw EConvertError(Concat("The database value is not ", kind));
}

// By default rint takes ties to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The negated test
// also catches NaN, which fails both comparisons. The upper bound is excluded because 2^63 itself
// does not fit.
int64_t RoundToInteger(long double value) {
  const long double whole = std::rint(value);
  if (!(whole >= -0x1p63L && whole < 0x1p63L)) RaiseNotA("a 64-bit integer");
  return static_cast<int64_t>(whole);
}

}  // namespace

bool TDbValue::AsBoolean() const {
  if (FType < ftString) return AsFloat() != 0;
  const std::string_view text = Trim(FText);
  if (SameText(text, "true") || SameText(text, "false")) return SameText(text, "true");
  double number = 0;
  if (!TryParseFloat(text, number)) RaiseNotA("a Boolean");
  return number != 0;
}

// A value such as 3000000000 is refused here, not wrapped.
int32_t TDbValue::AsInteger() const {
  const int64_t value = AsLargeInt();
  if (!std::in_range<int32_t>(value)) RaiseNotA("a 32-bit integer");
  return static_cast<int32_t>(value);
}

int64_t TDbValue::ToLargeInt() const {
  if (FType == ftCurrency) return RoundToInteger(static_cast<long double>(FBits) / TCurrency::Scale);
  if (FType >= ftString) {
    int64_t value = 0;
    if (TryParseInt(Trim(FText), value)) return value;
    // Whole numbers are parsed as such, since a double cannot hold each 64-bit value. Only text
    // with a point or an exponent may go on through AsFloat, so "1e3" gives 1000, but a number
    // with too many digits raises and is not rounded.
    if (FText.find_first_of(".eE") == std::string::npos) RaiseNotA("a 64-bit integer");
  }
  return RoundToInteger(AsFloat());
}

double TDbValue::ToFloat() const {
  switch (FType) {
    case ftNull:
      return 0;
    case ftBoolean:
    case ftInteger:
    case ftLargeInt:
      return static_cast<double>(FBits);
    case ftCurrency:
      return TCurrency::FromScaled(FBits).ToDouble();
    // These keep the bits of a double in FBits; for dates and times it counts days.
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return Real();
    default:
      double value = 0;
      if (!TryParseFloat(Trim(FText), value)) RaiseNotA("a number");
      return value;
  }
}

TCurrency TDbValue::AsCurrency() const {
  if (FType == ftCurrency) return TCurrency::FromScaled(FBits);
  TCurrency amount;
  // Text is parsed directly, as a detour through a double could change the last digits.
  if (FType >= ftString) {
    if (!TCurrency::TryParse(Trim(FText), amount)) RaiseNotA("a currency amount");
    return amount;
  }
  try {
    return FType <= ftLargeInt ? TCurrency::FromInteger(AsLargeInt()) : TCurrency::FromFloat(Real());
  } catch (const ERangeError&) {
    RaiseNotA("a currency amount");
  }
}

// Numbers are taken as a count of days. Text with a time alone gives that time on day 0.
TDateTime TDbValue::AsDateTime() const {
  if (FType < ftString) return {AsFloat()};
  const std::string_view text = Trim(FText);
  if (TDateTime moment; TryParseDateTime(text, moment)) return moment;
  TTime time;
  if (!TryParseTime(text, time)) RaiseNotA("a date or time");
  return {time.Days};
}

std::string TDbValue::AsString() const {
  switch (FType) {
    case ftNull:
      return {};
    case ftBoolean:
      return FBits != 0 ? "True" : "False";
    case ftInteger:
    case ftLargeInt:
      return std::to_string(FBits);
    case ftFloat:
      return FloatToText(Real());
    case ftCurrency:
      return TCurrency::FromScaled(FBits).ToString();
    case ftDate:
      return DateToText({Real()});
    case ftTime:
      return TimeToText({Real()});
    case ftDateTime:
      return DateTimeToText({Real()}, ' ');
    default:
      return FText;
  }
}

TBytes TDbValue::AsBytes() const { return FType >= ftString ? ToBytes(FText) : ToBytes(AsString()); }

const TParam* TParams::FindParam(std::string_view name) const {
  const auto found =
      std::find_if(begin(), end(), [&](const TParam& param) { return SameText(param.Name, name); });
  return found == end() ? nullptr : &*found;
}

TParam* TParams::FindParam(std::string_view name) {
  // Without as_const the call would choose this same overload and never end.
  return const_cast<TParam*>(std::as_const(*this).FindParam(name));
}

// The hint is only a guess at the index. It is checked against the name, so a stale or too large
// one costs no more than a search.
TParam* TParams::FindParam(std::string_view name, size_t hint) {
  if (hint < FItems.size() && (FItems[hint].Name == name || SameText(FItems[hint].Name, name)))
    return &FItems[hint];
  return FindParam(name);
}

TParam& TParams::ParamByName(std::string_view name) {
  TParam* param = FindParam(name);
  if (param == nullptr) throw EDatabaseError(Concat("The statement has no parameter \"", name, "\""));
  return *param;
}

// Parameters that have no namesake in the source keep their values.
void TParams::AssignValues(const TParams& source) {
  // Both lists are mostly in the same order, so the search starts after the last match.
  size_t next = 0;
  for (TParam& param : FItems) {
    const bool inStep = next < source.Count() && SameText(source[next].Name, param.Name);
    const TParam* match = inStep ? &source[next] : source.FindParam(param.Name);
    if (match == nullptr) continue;
    param.SetValue(*match);
    // Turns the pointer back into an index: a match at 2 makes the next search start at 3.
    next = match - source.FItems.data() + 1;
  }
}

}  // namespace kiv
