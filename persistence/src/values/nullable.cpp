/*
 * Raises the error for a null that is converted to a plain type, and keeps the names of an
 * object's null properties in a set, where an absent name means not null.
 */
#include <ledra/nullable.h>

namespace ledra {

void RaiseNullValue(const std::type_info& payload) {
  const std::pair<const std::type_info&, const char*> names[] = {
      {typeid(int32_t), "LongInt"}, {typeid(int64_t), "Int64"}, {typeid(std::string), "AnsiString"},
      {typeid(double), "Double"},   {typeid(bool), "Boolean"},
  };
  // The table wins over the C++ name, so int32_t is reported as LongInt; a type outside it keeps
  // its unqualified name.
  std::string name = UnqualifiedTypeName(payload);
  for (const auto& [type, known] : names) {
    if (type == payload) name = known;
  }
  throw EConvertError(Format(SErrCannotConvertNullToType, name));
}

bool TLedraNullableObject::IsNull(std::string_view propertyName) const {
  return FNullNames.contains(propertyName);
}

void TLedraNullableObject::SetNull(std::string_view propertyName) { FNullNames.emplace(propertyName); }

void TLedraNullableObject::ClearNull(std::string_view propertyName) {
  if (const auto found = FNullNames.find(propertyName); found != FNullNames.end()) FNullNames.erase(found);
}

}  // namespace ledra
