// Declarative animation, after SVG 1.1 chapter 19. Most callers need only TSVGTimeline.

#pragma once

#include <kivsvg/anim/animation.h>
#include <kivsvg/anim/timeline.h>
#include <kivsvg/anim/timing.h>
#include <kivsvg/anim/values.h>
