#pragma once

#include <kiv/core/datetime.h>
#include <kivsvg/anim/animation.h>

namespace kivsvg {

// Fills the begins and ends of all the animations of a document, as far as they can be resolved and the rules
// for restarting allow.
void ResolveTiming(TSVGAnimationArray& animations, kiv::TDateTime wallClockBegin);

}  // namespace kivsvg
