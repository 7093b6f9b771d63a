// How the renderer and text layout count their work. See MaxRenderEffort.

#pragma once

#include <kivsvg/style.h>

namespace kivsvg {

inline constexpr size_t BytesPerEffort = 256;
inline constexpr size_t PixelsPerEffort = 256;  // Of a pattern tile, which the backend does not see as such.

// Of reading an element's attributes and copying its style, beyond what every element takes.
inline size_t EffortOf(const TSVGElement& element, const TSVGComputedStyle& style) {
  size_t bytes = style.FontFamily.size() + style.MarkerStart.size() + style.MarkerMid.size() +
                 style.MarkerEnd.size() + style.Pen.Dashes.size() * sizeof(double);
  for (const TSVGAttribute& attribute : element.Attributes()) bytes += attribute.Value.size();
  return bytes / BytesPerEffort;
}

}  // namespace kivsvg
