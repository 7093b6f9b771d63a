// The values that pages, forms and resources have in common.

#pragma once

#include <cstdint>

#include <kiv/core/errors.h>

namespace kiv {

class EPDF : public EError {
 public:
  using EError::EError;
};

// 0xRRGGBB. The top byte is ignored: opacity belongs to a TPDFGraphicsState.
using TPDFColor = uint32_t;

struct TPDFPoint {
  double X = 0;
  double Y = 0;
};

// A box in page space, where y runs upwards: Top is the larger y.
struct TPDFDimensions {
  double Top = 0;
  double Left = 0;
  double Right = 0;
  double Bottom = 0;
};

// Maps (x, y) to (A x + C y + E, B x + D y + F).
struct TPDFMatrix {
  double A = 1;
  double B = 0;
  double C = 0;
  double D = 1;
  double E = 0;
  double F = 0;
};

// A size in points; A4 unless changed.
struct TPDFPaper {
  double Width = 595;
  double Height = 842;
};

enum TPDFLineCapStyle : uint8_t { plcsButtCap, plcsRoundCap, plcsProjectingSquareCap };
enum TPDFLineJoinStyle : uint8_t { pljsMiterJoin, pljsRoundJoin, pljsBevelJoin };

}  // namespace kiv
