#pragma once

#include <bitset>
#include <string>
#include <string_view>

namespace quill {

// A set of bytes, by their unsigned values.
using TCharSet = std::bitset<256>;
TCharSet CharSetOf(std::string_view bytes);

// The hooks of the inline parser, for the whole process. Set them before threads parse.
struct TInlineTextProcessor {
  // Gives what ":name:" stands for, if anything: text or, if `isMarkup`, Markdown, in which further names
  // stay as they are.
  using TEmojiResolver = bool (*)(std::string_view name, std::string& replacement, bool& isMarkup);
  static inline TEmojiResolver EmojiResolver = nullptr;

  // The bytes of a name: at first letters, digits, "_", "+" and "-".
  static TCharSet& EmojiNameChars();
};

}  // namespace quill
