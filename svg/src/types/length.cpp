/*
 * Turns lengths with units into plain numbers, taking physical units through dpi, so that 72 pt or
 * 2.54 cm equal one inch. The context supplies the sizes that the relative units need.
 */
#include <kivsvg/types/length.h>

#include <kivsvg/types/basics.h>

namespace kivsvg {

double TSVGLength::Resolve(double percentBase, double fontSize, double xHeight, double dpi) const {
  switch (LengthUnit) {
    case luPercent:
      return Value * percentBase / 100;
    case luEm:
      return Value * fontSize;
    case luEx:
      return Value * xHeight;
    case luIn:
      return Value * dpi;
    case luCm:
      return Value * dpi / 2.54;
    case luMm:
      return Value * dpi / 25.4;
    case luPt:
      return Value * dpi / 72;
    case luPc:
      return Value * dpi / 6;
    default:
      return Value;
  }
}

std::string TSVGLength::ToString() const {
  return SVGFormatFloat(Value).append(SVGLengthUnitNames[LengthUnit]);
}

double TSVGLengthContext::Resolve(TSVGLength length, TSVGLengthAxis axis) const {
  // Units other than the percentage ignore the base, so the axis is looked up for percentages
  // alone.
  const double percentBase = length.LengthUnit == luPercent ? Viewport.PercentBase(axis) : 0;
  return length.Resolve(percentBase, FontSize, XHeight, DPI);
}

}  // namespace kivsvg
