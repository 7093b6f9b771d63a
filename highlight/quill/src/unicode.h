// The classes and the case of characters, from ICU.

#pragma once

#include <string>
#include <string_view>

namespace quill {

// As CommonMark defines them; punctuation includes symbols.
bool IsUnicodeWhitespace(char32_t c);
bool IsUnicodePunctuation(char32_t c);

std::string FoldCase(std::string_view text);

}  // namespace quill
