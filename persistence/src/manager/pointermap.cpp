/*
 * Places, moves and removes keys in a table whose size is a power of two. FindSlot does the
 * probing for the other methods and needs a table with an empty slot, which Put ensures by growing
 * first.
 */
#include "manager/pointermap.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ledra {

size_t TOPPointerMap::HomeSlot(const void* key) const {
  // The shift drops the low three bits, which are zero in addresses aligned to 8 bytes.
  return Wrapped((reinterpret_cast<uintptr_t>(key) >> 3) * uint64_t{2654435761});
}

size_t TOPPointerMap::FindSlot(const void* key) const {
  size_t slot = HomeSlot(key);
  while (FSlots[slot].Key != nullptr && FSlots[slot].Key != key) slot = Wrapped(slot + 1);
  return slot;
}

void TOPPointerMap::Put(void* key, void* value) {
  if (key == nullptr) return;
  // With 16 slots, the ninth key makes the table grow, since 2 * 8 + 2 exceeds 16.
  if (Capacity() < 2 * FCount + 2) Grow();
  TSlot& slot = FSlots[FindSlot(key)];
  if (slot.Key == nullptr) ++FCount;
  slot = {key, value};
}

void TOPPointerMap::Grow() {
  std::vector<TSlot> larger(std::max<size_t>(2 * Capacity(), 16));
  // The larger table is in place before the loop, so FindSlot already probes that one.
  for (const TSlot& slot : std::exchange(FSlots, std::move(larger))) {
    if (slot.Key != nullptr) FSlots[FindSlot(slot.Key)] = slot;
  }
}

bool TOPPointerMap::Remove(const void* key) {
  if (!Contains(key)) return false;
  size_t hole = FindSlot(key);
  // A later key of the run moves into the hole if the hole lies on the way from its home slot.
  for (size_t slot = Wrapped(hole + 1); FSlots[slot].Key != nullptr; slot = Wrapped(slot + 1)) {
    // With the hole at 5, a key in slot 7 moves if its home is 4 (3 >= 2) but stays if it is 6 (1
    // < 2), where a search would not pass the hole.
    if (Wrapped(slot - HomeSlot(FSlots[slot].Key)) >= Wrapped(slot - hole)) {
      FSlots[hole] = FSlots[slot];
      hole = slot;
    }
  }
  FSlots[hole] = {};
  --FCount;
  return true;
}

}  // namespace ledra
