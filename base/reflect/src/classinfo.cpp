#include <kiv/reflect/classinfo.h>

#include <algorithm>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/reflect/reflect.h>

namespace kiv {
namespace {

struct TClassTables {
  std::mutex Lock;
  std::unordered_map<std::type_index, std::unique_ptr<TClassInfo>> Undescribed;
  std::vector<TClass> Registered;
};

// Never destroyed, since the destructors of statics may still ask for classes.
TClassTables& Tables() {
  static auto* const tables = new TClassTables;
  return *tables;
}

// "shop::(anonymous namespace)::billing::" gives "shop.billing".
std::string UnitOfScope(std::string_view scope) {
  std::string unit = ReplaceAll(ReplaceAll(scope, "(anonymous namespace)::", ""), "::", ".");
  if (unit.ends_with('.')) unit.pop_back();
  return unit;
}

auto FindByName(auto& members, std::string_view name) {
  return std::ranges::find_if(members, [&](const TMember* member) { return SameText(member->Name(), name); });
}

const TMember* MemberOrNull(const std::vector<const TMember*>& members, std::string_view name) {
  const auto found = FindByName(members, name);
  return found == members.end() ? nullptr : *found;
}

template <class... TCandidates>
struct TNearest {
  static TClass Of(const TObject& object) {
    TClass nearest = nullptr;
    static_cast<void>(((detail::IsA<TCandidates>(&object) && (nearest = ClassOf<TCandidates>())) || ...));
    return nearest;
  }
};

}  // namespace

TClassInfo::TClassInfo(const std::type_info& id, TClass parent, const detail::TClassOperations* operations)
    : FId(id), FParent(parent), FOperations(operations), FName(UnqualifiedTypeName(id)) {
  const std::string fullName = TypeName(id);
  FUnit = UnitOfScope(std::string_view(fullName).substr(0, fullName.size() - FName.size()));
  if (FParent == nullptr) return;
  FProperties = FParent->FProperties;
  FFields = FParent->FFields;
}

TClassInfo::~TClassInfo() = default;

std::string TClassInfo::QualifiedName() const { return FUnit.empty() ? FName : Concat(FUnit, ".", FName); }

bool TClassInfo::HasName(std::string_view name) const {
  return EndsWithText(name, FName) && (name.size() == FName.size() || SameText(name, QualifiedName()));
}

bool TClassInfo::InheritsFrom(TClass ancestor) const {
  for (TClass type = this; type != nullptr; type = type->FParent) {
    if (type == ancestor) return true;
  }
  return false;
}

const TMember* TClassInfo::FindProperty(std::string_view name) const {
  return MemberOrNull(FProperties, name);
}

const TMember* TClassInfo::FindPublishedProperty(std::string_view name) const {
  const TMember* property = FindProperty(name);
  return property != nullptr && property->Visibility() == vcPublished ? property : nullptr;
}

const TMember* TClassInfo::FindField(std::string_view name) const { return MemberOrNull(FFields, name); }

std::unique_ptr<TObject> TClassInfo::CreateInstance(TComponent* owner) const {
  const detail::TClassOperations* operations = FOperations;
  if (operations == nullptr || operations->Create == nullptr) {
    throw EError(Format("Cannot create a %s: no default constructor is known for it", FName));
  }
  return std::unique_ptr<TObject>(operations->Create(owner));
}

TMember& TClassInfo::AddProperty(std::string_view name, const TTypeInfo& type,
                                 const detail::IAccessor* accessor) {
  TMember& property =
      *FOwnMembers.emplace_back(std::make_unique<TMember>(this, name, type, vcPublished, accessor));
  if (const auto inherited = FindByName(FProperties, name); inherited != FProperties.end()) {
    *inherited = &property;
  } else {
    FProperties.push_back(&property);
  }
  return property;
}

TMember& TClassInfo::AddField(std::string_view name, const TTypeInfo& type,
                              const detail::IAccessor* accessor) {
  TMember& field =
      *FOwnMembers.emplace_back(std::make_unique<TMember>(this, name, type, vcPrivate, accessor));
  FFields.insert(FFields.begin() + static_cast<std::ptrdiff_t>(FOwnFieldCount++), &field);
  return field;
}

void TClassInfo::ThrowNullPointer() const {
  const detail::TClassOperations* operations = FOperations;
  return operations != nullptr ? operations->ThrowNullPointer() : FParent->ThrowNullPointer();
}

TClass detail::UndescribedClass(const std::type_info& id, TClass parent, const TClassOperations* operations) {
  TClassTables& tables = Tables();
  const std::lock_guard lock(tables.Lock);
  std::unique_ptr<TClassInfo>& info = tables.Undescribed[id];
  if (!info) info = std::make_unique<TClassInfo>(id, parent, nullptr);
  if (operations != nullptr) info->FOperations = operations;
  return info.get();
}

TClass ClassOf(const TObject& object) {
  TClass nearest = object.DescribedClass();
  if (nearest == nullptr) nearest = detail::TCoreClasses<TNearest>::Of(object);
  return nearest->Id() == typeid(object) ? nearest
                                         : detail::UndescribedClass(typeid(object), nearest, nullptr);
}

void RegisterClass(TClass type) {
  TClassTables& tables = Tables();
  const std::lock_guard lock(tables.Lock);
  if (type != nullptr && std::ranges::count(tables.Registered, type) == 0) tables.Registered.push_back(type);
}

TClass FindClass(std::string_view name) {
  TClassTables& tables = Tables();
  const std::lock_guard lock(tables.Lock);
  const auto found =
      std::ranges::find_if(tables.Registered, [&](TClass type) { return type->HasName(name); });
  return found == tables.Registered.end() ? nullptr : *found;
}

}  // namespace kiv
