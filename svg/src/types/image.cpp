/*
 * Holds one loader function for the whole program and passes image requests to it; without a
 * loader, they give null.
 */
#include <kivsvg/types/image.h>

#include <utility>

namespace kivsvg {
namespace {

TSVGImageLoadFunc& ImageLoader() {
  static TSVGImageLoadFunc loader;
  return loader;
}

}  // namespace

void SetSVGImageLoader(TSVGImageLoadFunc loader) { ImageLoader() = std::move(loader); }

ISVGImageSource* LoadSVGImage(std::string_view fileName) {
  return ImageLoader() ? ImageLoader()(fileName) : nullptr;
}

}  // namespace kivsvg
