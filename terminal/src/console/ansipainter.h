#pragma once

#include <string>

#include <kivterm/driver.h>

namespace kivterm {

// Remembers what a terminal shows, and gives the escape sequences that change it into the next frame.
class TAnsiPainter {
 public:
  std::string Paint(const TFrame& frame);

  // The next frame is painted in full.
  void Invalidate() { FShown.Cells.clear(); }

 private:
  TFrame FShown;
};

}  // namespace kivterm
