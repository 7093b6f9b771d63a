#pragma once

#include <string_view>

#include <ledra/registry.h>

namespace ledra {

// Maps each published property to a column of its name.
//
// Enumerations and sets are stored as numbers, or by name with foAsString, which a set of more than 32
// elements needs. A Variant is stored as in <ledra/variants.h>, and an object as in <ledra/json.h>; a stream
// cannot be stored. NULL gives a property its empty value, and empties a string list or a collection. A
// property is nullable if its class implements ILedraNullable or it has a stored flag.
//
// Raises EFieldMap for what it cannot map, and EConvertError for a value that its member cannot hold.
class TRTTIPersister : public TOPPersister {
 public:
  void PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) override;
  bool ApplyProperty(TObject& object, const TOPFieldMap& entry, const TField& field) override;
  bool PersistProperty(const TObject& object, const TOPFieldMap& entry, TParam& param) override;

 protected:
  [[noreturn]] void RaiseError(std::string_view method, std::string_view text,
                               const auto&... arguments) const {
    LedraRaiseError<EFieldMap>(ClassName(), method, text, arguments...);
  }

  // Returns `isSupported`, but raises rather than return false unless the field map skips such members.
  bool CanMap(const TMember& member, bool isSupported, const TOPFieldMapList& fieldMap) const;

  static bool ClassHasNullableIntf(TClass type);
  static TOPFieldMap& AddProperty(TOPFieldMapList& fieldMap, const TMember& property, std::string_view column,
                                  bool hasNullableIntf);

  // Raises for a set that is too large for the number that it is to be stored as.
  void CheckSetSize(std::string_view method, const TOPFieldMap& entry, const TMember& member,
                    TClass type) const;

  // The transfer for properties, fields and nullables alike, leaving null marks aside.
  void ApplyValue(TObject& object, const TOPFieldMap& entry, const TField& field) const;
  void PersistValue(const TObject& object, const TOPFieldMap& entry, TParam& param) const;

 private:
  const TMember& SupportedMember(std::string_view method, const TObject& object,
                                 const TOPFieldMap& entry) const;
  static void ApplyNullValue(TObject& object, const TOPFieldMap& entry, const TMember& member);
  int64_t ReadEnumValue(const TOPFieldMap& entry, const TMember& member, const TField& field) const;
  void ApplyObjectValue(TObject& object, const TOPFieldMap& entry, const TMember& member,
                        const TField& field) const;
};

}  // namespace ledra
