#pragma once

#include <kivsonar/sourcefile.h>

namespace kivsonar {

// A unit "System" that declares what every module may use without naming a unit.
TKivSonarSourceFile MakeBuiltIns();

}  // namespace kivsonar
