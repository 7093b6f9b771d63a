/*
 * Gives access to the unread rest of a line, empty once the line is used up, and measures or skips
 * its leading white space.
 */
#include <quill/line.h>

#include <algorithm>

namespace quill {

std::string_view TQuillLine::Remainder() const {
  return IsEmpty() ? std::string_view() : std::string_view(FText).substr(FIndex);
}

size_t TQuillLine::LeadingWhitespace() const {
  const std::string_view rest = Remainder();
  return std::ranges::find_if_not(rest, IsWhitespaceChar) - rest.begin();
}

size_t TQuillLine::LeadingWhitespace(char& first) const {
  const size_t count = LeadingWhitespace();
  first = count < Remainder().size() ? Remainder()[count] : '\0';
  return count;
}

// Returns the character after the first non-blank one: "  - a" yields the blank behind the dash.
char TQuillLine::SkipWhitespace() {
  Advance(LeadingWhitespace());
  return Remainder().size() > 1 ? Remainder()[1] : '\0';
}

}  // namespace quill
