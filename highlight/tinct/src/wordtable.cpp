// Open addressing with linear probing, at most half full.

#include <utility>

#include <kiv/core/stringmap.h>
#include <tinct/scanner.h>

namespace tinct {

TSyntaxWordTable& TSyntaxWordTable::AddWords(std::string_view list, TSyntaxHighlightKind kind) {
  for (const std::string_view word : kiv::Split(list, ' ')) {
    // A word already held keeps its first kind, so the list added first wins.
    if (word.empty() || Contains(word)) continue;
    // Eight slots take four words; the fifth doubles them first. The free slots are what ends the
    // search for an unknown word.
    if (FSlots.size() < 2 * FCount + 2) Grow();
    FSlots[SlotOf(word)] = {std::string(word), kind};
    ++FCount;
  }
  return *this;
}

TSyntaxHighlightKind TSyntaxWordTable::Lookup(std::string_view word, TSyntaxHighlightKind fallback) const {
  const TSlot& slot = FSlots[SlotOf(word)];
  return slot.Word.empty() ? fallback : slot.Kind;
}

// The slot that holds the word, or the free one where it belongs.
size_t TSyntaxWordTable::SlotOf(std::string_view word) const {
  // The mask stands for a modulo only while the slot count is a power of two, and it must not be
  // zero. Doubling keeps both.
  const size_t mask = FSlots.size() - 1;
  for (size_t index = FCaseSensitive ? kiv::Fnv1a32(word) : kiv::TTextHash()(word);; ++index) {
    const std::string& held = FSlots[index & mask].Word;
    if (held.empty() || (FCaseSensitive ? held == word : kiv::SameText(held, word))) return index & mask;
  }
}

void TSyntaxWordTable::Grow() {
  // The new slots are in place before the loop starts, so SlotOf searches them while the old ones
  // are emptied.
  for (TSlot& slot : std::exchange(FSlots, std::vector<TSlot>(2 * FSlots.size()))) {
    if (slot.Word.empty()) continue;
    const size_t index = SlotOf(slot.Word);
    FSlots[index] = std::move(slot);
  }
}

}  // namespace tinct
