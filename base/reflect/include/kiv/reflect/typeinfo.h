// What is known at run time about the type of a member. TypeOf<T>() in <kiv/reflect/typeof.h> gives it.

#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <kiv/core/errors.h>
#include <kiv/core/object.h>
#include <kiv/core/set.h>

namespace kiv {

// A class as a value. There is one descriptor for each class, so compare the pointers.
using TClass = const TClassInfo*;

enum TTypeKind : uint8_t {
  tkUnknown,        // No type has been given.
  tkInteger,        // Up to 32 bits, signed or not.
  tkInt64,          // int64_t
  tkUInt64,         // uint64_t
  tkBoolean,        // bool
  tkChar,           // char
  tkWideChar,       // char16_t
  tkEnumeration,    // Any enum.
  tkSet,            // TSet, of at most 256 elements.
  tkFloat,          // See TFloatType.
  tkShortString,    // TShortString
  tkString,         // std::string
  tkUnicodeString,  // std::u16string
  tkVariant,        // TVariant
  tkClass,          // A TObject or a TStream: embedded, or behind a std::unique_ptr or a plain pointer.
  tkNullable,       // A type that declares TNullablePayload.
  tkLazy,           // A descendant of TLazyBase.
  tkRecord,         // Any other aggregate.
  tkOther,
};

// float, double, long double, TComp, TCurrency, TDateTime, TDate and TTime.
enum class TFloatType : uint8_t { None, Single, Double, Extended, Comp, Currency, DateTime, Date, Time };

// The name of the enumerator: "tkInteger".
std::string_view TypeKindName(TTypeKind kind);

constexpr bool IsIntegerKind(TTypeKind kind) { return kind >= tkInteger && kind <= tkUInt64; }
constexpr bool IsOrdinalKind(TTypeKind kind) { return kind >= tkInteger && kind <= tkEnumeration; }
constexpr bool IsStringKind(TTypeKind kind) { return kind >= tkShortString && kind <= tkUnicodeString; }

// The elements of a set of any type, by their ordinals.
inline constexpr size_t MaxSetCapacity = 256;
using TOrdinalSet = TSet<unsigned, MaxSetCapacity>;

// The text of a set has a number that the set cannot hold.
class ESetElementError : public EConvertError {
 public:
  ESetElementError(const std::string& message, std::string_view element)
      : EConvertError(message), Element(element) {}

  std::string Element;  // As it stood between the commas.
};

// The base of types that load an object when it is first read. A descendant declares the object's class as
// TLazyTarget.
class TLazyBase {};

struct TEnumName {
  int64_t Ordinal = 0;
  std::string Name;
};

// There is one for each type. It never changes and is never destroyed.
struct TTypeInfo {
  const std::type_info* Id = nullptr;
  TTypeKind Kind = tkOther;
  TFloatType FloatType = TFloatType::None;
  size_t Size = 0;  // In bytes.

  // The range of an ordinal type, as far as int64_t reaches. That of an enumeration with names runs from its
  // lowest to its highest value, and includes 0.
  int64_t Min = 0;
  int64_t Max = 0;
  bool IsSigned = false;

  size_t Capacity = 0;                 // The bytes of a short string; the possible elements of a set.
  const TTypeInfo* Element = nullptr;  // Of a set; the payload of a nullable.
  std::vector<TEnumName> Names;        // Of an enumeration.
  bool IsStream = false;               // Of tkClass: it holds a TStream, which is no TObject.
  bool IsPointer = false;              // Of tkClass: a plain pointer.

  // The type's name without what encloses it.
  std::string Name() const { return UnqualifiedTypeName(*Id); }

  // The class that is declared for tkClass and tkLazy; null for a stream and for the other kinds.
  TClass Class() const { return Operations.Class != nullptr ? Operations.Class() : nullptr; }

  // The name of a value, or empty; the value of a name in any case, or none.
  std::string_view EnumName(int64_t ordinal) const;
  std::optional<int64_t> EnumValue(std::string_view name) const;

  // "[opFast,opQuiet]", or "[1,5,7]" where the elements are no enumeration. Reading does without the brackets
  // and allows blanks. Both raise EConvertError for an element that the set's type lacks.
  std::string SetToText(const TOrdinalSet& set) const;
  TOrdinalSet TextToSet(std::string_view text) const;

  // What TMember cannot do without knowing the type. Those that make no sense for it are null.
  struct TOperations {
    TClass (*Class)() = nullptr;  // A function, so that a class can have members of its own class.
    TObject* (*Object)(void* holder) = nullptr;
    bool (*CanHold)(const TObject& object) = nullptr;
    bool (*HasValue)(const void* nullable) = nullptr;
    void* (*Inner)(void* value) = nullptr;  // The payload (made present), the TLazyBase, or the std::string.
    void (*Reset)(void* value) = nullptr;
    std::any (*Copy)(const void* value) = nullptr;
    void (*Assign)(void* value, const std::any& copy) = nullptr;
    bool (*Equal)(const std::any& a, const std::any& b) = nullptr;
  } Operations;
};

// A copy of a member's value, of the member's own type.
struct TTypedValue {
  const TTypeInfo* Type = nullptr;
  std::any Data;

  bool IsEmpty() const { return !Data.has_value(); }

  // Values of different types differ. Two nullables without a value are equal whatever their payloads. Values
  // of tkOther are equal only if both hold nothing, and records only by an operator== of their own.
  bool operator==(const TTypedValue& other) const;
};

}  // namespace kiv
