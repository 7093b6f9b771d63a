// What the registries share in keeping their definitions.

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <kiv/core/collection.h>

namespace ledra {

// A registry creates its collection at the first registration, since a constructor cannot ask a descendant
// for it. Until then it shows this empty one.
template <class T>
const kiv::TCollectionOf<T>& ItemsOrNone(const std::unique_ptr<kiv::TCollectionOf<T>>& items) {
  static const auto* const none = new kiv::TCollectionOf<T>;
  return items ? *items : *none;
}

template <class T>
std::optional<size_t> LastIndexWhere(const kiv::TCollectionOf<T>& items, auto matches) {
  for (size_t i = items.Count(); i-- > 0;) {
    if (matches(items[i])) return i;
  }
  return std::nullopt;
}

template <class T>
std::vector<T*> ItemsWhere(const kiv::TCollectionOf<T>& items, auto matches) {
  std::vector<T*> found;
  for (T& item : items) {
    if (matches(item)) found.push_back(&item);
  }
  return found;
}

// The Assign of an item whose copy assignment does the work.
template <class T>
void AssignItem(T& item, const kiv::TPersistent& source) {
  const auto* other = dynamic_cast<const T*>(&source);
  if (other == nullptr) return item.TCollectionItem::Assign(source);
  item = *other;
}

}  // namespace ledra
