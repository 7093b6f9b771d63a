/*
 * Checks conversions between physical units and pixels, for single lengths and for rectangles,
 * including the rounding of rectangles to whole pixels.
 */
#include <gtest/gtest.h>

#include <kiv/pdf/kivunitofmeasure.h>

namespace kiv {
namespace {

TEST(Units, ConvertBetweenLengthsAndPixels) {
  // A resolution of 0 falls back to 96 pixels per inch, and so does ruNone below, whatever number
  // comes with it.
  EXPECT_FLOAT_EQ(PhysicalSizeToPixels(uomCentimeters, 2.54f, ruPixelsPerInch, 0), 96);
  EXPECT_FLOAT_EQ(PhysicalSizeToPixels(uomInches, 1, ruNone, 300), 96);
  EXPECT_FLOAT_EQ(PhysicalSizeToPixels(uomInches, 1, ruPixelsPerInch, 300), 300);
  EXPECT_FLOAT_EQ(PhysicalSizeToPixels(uomMillimeters, 10, ruPixelsPerCentimeter, 118.11f), 118.11f);
  EXPECT_FLOAT_EQ(PhysicalSizeToPixels(uomPoints, 72, ruPixelsPerInch, 150), 150);
  EXPECT_FLOAT_EQ(PhysicalSizeToPixels(uomPixels, 7, ruPixelsPerInch, 150), 7);
  EXPECT_FLOAT_EQ(PixelsToPhysicalSize(150, uomPoints, ruPixelsPerInch, 150), 72);
  EXPECT_FLOAT_EQ(PhysicalSizeConvert(1, uomInches, uomPoints, ruPixelsPerInch, 300), 72);
  EXPECT_FLOAT_EQ(PhysicalSizeConvert(1, uomPicas, uomPoints, ruNone, 0), 12);
  EXPECT_FLOAT_EQ(PhysicalSizeConvert(25.4f, uomMillimeters, uomInches, ruNone, 0), 1);
  // Horizontal and vertical resolutions differ: 100 pixels are 1 inch across at 100 but 2 inches
  // down at 50.
  EXPECT_EQ(PixelsToPhysicalSize(TRectF{100, 100, 200, 200}, uomInches, ruPixelsPerInch, 100, 50),
            (TRectF{1, 2, 2, 4}));
}

TEST(Units, OutwardRoundingGrowsOnlyWhatIsFractional) {
  const auto pixels = [](TUnitOfMeasure unit, TRect rect, float resolution, bool outward) {
    return PhysicalSizeToPixels(unit, rect, ruPixelsPerInch, resolution, resolution, outward);
  };
  EXPECT_EQ(pixels(uomInches, {0, 0, 1, 1}, 96.4f, true), (TRect{0, 0, 97, 97}));
  EXPECT_EQ(pixels(uomInches, {0, 0, 1, 1}, 96.4f, false), (TRect{0, 0, 96, 96}));
  // Left exceeds right here, so outward means raising the left from 96.4 to 97 and lowering the
  // right from -96.4 to -97.
  EXPECT_EQ(pixels(uomInches, {1, 1, -1, 2}, 96.4f, true), (TRect{97, 96, -97, 193}));
  // 10 × 96.4 and 5 × 96.4 are whole, so float noise must not add a pixel.
  EXPECT_EQ(pixels(uomInches, {0, 0, 10, 5}, 96.4f, true), (TRect{0, 0, 964, 482}));
}

}  // namespace
}  // namespace kiv
