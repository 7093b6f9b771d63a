// The lists of objects that can be loaded and saved without further ado. For one thread at a time.

#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <kiv/reflect/reflect.h>
#include <ledra/errors.h>

namespace ledra {

// An index that is out of range raises ERangeError.
class TCustomObjectList : public TReflect<TCustomObjectList> {
 public:
  TCustomObjectList(const TCustomObjectList&) = delete;
  TCustomObjectList& operator=(const TCustomObjectList&) = delete;
  ~TCustomObjectList() override { Clear(); }

  // Whether it destroys the objects that leave it. If not, that is up to the caller, also for objects that
  // were loaded into it.
  bool OwnsObjects() const { return FOwnsObjects; }

  size_t Count() const { return FItems.size(); }
  bool IsEmpty() const { return FItems.empty(); }
  TObject& operator[](size_t index) const;

  TObject& Add(std::unique_ptr<TObject> item);
  void Add(TObject* item) { FItems.push_back(item); }

  // Extract takes an object out without destroying it.
  TObject* Extract(size_t index);
  void Delete(size_t index);
  void Clear();

 protected:
  explicit TCustomObjectList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}

 private:
  std::vector<TObject*> FItems;
  bool FOwnsObjects;
};

// Only borrows its objects.
class TKivList : public TReflect<TKivList, TCustomObjectList> {
 public:
  TKivList() : TReflect(false) {}
};

class TObjectList : public TReflect<TObjectList, TCustomObjectList> {
 public:
  explicit TObjectList(bool ownsObjects = true) : TReflect(ownsObjects) {}
};

// The same as a class of its own.
class TKivObjectList : public TReflect<TKivObjectList, TCustomObjectList> {
 public:
  explicit TKivObjectList(bool ownsObjects = true) : TReflect(ownsObjects) {}
};

// A TObjectList whose objects are of class T. Reading one that is not raises std::bad_cast.
template <class T>
class TObjectListOf : public TObjectList {
 public:
  class TIterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    T& operator*() const { return (*List)[Index]; }
    TIterator& operator++() { return *this = {List, Index + 1}; }
    TIterator operator++(int) { return {List, Index++}; }
    bool operator==(const TIterator&) const = default;

    const TObjectListOf* List = nullptr;
    size_t Index = 0;
  };

  using TObjectList::Add;
  using TObjectList::TObjectList;

  // Appends a new object.
  T& Add() { return static_cast<T&>(Add(std::make_unique<T>())); }

  T& operator[](size_t index) const { return dynamic_cast<T&>(TObjectList::operator[](index)); }
  TIterator begin() const { return {this, 0}; }
  TIterator end() const { return {this, Count()}; }
};

}  // namespace ledra
