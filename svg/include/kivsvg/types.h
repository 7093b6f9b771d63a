// The values and interfaces that the modules of the package pass around. Values are plain and may be copied;
// a pointer to an interface never owns what it points to.

#pragma once

#include <kivsvg/types/basics.h>
#include <kivsvg/types/color.h>
#include <kivsvg/types/filter.h>
#include <kivsvg/types/font.h>
#include <kivsvg/types/geometry.h>
#include <kivsvg/types/image.h>
#include <kivsvg/types/length.h>
#include <kivsvg/types/paint.h>
#include <kivsvg/types/scanner.h>
#include <kivsvg/types/segments.h>
#include <kivsvg/types/view.h>
