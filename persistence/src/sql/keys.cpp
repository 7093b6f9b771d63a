// The values that are generated before an INSERT, and the storing of keys.

#include <kiv/core/guid.h>
#include <kiv/core/text.h>
#include <ledra/executor.h>
#include <ledra/fieldvalue.h>

namespace ledra {
namespace {

// Text properties take the number in decimal form. An integer must fit the type's range, so with a
// Max of 127 the value 128 is refused, and a refusal leaves the property as it was.
bool TryStoreKey(TObject& object, const TMember& member, int64_t value) {
  const TTypeInfo& type = member.ValueType();
  if (IsStringKind(type.Kind)) {
    member.SetText(object, std::to_string(value));
    return true;
  }
  if (!IsIntegerKind(type.Kind) || value < type.Min || value > type.Max) return false;
  member.SetOrdinal(object, value);
  return true;
}

}  // namespace

// Zero and empty text mean that no key has been set. A missing member or a property of another
// kind also counts as having none.
bool HasKeyValue(const TObject& object, const TOPFieldMap& entry) {
  const TMember* member = entry.FindMember(object);
  if (member == nullptr) return false;
  const TTypeKind kind = member->ValueType().Kind;
  return IsIntegerKind(kind) ? member->GetOrdinal(object) != 0
                             : IsStringKind(kind) && !member->GetText(object).empty();
}

// A known member is written directly with the range check of TryStoreKey. Without one, the
// persister has to find the target.
bool SetKeyValue(TOPPersister& persister, TObject& object, const TOPFieldMap& entry, int64_t value) {
  const TMember* member = entry.FindMember(object);
  return member != nullptr ? TryStoreKey(object, *member, value)
                           : ApplyKeyValue(persister, object, entry, value);
}

bool ApplyKeyValue(TOPPersister& persister, TObject& object, const TOPFieldMap& entry, int64_t value) {
  // The temporary field lets the persister treat the key like a column of a result.
  TField field{std::string(LedraReturnParam)};
  field.SetAsLargeInt(value);
  return persister.ApplyProperty(object, entry, field);
}

// The order of the three passes matters: custom generators run last and can use the UUIDs and
// sequence values set before. Auto-increment fields are left out of each pass because the database
// fills them.
void TOPExecutor::GenerateValues(std::string_view method, TObject& object, const TOPFieldMapList& fields,
                                 TDbConnection& connection, const TOPSQLBuilder* builder) {
  for (const TOPFieldMap* entry : fields.AsArray()) {
    if (entry->Has(foUUID) && !entry->Has(foAutoInc)) GenerateUUID(method, object, *entry);
  }
  for (const TOPFieldMap* entry : fields.AsArray()) {
    // An object that already has a key keeps it, and no sequence number is used up.
    if (entry->SequenceName.empty() || entry->Has(foAutoInc) || HasKeyValue(object, *entry)) continue;
    DrawFromSequence(method, object, *entry, connection, BuilderOrDefault(builder));
  }
  for (const TOPFieldMap* entry : fields.AsArray()) {
    try {
      // Unlike the other two passes, this one also runs if the property already has a value.
      if (entry->OnGenerateValue && !entry->Has(foAutoInc))
        entry->OnGenerateValue(object, *entry, connection);
    } catch (const std::exception& error) {
      RaiseDBError(error, method, SErrExecutorCustomGenFailed, entry->FieldName(), object.ClassName(),
                   error.what());
    }
  }
}

void TOPExecutor::GenerateUUID(std::string_view method, TObject& object, const TOPFieldMap& entry) const {
  const TMember& member = entry.Member(object);
  // A UUID that is already set is kept.
  if (!member.GetText(object).empty()) return;
  std::string text;
  try {
    text = TGuid::Random().ToString();
  } catch (const EError&) {
    RaiseError(method, SErrExecutorUUIDGenFailed, entry.FieldName(), object.ClassName());
  }
  // The first and last characters are cut off, so a text of 38 characters is stored as 36.
  text = text.substr(1, text.size() - 2);
  member.SetText(object, UpperCaseUUID ? text : LowerCase(text));
}

void TOPExecutor::DrawFromSequence(std::string_view method, TObject& object, const TOPFieldMap& entry,
                                   TDbConnection& connection, const TOPSQLBuilder& builder) const {
  const std::string sql = builder.GetSequenceNextValSQL(entry.SequenceName);
  // The driver's default is empty text, which means that the dialect has no sequences.
  if (sql.empty()) RaiseError(method, SErrExecutorSequenceNotSupported, ToString(builder.SQLDialect()));
  TDbQuery query(connection, sql);
  try {
    query.Open();
  } catch (const EDatabaseError& error) {
    RaiseDBError(error, method, SErrExecutorSequenceRetrieval, entry.SequenceName, object.ClassName(),
                 error.what());
  }
  // The code after the Eof check reads a row, so it depends on RaiseError throwing.
  const auto fail = [&](std::string_view detail) {
    RaiseError(method, SErrExecutorSequenceRetrieval, entry.SequenceName, object.ClassName(), detail);
  };
  if (query.Eof()) fail("query returned no rows");

  const TMember& member = entry.Member(object);
  const TTypeKind kind = member.ValueType().Kind;
  const int64_t value = query.Field(0).AsLargeInt();
  if (TryStoreKey(object, member, kind == tkUInt64 ? LedraCheckQWord(value) : value)) return;
  // A refused integer was out of range, while any other kind that gets here cannot hold a key.
  // Text properties never do, as TryStoreKey accepts them all.
  fail(IsIntegerKind(kind) ? Format(SErrSequenceOutOfRange, value)
                           : "unsupported property type for sequence value");
}

}  // namespace ledra
