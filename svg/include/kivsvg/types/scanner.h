#pragma once

#include <string_view>

namespace kivsvg {

// A cursor over the text of an attribute, which it borrows. A read that fails does not move it.
struct TSVGScanner {
  explicit TSVGScanner(std::string_view text) : Text(text) {}

  std::string_view Text;
  size_t Pos = 1;  // Of the next byte, counting from 1.

  bool AtEnd() const { return Pos > Text.size(); }

  // The next byte, or NUL at the end.
  char Current() const { return AtEnd() ? '\0' : Text[Pos - 1]; }

  // What has not been read yet.
  std::string_view Rest() const { return AtEnd() ? std::string_view() : Text.substr(Pos - 1); }

  // These return whether they skipped anything. SkipWspComma takes at most one comma.
  bool SkipWsp();
  bool SkipWspComma();
  bool SkipChar(char c);

  // A number that starts right here. An "e" without digits after it is left for the unit. False gives 0.
  bool ScanNumber(double& value);

  // SkipWspComma, then ScanNumber. The separator stays skipped even if no number follows.
  bool ScanListNumber(double& value);

  // A single "0" or "1".
  bool ScanFlag(bool& flag);

  // A run of ASCII letters, which may be empty.
  std::string_view ScanName();
};

}  // namespace kivsvg
