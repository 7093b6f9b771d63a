#pragma once

#include <kivsvg/anim/animation.h>

namespace kivsvg {

// TryReadAnimation into a new record, in which a failure leaves what had been read by then.
bool ReadAnimation(const TSVGElement& element, TSVGAnimation& animation);

}  // namespace kivsvg
