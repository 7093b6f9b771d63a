/*
 * Converts objects to text and back, using one shared serializer that is created on first use
 * unless another was set before. The two functions at the end choose the format: string lists
 * travel as plain text, while other objects go through the shared serializer as whatever it
 * writes. The default one writes indented JSON and reports a failed conversion as ELedraJson.
 */
#include <ledra/json.h>

#include <kiv/core/collection.h>
#include <kiv/core/stringlist.h>
#include <kiv/reflect/objectjson.h>
#include <ledra/singleton.h>

namespace ledra {
namespace {

// Guarded by the singleton lock; emptied at shutdown, never destroyed.
std::shared_ptr<IOPSerializer>& SharedSerializer() {
  static auto* const serializer = new std::shared_ptr<IOPSerializer>;
  return *serializer;
}

void ReleaseSerializer() { SharedSerializer().reset(); }

std::string_view JsonClassName(const TJsonValue& value) {
  if (value.is_object()) return "TJSONObject";
  if (value.is_array()) return "TJSONArray";
  if (value.is_string()) return "TJSONString";
  if (value.is_bool()) return "TJSONBoolean";
  return value.is_null() ? "TJSONNull" : "TJSONNumber";
}

}  // namespace

std::string TJsonRttiSerializer::Serialize(const TObject* object) {
  if (object == nullptr) LedraRaiseError<ELedraJson>(ClassName(), "Serialize", SErrSerializeNilObject);
  try {
    return JsonText(ObjectToJson(*object), {.Indent = 2});
  } catch (const EJsonError& error) {
    LedraRaiseError<ELedraJson>(ClassName(), "Serialize", error.what());
  } catch (const EConvertError& error) {  // Such as a date that no text names.
    LedraRaiseError<ELedraJson>(ClassName(), "Serialize", error.what());
  }
}

void TJsonRttiSerializer::Deserialize(std::string_view text, TObject* object) {
  const auto raise = [&](const auto&... message) {
    LedraRaiseError<ELedraJson>(ClassName(), "Deserialize", message...);
  };
  if (object == nullptr) return raise(SErrDeserializeNilObject);
  auto* collection = dynamic_cast<TCollection*>(object);
  // Empty text is not an error: it empties a collection and leaves an object of another kind as it
  // was.
  if (text.empty()) {
    if (collection != nullptr) collection->Clear();
    return;
  }

  std::optional<TJsonValue> value;
  try {
    value = ParseJson(text);
  } catch (const EJsonError& error) {
    return raise(SErrDeserializeInvalidJSON, error.what());
  }
  if (!value) return raise(SErrDeserializeInvalidJSON, "result is nil");

  // The root is compared with the target before anything is written, so "[]" for a plain object
  // raises the mismatch and changes nothing.
  const bool isList = collection != nullptr || dynamic_cast<TStrings*>(object) != nullptr;
  const std::string_view expected = isList ? "TJSONArray" : "TJSONObject";
  if (JsonClassName(*value) != expected)
    return raise(SErrDeserializeTypeMismatch, expected, JsonClassName(*value));
  JsonToObject(*value, *object);
}

std::shared_ptr<IOPSerializer> OPSerializer() {
  const std::lock_guard lock(LedraSingletonLock());
  // SetOPSerializer takes the same lock again, so the lock must be one that its holder can take
  // twice.
  if (!SharedSerializer()) SetOPSerializer(std::make_shared<TJsonRttiSerializer>());
  // The copy is made under the lock and keeps the serializer alive for the caller if another
  // thread replaces it.
  return SharedSerializer();
}

void SetOPSerializer(std::shared_ptr<IOPSerializer> serializer) {
  const std::lock_guard lock(LedraSingletonLock());
  SharedSerializer() = std::move(serializer);
  LedraAtShutdown(ssFactory, ReleaseSerializer);
}

std::string LedraObjectToText(const TObject& object) {
  const auto* strings = dynamic_cast<const TStrings*>(&object);
  return strings != nullptr ? strings->Text() : OPSerializer()->Serialize(&object);
}

void LedraTextToObject(std::string_view text, TObject& object) {
  // Must make the same choice as LedraObjectToText, or a list written as lines would be read as
  // JSON.
  if (auto* strings = dynamic_cast<TStrings*>(&object)) return strings->SetText(text);
  OPSerializer()->Deserialize(text, &object);
}

}  // namespace ledra
