/*
 * Keeps a table from class to factory function and creates objects through it. CreateInstance
 * looks for the nearest entry up the class's ancestry and falls back to default construction if
 * there is none. The table is touched only under FLock, but the factories themselves run outside
 * it.
 */
#include <ledra/factory.h>

#include <kiv/core/stringmap.h>

namespace ledra {

void TOPClassFactory::RegisterFactory(TClass type, TOPFactoryFunc factory, const void* owner) {
  SetEntry(type, {std::move(factory), owner, false});
}

void TOPClassFactory::RegisterExactFactory(TClass type, TOPFactoryFunc factory, const void* owner) {
  SetEntry(type, {std::move(factory), owner, true});
}

bool TOPClassFactory::RegisterDefaultFactory(TClass type, TOPFactoryFunc factory) {
  // Held over both the test and the registration, so that no other thread can register in between.
  // SetEntry takes the lock again, which needs FLock to be recursive.
  const std::lock_guard lock(FLock);
  if (HasFactory(type)) return false;
  RegisterFactory(type, std::move(factory));
  return true;
}

void TOPClassFactory::UnregisterFactory(TClass type, const void* owner) {
  const std::lock_guard lock(FLock);
  const auto* entry = FindValue(FEntries, type);
  // A null owner removes whatever is there. Any other owner removes only its own entry, so a
  // definition that goes away leaves its successor's factory in place.
  if (entry != nullptr && (owner == nullptr || (*entry)->Owner == owner)) FEntries.erase(type);
}

std::unique_ptr<TObject> TOPClassFactory::CreateInstance(TClass type, const TOPFactoryContext* context) {
  // The shared pointer keeps the entry alive after the lock is released, so a factory may replace
  // or unregister even its own entry while it runs.
  const std::shared_ptr<const TEntry> entry = FindEntry(type);
  if (!entry) return LedraCreateDefault(type, context);
  std::unique_ptr<TObject> object = entry->Factory(type, context);
  if (!object) throw ELedra(Format(SErrFactoryGaveNothing, type->Name()));
  return object;
}

void TOPClassFactory::SetEntry(TClass type, TEntry entry) {
  const std::lock_guard lock(FLock);
  // An earlier entry for the class is replaced without an error. It is swapped for a new object,
  // not changed in place, since a running call may still hold the old one.
  FEntries[type] = std::make_shared<const TEntry>(std::move(entry));
}

auto TOPClassFactory::FindEntry(TClass type) const -> std::shared_ptr<const TEntry> {
  const std::lock_guard lock(FLock);
  for (TClass level = type; level != nullptr; level = level->Parent()) {
    const auto* entry = FindValue(FEntries, level);
    // An exact entry counts only for the class it was registered for. For a descendant the walk
    // passes over it and may still find a factory further up.
    if (entry != nullptr && (level == type || !(*entry)->IsExact)) return *entry;
  }
  return nullptr;
}

std::unique_ptr<TObject> LedraCreateDefault(TClass type, const TOPFactoryContext* context) {
  return type->CreateInstance(context != nullptr ? dynamic_cast<TComponent*>(context->Owner) : nullptr);
}

// Prefers a constructor named "Create" and otherwise takes the first one listed. The result is
// null for a null class or one that lists no constructors.
const TConstructor* LedraFindDefaultConstructor(TClass type) {
  if (type == nullptr || type->Constructors().empty()) return nullptr;
  for (const TConstructor& constructor : type->Constructors()) {
    if (SameText(constructor.Name, "Create")) return &constructor;
  }
  return &type->Constructors().front();
}

std::unique_ptr<TObject> ExtRTTIConstructorFactory(TClass type, const TOPFactoryContext* context) {
  const TConstructor* constructor = LedraFindDefaultConstructor(type);
  return constructor != nullptr ? constructor->Create() : LedraCreateDefault(type, context);
}

}  // namespace ledra
