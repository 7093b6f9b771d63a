// The bounds on what source text can make the analyser do.

#pragma once

#include <cstddef>
#include <cstdint>

namespace kivsonar {

// Going beyond one of these is a ParseError.
inline constexpr int32_t DefaultMaxSourceBytes = 128 << 20;  // One file with all that it includes.
inline constexpr int MaxNesting =
    1000;  // Expressions, statements, types and routines; two else-ifs make one.
inline constexpr int MaxIncludeDepth = 32;
inline constexpr int MaxIncludes = 10'000;  // For one file.
inline constexpr int MaxUnitDepth = 200;    // Units in a circle of interface uses.

// A token further along its line has this column.
inline constexpr int32_t MaxTokenColumn = (1 << 23) - 1;

// Beyond one of these the answer is "unknown", about which no rule reports anything.
inline constexpr int MaxTypeChain = 200;  // Ancestors of a class, and aliases of a type.
inline constexpr size_t MaxOverloads = 256;
inline constexpr int MaxFinallyNesting = 3;  // Finally parts inside finally parts.
inline constexpr size_t MaxFlowWork =
    16'000'000;  // Steps of one routine, times its variables in sixty-fours.

}  // namespace kivsonar
