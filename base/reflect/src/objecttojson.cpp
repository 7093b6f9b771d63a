#include <kiv/reflect/objectjson.h>

#include <kiv/core/datetime.h>
#include <kiv/core/format.h>
#include <kiv/core/unicode.h>
#include <kiv/reflect/reflect.h>

namespace kiv {
namespace {

void CheckDepth(size_t depth) {
  if (depth >= MaxJsonDepth) {
    throw EJsonError(Format("The objects form a cycle, or are nested more than %u deep", MaxJsonDepth));
  }
}

TJsonValue Text(std::string_view text) { return TJsonValue(text); }

TJsonValue WriteVariant(const TVariant& value, size_t depth);

// Writes the elements of `dimension` and those below it, starting with `next`.
TJsonValue WriteDimension(const TVarArray& array, size_t dimension, size_t& next, size_t depth) {
  CheckDepth(depth);
  TJsonArray elements;
  for (size_t i = 0; i < array.Bounds[dimension].Count; ++i) {
    elements.push_back(dimension + 1 < array.Bounds.size()
                           ? WriteDimension(array, dimension + 1, next, depth + 1)
                           : WriteVariant(array.Elements[next++], depth + 1));
  }
  return elements;
}

TJsonValue WriteVariant(const TVariant& value, size_t depth) {
  if (value.IsEmpty() || value.IsNull()) return nullptr;
  if (value.Is<bool>()) return value.As<bool>();
  if (value.Is<uint64_t>()) return value.As<uint64_t>();
  if (value.IsInteger()) return value.As<int64_t>();
  if (value.Is<float>() || value.Is<double>()) return value.As<double>();
  if (!value.IsArray()) return Text(value.As<std::string>());
  size_t next = 0;
  return WriteDimension(value.AsArray(), 0, next, depth);
}

TJsonValue WriteOrdinal(const TTypeInfo& type, int64_t ordinal) {
  const std::string_view name = type.EnumName(ordinal);
  return name.empty() ? TJsonValue(ordinal) : Text(name);
}

TJsonValue WriteCharacter(int64_t ordinal) {
  return Text(ordinal == 0 ? "" : Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(ordinal))));
}

TJsonValue WriteSet(const TTypeInfo& type, const TOrdinalSet& set) {
  TJsonArray elements;
  for (const unsigned ordinal : set) elements.push_back(WriteOrdinal(*type.Element, ordinal));
  return elements;
}

TJsonValue WriteObject(const TObject& object, size_t depth);

TJsonValue WriteProperty(const TObject& object, const TMember& property, size_t depth) {
  const TTypeInfo& type = property.Type();
  if (!property.IsStored(object)) return nullptr;
  if (type.Kind == tkEnumeration) return WriteOrdinal(type, property.GetOrdinal(object));
  if (type.Kind == tkChar || type.Kind == tkWideChar) return WriteCharacter(property.GetOrdinal(object));
  if (type.Kind == tkSet) return WriteSet(type, property.GetSet(object));
  if (type.FloatType == TFloatType::Date) {
    const auto day = property.GetValue(object).As<TDateTime>();
    CheckWithinCalendar(day);  // DateOf would move it into the calendar.
    return Text(DateToText(DateOf(day)));
  }
  if (type.FloatType == TFloatType::Time)
    return Text(TimeToText(TimeOf(property.GetValue(object).As<TDateTime>())));
  if (type.Kind != tkClass) return WriteVariant(property.GetValue(object), depth);

  const TObject* held = property.GetObject(object);
  if (held == nullptr || (type.IsPointer && detail::IsA<TComponent>(held))) return nullptr;
  return WriteObject(*held, depth);
}

TJsonValue WriteObject(const TObject& object, size_t depth) {
  CheckDepth(depth);
  if (const auto* collection = dynamic_cast<const TCollection*>(&object)) {
    TJsonArray items;
    for (size_t i = 0; i < collection->Count(); ++i)
      items.push_back(WriteObject(collection->Item(i), depth + 1));
    return items;
  }
  if (const auto* strings = dynamic_cast<const TStrings*>(&object)) {
    TJsonArray lines;
    for (const std::string& line : *strings) lines.push_back(Text(line));
    return lines;
  }
  TJsonObject members;
  for (const TMember* property : ClassOf(object)->Properties()) {
    if (property->Visibility() != vcPublished) continue;
    AddMember(members, property->Name(), WriteProperty(object, *property, depth + 1));
  }
  return members;
}

}  // namespace

TJsonValue ObjectToJson(const TObject& object) { return WriteObject(object, 0); }

}  // namespace kiv
