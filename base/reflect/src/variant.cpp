#include <kiv/reflect/variant.h>

#include <cmath>
#include <ostream>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

namespace kiv {
namespace {

// Writes the elements of `dimension` and those below it, starting with `next`.
void PrintDimension(std::ostream& stream, const TVarArray& array, size_t dimension, size_t& next) {
  stream << '[';
  for (size_t i = 0; i < array.Bounds[dimension].Count; ++i) {
    if (i > 0) stream << ", ";
    if (dimension + 1 < array.Bounds.size()) {
      PrintDimension(stream, array, dimension + 1, next);
    } else {
      stream << array.Elements[next++];
    }
  }
  stream << ']';
}

}  // namespace

bool TryParseBoolean(std::string_view text, bool& value) {
  double number = SameText(text, "true") ? 1 : 0;
  if (number == 0 && !SameText(text, "false") && !TryParseFloat(text, number)) return false;
  value = number != 0;
  return true;
}

TVariant::TVariant(const char* text) : TVariant(text != nullptr ? TVariant(std::string(text)) : nullptr) {}

TVariant::TVariant(std::u16string_view text) : FType(varUnicodeString), FValue(Utf16ToUtf8(text)) {}

TVariant::TVariant(const char16_t* text)
    : TVariant(text != nullptr ? TVariant(std::u16string_view(text)) : nullptr) {}

TVariant TVariant::WideString(std::string utf8) {
  TVariant result(std::move(utf8));
  result.FType = varWideString;
  return result;
}

TVariant TVariant::UnicodeString(std::string utf8) {
  TVariant result(std::move(utf8));
  result.FType = varUnicodeString;
  return result;
}

TVariant TVariant::Error(int32_t code) {
  TVariant result(code);
  result.FType = varError;
  return result;
}

TVariant TVariant::Array(std::vector<TVariant> elements) {
  const TVarBound bound{0, elements.size()};
  return Array({bound}, std::move(elements));
}

TVariant TVariant::Array(std::vector<TVarBound> bounds, std::vector<TVariant> elements) {
  uint64_t count = 1;
  for (const TVarBound& bound : bounds) count = CheckedMultiply(count, bound.Count);
  if (bounds.empty() || count != elements.size()) {
    throw ERangeError(Format("%u elements do not fill the bounds of the array", elements.size()));
  }
  TVariant result;
  result.FType = varArray;
  result.FValue = std::make_shared<const TVarArray>(TVarArray{std::move(bounds), std::move(elements)});
  return result;
}

const TVarArray& TVariant::AsArray() const {
  // A Variant that was moved from has lost its array.
  if (!IsArray() || !std::get<TSharedArray>(FValue)) RaiseCannotConvert("an array");
  return *std::get<TSharedArray>(FValue);
}

bool TVariant::operator==(const TVariant& other) const {
  return FType == other.FType && (IsArray() ? AsArray() == other.AsArray() : FValue == other.FValue);
}

bool TVariant::ToBoolean() const {
  if (!IsString()) return ToFloat() != 0;
  bool value = false;
  if (!TryParseBoolean(Trim(std::get<std::string>(FValue)), value)) RaiseCannotConvert("a Boolean");
  return value;
}

// Every 64-bit integer is exact in a long double, so one path serves integers and floats.
static_assert(std::numeric_limits<long double>::digits >= 64);

int64_t TVariant::ToInteger(int64_t min, int64_t max) const {
  if (const auto* exact = std::get_if<int64_t>(&FValue);
      exact && IsInteger() && *exact >= min && *exact <= max) {
    return *exact;
  }
  const long double value = std::rint(ToFloat());
  if (!(value >= min && value <= max)) RaiseCannotConvert(Format("an integer from %d to %d", min, max));
  return static_cast<int64_t>(value);
}

uint64_t TVariant::ToUInt64() const {
  const long double value = std::rint(ToFloat());
  if (!(value >= 0 && value <= UINT64_MAX)) RaiseCannotConvert("an unsigned 64-bit integer");
  return static_cast<uint64_t>(value);
}

long double TVariant::ToFloat() const {
  if (IsString()) {
    const std::string_view text = Trim(std::get<std::string>(FValue));
    if (int64_t value = 0; TryParseInt(text, value)) return value;
    if (uint64_t value = 0; TryParseInt(text, value)) return value;
    if (double value = 0; TryParseFloat(text, value)) return value;
  }
  if (FType == varUInt64) return std::get<uint64_t>(FValue);
  if (IsInteger()) return std::get<int64_t>(FValue);
  if (const auto* value = std::get_if<double>(&FValue)) return *value;
  if (const auto* value = std::get_if<bool>(&FValue)) return *value ? 1 : 0;
  if (const auto* value = std::get_if<TDateTime>(&FValue)) return value->Days;
  if (const auto* value = std::get_if<TCurrency>(&FValue)) {
    return static_cast<long double>(value->Scaled()) / TCurrency::Scale;
  }
  RaiseCannotConvert("a number");
}

TCurrency TVariant::ToCurrency() const {
  if (const auto* value = std::get_if<TCurrency>(&FValue)) return *value;
  if (IsString()) return TCurrency::Parse(Trim(std::get<std::string>(FValue)));
  try {
    return TCurrency::FromFloat(ToFloat());
  } catch (const ERangeError&) {
    RaiseCannotConvert("an amount of currency");
  }
}

TDateTime TVariant::ToDateTime() const {
  if (!IsString()) return {static_cast<double>(ToFloat())};
  const std::string_view text = Trim(std::get<std::string>(FValue));
  if (TDateTime value; TryParseDateTime(text, value)) return value;
  if (TTime value; TryParseTime(text, value)) return {value.Days};
  RaiseCannotConvert("a date or time");
}

std::string TVariant::ToText() const {
  if (IsString()) return std::get<std::string>(FValue);
  if (FType == varUInt64) return std::to_string(std::get<uint64_t>(FValue));
  if (IsInteger()) return std::to_string(std::get<int64_t>(FValue));
  if (const auto* value = std::get_if<double>(&FValue)) return FloatToText(*value);
  if (const auto* value = std::get_if<bool>(&FValue)) return *value ? "True" : "False";
  if (const auto* value = std::get_if<TDateTime>(&FValue)) return DateTimeToText(*value);
  if (const auto* value = std::get_if<TCurrency>(&FValue)) return value->ToString();
  RaiseCannotConvert("text");
}

// The value itself stays out of the message: it may be a secret.
void TVariant::RaiseCannotConvert(std::string_view target) const {
  throw EConvertError(Format("Cannot convert this Variant of type %d to %s", int{FType}, target));
}

std::ostream& operator<<(std::ostream& stream, const TVariant& value) {
  if (value.IsEmpty()) return stream << "empty";
  if (value.IsNull()) return stream << "null";
  if (value.Type() == varError) return stream << "error";
  if (value.IsString()) return stream << '"' << value.As<std::string>() << '"';
  if (!value.IsArray()) return stream << value.As<std::string>();
  size_t next = 0;
  PrintDimension(stream, value.AsArray(), 0, next);
  return stream;
}

}  // namespace kiv
