// Mappings as JSON documents, instead of attributes or on top of them. For one thread at a time.
//
//   { "version": 1,
//     "classes": {
//       "TOrder": {
//         "table": "orders", "pkConstraint": "pk_orders",
//         "fields": {
//           "Title": { "column": "title", "options": ["foInSelect", "foInInsert"], "sequence": "",
//                      "minSize": 0, "maxSize": 100, "default": "none" },
//           "Draft": { "skip": true } },
//         "indexes": [ { "name": "ix_title", "fields": ["Title"] } ],
//         "relations": [ { "parent": "shop.TCustomer", "foreignKey": "CustomerId",
//                          "constraint": "fk_customer", "dbCascade": true, "listProperty": "Orders" } ] } },
//     "manyToMany": [ { "classA": "TOrder", "classB": "TTag", "junctionTable": "order_tags",
//                       "foreignKeyA": "order_id", "foreignKeyB": "tag_id", "dbCascade": true,
//                       "listPropertyA": "Tags", "listPropertyB": "Orders" } ] }
//
// What is left out stays as it is, and an unknown key is an error. "options" and "indexes" replace what was
// there. Once some "options" hold foInKey, the properties that "fields" does not name leave the key.

#pragma once

#include <memory>
#include <string_view>

#include <kiv/core/stream.h>
#include <ledra/m2m.h>
#include <ledra/registry.h>

namespace ledra {

class ELedraMapping : public ELedra {
 public:
  using ELedra::ELedra;
};

class TMappingDocument;

// Applies a document to the classes that are registered, and as the registry's listener to those that follow.
class TOPJSONMapping : public TComponent, public IOPRegistrationListener {
 public:
  explicit TOPJSONMapping(TComponent* owner = nullptr);
  ~TOPJSONMapping() override;

  // The one that was set, or the shared one. After setting another, the mapping listens to none until it
  // loads.
  TOPRegistry& Registry() const { return FRegistry ? *FRegistry : OPRegistry(); }
  void SetRegistry(TOPRegistry* registry);

  // The one that was set; otherwise the shared one, or null where a Registry was set.
  TOPManyToManyRegistry* M2MRegistry() const;
  void SetM2MRegistry(TOPManyToManyRegistry* registry) { FM2MRegistry.Reset(registry); }

  // With a persister class, the classes of the document that are not registered yet are registered, for which
  // kiv::RegisterClass must have made them known; and every relation and link must find its classes. Without
  // one, they wait for their classes. Raises ELedraMapping for a faulty document; what was applied before
  // stays so.
  void LoadFromStream(TStream& stream, TOPPersisterClass persisterClass = nullptr);
  void LoadFromFile(std::string_view path, TOPPersisterClass persisterClass = nullptr);

  // Writes all that is registered. After a failure, a file is as it was.
  void SaveToStream(TStream& stream) const;
  void SaveToFile(std::string_view path) const;

  void ClassRegistering(TPersisterDef& def) override;
  void ClassRegistered(TPersisterDef& def) override;

 private:
  void Unhook();

  TComponentLink<TOPRegistry> FRegistry;
  TComponentLink<TOPManyToManyRegistry> FM2MRegistry;
  TComponentLink<TOPRegistry> FHookedRegistry;
  std::unique_ptr<const TMappingDocument> FDocument;
  bool FApplying = false;
};

// The program's one current mapping, on the shared registries. Loading replaces it; a failure leaves none.
void LoadMapping(TStream& stream, TOPPersisterClass persisterClass = nullptr);
void LoadMapping(std::string_view path, TOPPersisterClass persisterClass = nullptr);
void ClearMapping();

// Writes what the shared registries hold.
void SaveMapping(TStream& stream);
void SaveMapping(std::string_view path);

// Writes the mapping that a persister derives for the classes, as a start for one's own. The shared
// registries are not touched. A class that has no key gets its first member as one.
void SaveDefaultMapping(TStream& stream, const TClassArray& classes, TOPPersisterClass persisterClass);
void SaveDefaultMapping(std::string_view path, const TClassArray& classes, TOPPersisterClass persisterClass);

}  // namespace ledra
