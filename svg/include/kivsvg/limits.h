// How much work and memory a document can ask for.

#pragma once

#include <cstddef>

namespace kivsvg {

// Reading. A document beyond one of these is refused with ESVGRead.
inline constexpr size_t MaxDocumentBytes = size_t{256} << 20;  // As stored, inflated or expanded.
inline constexpr size_t MaxElementDepth = 1024;
inline constexpr size_t MaxAttributes = 1024;  // Of one element.
inline constexpr size_t MaxEntityDeclarations = 1000;

// Styling. What is beyond one of these is left out.
inline constexpr int MaxImportDepth = 8;
inline constexpr size_t MaxImports = 1024;                  // External sheets of one load, imported or not.
inline constexpr size_t MaxImportBytes = size_t{16} << 20;  // Of all those.
inline constexpr size_t MaxSelectorCompounds = 128;
inline constexpr int MaxHrefSteps = 8;                            // From one gradient or pattern to the next.
inline constexpr size_t MaxPaintServerBytes = size_t{128} << 20;  // Stops and pattern copies of one load.
inline constexpr size_t MaxExpansionBytes = size_t{128} << 20;    // Of the copies that one `use` expands to.

// Geometry.
inline constexpr size_t MaxPathSegments = 1'000'000;     // Of path data or a point list; longer is not drawn.
inline constexpr size_t MaxFlattenedPoints = 1'000'000;  // Of one path; further curves get four lines each.
inline constexpr size_t MaxStrokeCorners = 1'000'000;  // Points of one flattened path; with more, no stroke.
inline constexpr size_t MaxDashes = 250'000;           // Of one path; with more, it is stroked solid.
inline constexpr int MaxArcSteps = 1024;               // Corners of one round cap or join.
inline constexpr size_t MaxDiscPoints = 4'000'000;  // Of all those of one stroke, which get coarser to fit.

// Animation.
inline constexpr size_t MaxTimelineBytes = size_t{256} << 20;  // Further animations are left out.
inline constexpr size_t MaxTimingEffort = 2'000'000;  // Begin and end values that are resolved over again.
inline constexpr size_t MaxChangeTimes = 4096;        // From there on, discrete steps are not listed.

// Rendering. What is beyond one of these is not drawn. A unit of effort is an element, a tile, a marker, a
// character, or 256 bytes that are copied.
inline constexpr size_t MaxRenderEffort = 4'000'000;  // Of one frame; see TSVGRenderer::EffortLimit.
inline constexpr size_t MaxTextEffort = 500'000;      // Of one text element.
inline constexpr size_t MaxTextSegments = 4'000'000;  // In the glyph outlines of one text element.
inline constexpr size_t MaxRenderDepth = 256;         // Elements within each other, through references too.
inline constexpr int MaxClipMaskDepth = 8;
inline constexpr int MaxMarkerDepth = 2;
inline constexpr int MaxExternalDepth = 3;
// Smaller than a pixel, where they are drawn one by one; with more, the paint's fallback.
inline constexpr int MaxSmallPatternTiles = 4096;
inline constexpr int MaxOctaves = 32;  // Of feTurbulence.

// Pixels, which take 8 bytes each. A frame beyond one of these raises ESVGSoft; an image is not read.
inline constexpr int MaxFrameSide = 1 << 20;
inline constexpr int MaxSurfacePixels = 1 << 27;  // Of one frame or image.
// Of a resolver's images.
inline constexpr size_t MaxSurfaceBytes = size_t{768} << 20;
// Of a frame with the layers, clips and filter results that are alive in it at once: this, or if it is more,
// the bytes of MinCanvasFrames frames and a quarter of this. So a small frame keeps the whole under 1 GiB,
// and the largest can still hold two layers of its own size, as a group of the page's size with a mask needs.
inline constexpr size_t MaxCanvasBytes = size_t{896} << 20;
inline constexpr size_t MinCanvasFrames = 3;
// Of the work of one frame, in the time of laying a pixel of a translucent fill: its layers, masks, clips and
// filter results by their area, and its fills, edges and filter kernels by their time. It is the same at
// every size, 52 frames of the largest, so that a drawing that is drawn at one size is drawn at every size;
// it comes to some 7 to 8 s of work.
inline constexpr size_t MaxPixelEffort = size_t{52} * MaxSurfacePixels;

}  // namespace kivsvg
