// The names that the DDL builder writes.

#include <kiv/core/text.h>
#include <ledra/ddl.h>

namespace ledra {
namespace {

std::string Unquoted(std::string_view name) {
  if (name.size() < 2 || !Contains("\"`[", name.front())) return std::string(name);
  const std::string closer(1, name.front() == '[' ? ']' : name.front());
  if (!name.ends_with(closer)) return std::string(name);
  return ReplaceAll(name.substr(1, name.size() - 2), closer + closer, closer);
}

}  // namespace

bool TOPDDLBuilder::AddSep(std::string& text, TSeparatorType type) const {
  if (!TOPSQLWriter::AddSep(text, type)) return false;
  if (type == stComma) text += ' ';
  return true;
}

std::string TOPDDLBuilder::PhysicalIdentifier(std::string_view name, TIdentifierType type) const {
  const std::string formatted = MaybeQuoteIdentifier(name, type);
  return formatted == name ? formatted : Unquoted(formatted);
}

// The exact spelling that the catalog has for a formatted name.
std::string TOPDDLBuilder::StoredName(std::string_view formatted) const {
  const std::string bare = Unquoted(formatted);
  return bare == formatted ? GetDriver().FoldIdentifier(bare) : bare;
}

std::string TOPDDLBuilder::DroppedName(std::string_view name, TIdentifierType type,
                                       TNameOrigin origin) const {
  const std::string ordinary = MaybeQuoteIdentifier(name, type);
  const bool fits =
      origin == noMapping || (StoredName(ordinary) == name && !GetDriver().IsReservedWord(name));
  return fits ? ordinary : MaybeQuoteIdentifier(name, type, true);
}

std::string TOPDDLBuilder::CheckedName(std::string_view name) const {
  const int limit = GetDriver().MaxIdentifierLength();
  if (limit > 0 && name.size() > static_cast<size_t>(limit)) {
    RaiseError("CheckedName", SErrIdentifierTooLong, name, limit, ToString(SQLDialect()));
  }
  return MaybeQuoteIdentifier(name, itField);
}

std::string TOPDDLBuilder::GetConstraintName(std::string_view first, std::string_view second,
                                             TSQLConstraintType type) const {
  if (type > ctUnique) RaiseError("GetConstraintName", SErrUnsupportedConstraintType, int{type});
  const std::string name = type == ctPrimaryKey
                               ? Concat(first, PKSuffix)
                               : Concat(type == ctForeignKey ? FKPrefix : UQPrefix, first, "_", second);
  return MaybeQuoteIdentifier(LedraShortenIdentifier(name, GetDriver().MaxIdentifierLength()), itField);
}

// An anonymous block for PostgreSQL. Its tag is legal inside a name, where it would end the block.
std::string TOPDDLBuilder::DoBlock(std::string_view method, std::string_view body,
                                   std::initializer_list<std::string_view> names) const {
  constexpr std::string_view Tag = "$ledra$";
  for (const std::string_view name : names) {
    if (ContainsText(name, Tag)) RaiseError(method, SErrUnsafeIdentifier, name);
  }
  return Concat("DO ", Tag, body, Tag);
}

}  // namespace ledra
