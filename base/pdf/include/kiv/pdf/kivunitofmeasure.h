// Units of length, and conversions between them and pixels.
//
// Everywhere, a resolution of 0 or the resolution unit ruNone stands for 96 pixels per inch.

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <kiv/image/image.h>
#include <kiv/pdf/geometry.h>

namespace kiv {

enum TUnitOfMeasure : uint8_t { uomPixels, uomCentimeters, uomMillimeters, uomInches, uomPicas, uomPoints };

// By TUnitOfMeasure. InchFactor is the number of units in a hundred inches.
inline constexpr std::array<std::string_view, 6> UnitOfMeasureNames = {"Pixels", "Centimeters", "Millimeters",
                                                                       "Inches", "Picas",       "Points"};
inline constexpr std::array<std::string_view, 6> UnitOfMeasureShortNames = {"px", "cm", "mm",
                                                                            "in", "pc", "pt"};
inline constexpr std::array<int, 6> InchFactor = {9600, 254, 2540, 100, 600, 7200};

// By TResolutionUnit: the length in which a resolution counts the pixels.
inline constexpr std::array<TUnitOfMeasure, 3> ResolutionDenominatorUnit = {uomPixels, uomInches,
                                                                            uomCentimeters};

float PhysicalSizeToPixels(TUnitOfMeasure unit, float value, TResolutionUnit resolutionUnit,
                           float resolution);
TRectF PhysicalSizeToPixels(TUnitOfMeasure unit, const TRectF& rect, TResolutionUnit resolutionUnit,
                            float xResolution, float yResolution);

// With `outward` the edges are rounded so that the rectangle only grows; otherwise to the nearest pixel, with
// halves going up.
TRect PhysicalSizeToPixels(TUnitOfMeasure unit, const TRect& rect, TResolutionUnit resolutionUnit,
                           float xResolution, float yResolution, bool outward);

float PixelsToPhysicalSize(float value, TUnitOfMeasure unit, TResolutionUnit resolutionUnit,
                           float resolution);
TRectF PixelsToPhysicalSize(const TRectF& rect, TUnitOfMeasure unit, TResolutionUnit resolutionUnit,
                            float xResolution, float yResolution);

// The resolution matters only if one of the units is uomPixels.
float PhysicalSizeConvert(float value, TUnitOfMeasure from, TUnitOfMeasure to, TResolutionUnit resolutionUnit,
                          float resolution);
TRectF PhysicalSizeConvert(const TRectF& rect, TUnitOfMeasure from, TUnitOfMeasure to,
                           TResolutionUnit resolutionUnit, float resolution);

}  // namespace kiv
