/*
 * Keeps raw object pointers in order and deletes them on Delete and Clear only if FOwnsObjects is
 * set.
 */
#include <ledra/lists.h>

namespace ledra {

TObject& TCustomObjectList::operator[](size_t index) const {
  if (index >= FItems.size()) throw ERangeError(Format(SErrListIndex, FItems.size(), index));
  return *FItems[index];
}

TObject& TCustomObjectList::Add(std::unique_ptr<TObject> item) {
  // Released only after the push, so the item is still freed if the vector fails to grow.
  FItems.push_back(item.get());
  return *item.release();
}

// Never deletes, whatever FOwnsObjects says; the caller takes over the object. The subscript
// supplies the range check.
TObject* TCustomObjectList::Extract(size_t index) {
  TObject* item = &(*this)[index];
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
  return item;
}

void TCustomObjectList::Delete(size_t index) {
  TObject* item = Extract(index);
  if (FOwnsObjects) delete item;
}

void TCustomObjectList::Clear() {
  // The list is emptied first, so a destructor that looks at it finds no half-deleted items.
  const std::vector<TObject*> items = std::exchange(FItems, {});
  if (!FOwnsObjects) return;
  for (TObject* item : items) delete item;
}

}  // namespace ledra
