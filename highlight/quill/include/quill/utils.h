// Small helpers of the Markdown processor.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill {

// How deep blocks may nest, and how deep inline nodes. Markup beyond that stays text.
inline constexpr size_t MaxNesting = 100;

// How many empty cells a table may gain in all by filling up short rows. Further rows are no longer filled.
inline constexpr size_t MaxFilledCells = 100'000;

// Blank, tab, line feed, vertical tab, form feed or carriage return; and a text of nothing else.
bool IsWhitespaceChar(char c);
bool IsWhitespace(std::string_view text);

// Without that white space at its ends.
std::string_view TrimWhitespace(std::string_view text);

// With each tab turned into blanks up to the next multiple of four columns.
std::string TransformTabs(std::string_view line);

inline std::string IntToMarkdown(long long value) { return std::to_string(value); }

// "What's New in 2.0?" becomes "whats-new-in-20": letters, digits, "-" and "_" stay, in lower case, and
// blanks become "-".
std::string HeadingTextToID(std::string_view text);

// Names with values, in the order in which they were first set.
class TMarkdownAttributes {
 public:
  // Empty if it is absent.
  std::string_view Get(std::string_view name) const;
  bool Contains(std::string_view name) const;
  void Set(std::string_view name, std::string_view value);
  void Clear() { FPairs.clear(); }

  // Takes the attributes of a text such as {#id .class key=value key="two words"}. Classes add up in "class".
  // False, and nothing changes, if the text is not of that form.
  bool Apply(std::string_view text, bool keepId = false);

  auto begin() const { return FPairs.begin(); }
  auto end() const { return FPairs.end(); }

 private:
  std::vector<std::pair<std::string, std::string>> FPairs;
};

// The most attributes that one pair of braces may hold.
inline constexpr size_t MaxAttributes = 64;

// The length of the attributes in braces that open the text; 0 if there are none.
size_t AttributeSpecLength(std::string_view text);

// Cuts attributes in braces, with the white space around them, off the end of the text and returns them;
// empty if there are none.
std::string ExtractTrailingAttributeSpec(std::string& text);

}  // namespace quill
