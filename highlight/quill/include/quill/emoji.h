// What names such as ":smile:" stand for. Including this header makes the parser look here; the tables start
// empty.

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <quill/inlinetext.h>

namespace quill {

using TEmojiLookupEvent = std::function<bool(std::string_view name, std::string& replacement)>;

// One registry for the process, without a lock: fill it before threads parse. Names ignore case, and each
// stands either for an emoji or for Markdown.
struct TEmojiRegistry {
  // These do nothing if either argument is empty.
  static void Register(std::string_view name, std::string_view emoji);
  static void RegisterMarkup(std::string_view name, std::string_view markup);

  // 147 common emoji.
  static void RegisterDefaults();

  static void Unregister(std::string_view name);

  // Leaves the hooks.
  static void Clear();

  // These ask their hook for a name that is not in their table.
  static bool Find(std::string_view name, std::string& emoji);
  static bool FindMarkup(std::string_view name, std::string& markup);
  static TEmojiLookupEvent& OnLookup();
  static TEmojiLookupEvent& OnLookupMarkup();

  static size_t GetCount();
  static size_t GetMarkupCount();

  static TCharSet GetNameChars() { return TInlineTextProcessor::EmojiNameChars(); }
  static void SetNameChars(const TCharSet& chars) { TInlineTextProcessor::EmojiNameChars() = chars; }
};

// Looks for an emoji, then for markup.
bool ResolveEmoji(std::string_view name, std::string& replacement, bool& isMarkup);

inline const bool EmojiResolverInstalled = (TInlineTextProcessor::EmojiResolver = ResolveEmoji) != nullptr;

}  // namespace quill
