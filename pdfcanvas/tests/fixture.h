#pragma once

#include <gmock/gmock.h>

#include <string>
#include <utility>

#include <kiv/pdfcanvas/kivpdfcanvas.h>

namespace kiv::test {

inline constexpr TKivColor Red = ColorFromBytes(255, 0, 0);
inline constexpr TKivColor Blue = ColorFromBytes(0, 0, 255);

// A canvas on a page of 100 by 80 pixels.
struct TSheet {
  explicit TSheet(bool originAtTop = false) {
    if (originAtTop) Document.Options = {poPageOriginAtTop};
    Page.SetPaper({100, 80});
    Canvas.SetPage(&Page);
  }

  // The operators written since the last call.
  std::string Written() { return Page.Operators().substr(std::exchange(Seen, Page.Operators().size())); }

  TPDFDocument Document;
  TPDFPage& Page = Document.AddPage();
  TPDFCanvas Canvas{Document};
  size_t Seen = 0;
};

}  // namespace kiv::test
