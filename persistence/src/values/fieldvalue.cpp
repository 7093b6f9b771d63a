/*
 * Converts between object members, variants and query parameters, and checks that values fit their
 * columns. LedraReadFieldValue turns a member into a variant, with null taken from the member's
 * marks or from its nullable type, and LedraAssignVariant puts a variant into a parameter.
 * LedraCheckColumnValue then refuses text or numbers too large for the declared column and rounds
 * decimals to its scale. The variant comparison at the end decides what counts as a change, so the
 * form a member is read in must be the same each time.
 */
#include <ledra/fieldvalue.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <kiv/core/arithmetic.h>
#include <kiv/core/encoding.h>
#include <kiv/core/unicode.h>
#include <ledra/json.h>
#include <ledra/nullable.h>

namespace ledra {
namespace {

// Whether the member is text in a column of a size: a string, a char, or names under foAsString.
bool IsTextColumn(const TOPFieldMap& entry) {
  const TTypeKind kind = entry.PropertyKind();
  const bool isNames = (kind == tkEnumeration || kind == tkSet) && entry.Has(foAsString);
  return IsStringKind(kind) || kind == tkChar || kind == tkWideChar || isNames;
}

// The x87 format fills ten bytes; the rest is padding, with any content.
constexpr size_t ExtendedSize = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);

TVariant ObjectVariant(const TObject* held) {
  if (held == nullptr) return nullptr;
  std::string text = LedraObjectToText(*held);
  // String lists become plain text and other objects wide text, so the variant type tells the two
  // apart.
  return dynamic_cast<const TStrings*>(held) != nullptr ? TVariant(std::move(text))
                                                        : TVariant::WideString(std::move(text));
}

TVariant SetVariant(const TTypeInfo& type, const TOrdinalSet& set) {
  if (LedraIsLargeSet(type)) return type.SetToText(set);
  // The bits are read as a signed 32-bit number: a set with only element 31 gives -2147483648. A
  // large set goes as text instead.
  return int64_t{static_cast<int32_t>(set.Bits())};
}

// Of a member that is not null.
TVariant MemberVariant(const TObject& object, const TOPFieldMap& entry, const TMember& member) {
  // The order of the tests matters: special cases stand before the general kinds that may include
  // them.
  const TTypeKind kind = entry.PropertyKind();
  if (kind == tkBoolean && entry.MemberKind != omkProperty) return member.GetOrdinal(object) != 0;
  // Tested before the other ordinals, so that a value with the top bit set stays positive: an
  // ordinal of -1 is 18446744073709551615 here.
  if (kind == tkUInt64) return static_cast<uint64_t>(member.GetOrdinal(object));
  if (IsOrdinalKind(kind)) return member.GetOrdinal(object);
  if (kind == tkUnicodeString) return TVariant::WideString(member.GetText(object));
  if (IsStringKind(kind)) return member.GetText(object);
  // Taken as currency directly, without passing through a floating-point value.
  if (LedraFloatKind(entry) == fkCurrency) return member.GetCurrency(object);
  if (kind == tkFloat) return LedraFloatVariant(entry, member.GetFloat(object));
  if (kind == tkSet) return SetVariant(member.ValueType(), member.GetSet(object));
  if (kind == tkVariant) return member.GetValue(object);
  return kind == tkClass ? ObjectVariant(member.GetObject(object)) : TVariant();
}

// The length of a text column, as the DDL builder declares it.
size_t TextColumnLength(const TOPFieldMap& entry) {
  if (entry.MaxSize > 0) return static_cast<size_t>(entry.MaxSize);
  const TTypeKind kind = entry.PropertyKind();
  return kind == tkChar || kind == tkWideChar ? 1 : LedraDefaultTextLength;
}

// A DECIMAL(precision, scale) column, as the DDL builder declares one for a float with a size.
bool IsDecimalColumn(const TOPFieldMap& entry) {
  return entry.PropertyKind() == tkFloat && entry.MaxSize > 0 && !LedraIsNativeDateTime(entry);
}

// An integer column that is narrower than its member's type could be: a size up to 32767 makes a SMALLINT,
// and a larger one an INT, which is narrower than a uint32_t. A generated key has the column of its kind,
// whatever its size.
struct TIntegerColumn {
  std::string_view Type;
  int64_t Min = 0;
  int64_t Max = 0;
};
std::optional<TIntegerColumn> NarrowIntegerColumn(const TOPFieldMap& entry) {
  if (entry.PropertyKind() != tkInteger || entry.MaxSize <= 0) return std::nullopt;
  // Needs both flags: a key that is not generated still has the column of its size.
  if (entry.Options().ContainsAll({foInKey, foAutoInc})) return std::nullopt;
  // A size of 10 gives SMALLINT with -32768 to 32767. A size of 40000 gives a limit only for an
  // unsigned member, as a signed 32-bit one fits an INT anyway.
  if (entry.MaxSize <= INT16_MAX) return TIntegerColumn{"SMALLINT", INT16_MIN, INT16_MAX};
  if (LedraIsUnsigned32(entry)) return TIntegerColumn{"INT", INT32_MIN, INT32_MAX};
  return std::nullopt;
}

// Adds one to a string of decimal digits; "99" becomes "100".
void Increment(std::string& digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Counts the digits before the point, where the last `scale` characters are the fraction. Leading
// zeros do not count: "012345" with scale 2 has three, and "05" with scale 1 has none. There must
// be at least `scale` characters.
size_t IntegerDigits(std::string_view digits, size_t scale) {
  const std::string_view whole = digits.substr(0, digits.size() - scale);
  const size_t first = whole.find_first_not_of('0');
  return first == std::string_view::npos ? 0 : whole.size() - first;
}

// The double rounded to `scale` places, half away from zero, from the shortest decimal text that reads back
// as it: the text that the engines are sent or convert to. False if more than `wholeDigits` digits stand
// before the point then.
bool RoundDouble(double& value, size_t scale, size_t wholeDigits) {
  char text[400];  // The longest fixed text of a double, the smallest denormal, has 327 characters.
  const std::string_view fixed(
      text, std::to_chars(text, std::end(text), std::fabs(value), std::chars_format::fixed).ptr);
  const size_t point = std::min(fixed.find('.'), fixed.size());
  const std::string_view fraction = fixed.substr(std::min(point + 1, fixed.size()));
  // The digits are joined without the point, so that a carry runs from the fraction into the whole
  // part. 2.675 at scale 2 becomes "267", then "268", and so 2.68, though the binary value lies
  // just below the half.
  std::string digits(fixed.substr(0, point));
  digits.append(fraction.substr(0, scale));
  // Pads a short fraction, so that exactly `scale` digits follow the point: 5 at scale 2 becomes
  // "500".
  digits.append(scale - std::min(scale, fraction.size()), '0');
  if (fraction.size() > scale && fraction[scale] >= '5') Increment(digits);
  // Counted after rounding, as a carry can add a digit: 9.996 at scale 2 gives "1000", which has
  // two whole digits. The caller's value is still untouched here.
  if (IntegerDigits(digits, scale) > wholeDigits) return false;
  digits.insert(digits.size() - scale, ".");
  double rounded = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
  // The text was made from the absolute value, which also makes the rounding symmetric around
  // zero.
  value = std::copysign(rounded, value);
  return true;
}

// The same for ten-thousandths.
bool RoundScaled(int64_t& scaled, size_t scale, size_t wholeDigits) {
  const bool isNegative = scaled < 0;
  // Negated as unsigned, since the smallest int64_t has no positive counterpart.
  uint64_t magnitude = isNegative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  if (scale < 4) {
    // The weight of the last kept place in ten-thousandths. At scale 2 the unit is 100: 12345 has
    // a rest of 45 and becomes 12300, while 12350 becomes 12400.
    const uint64_t unit = scale == 0 ? 10'000 : scale == 1 ? 1'000 : scale == 2 ? 100 : 10;
    const uint64_t rest = magnitude % unit;
    magnitude -= rest;
    if (rest * 2 >= unit) magnitude += unit;
  }
  // Rounding up may pass the int64_t range, whose negative side reaches one further.
  if (magnitude > uint64_t{INT64_MAX} + (isNegative ? 1 : 0) ||
      IntegerDigits(std::to_string(magnitude / 10'000), 0) > wholeDigits)
    return false;
  scaled = isNegative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool FitDecimal(const TOPFieldMap& entry, TParam& param, bool decimalHoldsNaN) {
  // The scale is held between zero and the precision, so the subtraction below cannot wrap.
  // MaxSize 5 with MinSize 2 leaves three whole digits.
  const auto scale = static_cast<size_t>(std::clamp(entry.MinSize, 0, entry.MaxSize));
  const size_t wholeDigits = static_cast<size_t>(entry.MaxSize) - scale;
  switch (param.DataType()) {
    case ftFloat: {
      double value = param.AsFloat();
      // Whether a decimal column takes NaN is up to the caller; an infinity is refused in either
      // case.
      if (std::isnan(value)) return decimalHoldsNaN;
      if (std::isinf(value) || !RoundDouble(value, scale, wholeDigits)) return false;
      param.SetAsFloat(value);
      return true;
    }
    case ftCurrency: {
      int64_t scaled = param.AsCurrency().Scaled();
      if (!RoundScaled(scaled, scale, wholeDigits)) return false;
      param.SetAsCurrency(TCurrency::FromScaled(scaled));
      return true;
    }
    case ftInteger:
    case ftLargeInt: {
      // An integer has no fraction to round, so only its digit count is checked and the parameter
      // stays as it is.
      const int64_t value = param.AsLargeInt();
      return IntegerDigits(std::to_string(value < 0 ? 0 - static_cast<uint64_t>(value) : value), 0) <=
             wholeDigits;
    }
    default:
      return true;
  }
}

}  // namespace

bool LedraIsUnsigned32(const TOPFieldMap& entry) {
  // Told by the upper bound in the type information, as the kind is the same for signed and
  // unsigned 32-bit types.
  return entry.PropertyKind() == tkInteger && entry.TypeInfo() != nullptr &&
         entry.TypeInfo()->Max == UINT32_MAX;
}

bool LedraIsWideOrdinal(const TOPFieldMap& entry) {
  return entry.PropertyKind() == tkInt64 || entry.PropertyKind() == tkUInt64 || LedraIsUnsigned32(entry);
}

int64_t LedraCheckQWord(int64_t value) {
  // The value is an unsigned 64-bit number in signed form, so a negative one stands for 2^63 or
  // more. The message shows the unsigned number: -1 appears as 18446744073709551615.
  if (value < 0) throw ELedra(Format(SErrQWordOutOfRange, static_cast<uint64_t>(value)));
  return value;
}

bool LedraIsFixedText(const TOPFieldMap& entry) {
  const TTypeKind kind = entry.PropertyKind();
  const bool isChar = kind == tkChar || kind == tkWideChar;
  // A single character without a declared size has a fixed length of one. Other text is fixed only
  // if its smallest and largest sizes are equal.
  if (isChar && entry.MaxSize == 0) return true;
  return (IsStringKind(kind) || isChar) && entry.MaxSize > 0 && entry.MinSize == entry.MaxSize;
}

size_t LedraOversizedText(const TOPFieldMap& entry, const TParam& param) {
  const std::string_view text = param.View();
  const size_t column = TextColumnLength(entry);
  // Text never has more characters than bytes, so the count below is needed only if the bytes
  // exceed the column.
  if (text.size() <= column || !IsTextColumn(entry)) return 0;
  const auto length =
      static_cast<size_t>(std::ranges::count_if(text, [](char c) { return !IsUtf8Continuation(c); }));
  // The length is in code points: six bytes that make three two-byte letters fit a column of
  // three. Zero means that the text fits.
  return length > column ? length : 0;
}

std::string LedraFitNumber(const TOPFieldMap& entry, TParam& param, bool decimalHoldsNaN) {
  if (param.IsNull()) return {};
  // The result is empty if the number fits, and names the column type if not: 40000 for a SMALLINT
  // column returns "SMALLINT".
  if (const std::optional<TIntegerColumn> column = NarrowIntegerColumn(entry)) {
    const bool isInteger = param.DataType() == ftInteger || param.DataType() == ftLargeInt;
    // A parameter of another type is not checked against the integer range; the zero passes both
    // limits.
    const int64_t value = isInteger ? param.AsLargeInt() : 0;
    return value < column->Min || value > column->Max ? std::string(column->Type) : "";
  }
  // FitDecimal also rounds the parameter in place, so a value that fits can still change here.
  if (!IsDecimalColumn(entry) || FitDecimal(entry, param, decimalHoldsNaN)) return {};
  return Format("DECIMAL(%d,%d)", entry.MaxSize, entry.MinSize);
}

void LedraCheckColumnValue(const TOPBaseComponent& raiser, std::string_view method, const TObject& object,
                           const TOPFieldMap& entry, TParam& param, bool decimalHoldsNaN) {
  if (const size_t length = LedraOversizedText(entry, param)) {
    raiser.RaiseError(method, SErrTextTooLong, entry.PropertyName(), object.ClassName(), length,
                      TextColumnLength(entry));
  }
  // A number that does not fit is left as it was.
  const std::string column = LedraFitNumber(entry, param, decimalHoldsNaN);
  if (!column.empty()) {
    raiser.RaiseError(method, SErrValueDoesNotFit, entry.PropertyName(), object.ClassName(), param.AsString(),
                      column);
  }
}

std::string LedraCharToText(TTypeKind kind, int64_t ordinal) {
  std::string text;
  // Ordinal 0 becomes empty text, which LedraTextToChar turns back into 0. The mask keeps only the
  // bits that a char of this kind has.
  if (ordinal != 0) AppendUtf8(text, static_cast<char32_t>(ordinal & (kind == tkChar ? 0xFF : 0xFFFF)));
  return text;
}

int64_t LedraTextToChar(TTypeKind kind, const TField& field) {
  const char16_t first = Utf8ToUtf16(field.AsString())[0];  // The terminating NUL of empty text.
  // A code unit above 0xFF has no place in a one-byte char and becomes a question mark.
  return kind == tkChar && first > 0xFF ? '?' : first;
}

void LedraAssignVariant(const TVariant& value, TParam& param) {
  switch (value.Type()) {
    case varEmpty:
    case varNull:
      return param.Clear();
    case varInt8:
    case varUInt8:
    case varInt16:
    case varUInt16:
    case varInt32:
      return param.SetAsInteger(value.As<int32_t>());
    // varUInt32 is kept out of this group because its upper half exceeds int32_t.
    case varUInt32:
    case varInt64:
      return param.SetAsLargeInt(value.As<int64_t>());
    case varUInt64:
      // Parameters hold signed 64-bit integers, so a value from 2^63 up raises instead of turning
      // negative.
      return param.SetAsLargeInt(LedraCheckQWord(static_cast<int64_t>(value.As<uint64_t>())));
    case varSingle:
    case varDouble:
      return param.SetAsFloat(value.As<double>());
    case varCurrency:
      return param.SetAsCurrency(value.As<TCurrency>());
    case varDate:
      return param.SetAsDateTime(value.As<TDateTime>());
    case varBoolean:
      return param.SetAsBoolean(value.As<bool>());
    case varString:
    case varWideString:
    case varUnicodeString:
      return param.SetAsString(value.As<std::string>());
    default:
      // Reached by error values too, so a member that could not be read does not end up as a null
      // parameter.
      throw ELedra(Format(SErrUnsupportedVariantParam, int{value.Type()}));
  }
}

void LedraAssignVarRec(const TVarRec& value, TParam& param) {
  if (value.Kind != vtValue) throw ELedra(Format(SErrUnsupportedVarRecParam, int{value.Kind}));
  LedraAssignVariant(value.Value, param);
}

bool LedraIsPropNull(const TObject* object, std::string_view name, const TMember* propInfo, bool nullable) {
  if (!nullable || object == nullptr) return false;
  // The object's own null marks decide if it has them. Otherwise a property that is not stored
  // counts as null.
  if (const auto* marks = dynamic_cast<const ILedraNullable*>(object)) return marks->IsNull(name);
  return propInfo != nullptr && !propInfo->IsStored(*object);
}

bool LedraIsFieldNull(const TObject& object, const TOPFieldMap& entry) {
  if (entry.MemberKind == omkProperty) {
    return LedraIsPropNull(&object, entry.PropertyName(), entry.PropInfo, entry.Has(foNullable));
  }
  TVariant value;
  // A member that cannot be read counts as not null. The call does not recurse without end,
  // because LedraReadFieldValue comes back here only for properties, which are handled above.
  return LedraIsNullableMember(entry) && LedraReadFieldValue(object, entry, value) && value.IsNull();
}

bool LedraSetPropNull(TObject& object, std::string_view name, const TMember* propInfo, bool isNull) {
  auto* marks = dynamic_cast<ILedraNullable*>(&object);
  // Without null marks the stored state carries the null; false tells the caller that it could not
  // be set.
  if (marks == nullptr) return propInfo != nullptr && propInfo->SetStored(object, !isNull);
  if (isNull) {
    marks->SetNull(name);
  } else {
    marks->ClearNull(name);
  }
  return true;
}

TVariant LedraFloatVariant(const TOPFieldMap& entry, long double value) {
  switch (LedraFloatKind(entry)) {
    case fkExtended:
      // A double would lose precision, so the raw bytes are kept as hexadecimal text, without the
      // padding, which could differ between equal values.
      return UpperCase(EncodeHex({reinterpret_cast<const uint8_t*>(&value), ExtendedSize}));
    case fkComp:
      return Trunc<int64_t>(value);
    case fkCurrency:
      return TCurrency::FromFloat(value);
    default:
      return static_cast<double>(value);
  }
}

bool LedraReadFieldValue(const TObject& object, const TOPFieldMap& entry, TVariant& value) {
  value = {};
  if (entry.MemberKind != omkProperty) {
    // Members other than properties need a reader in this hook; with none set, they count as
    // unreadable.
    return LedraNullableMemberReader != nullptr && LedraNullableMemberReader(object, entry, value);
  }
  const TMember* property = entry.FindMember(object);
  // False means unreadable, which differs from a null value returned with true.
  if (property == nullptr || property->Type().IsStream) return false;
  value = LedraIsFieldNull(object, entry) ? nullptr : MemberVariant(object, entry, *property);
  return true;
}

bool ExtRTTINullableMemberReader(const TObject& object, const TOPFieldMap& entry, TVariant& value) {
  value = {};
  const TMember* field = entry.RttiMember;
  // The kind is checked here, so an unsupported type is reported as unreadable instead of yielding
  // an empty variant.
  if (field == nullptr || field->Type().IsStream || !IsSupportedTypeKind(entry.PropertyKind())) return false;
  value = field->IsNull(object) ? nullptr : MemberVariant(object, entry, *field);
  return true;
}

bool LedraSameVariant(const TVariant& a, const TVariant& b) {
  // An error value differs even from an equal one, which makes an unreadable member count as
  // changed.
  return a.IsArray() ? SameVariantArray(a, b) : a.Type() != varError && a == b;
}

bool SameVariantArray(const TVariant& a, const TVariant& b) {
  if (!a.IsArray() || !b.IsArray()) return false;
  const TVarArray& left = a.AsArray();
  const TVarArray& right = b.AsArray();
  // Arrays with more than one dimension are not compared and count as different. Bounds must match
  // as well as elements, and elements go through LedraSameVariant, so nested arrays and errors
  // follow the same rules.
  return left.Bounds.size() == 1 && left.Bounds == right.Bounds &&
         std::ranges::equal(left.Elements, right.Elements, LedraSameVariant);
}

}  // namespace ledra
