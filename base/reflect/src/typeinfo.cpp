#include <kiv/reflect/typeinfo.h>

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/reflect/typeof.h>

namespace kiv {
namespace {

std::string_view WithoutBrackets(std::string_view text) {
  text = Trim(text);
  if (text.starts_with('[')) text.remove_prefix(1);
  if (text.ends_with(']')) text.remove_suffix(1);
  return Trim(text);
}

std::optional<int64_t> ParseElement(const TTypeInfo& type, std::string_view text) {
  if (type.Kind == tkEnumeration) return type.EnumValue(text);
  int64_t ordinal = 0;
  return TryParseInt(text, ordinal) ? std::optional(ordinal) : std::nullopt;
}

}  // namespace

std::string_view TypeKindName(TTypeKind kind) { return TypeOf<TTypeKind>().EnumName(kind); }

std::string_view TTypeInfo::EnumName(int64_t ordinal) const {
  const auto found = std::ranges::find(Names, ordinal, &TEnumName::Ordinal);
  return found == Names.end() ? std::string_view() : found->Name;
}

std::optional<int64_t> TTypeInfo::EnumValue(std::string_view name) const {
  // Two names may differ only in case, so the exact spelling comes first.
  auto found = std::ranges::find(Names, name, &TEnumName::Name);
  if (found == Names.end()) {
    found = std::ranges::find_if(Names, [&](const TEnumName& value) { return SameText(value.Name, name); });
  }
  return found == Names.end() ? std::nullopt : std::optional(found->Ordinal);
}

std::string TTypeInfo::SetToText(const TOrdinalSet& set) const {
  std::vector<std::string> elements;
  for (const unsigned ordinal : set) {
    elements.push_back(Element->Kind == tkEnumeration ? std::string(Element->EnumName(ordinal))
                                                      : std::to_string(ordinal));
    if (elements.back().empty())
      throw EConvertError(Format("%s has no name for %u", Element->Name(), ordinal));
  }
  return Concat("[", Join(elements, ","), "]");
}

TOrdinalSet TTypeInfo::TextToSet(std::string_view text) const {
  TOrdinalSet set;
  for (const std::string_view part : Split(WithoutBrackets(text), ',')) {
    const std::optional<int64_t> ordinal = ParseElement(*Element, Trim(part));
    if (!ordinal) throw EConvertError(Format("\"%s\" is no value of %s", Trim(part), Element->Name()));
    if (*ordinal < 0 || *ordinal >= static_cast<int64_t>(Capacity)) {
      throw ESetElementError(Format("A set of %u elements cannot hold %d", Capacity, *ordinal), part);
    }
    set.Include(static_cast<unsigned>(*ordinal));
  }
  return set;
}

bool TTypedValue::operator==(const TTypedValue& other) const {
  if (IsEmpty() || other.IsEmpty()) return IsEmpty() == other.IsEmpty();
  return *Type->Id == *other.Type->Id && Type->Operations.Equal(Data, other.Data);
}

void detail::AddEnumNames(TTypeInfo& info, std::vector<TEnumName> names) {
  if (names.empty()) return;
  const auto [lowest, highest] = std::ranges::minmax_element(names, {}, &TEnumName::Ordinal);
  info.Min = std::min<int64_t>(lowest->Ordinal, 0);
  info.Max = std::max<int64_t>(highest->Ordinal, 0);
  info.Names = std::move(names);
}

}  // namespace kiv
