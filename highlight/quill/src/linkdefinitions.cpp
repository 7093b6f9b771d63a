// The texts of the definitions lie one after the other in one string, and their entries, of a few numbers
// each, in the order of the definitions. An open-addressing hash table with linear probing finds them: each
// slot holds the upper half of its label's hash and the index of its entry, so that a lookup mostly touches
// one slot. The slots are filled when a lookup first needs them, all at once and in the order of the
// definitions, so that the first for a label counts, with the slots of the entries ahead fetched early. So a
// document of a million definitions waits neither for a table of nodes to grow nor for each slot in turn,
// holds little more than their text, and is freed in three pieces.

#include <quill/parser.h>

#include <functional>
#include <limits>

namespace quill {
namespace {

uint64_t HashOf(std::string_view label) { return std::hash<std::string_view>()(label); }

constexpr uint64_t IndexBits = 0xFFFF'FFFF;

uint64_t SlotValue(uint64_t hash, size_t index) { return (hash & ~IndexBits) | (index + 1); }

// How many entries ahead the slots are fetched.
constexpr size_t Lookahead = 16;

}  // namespace

void TLinkDefinitions::Add(std::string_view label, const TLinkDefinition& link) {
  // Entries and lengths count in 32 bits: a text that went beyond them would be larger than 4 GB.
  constexpr size_t Most = std::numeric_limits<uint32_t>::max() - 1;
  if (FEntries.size() >= Most || label.size() > Most || link.Destination.size() > Most ||
      link.Title.size() > Most)
    return;
  FEntries.push_back({FText.size(), static_cast<uint32_t>(label.size()),
                      static_cast<uint32_t>(link.Destination.size()),
                      static_cast<uint32_t>(link.Title.size())});
  FText.append(label).append(link.Destination).append(link.Title);
}

bool TLinkDefinitions::TryFind(std::string_view label, std::string_view& destination,
                               std::string_view& title) const {
  if (FEntries.empty()) return false;
  if (FIndexed < FEntries.size()) Index();
  const uint64_t slot = FSlots[SlotOf(label, HashOf(label))];
  if (slot == 0) return false;
  const TEntry& entry = FEntries[(slot & IndexBits) - 1];
  const std::string_view texts(FText.data() + entry.Start + entry.LabelLength,
                               entry.DestinationLength + entry.TitleLength);
  destination = texts.substr(0, entry.DestinationLength);
  title = texts.substr(entry.DestinationLength);
  return true;
}

void TLinkDefinitions::Clear() {
  FText.clear();
  FEntries.clear();
  FSlots.clear();
  FIndexed = 0;
}

// The slots stay at most half full, so that probes end soon.
void TLinkDefinitions::Index() const {
  const size_t count = FEntries.size();
  if (2 * count > FSlots.size()) {
    size_t size = 16;
    while (size < 2 * count) size *= 2;
    FSlots.assign(size, 0);
    FIndexed = 0;
  }
  const size_t mask = FSlots.size() - 1;
  uint64_t hashes[Lookahead];
  for (size_t index = FIndexed; index < count + Lookahead; ++index) {
    if (index >= FIndexed + Lookahead) {
      const size_t entry = index - Lookahead;
      const uint64_t hash = hashes[entry % Lookahead];
      const size_t slot = SlotOf(LabelOf(FEntries[entry]), hash);
      if (FSlots[slot] == 0) FSlots[slot] = SlotValue(hash, entry);
    }
    if (index < count) {
      hashes[index % Lookahead] = HashOf(LabelOf(FEntries[index]));
      __builtin_prefetch(&FSlots[hashes[index % Lookahead] & mask]);
    }
  }
  FIndexed = count;
}

size_t TLinkDefinitions::SlotOf(std::string_view label, uint64_t hash) const {
  const size_t mask = FSlots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t value = FSlots[slot];
    if (value == 0) return slot;
    if ((value ^ hash) >> 32 == 0 && LabelOf(FEntries[(value & IndexBits) - 1]) == label) return slot;
  }
}

}  // namespace quill
