#pragma once

#include <string>
#include <string_view>

#include "syntax.h"

namespace quill {

// A place in a line, by column. Unlike TQuillLine it leaves tabs alone, since code must keep them; a
// container's prefix may use up a part of one.
class TLineCursor {
 public:
  explicit TLineCursor(std::string_view line = {}) : FRest(line) { Measure(); }

  // The columns of blanks ahead, and what follows them.
  size_t Indent() const { return FTextColumn - FColumn; }
  std::string_view Text() const { return FText; }

  // Moves over blanks, by up to so many columns.
  void SkipIndent(size_t columns) {
    const size_t target = FColumn + std::min(columns, Indent());
    while (FColumn < target) {
      const size_t next = ColumnAfter(FRest[0], FColumn);
      FInsideTab = next > target;
      FColumn = std::min(next, target);
      if (!FInsideTab) FRest.remove_prefix(1);
    }
  }

  // Moves over all the blanks, and so many bytes of the text.
  void SkipMarker(size_t length) {
    FRest = FText.substr(length);
    FColumn = FTextColumn + length;
    FInsideTab = false;
    Measure();
  }

  // Appends what is left, and a line break.
  void AppendRestTo(std::string& text) const {
    if (FInsideTab) text.append(ColumnAfter('\t', FColumn) - FColumn, ' ');
    text.append(FRest.substr(FInsideTab ? 1 : 0)).push_back('\n');
  }

 private:
  static size_t ColumnAfter(char c, size_t column) {
    return column + (c == '\t' ? TabWidth - column % TabWidth : 1);
  }

  void Measure() {
    FText = FRest;
    FTextColumn = FColumn;
    for (const char c : TakeWhile(FText, IsBlank)) FTextColumn = ColumnAfter(c, FTextColumn);
  }

  std::string_view FRest;
  size_t FColumn = 0;
  bool FInsideTab = false;
  std::string_view FText;
  size_t FTextColumn = 0;
};

}  // namespace quill
