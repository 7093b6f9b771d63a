// The members to which the manager gives a meaning: keys, versions, stamps and lists.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <ledra/m2m.h>
#include <ledra/relations.h>
#include <ledra/sql.h>

namespace ledra {

class TOPManager;

inline constexpr std::string_view OldVersionParam = "ledra_oldversion";

inline bool HoldsInteger(const TOPFieldMap& entry) {
  return entry.PropertyKind() == tkInteger || entry.PropertyKind() == tkInt64;
}
inline bool HoldsText(const TOPFieldMap& entry) { return IsStringKind(entry.PropertyKind()); }

bool HasCompositeKey(const TOPFieldMapList& fieldMap);

// Whether the executor fills it in before an insert.
bool IsGeneratedField(const TOPFieldMap& entry);

// Whether saving or deleting may write it.
bool IsManagerWrittenField(const TOPFieldMap& entry);

// A null mark would hide a new value from the database, so the three writers clear it.
void ClearNullMark(TObject& object, const TOPFieldMap& entry);
void WriteInteger(TObject& object, const TOPFieldMap& entry, int64_t value);
void WriteText(TObject& object, const TOPFieldMap& entry, std::string text);
void WriteMoment(TObject& object, const TOPFieldMap& entry, TDateTime moment);

// A version is a counter that starts at 1 and wraps round, or a random GUID.
TDbValue ReadVersion(const TObject& object, const TOPFieldMap& entry);
void ApplyInitialVersion(TObject& object, const TOPFieldMap& entry);
void AdvanceVersion(TObject& object, const TOPFieldMap& entry);
std::string VersionCondition(const TOPSQLBuilder& builder, const TOPFieldMap& entry);

// Gives `params` the object's members, as far as it has a parameter for them. For a write, text that is
// longer than its member's size raises through the manager.
void BindMembers(TParams& params, const TObject& object, const TOPFieldMapList& fields,
                 TOPPersister& persister, const TOPSQLBuilder& builder, const TOPManager* writer = nullptr);

// What the published property of that name holds, or null.
TObject* FindListProperty(const TObject& owner, std::string_view name);

std::string ResolveChildListPropertyName(const TOPRelationDef& relation);

// A many-to-many link as one of its classes sees it.
struct TLinkSide {
  TLinkSide(const TOPManyToManyDef& link, TClass own);
  std::string ListPropertyName() const;

  TClass OtherClass;
  std::string_view OwnColumn;
  std::string_view OtherColumn;
  std::string_view ListProperty;  // As it was registered; may be empty.
};

}  // namespace ledra
