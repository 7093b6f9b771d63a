// The depth of the recursion is that of the JSON value, which the parser has bounded.

#include <kiv/reflect/objectjson.h>

#include <kiv/core/format.h>
#include <kiv/core/unicode.h>
#include <kiv/reflect/reflect.h>

namespace kiv {
namespace {

template <class T>
const T& Expect(const T* value, std::string_view what) {
  if (value == nullptr) throw EConvertError(Concat("Expected a JSON ", what));
  return *value;
}

TVariant ReadVariant(const TJsonValue& value) {
  if (value.is_null()) return nullptr;
  if (value.is_bool()) return value.get_bool();
  if (value.is_int64()) return value.get_int64();
  if (value.is_uint64()) return value.get_uint64();
  if (value.is_double()) return value.get_double();
  if (value.is_string()) return std::string_view(value.get_string());
  std::vector<TVariant> elements;
  for (const TJsonValue& element : Expect(value.if_array(), "value that is no object")) {
    elements.push_back(ReadVariant(element));
  }
  return TVariant::Array(std::move(elements));
}

int64_t ReadOrdinal(const TTypeInfo& type, const TJsonValue& value) {
  if (!value.is_string()) return Expect(value.if_int64(), "integer or name");
  const std::string_view name = value.get_string();
  if (const std::optional<int64_t> ordinal = type.EnumValue(name)) return *ordinal;
  throw EConvertError(Format("\"%s\" is no value of %s", name, type.Name()));
}

int64_t ReadCharacter(const TJsonValue& value) {
  const std::u16string text = Utf8ToUtf16(Expect(value.if_string(), "string"));
  if (text.size() > 1) throw EConvertError("Expected one character");
  return text[0];
}

TOrdinalSet ReadSet(const TTypeInfo& type, const TJsonValue& value) {
  TOrdinalSet set;
  for (const TJsonValue& element : Expect(value.if_array(), "array")) {
    const int64_t ordinal = ReadOrdinal(*type.Element, element);
    if (static_cast<uint64_t>(ordinal) >= type.Capacity)
      throw EConvertError(Format("The set cannot hold %d", ordinal));
    set.Include(static_cast<unsigned>(ordinal));
  }
  return set;
}

void ReadObjectProperty(const TJsonValue& value, TObject& object, const TMember& property) {
  TObject* held = property.GetObject(object);
  const TClass declared = property.Type().Class();
  const bool isComponent = detail::IsA<TComponent>(held) || declared->InheritsFrom(ClassOf<TComponent>());
  if (property.Type().IsPointer && isComponent) return;
  if (held != nullptr) return JsonToObject(value, *held);
  if (!property.IsWritable()) return;

  auto created = (declared == ClassOf<TStrings>() ? ClassOf<TStringList>() : declared)->CreateInstance();
  JsonToObject(value, *created);
  property.AdoptObject(object, std::move(created));
}

void ReadProperty(const TJsonValue& value, TObject& object, const TMember& property) {
  const TTypeInfo& type = property.Type();
  if (type.Kind == tkClass) return ReadObjectProperty(value, object, property);
  if (!property.IsWritable()) return;
  if (type.Kind == tkEnumeration) return property.SetOrdinal(object, ReadOrdinal(type, value));
  if (type.Kind == tkChar || type.Kind == tkWideChar)
    return property.SetOrdinal(object, ReadCharacter(value));
  if (type.Kind == tkSet) return property.SetSet(object, ReadSet(type, value));
  property.SetValue(object, ReadVariant(value));
}

void ReadProperties(const TJsonObject& members, TObject& object) {
  const TClass type = ClassOf(object);
  for (const auto& member : members) {
    const TMember* property = type->FindPublishedProperty(member.key());
    if (property == nullptr || member.value().is_null()) continue;
    try {
      ReadProperty(member.value(), object, *property);
    } catch (const EConvertError& error) {
      throw EConvertError(Format("%s.%s: %s", type->Name(), property->Name(), error.what()));
    }
    property->SetStored(object, true);
  }
}

// An item joins before it is filled, since its setters may look at the others.
void ReadCollection(const TJsonArray& items, TCollection& collection) {
  std::vector<std::unique_ptr<TCollectionItem>> old(collection.Count());
  for (size_t i = old.size(); i-- > 0;) old[i] = collection.Extract(i);
  try {
    for (const TJsonValue& item : items) JsonToObject(item, collection.AddItem(collection.CreateItem()));
  } catch (...) {
    collection.Clear();
    for (auto& item : old) collection.AddItem(std::move(item));
    throw;
  }
}

void ReadStrings(const TJsonArray& lines, TStrings& strings) {
  for (const TJsonValue& line : lines) Expect(line.if_string(), "string");
  strings.Clear();
  for (const TJsonValue& line : lines) strings.Add(line.get_string());
}

}  // namespace

void JsonToObject(const TJsonValue& value, TObject& object) {
  if (auto* collection = dynamic_cast<TCollection*>(&object)) {
    ReadCollection(Expect(value.if_array(), "array"), *collection);
  } else if (auto* strings = dynamic_cast<TStrings*>(&object)) {
    ReadStrings(Expect(value.if_array(), "array"), *strings);
  } else {
    ReadProperties(Expect(value.if_object(), "object"), object);
  }
}

}  // namespace kiv
