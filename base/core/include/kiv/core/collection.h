// Ordered lists that own their items and can create them, so that a reader of stored data can refill one
// without knowing its type. For one thread at a time.

#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/object.h>

namespace kiv {

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  TCollectionItem() = default;

  // A copy is in no collection; assigning leaves an item where it is.
  TCollectionItem(const TCollectionItem& other) noexcept : TPersistent(other) {}
  TCollectionItem& operator=(const TCollectionItem&) noexcept { return *this; }

  // The collection that owns it, or null.
  TCollection* Collection() const { return FCollection; }

  // A number that its collection has given to no other item, counting from 0; -1 before it joins one.
  int ID() const { return FID; }

  // What to call the item in a list; by default its class name, which cannot be set.
  virtual std::string GetDisplayName() const { return ClassName(); }
  virtual void SetDisplayName(std::string_view) {}

 private:
  friend class TCollection;

  TCollection* FCollection = nullptr;
  int FID = -1;
};

enum TCollectionNotification : uint8_t { cnAdded, cnRemoved };

// An item keeps its address for as long as it lives. An index that is out of range raises ERangeError.
class TCollection : public TPersistent {
 public:
  TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  // A new item of the class that this collection holds, not yet in it.
  virtual std::unique_ptr<TCollectionItem> CreateItem() const = 0;

  size_t Count() const { return FItems.size(); }
  bool IsEmpty() const { return FItems.empty(); }
  TCollectionItem& Item(size_t index) const;
  std::optional<size_t> IndexOf(const TCollectionItem& item) const;

  // Appends an item, which must be of the class that CreateItem makes, or of one derived from it.
  TCollectionItem& AddItem(std::unique_ptr<TCollectionItem> item);

  // Takes an item out and hands it to the caller.
  std::unique_ptr<TCollectionItem> Extract(size_t index);

  // These destroy items. Remove returns whether the item was in the collection.
  void Delete(size_t index) { Extract(index); }
  bool Remove(const TCollectionItem& item);
  void Clear();

  // Replaces the items by new ones assigned from those of another collection. If that raises, the old ones
  // stay.
  void Assign(const TPersistent& source) override;

 protected:
  // Called after an item has joined or left, except while the collection is destroyed.
  virtual void Notify(TCollectionItem& item, TCollectionNotification action);

 private:
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int FNextID = 0;
};

// A collection of items of class T.
template <class T>
class TCollectionOf : public TCollection {
 public:
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    TIterator() = default;
    TIterator(const TCollectionOf* collection, size_t index) : FCollection(collection), FIndex(index) {}
    T& operator*() const { return (*FCollection)[FIndex]; }
    T* operator->() const { return &**this; }
    TIterator& operator++() { return *this = {FCollection, FIndex + 1}; }
    TIterator operator++(int) { return {FCollection, FIndex++}; }
    bool operator==(const TIterator&) const = default;

   private:
    const TCollectionOf* FCollection = nullptr;
    size_t FIndex = 0;
  };

  std::unique_ptr<TCollectionItem> CreateItem() const override { return std::make_unique<T>(); }

  T& Add() { return static_cast<T&>(AddItem(CreateItem())); }
  T& Add(std::unique_ptr<T> item) { return static_cast<T&>(AddItem(std::move(item))); }
  T& operator[](size_t index) const { return static_cast<T&>(Item(index)); }

  TIterator begin() const { return {this, 0}; }
  TIterator end() const { return {this, Count()}; }
};

}  // namespace kiv
