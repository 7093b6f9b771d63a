#pragma once

#include <span>

#include <kiv/image/image.h>
#include <kiv/pdf/geometry.h>

namespace kiv {

// A way to stretch images.
class IKivInterpolation {
 public:
  virtual ~IKivInterpolation() = default;

  // Gives the pixels from `start` rightwards that `source`, which is not empty, has when stretched to `size`.
  virtual void SampleRow(const TKivCustomImage& source, TKivImageSize size, TPoint start,
                         std::span<TKivColor> row) const = 0;
};

// Mixes the four nearest pixels, weighted by their alpha too, so that transparent ones lend no colour.
class TKivBilinearInterpolation final : public IKivInterpolation {
 public:
  void SampleRow(const TKivCustomImage& source, TKivImageSize size, TPoint start,
                 std::span<TKivColor> row) const override;
};

}  // namespace kiv
