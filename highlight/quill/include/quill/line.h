#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <quill/utils.h>

namespace quill {

// One line of the source, with its tabs expanded, and a cursor that counts from 1.
class TQuillLine {
 public:
  TQuillLine(std::string_view line, int lineNumber) : FText(TransformTabs(line)), FLineNumber(lineNumber) {}

  const std::string& Text() const { return FText; }
  int LineNumber() const { return FLineNumber; }
  size_t Cursor() const { return FIndex + 1; }

  void Reset() { FIndex = 0; }
  void Mark() { FMark = FIndex; }
  void Rewind() { FIndex = FMark; }
  void Advance(size_t count) { FIndex += count; }

  // About the text from the cursor on.
  std::string_view Remainder() const;
  bool IsEmpty() const { return FIndex >= FText.size(); }
  bool IsWhitespace() const { return quill::IsWhitespace(Remainder()); }
  size_t LeadingWhitespace() const;

  // `first` is the byte after the white space, or NUL.
  size_t LeadingWhitespace(char& first) const;

  // Moves over white space, and returns the byte AFTER the one that the cursor is then on, or NUL.
  char SkipWhitespace();

 private:
  std::string FText;
  int FLineNumber;
  size_t FIndex = 0;
  size_t FMark = 0;
};

using TQuillLineList = std::vector<TQuillLine>;

}  // namespace quill
