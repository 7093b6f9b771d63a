#pragma once

#include <cstddef>
#include <vector>

namespace ledra {

// A hash map from addresses to pointers, with linear probing in a table that is at most half full. It never
// follows a key, and allocates only when it grows.
class TOPPointerMap {
 public:
  size_t Count() const { return FCount; }

  // For walking the keys: an empty slot gives null.
  size_t Capacity() const { return FSlots.size(); }
  void* KeyAt(size_t slot) const { return FSlots[slot].Key; }

  bool Contains(const void* key) const { return FCount > 0 && FSlots[FindSlot(key)].Key != nullptr; }

  // Null if the key is absent.
  void* Find(const void* key) const { return FCount > 0 ? FSlots[FindSlot(key)].Value : nullptr; }

  // A null key is ignored.
  void Put(void* key, void* value = nullptr);
  bool Remove(const void* key);
  void Clear() { *this = {}; }

  // Calls `action` with each key as a T, in the order of the slots. It may remove keys, but then miss some.
  template <class T, class TAction>
  void ForEachKey(const TAction& action) const {
    for (size_t slot = 0; slot < Capacity(); ++slot) {
      if (void* key = KeyAt(slot)) action(*static_cast<T*>(key));
    }
  }

 private:
  struct TSlot {
    void* Key = nullptr;
    void* Value = nullptr;
  };

  size_t Wrapped(size_t slot) const { return slot & (Capacity() - 1); }
  size_t HomeSlot(const void* key) const;

  // The slot that holds the key, or the empty one that would.
  size_t FindSlot(const void* key) const;
  void Grow();

  std::vector<TSlot> FSlots;
  size_t FCount = 0;
};

}  // namespace ledra
