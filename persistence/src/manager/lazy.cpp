#include "manager/lazy.h"

#include <ledra/fieldvalue.h>
#include <ledra/proxy.h>

#include "manager/interfaceprobe.h"
#include "manager/members.h"
#include "manager/pointermap.h"

namespace ledra {
namespace {

// Whether `target` is what the field behind a list property holds: FLineList for LineList.
bool BacksProperty(const TObject& owner, const std::string& propertyName, const TObject& target) {
  const TMember* field = ClassOf(owner)->FindField("F" + propertyName);
  return field != nullptr && field->Type().Kind == tkClass && !field->Type().IsStream &&
         field->GetObject(owner) == &target;
}

bool RefersToNothing(const TVariant& key) {
  if (key.IsInteger() || key.Is<bool>()) return !key.As<bool>();
  return key.IsEmpty() || key.IsNull() || (key.IsString() && key.As<std::string>().empty());
}

}  // namespace

auto TOPManager::TLazyBinding::Create(TOPManager& manager, TObject& owner, const TObject& target)
    -> std::shared_ptr<TLazyBinding> {
  TClass type = ClassOf(owner);
  const auto bind = [&](const auto&... details) {
    return std::make_shared<TLazyBinding>(manager, owner, details...);
  };
  for (const TOPRelationDef* relation : manager.RelationRegistry().FindChildRelations(type)) {
    if (BacksProperty(owner, ResolveChildListPropertyName(*relation), target))
      return bind(TKind::Children, relation->ChildClass);
  }
  for (const TOPManyToManyDef* link : manager.M2MRegistry().FindDefsForClass(type)) {
    const TLinkSide side(*link, type);
    if (BacksProperty(owner, side.ListPropertyName(), target))
      return bind(TKind::Associations, side.OtherClass);
  }
  const TOPRelationDef* relation = manager.RelationRegistry().FindParentRelation(type);
  if (relation == nullptr || relation->ParentClass != ClassOf(target)) return nullptr;
  return bind(TKind::Parent, relation->ParentClass, relation->ForeignKey);
}

TOPManager::TLazyBinding::TLazyBinding(TOPManager& manager, TObject& owner, TKind kind, TClass targetClass,
                                       std::string foreignKey)
    : FManager(&manager),
      FOwner(owner),
      FKind(kind),
      FTargetClass(targetClass),
      FForeignKey(std::move(foreignKey)) {
  manager.FLazyBindings->Put(this);
}

TOPManager::TLazyBinding::~TLazyBinding() {
  if (FManager != nullptr) FManager->FLazyBindings->Remove(this);
}

void TOPManager::TLazyBinding::DoLoad(TObject& target) const {
  if (FManager == nullptr) throw ELedra(Format(SErrLazyManagerFreed, FOwner.ClassName()));
  switch (FKind) {
    case TKind::Children:
      return FManager->LoadChildren(FOwner, FTargetClass, target);
    case TKind::Associations:
      return FManager->LoadAssociations(FOwner, FTargetClass, target);
    case TKind::Parent:
      return LoadParent(target);
  }
}

void TOPManager::TLazyBinding::LoadParent(TObject& parent) const {
  const TVariant key = ReadForeignKey();
  const TPersisterDef* def = FManager->Registry().FindPersister(FTargetClass);
  if (RefersToNothing(key) || def == nullptr || !def->HasKeyFields()) return;
  const TOPFieldMap& entry = *def->FieldMap()->FindPrimaryKeyField();
  entry.Member(parent).SetValue(parent, key);
  ClearNullMark(parent, entry);
  FManager->Load(parent);
}

TVariant TOPManager::TLazyBinding::ReadForeignKey() const {
  const TPersisterDef* def = FManager->Registry().FindPersister(ClassOf(FOwner));
  if (const TOPFieldMap* entry = def != nullptr ? def->FieldMap()->FindByFieldName(FForeignKey) : nullptr) {
    return LedraIsFieldNull(FOwner, *entry) ? nullptr : entry->Member(FOwner).GetValue(FOwner);
  }
  const TMember* property = ClassOf(FOwner)->FindPublishedProperty(FForeignKey);
  return property != nullptr ? property->GetValue(FOwner) : TVariant();
}

void TOPManager::InitLazyFields(TObject& object) {
  if (auto* own = FLoadProbes->LazyInit(object)) return own->InitLazyMembers(*this);
  for (const TMember* field : ClassOf(object)->Fields()) {
    if (!IsLazyRecordField(*field)) continue;
    TOPLazyBase& lazy = GetLazyMember(object, *field);
    if (lazy.HasLoader() || lazy.Target() == nullptr) continue;
    if (const std::shared_ptr<TLazyBinding> binding = TLazyBinding::Create(*this, object, *lazy.Target())) {
      lazy.SetLoader([kept = binding.get()](TObject& target) { kept->DoLoad(target); }, binding);
    }
  }
}

size_t TOPManager::LazyBindingCount() const { return FLazyBindings->Count(); }

}  // namespace ledra
