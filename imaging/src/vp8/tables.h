// The constants of RFC 6386.

#pragma once

#include <cstdint>

namespace kiv::vp8 {

// By block type, band, context and node of the token tree.
using TTokenProbabilities = uint8_t[4][8][3][11];

extern const TTokenProbabilities DefaultTokenProbabilities;  // Section 13.5.
extern const TTokenProbabilities TokenUpdateProbabilities;   // Section 13.4.

// By the mode above, the mode to the left and the node of the mode tree (section 11.5).
extern const uint8_t SubblockModeProbabilities[10][10][9];

// By quantiser index (section 14.1).
extern const uint16_t DCFactors[128];
extern const uint16_t ACFactors[128];

}  // namespace kiv::vp8
