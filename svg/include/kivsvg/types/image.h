// How the renderer reaches raster images.

#pragma once

#include <functional>
#include <string_view>

#include <kivsvg/types/color.h>

namespace kivsvg {

class ISVGImageSource {
 public:
  virtual ~ISVGImageSource() = default;

  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual TSVGColor GetPixel(int x, int y) const = 0;

  // Writes `count` pixels of row `y`, from column `x` on, to `dest`.
  virtual bool GetRow(int y, int x, int count, TSVGColor* dest) const = 0;
};

// Owns the images that it hands out.
class ISVGImageResolver {
 public:
  virtual ~ISVGImageResolver() = default;

  // Null if there is no such image.
  virtual ISVGImageSource* ResolveImage(std::string_view reference, std::string_view baseURI) = 0;
};

// Returns an image that the host keeps owning, or null if it cannot load the file.
using TSVGImageLoadFunc = std::function<ISVGImageSource*(std::string_view fileName)>;

// Installs or removes the image loader of the whole process. Do so before other threads load documents.
void SetSVGImageLoader(TSVGImageLoadFunc loader);

// What the loader gives, or null if there is none.
ISVGImageSource* LoadSVGImage(std::string_view fileName);

}  // namespace kivsvg
