// A cursor over inline text that knows its line and column. Positions count from 1, and where there is no
// byte there is NUL.

#pragma once

#include <string>
#include <string_view>

#include <quill/inlinetext.h>

namespace quill {

struct TPosition {
  int Line = 0;
  int Column = 1;

  bool operator==(const TPosition&) const = default;
};

// It borrows the text, and returns views of it.
class TMarkdownTextScanner {
 public:
  TMarkdownTextScanner(std::string_view text, int lineNumber) : FText(text), FLineOffset(lineNumber) {}

  size_t Position() const { return FPlace.Index + 1; }
  TPosition Location() const { return {FPlace.Location.Line + FLineOffset, FPlace.Location.Column}; }
  bool Eof() const { return FPlace.Index >= FText.size(); }

  // The byte at the position, after it and before it.
  char Peek() const { return ByteAt(FPlace.Index); }
  char PeekNext() const { return ByteAt(FPlace.Index + 1); }
  char PeekLast() const { return ByteAt(FPlace.Index - 1); }

  // These move on: by one byte, by up to `count`, over the run of equal bytes, over white space.
  char NextChar() { return Eof() ? '\0' : NextChars(1)[0]; }
  std::string_view NextChars(size_t count);
  std::string_view NextEquals() { return NextChars(PeekRun().size()); }
  void SkipWhitespace();

  // The run of equal bytes from here on. With `onlyAtStart` it is empty if, from position 3 on, the byte
  // before is the same.
  std::string_view PeekRun(bool onlyAtStart = false) const;
  bool PeekRunEquals(bool onlyAtStart, std::string_view text) const { return PeekRun(onlyAtStart) == text; }

  // The byte after that run.
  char PeekEndRun() const { return ByteAt(FPlace.Index + PeekRun().size()); }

  // The bytes that are in the set; and those before the first that is, or none if no such byte follows.
  std::string_view PeekWhile(const TCharSet& set) const;
  std::string_view PeekUntil(const TCharSet& set) const;

  std::string_view PeekLen(size_t count) const { return Rest().substr(0, count); }
  std::string_view Rest() const { return FText.substr(FPlace.Index); }
  bool Has(std::string_view text) const { return Rest().starts_with(text); }

  // From position `first` up to, but without, `end`.
  std::string_view TextRange(size_t first, size_t end) const;

  // The position of the text at or after this one plus `offset`; 0 if it is not there.
  size_t FindText(std::string_view text, size_t offset = 0) const;

  void Bookmark() { FBookmark = FPlace; }
  void GotoBookmark() { FPlace = FBookmark; }

  // With `run` at the position: whether exactly that run comes again after at least one byte. With `stop`,
  // whether it comes before that byte.
  bool FindMatchingOccurrence(std::string_view run) const;
  bool FindMatchingOccurrence(std::string_view run, char stop) const;

 private:
  struct TPlace {
    size_t Index = 0;
    TPosition Location;
  };

  char ByteAt(size_t index) const { return index < FText.size() ? FText[index] : '\0'; }
  bool HasRunBetween(std::string_view run, size_t first, size_t end) const;

  std::string_view FText;
  int FLineOffset;
  TPlace FPlace;
  TPlace FBookmark;
};

// Whether the first `length` bytes of `part` stand in the text at position `start`.
bool CompareMemRange(std::string_view text, size_t start, std::string_view part, size_t length);

}  // namespace quill
