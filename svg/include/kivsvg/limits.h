// How much work and memory a document can ask for.

#pragma once

#include <cstddef>

namespace kivsvg {

// Reading. A document beyond one of these is refused with ESVGRead.
inline constexpr size_t MaxDocumentBytes = size_t{256}
                                           << 20;  // As stored, inflated, or with entities expanded.
inline constexpr size_t MaxElementDepth = 1024;
inline constexpr size_t MaxEntityDeclarations = 1000;

// Geometry.
inline constexpr size_t MaxFlattenedPoints =
    1'000'000;                                      // Of one path; its further curves become four lines each.
inline constexpr size_t MaxDashes = 250'000;        // Of one path; with more, it is stroked solid.
inline constexpr int MaxArcSteps = 1024;            // Corners of one round cap or join.
inline constexpr size_t MaxDiscPoints = 4'000'000;  // Of all those of one stroke, which get coarser to fit.

}  // namespace kivsvg
