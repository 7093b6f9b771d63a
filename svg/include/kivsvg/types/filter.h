// A filter as a backend gets it: self-contained, with its attributes parsed and its lengths in user units.

#pragma once

#include <array>
#include <vector>

#include <kivsvg/types/image.h>
#include <kivsvg/types/paint.h>
#include <kivsvg/types/view.h>

namespace kivsvg {

// Beside each kind stands what its Numbers hold.
enum TSVGFilterKind : uint8_t {
  fkFlood,
  fkGaussianBlur,  // stdDeviation x, y
  fkOffset,        // dx, dy
  fkMerge,
  fkComposite,    // k1 to k4
  fkColorMatrix,  // values
  fkBlend,
  fkTile,
  fkImage,
  fkMorphology,  // radius x, y
  fkComponentTransfer,
  fkTurbulence,        // baseFrequency x, y, numOctaves, seed
  fkDiffuseLighting,   // See TSVGLightingNumber.
  fkSpecularLighting,  // See TSVGLightingNumber.
  fkConvolveMatrix,    // kernelMatrix
  fkDisplacementMap,   // scale, x channel, y channel (0 to 3 for R, G, B, A)
};

// The inputs that are not the index of an earlier primitive.
enum TSVGFilterInput : int {
  fiSourceGraphic = -1,
  fiSourceAlpha = -2,
  fiBackgroundImage = -3,
  fiBackgroundAlpha = -4,
  fiFillPaint = -5,
  fiStrokePaint = -6,
};

// The values of Mode, for the kinds that have one.
enum TSVGCompositeOperator : int { coOver, coIn, coOut, coAtop, coXor, coArithmetic };
enum TSVGColorMatrixType : int { cmMatrix, cmSaturate, cmHueRotate, cmLuminanceToAlpha };
enum TSVGBlendMode : int { bmNormal, bmMultiply, bmScreen, bmDarken, bmLighten };
enum TSVGMorphologyOperator : int { moErode, moDilate };
enum TSVGTurbulenceType : int { ttTurbulence, ttFractalNoise };
enum TSVGEdgeMode : int { emDuplicate, emWrap, emNone };

enum TSVGLightKind : int { lkDistant, lkPoint, lkSpot };

// Indexes into the Numbers of a lighting primitive.
enum TSVGLightingNumber : int {
  lnSurfaceScale,
  lnConstant,  // diffuseConstant or specularConstant
  lnSpecularExponent,
  lnLightKind,  // A TSVGLightKind.
  lnX,          // The azimuth of a distant light.
  lnY,          // The elevation of a distant light.
  lnZ,
  lnPointsAtX,
  lnPointsAtY,
  lnPointsAtZ,
  lnSpotExponent,
  lnConeAngle,  // -1 for no limit.
  lnCount,
};

enum TSVGTransferType : int { tfIdentity, tfTable, tfDiscrete, tfLinear, tfGamma };

// One function of feComponentTransfer.
struct TSVGFilterTransfer {
  int FuncType = tfIdentity;
  TSVGDoubleArray TableValues;
  double Slope = 1;
  double Intercept = 0;
  double Amplitude = 1;
  double Exponent = 1;
  double Offset = 0;
};

// Red, green, blue and alpha.
using TSVGFilterTransferArray = std::array<TSVGFilterTransfer, 4>;

struct TSVGFilterPrimitive {
  TSVGFilterKind Kind = fkFlood;
  TSVGIntegerArray Inputs;  // `in` and `in2`, or the merge nodes: earlier primitives or TSVGFilterInput.
  TSVGDoubleArray Numbers;
  TSVGColor Color = TSVGColor::Black();  // flood-color or lighting-color
  double Opacity = 1;                    // flood-opacity
  int Mode = 0;
  TSVGRect Subregion;
  bool HasSubregion = false;
  TSVGFilterTransferArray Transfers;

  // Of feConvolveMatrix; the pairs are x, y.
  std::array<int, 2> Order{3, 3};
  std::array<int, 2> Target{1, 1};
  double Divisor = 0;  // 0 if none was given.
  double Bias = 0;
  bool PreserveAlpha = false;

  // Of feImage. Null unless it refers to a raster image.
  const ISVGImageSource* Image = nullptr;
  TSVGPreserveAspectRatio AspectRatio;
};

using TSVGFilterPrimitiveArray = std::vector<TSVGFilterPrimitive>;

struct TSVGFilterChain {
  TSVGRect Region;
  TSVGMatrix Matrix;  // From user units to device pixels.
  TSVGFilterPrimitiveArray Primitives;
  bool LinearRGB = true;

  // Of the filtered element.
  TSVGPaint FillPaint;
  TSVGPaint StrokePaint;
  double FillOpacity = 1;
  double StrokeOpacity = 1;
  TSVGRect Bounds;
  bool BackgroundEnabled = false;  // An ancestor has enable-background="new".
  // How many of the layers beneath the element's own hold its background, counted down from the one it lands
  // on: the layers of the groups between it and the ancestor that starts the background, as SVG 1.1 lays
  // them on each other. 0 takes the layer that it lands on alone.
  int BackgroundLayers = 0;
};

}  // namespace kivsvg
