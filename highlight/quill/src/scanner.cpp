/*
 * Reads a text from one current place, kept as an index from 0 together with a line and column.
 * Reading moves all three, while the peeking and finding methods look ahead of the place and leave
 * it alone. Positions passed in or returned count from 1, so 0 can mean that nothing was found.
 */
#include <quill/scanner.h>

#include <algorithm>

#include <quill/utils.h>

namespace quill {
namespace {

auto IsIn(const TCharSet& set) {
  return [&set](char c) { return set[static_cast<unsigned char>(c)]; };
}

}  // namespace

std::string_view TMarkdownTextScanner::NextChars(size_t count) {
  const std::string_view text = PeekLen(count);
  FPlace.Index += text.size();
  if (text.find('\n') == text.npos) {
    FPlace.Location.Column += static_cast<int>(text.size());
  } else {
    // The column counts from 1 after the last break: "ab\ncd" has size 5 and its break at 2, so
    // the next character is in column 3.
    const size_t lastBreak = text.rfind('\n');
    FPlace.Location.Line += static_cast<int>(std::ranges::count(text, '\n'));
    FPlace.Location.Column = static_cast<int>(text.size() - lastBreak);
  }
  return text;
}

void TMarkdownTextScanner::SkipWhitespace() {
  while (IsWhitespaceChar(Peek())) NextChar();
}

std::string_view TMarkdownTextScanner::PeekRun(bool onlyAtStart) const {
  if (onlyAtStart && Position() >= 3 && PeekLast() == Peek()) return {};
  return PeekLen(Rest().find_first_not_of(Peek()));
}

std::string_view TMarkdownTextScanner::PeekWhile(const TCharSet& set) const {
  const std::string_view rest = Rest();
  return {rest.begin(), std::ranges::find_if_not(rest, IsIn(set))};
}

// With no character of the set ahead the result is empty, not the whole rest, just as when one
// stands right here.
std::string_view TMarkdownTextScanner::PeekUntil(const TCharSet& set) const {
  const std::string_view rest = Rest();
  const auto found = std::ranges::find_if(rest, IsIn(set));
  return found != rest.end() ? std::string_view(rest.begin(), found) : std::string_view();
}

std::string_view TMarkdownTextScanner::TextRange(size_t first, size_t end) const {
  return first >= 1 && first < end && first <= FText.size() ? FText.substr(first - 1, end - first)
                                                            : std::string_view();
}

size_t TMarkdownTextScanner::FindText(std::string_view text, size_t offset) const {
  return FText.find(text, FPlace.Index + offset) + 1;  // npos wraps to 0.
}

bool TMarkdownTextScanner::FindMatchingOccurrence(std::string_view run) const {
  // The extra 1 asks for at least one character between the two runs.
  return HasRunBetween(run, FPlace.Index + run.size() + 1, FText.size());
}

bool TMarkdownTextScanner::FindMatchingOccurrence(std::string_view run, char stop) const {
  const size_t first = FPlace.Index + run.size();
  // A missing stop gives npos, and the search then goes to the end of the text.
  return HasRunBetween(run, first, FText.find(stop, first));
}

// Whether the run, and no longer one, starts at such an index.
bool TMarkdownTextScanner::HasRunBetween(std::string_view run, size_t first, size_t end) const {
  if (run.empty()) return false;
  // For "*" in "a**b*" the hits at 1 and 2 touch another star, so only the one at 4 counts.
  for (size_t at = FText.find(run, first); at < end; at = FText.find(run, at + 1)) {
    if (ByteAt(at - 1) != run[0] && ByteAt(at + run.size()) != run[0]) return true;
  }
  return false;
}

bool CompareMemRange(std::string_view text, size_t start, std::string_view part, size_t length) {
  return start >= 1 && start - 1 <= text.size() && length <= part.size() &&
         text.substr(start - 1).starts_with(part.substr(0, length));
}

}  // namespace quill
