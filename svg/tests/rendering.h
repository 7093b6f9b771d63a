// From the text of a document to its pixels or its trace.

#pragma once

#include <kiv/core/format.h>
#include <kivsvg/read.h>
#include <kivsvg/render.h>
#include <kivsvg/trace.h>

#include "pictures.h"

namespace kivsvg::test {

// A document with this content. Its root does not clip, which keeps traces short.
std::string Svg(int width, int height, std::string_view content);

kiv::TKivCustomImage Draw(std::string_view svg, TSVGRenderer&& renderer = {});
std::string Trace(std::string_view svg, TSVGRenderer&& renderer = {});

// The lines of a trace that start with `prefix`, without it and without their indentation, joined by "|".
std::string LinesOf(std::string_view trace, std::string_view prefix);

}  // namespace kivsvg::test
