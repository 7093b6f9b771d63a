/*
 * Turns the children of a filter into the numbered primitives of a chain, resolving inputs,
 * lengths, colours and default areas on the way. The constructor does this in one pass in document
 * order: a primitive is read, its result name is recorded, and then it is appended. The size of
 * the chain is therefore the index of the primitive being read, on which input lookup, default
 * areas and the list of feImage targets rely. The chain's region and bounds must be set
 * beforehand, since areas and box fractions are computed from them at once.
 */
#include "render/filterreader.h"

#include <algorithm>
#include <optional>

#include <kiv/core/arithmetic.h>

#include "attributes.h"

namespace kivsvg {
namespace {

// Each table is in the order of the values that it stands for.
constexpr TSVGElementKind PrimitiveKinds[] = {ekFeFlood,
                                              ekFeGaussianBlur,
                                              ekFeOffset,
                                              ekFeMerge,
                                              ekFeComposite,
                                              ekFeColorMatrix,
                                              ekFeBlend,
                                              ekFeTile,
                                              ekFeImage,
                                              ekFeMorphology,
                                              ekFeComponentTransfer,
                                              ekFeTurbulence,
                                              ekFeDiffuseLighting,
                                              ekFeSpecularLighting,
                                              ekFeConvolveMatrix,
                                              ekFeDisplacementMap};
// The position is the index into the transfer array, so feFuncB fills entry 2.
constexpr TSVGElementKind TransferKinds[] = {ekFeFuncR, ekFeFuncG, ekFeFuncB, ekFeFuncA};
constexpr TSVGElementKind LightKinds[] = {ekFeDistantLight, ekFePointLight, ekFeSpotLight};

// InputOf subtracts the position from fiSourceGraphic, so a change of order here changes the codes
// that the chain carries.
constexpr std::string_view StandardInputs[] = {"SourceGraphic",   "SourceAlpha", "BackgroundImage",
                                               "BackgroundAlpha", "FillPaint",   "StrokePaint"};
constexpr std::string_view BlendModes[] = {"normal", "multiply", "screen", "darken", "lighten"};
constexpr std::string_view CompositeOperators[] = {"over", "in", "out", "atop", "xor", "arithmetic"};
constexpr std::string_view ColorMatrixTypes[] = {"matrix", "saturate", "hueRotate", "luminanceToAlpha"};
constexpr std::string_view TransferTypes[] = {"identity", "table", "discrete", "linear", "gamma"};
constexpr std::string_view MorphologyOperators[] = {"erode", "dilate"};
constexpr std::string_view TurbulenceTypes[] = {"turbulence", "fractalNoise"};
constexpr std::string_view EdgeModes[] = {"duplicate", "wrap", "none"};
constexpr std::string_view Channels[] = {"R", "G", "B", "A"};

// -1 if it is not there.
int IndexIn(std::span<const TSVGElementKind> kinds, const TSVGElement& element) {
  // The distance from the start doubles as the enumerator: the constructor casts it to
  // TSVGFilterKind, and ReadLight compares it with lkDistant and lkSpot.
  const auto found = std::ranges::find(kinds, element.Kind());
  return found == kinds.end() ? -1 : static_cast<int>(found - kinds.begin());
}

// An x and a y, of which the second may be left out.
TSVGDoubleArray PairOf(const TSVGElement& element, std::string_view name, double fallback = 0) {
  // A single number is both front and back of the list, so order="5" gives {5, 5}; an empty list
  // gives the fallback twice. The result has two entries in either case, so callers may index it
  // without a check.
  const TSVGDoubleArray list = SVGNumbersOf(element, name);
  return {list.empty() ? fallback : list.front(), list.empty() ? fallback : list.back()};
}

// The fallback 3 is the position of "A" in Channels. The position is returned as a double because
// it is stored among the primitive's Numbers.
double ChannelOf(const TSVGElement& element, std::string_view name) {
  return KeywordOf(element, name, Channels, 3);
}

void ReadTransfers(const TSVGElement& element, TSVGFilterTransferArray& transfers) {
  for (const TSVGElement& child : element.ChildElements()) {
    const int channel = IndexIn(TransferKinds, child);
    if (channel < 0) continue;
    // The whole entry is replaced, so when two children name the same channel the later one wins,
    // and nothing of the earlier one remains. The fallbacks of 1 make an absent slope, amplitude
    // or exponent leave a value unscaled.
    transfers[channel] = {.FuncType = KeywordOf(child, "type", TransferTypes),
                          .TableValues = SVGNumbersOf(child, "tableValues"),
                          .Slope = SVGNumberOf(child, "slope", 1),
                          .Intercept = SVGNumberOf(child, "intercept"),
                          .Amplitude = SVGNumberOf(child, "amplitude", 1),
                          .Exponent = SVGNumberOf(child, "exponent", 1),
                          .Offset = SVGNumberOf(child, "offset")};
  }
}

void ReadConvolution(const TSVGElement& element, TSVGFilterPrimitive& primitive) {
  const TSVGDoubleArray order = PairOf(element, "order", 3);
  for (size_t axis = 0; axis < 2; ++axis) {
    // A rounded order below 1 is raised to 1, so the kernel has at least one row and one column.
    primitive.Order[axis] = std::max(1, kiv::Round(order[axis]));
    // Integer division gives the default target: 1 for an order of 3, 2 for an order of 4, and 0
    // for an order of 1.
    const int middle = primitive.Order[axis] / 2;
    primitive.Target[axis] = kiv::Round(SVGNumberOf(element, axis == 0 ? "targetX" : "targetY", middle));
  }
  primitive.Numbers = SVGNumbersOf(element, "kernelMatrix");
  primitive.Divisor = SVGNumberOf(element, "divisor");
  primitive.Bias = SVGNumberOf(element, "bias");
  primitive.PreserveAlpha = AttributeIs(element, "preserveAlpha", "true");
  primitive.Mode = KeywordOf(element, "edgeMode", EdgeModes);
}

}  // namespace

TFilterReader::TFilterReader(TFrame& frame, const TSVGElement& filter, const TSVGLengthContext& context,
                             TSVGFilterChain& chain)
    : FFrame(frame), FContext(context), FChain(chain), FBoxUnits(IsBoxUnits(filter, "primitiveUnits")) {
  for (const TSVGElement& child : filter.ChildElements()) {
    const int kind = IndexIn(PrimitiveKinds, child);
    // A child of another kind takes no index. If the second of three children is skipped, the
    // third becomes primitive 1, and it is primitive 0 that precedes it.
    if (kind < 0) continue;
    TSVGFilterPrimitive primitive = ReadPrimitive(child, static_cast<TSVGFilterKind>(kind));
    // The name is recorded after the primitive is read, so a primitive cannot find its own result,
    // and before the append, while Index() is still its own index.
    FResults.emplace(kiv::Trim(child.GetAttribute("result")), Index());  // The first to take a name keeps it.
    chain.Primitives.push_back(std::move(primitive));
  }
}

int TFilterReader::InputOf(const TSVGElement& element, std::string_view name) const {
  const std::string_view text = kiv::Trim(element.GetAttribute(name));
  // Without a name the input is the primitive just before. For the first primitive this gives 0 -
  // 1 = -1, a negative code, which DefaultSubregion answers with the filter region.
  if (text.empty()) return Index() - 1;
  // Results are looked up before the standard names, so a primitive with result="SourceAlpha"
  // hides the standard input of that name from those after it.
  if (const int* index = kiv::FindValue(FResults, text)) return *index;
  return fiSourceGraphic - KeywordOf(element, name, StandardInputs);
}

double TFilterReader::Measure(const TSVGElement& element, std::string_view name, TSVGLengthAxis axis,
                              double origin, double fallback) const {
  // The fallback is returned as it is, already in user space, and is not scaled by the box.
  if (!element.HasAttribute(name)) return fallback;
  // With a fraction of 0.25, an origin of 40 and a base of 200 this gives 40 + 50 = 90. Widths,
  // heights and offsets pass an origin of 0, because they are distances and not positions, and
  // would give 50.
  return FBoxUnits ? origin + BoxFraction(element, name) * FChain.Bounds.PercentBase(axis)
                   : ShapeLength(element, name, FContext, axis);
}

TSVGColor TFilterReader::ColorOf(const TSVGElement& element, std::string_view name,
                                 TSVGColor fallback) const {
  // A primitive copied from the filter that an href leads to takes its colour where the original stands.
  if (AttributeIs(element, name, "currentColor"))
    return FFrame.StyleOf(element.Origin ? *element.Origin : element).Color;
  // The fallback was passed by value, so parsing into it changes nothing for the caller.
  fallback.TryParse(element.GetAttribute(name));
  return fallback;
}

TSVGFilterPrimitive TFilterReader::ReadPrimitive(const TSVGElement& element, TSVGFilterKind kind) {
  TSVGFilterPrimitive primitive{.Kind = kind};
  // These four kinds take no "in" of their own. The inputs of feMerge come from its child nodes,
  // which ReadParameters reads.
  if (kind != fkFlood && kind != fkMerge && kind != fkImage && kind != fkTurbulence) {
    primitive.Inputs.push_back(InputOf(element, "in"));
  }
  if (kind == fkComposite || kind == fkBlend || kind == fkDisplacementMap) {
    primitive.Inputs.push_back(InputOf(element, "in2"));
  }
  // This must come before DefaultSubregion, which needs the complete list of inputs, and that of
  // feMerge is filled in here.
  ReadParameters(element, primitive);
  // One attribute is enough to give the primitive a subregion of its own; the sides that are not
  // given come from the fallback. With width="50" alone, the left, top and height stay those of
  // the inputs.
  for (const char* name : {"x", "y", "width", "height"}) primitive.HasSubregion |= element.HasAttribute(name);
  const TSVGRect fallback = DefaultSubregion(primitive);
  if (primitive.HasSubregion) {
    primitive.Subregion =
        TSVGRect::CreateSize(Measure(element, "x", laHorizontal, FChain.Bounds.Left, fallback.Left),
                             Measure(element, "y", laVertical, FChain.Bounds.Top, fallback.Top),
                             Measure(element, "width", laHorizontal, 0, fallback.Width()),
                             Measure(element, "height", laVertical, 0, fallback.Height()));
  } else if (fallback != FChain.Region) {
    // An area inherited from the inputs is stored as if it had been given, so later primitives
    // that read this one inherit it too. When it equals the filter region, HasSubregion stays
    // false, which stands for that region.
    primitive.Subregion = fallback;
    primitive.HasSubregion = true;
  }
  return primitive;
}

// The union of the subregions of the primitives that this one reads (SVG 1.1, section 15.7.3); the filter
// region if it reads a standard input or none, and for feTile, which fills the region with its input.
TSVGRect TFilterReader::DefaultSubregion(const TSVGFilterPrimitive& primitive) const {
  if (primitive.Kind == fkTile || primitive.Inputs.empty()) return FChain.Region;
  std::optional<TSVGRect> united;
  for (const int code : primitive.Inputs) {
    // A single standard input decides the result, whatever the areas of the other inputs.
    if (code < 0 || code >= Index()) return FChain.Region;
    const TSVGFilterPrimitive& input = FChain.Primitives[code];
    const TSVGRect& area = input.HasSubregion ? input.Subregion : FChain.Region;
    // Inputs that span 0 to 50 and 30 to 90 horizontally give 0 to 90.
    united = united ? united->Union(area) : area;
  }
  // The list of inputs is not empty here and each pass sets the union, so there is a value to
  // read.
  return *united;
}

// Under primitiveUnits="objectBoundingBox" the two numbers are fractions of the box's width and height.
TSVGDoubleArray TFilterReader::LengthPairOf(const TSVGElement& element, std::string_view name) const {
  // The pair is completed before it is scaled, so one fraction can give two lengths:
  // stdDeviation="0.1" on a box of 200 by 100 becomes {20, 10}.
  TSVGDoubleArray pair = PairOf(element, name);
  if (FBoxUnits && pair.size() == 2) {
    pair[0] *= FChain.Bounds.Width();
    pair[1] *= FChain.Bounds.Height();
  }
  return pair;
}

// What an entry of Numbers means depends on the kind and on its position, so the order in which
// each case fills it must be kept.
void TFilterReader::ReadParameters(const TSVGElement& element, TSVGFilterPrimitive& primitive) {
  switch (primitive.Kind) {
    case fkFlood:
      primitive.Color = ColorOf(element, "flood-color", TSVGColor::Black());
      primitive.Opacity = SVGNumberOf(element, "flood-opacity", 1);
      break;
    case fkGaussianBlur:
      primitive.Numbers = LengthPairOf(element, "stdDeviation");
      break;
    case fkOffset:
      primitive.Numbers = {Measure(element, "dx", laHorizontal), Measure(element, "dy", laVertical)};
      break;
    case fkMerge:
      for (const TSVGElement& child : element.ChildElements()) {
        // The inputs keep the order of the nodes. A node without "in" reads the primitive before
        // the feMerge, not the node before it.
        if (child.Kind() == ekFeMergeNode) primitive.Inputs.push_back(InputOf(child, "in"));
      }
      break;
    case fkComposite:
      primitive.Mode = KeywordOf(element, "operator", CompositeOperators);
      for (const char* name : {"k1", "k2", "k3", "k4"})
        primitive.Numbers.push_back(SVGNumberOf(element, name));
      break;
    case fkColorMatrix:
      primitive.Mode = KeywordOf(element, "type", ColorMatrixTypes);
      primitive.Numbers = SVGNumbersOf(element, "values");
      break;
    case fkBlend:
      primitive.Mode = KeywordOf(element, "mode", BlendModes);
      break;
    case fkTile:
      break;
    case fkImage:
      ReadImage(element, primitive);
      break;
    case fkMorphology:
      primitive.Mode = KeywordOf(element, "operator", MorphologyOperators);
      primitive.Numbers = LengthPairOf(element, "radius");
      break;
    case fkComponentTransfer:
      ReadTransfers(element, primitive.Transfers);
      break;
    case fkTurbulence:
      primitive.Mode = KeywordOf(element, "type", TurbulenceTypes);
      primitive.Numbers = PairOf(element, "baseFrequency");
      // The octaves and the seed follow the two frequencies, as entries 2 and 3.
      primitive.Numbers.push_back(SVGNumberOf(element, "numOctaves", 1));
      primitive.Numbers.push_back(SVGNumberOf(element, "seed"));
      break;
    case fkDiffuseLighting:
    case fkSpecularLighting:
      ReadLighting(element, primitive);
      break;
    case fkConvolveMatrix:
      ReadConvolution(element, primitive);
      break;
    case fkDisplacementMap:
      // A scale of 20 with the channels "R" and "A" is stored as {20, 0, 3}.
      primitive.Numbers = {SVGNumberOf(element, "scale"), ChannelOf(element, "xChannelSelector"),
                           ChannelOf(element, "yChannelSelector")};
      break;
  }
}

void TFilterReader::ReadImage(const TSVGElement& element, TSVGFilterPrimitive& primitive) {
  primitive.AspectRatio = TSVGPreserveAspectRatioReadHelper::ReadAttribute(element);
  // A reference with a path is loaded as an image. One without a path, such as "#shape", names an
  // element, which RenderFiltered draws later.
  if (!SVGReferencePath(SVGHrefOf(element)).empty()) {
    primitive.Image = FFrame.ImageOf(element);
  } else if (const TSVGElement* target = FFrame.ReferencedElement(element, SVGHrefOf(element))) {
    // The primitive is not yet in the chain, so Index() is the place that it will take.
    // RenderFiltered hands the same index to the backend with the drawn layer. The pointer does
    // not own its element.
    ImageElements.emplace_back(Index(), target);
  }
}

void TFilterReader::ReadLighting(const TSVGElement& element, TSVGFilterPrimitive& primitive) const {
  primitive.Color = ColorOf(element, "lighting-color", TSVGColor::FromBytes(255, 255, 255));
  primitive.Numbers = {
      SVGNumberOf(element, "surfaceScale", 1),
      SVGNumberOf(element, primitive.Kind == fkSpecularLighting ? "specularConstant" : "diffuseConstant", 1),
      SVGNumberOf(element, "specularExponent", 1)};
  // Only three entries exist so far, and ReadLight assigns by index, so the list must grow before
  // the children are visited.
  primitive.Numbers.resize(lnCount);
  for (const TSVGElement& child : element.ChildElements()) {
    // The first light found is used, and any after it are ignored.
    if (IndexIn(LightKinds, child) >= 0) return ReadLight(child, primitive.Numbers);
  }
}

void TFilterReader::ReadLight(const TSVGElement& light, TSVGDoubleArray& numbers) const {
  // Writes three consecutive entries from `first`. In box units, x="0.5" on a box with left 40 and
  // width 200 gives 140; z has no origin in the box, so it is only scaled, by the diagonal base.
  const auto readPoint = [&](int first, std::string_view x, std::string_view y, std::string_view z) {
    const TSVGRect& box = FChain.Bounds;
    numbers[first] = FBoxUnits ? box.Left + SVGNumberOf(light, x) * box.Width() : SVGNumberOf(light, x);
    numbers[first + 1] = FBoxUnits ? box.Top + SVGNumberOf(light, y) * box.Height() : SVGNumberOf(light, y);
    numbers[first + 2] = SVGNumberOf(light, z) * (FBoxUnits ? box.PercentBase(laDiagonal) : 1);
  };
  const int kind = IndexIn(LightKinds, light);
  numbers[lnLightKind] = kind;
  if (kind == lkDistant) {
    // A distant light has no position, so its two angles take the entries of x and y, without any
    // scaling by the box.
    numbers[lnX] = SVGNumberOf(light, "azimuth");
    numbers[lnY] = SVGNumberOf(light, "elevation");
    return;
  }
  readPoint(lnX, "x", "y", "z");
  if (kind != lkSpot) return;
  readPoint(lnPointsAtX, "pointsAtX", "pointsAtY", "pointsAtZ");
  // This exponent shapes the spot's cone and has an entry apart from the primitive's own
  // specularExponent, which ReadLighting has already stored.
  numbers[lnSpotExponent] = SVGNumberOf(light, "specularExponent", 1);
  // An absent angle is stored as -1, which keeps it distinct from a given angle of 0.
  numbers[lnConeAngle] = SVGNumberOf(light, "limitingConeAngle", -1);
}

}  // namespace kivsvg
