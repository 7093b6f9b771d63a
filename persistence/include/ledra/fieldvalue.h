// Moving one value between a mapped member, a Variant, an argument and an SQL parameter; and null marks.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/reflect/varrec.h>
#include <ledra/fields.h>
#include <ledra/types.h>

namespace ledra {

// The kinds that a nullable may hold; and those that any other member may be, which adds sets, Variants and
// objects.
constexpr bool IsSupportedNullableKind(TTypeKind kind) {
  return IsOrdinalKind(kind) || kind == tkFloat || IsStringKind(kind);
}
constexpr bool IsSupportedTypeKind(TTypeKind kind) {
  return IsSupportedNullableKind(kind) || kind == tkSet || kind == tkVariant || kind == tkClass;
}

bool LedraIsUnsigned32(const TOPFieldMap& entry);

// Whether the member needs a 64-bit column.
bool LedraIsWideOrdinal(const TOPFieldMap& entry);

// Whether a type is a set that does not fit a 32-bit column.
inline bool LedraIsLargeSet(const TTypeInfo& type) { return type.Kind == tkSet && type.Capacity > 32; }

// Returns the bits of a uint64_t, or raises ELedra if it lies above INT64_MAX, where they read as negative.
int64_t LedraCheckQWord(int64_t value);

// Whether it is text of a fixed size (MinSize equal to MaxSize, or a char without a size), whose column pads
// it with spaces.
bool LedraIsFixedText(const TOPFieldMap& entry);

// The length of the column that the DDL builder gives text without a size.
inline constexpr int LedraDefaultTextLength = 255;

// The length in characters (code points) of a parameter's text where it is longer than its member's column
// (its size, or LedraDefaultTextLength), which a write must refuse; else 0. SQLite would keep all of it, and
// the other engines would drop excess trailing spaces unasked.
size_t LedraOversizedText(const TOPFieldMap& entry, const TParam& param);

// Brings a number to the column that its member declares, as every engine then holds it: a fraction to the
// scale of its DECIMAL, rounded half away from zero. Returns the column's type where it cannot hold the
// number, else empty text: a number beyond the digits of its DECIMAL or the range of its SMALLINT or INT, an
// infinity in a DECIMAL, or NaN there unless `decimalHoldsNaN`. SQLite would keep all of these, and the other
// engines would round, cut or refuse them each by its own rule.
std::string LedraFitNumber(const TOPFieldMap& entry, TParam& param, bool decimalHoldsNaN);

// Both of the above for a value bound to be written: raises through `raiser` for `method` what the column
// cannot hold.
void LedraCheckColumnValue(const TOPBaseComponent& raiser, std::string_view method, const TObject& object,
                           const TOPFieldMap& entry, TParam& param, bool decimalHoldsNaN);

// A character as its column holds it, with NUL as empty text. A char stands for U+0000 to U+00FF, and takes
// "?" for anything beyond.
std::string LedraCharToText(TTypeKind kind, int64_t ordinal);
int64_t LedraTextToChar(TTypeKind kind, const TField& field);

// Empty and null give NULL. Raises ELedra for an array, an error, a pointer or a uint64_t above INT64_MAX.
void LedraAssignVariant(const TVariant& value, TParam& param);
void LedraAssignVarRec(const TVarRec& value, TParam& param);

inline bool LedraIsNullableMember(const TOPFieldMap& entry) { return entry.MemberKind == omkNullableRecord; }

// A nullable property is null if its object's ILedraNullable says so or, without that, if it is not stored.
// `propInfo` may be null.
bool LedraIsPropNull(const TObject* object, std::string_view name, const TMember* propInfo, bool nullable);

// The same for any entry. A field that is no TNullable is never null.
bool LedraIsFieldNull(const TObject& object, const TOPFieldMap& entry);

// Sets or clears a property's mark. False if it has neither an ILedraNullable nor a stored flag to take it.
bool LedraSetPropNull(TObject& object, std::string_view name, const TMember* propInfo, bool isNull);

// A float as a Variant that loses nothing: a long double as the 20 hexadecimal digits of its bytes.
TVariant LedraFloatVariant(const TOPFieldMap& entry, long double value);

// The member as a Variant that changes whenever its column would: ordinals and small sets as varInt64,
// objects and large sets as text. False if there is no such member, or it is a stream. A property of a kind
// that cannot be mapped reads as empty.
bool LedraReadFieldValue(const TObject& object, const TOPFieldMap& entry, TVariant& value);

// The same for entries that are no properties. The two functions above go through the hook, and find such
// members not null and unreadable while it is null.
bool ExtRTTINullableMemberReader(const TObject& object, const TOPFieldMap& entry, TVariant& value);
using TLedraNullableMemberReader = bool (*)(const TObject& object, const TOPFieldMap& entry, TVariant& value);
inline constinit TLedraNullableMemberReader LedraNullableMemberReader = ExtRTTINullableMemberReader;

// Whether a member counts as unchanged: the same type and value. Errors, and arrays of several dimensions,
// equal nothing.
bool LedraSameVariant(const TVariant& a, const TVariant& b);
bool SameVariantArray(const TVariant& a, const TVariant& b);

}  // namespace ledra
