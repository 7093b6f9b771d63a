#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <kiv/pdf/fonts.h>

#include "objectwriter.h"

namespace kiv {

// A font of a document.
class TPDFFont {
 public:
  virtual ~TPDFFont() = default;

  // The string operand that shows UTF-8 text. The font notes what it will have to describe.
  virtual std::string Encode(std::string_view text) = 0;

  // Writes the objects that the font needs, and returns the entries of its dictionary.
  virtual std::string Describe(pdf::TObjectWriter& writer) const = 0;
};

namespace pdf {

std::unique_ptr<TPDFFont> MakeStandardFont(std::string_view name);
std::unique_ptr<TPDFFont> MakeEmbeddedFont(std::shared_ptr<const TKivFontCacheItem> file,
                                           std::string_view name);

}  // namespace pdf
}  // namespace kiv
