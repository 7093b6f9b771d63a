#include <kiv/core/collection.h>

#include "indexcheck.h"

namespace kiv {

TCollectionItem& TCollection::Item(size_t index) const {
  CheckIndex(index, FItems.size());
  return *FItems[index];
}

std::optional<size_t> TCollection::IndexOf(const TCollectionItem& item) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i].get() == &item) return i;
  }
  return std::nullopt;
}

TCollectionItem& TCollection::AddItem(std::unique_ptr<TCollectionItem> item) {
  TCollectionItem& added = *FItems.emplace_back(std::move(item));
  added.FCollection = this;
  added.FID = FNextID++;
  Notify(added, cnAdded);
  return added;
}

std::unique_ptr<TCollectionItem> TCollection::Extract(size_t index) {
  CheckIndex(index, FItems.size());
  std::unique_ptr<TCollectionItem> item = std::move(FItems[index]);
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
  item->FCollection = nullptr;
  Notify(*item, cnRemoved);
  return item;
}

bool TCollection::Remove(const TCollectionItem& item) {
  const std::optional<size_t> index = IndexOf(item);
  if (index) Delete(*index);
  return index.has_value();
}

void TCollection::Clear() {
  while (!FItems.empty()) Delete(FItems.size() - 1);
}

void TCollection::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TCollection*>(&source);
  if (other == nullptr) return TPersistent::Assign(source);

  std::vector<std::unique_ptr<TCollectionItem>> copies;
  for (const auto& item : other->FItems) copies.emplace_back(CreateItem())->Assign(*item);
  Clear();
  for (auto& copy : copies) AddItem(std::move(copy));
}

void TCollection::Notify(TCollectionItem&, TCollectionNotification) {}

}  // namespace kiv
