#pragma once

#include <kivsvg/types/image.h>

#include "soft/plane.h"

namespace kivsvg {

// The pixels of an image, only to be read: borrowed if they lie in memory as a plane wants them, else copied.
TPlane PlaneOf(const ISVGImageSource& image, TMemoryAccount& account);

}  // namespace kivsvg
