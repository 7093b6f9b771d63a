#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kiv {

// The base of the objects that annotate a class or a member. Derive your own from it.
class TCustomAttribute {
 public:
  virtual ~TCustomAttribute() = default;
};

template <class T>
concept AttributeType = std::derived_from<T, TCustomAttribute>;

// The attributes of one class or member, in the order given. They live as long as the program.
class TAttributeList {
 public:
  template <AttributeType... TAttributes>
  void Add(TAttributes... attributes) {
    (FItems.push_back(std::unique_ptr<const TCustomAttribute>(new TAttributes(std::move(attributes)))), ...);
  }

  // The first that is a T or descends from it, or null.
  template <AttributeType T>
  const T* Find() const {
    for (const auto& item : FItems) {
      if (const auto* found = dynamic_cast<const T*>(item.get())) return found;
    }
    return nullptr;
  }

  template <AttributeType T>
  std::vector<const T*> FindAll() const {
    std::vector<const T*> all;
    for (const auto& item : FItems) {
      if (const auto* found = dynamic_cast<const T*>(item.get())) all.push_back(found);
    }
    return all;
  }

 private:
  std::vector<std::unique_ptr<const TCustomAttribute>> FItems;
};

}  // namespace kiv
