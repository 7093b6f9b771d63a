/*
 * Maps list classes to the manipulators that fill, clear and read them, so that callers can handle
 * a list without knowing its type. Definitions are kept in order in FDefs, and FIndices leads from
 * a class to its place there. A lookup for a class that is not registered goes on to its
 * ancestors, so one registration also serves descendants.
 */
#include <ledra/listreg.h>

#include <kiv/core/stringmap.h>

namespace ledra {

// The cast is unchecked here and in the three methods below, so this manipulator must be
// registered only for descendants of TCustomObjectList. Ownership of the item passes to the list.
void TOPObjectListManipulator::AddItem(TObject& list, std::unique_ptr<TObject> item) const {
  static_cast<TCustomObjectList&>(list).Add(std::move(item));
}

void TOPObjectListManipulator::ClearList(TObject& list) const {
  static_cast<TCustomObjectList&>(list).Clear();
}

size_t TOPObjectListManipulator::ItemCount(const TObject& list) const {
  return static_cast<const TCustomObjectList&>(list).Count();
}

TObject& TOPObjectListManipulator::GetItem(const TObject& list, size_t index) const {
  return static_cast<const TCustomObjectList&>(list)[index];
}

const TOPListDef& TOPListRegistry::RegisterListClass(TClass listClass,
                                                     std::unique_ptr<TOPListManipulator> manipulator) {
  constexpr std::string_view Method = "RegisterListClass";
  if (listClass == nullptr) RaiseError(Method, SErrNeedListClass);
  if (!manipulator) RaiseError(Method, SErrNeedManipulator);
  const std::lock_guard lock(FLock);
  if (FIndices.contains(listClass)) RaiseError(Method, SErrDuplicateListClass, listClass->Name());
  // Each definition has its own allocation, so the returned reference and the manipulator pointers
  // stay valid when the vector grows.
  FDefs.push_back(std::make_unique<TOPListDef>(TOPListDef{listClass, std::move(manipulator)}));
  // The position is taken after the push: the third definition gets index 2. Stored positions stay
  // right only as long as nothing is removed from FDefs.
  FIndices[listClass] = FDefs.size() - 1;
  return *FDefs.back();
}

void TOPListRegistry::RegisterDefaultManipulators() {
  RegisterListClass<TKivList, TOPObjectListManipulator>();
  RegisterListClass<TObjectList, TOPObjectListManipulator>();
  RegisterListClass<TKivObjectList, TOPObjectListManipulator>();
}

const TOPListManipulator* TOPListRegistry::FindManipulator(TClass listClass) const {
  const std::lock_guard lock(FLock);
  // IndexOfListClass takes FLock again, so the lock must be recursive. The manipulator returned
  // still belongs to the registry.
  const std::optional<size_t> index = IndexOfListClass(listClass);
  return index ? FDefs[*index]->Manipulator.get() : nullptr;
}

std::optional<size_t> TOPListRegistry::IndexOfExactListClass(TClass listClass) const {
  const std::lock_guard lock(FLock);
  const size_t* index = FindValue(FIndices, listClass);
  return index != nullptr ? std::optional(*index) : std::nullopt;
}

// The nearest registered ancestor wins, the class itself first. A null class skips the loop and
// gives no index, whereas IndexOfExactListClass never looks at ancestors.
std::optional<size_t> TOPListRegistry::IndexOfListClass(TClass listClass) const {
  const std::lock_guard lock(FLock);
  for (TClass level = listClass; level != nullptr; level = level->Parent()) {
    if (const size_t* index = FindValue(FIndices, level)) return *index;
  }
  return std::nullopt;
}

size_t TOPListRegistry::ListCount() const {
  const std::lock_guard lock(FLock);
  return FDefs.size();
}

}  // namespace ledra
