/*
 * Writes the calls made on a backend to a text log instead of drawing. Open clips and layers share
 * the stack FNesting, whose depth sets the indentation of each line. A push logs first and then
 * deepens the stack, while a pop checks and shortens it before logging, so both lines of a pair
 * stand at the same depth. Calls out of order throw ESVGBackend before they log anything.
 */
#include <kivsvg/trace.h>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kivsvg/strings.h>

namespace kivsvg {
namespace {

using kiv::Concat;
using kiv::Format;

// In the order of their enumerations.
constexpr std::string_view FillRuleTexts[] = {"nonzero", "evenodd"};
constexpr std::string_view MaskModeTexts[] = {"luminance", "alpha"};
constexpr std::string_view InterpolationTexts[] = {"sRGB", "linearRGB"};
// Indexed directly by a primitive's Kind, so a new kind needs its text at the matching position.
constexpr std::string_view FilterKindTexts[] = {"flood",
                                                "blur",
                                                "offset",
                                                "merge",
                                                "composite",
                                                "colour-matrix",
                                                "blend",
                                                "tile",
                                                "image",
                                                "morphology",
                                                "component-transfer",
                                                "turbulence",
                                                "diffuse-lighting",
                                                "specular-lighting",
                                                "convolve-matrix",
                                                "displacement-map"};

// For the input codes -1 to -6.
constexpr std::string_view StandardInputTexts[] = {"source",           "source-alpha", "background",
                                                   "background-alpha", "fill",         "stroke"};

// Code -1 gives index 0, "source", and -6 gives index 5, "stroke". Any other code, such as 2 or
// -7, is written as a number.
std::string InputText(int code) {
  // std::ssize is signed, so its negation is -6; the negation of an unsigned size would wrap to a
  // huge number.
  const bool standard = code < 0 && code >= -std::ssize(StandardInputTexts);
  return standard ? std::string(StandardInputTexts[-code - 1]) : std::to_string(code);
}

// Gives for example "0 flood in=none" or "2 merge in=source,0"; numbers and a subregion follow
// only where the primitive has them.
std::string PrimitiveText(size_t index, const TSVGFilterPrimitive& primitive) {
  std::vector<std::string> inputs;
  for (const int code : primitive.Inputs) inputs.push_back(InputText(code));
  std::string text = Format("%d %s in=", index, FilterKindTexts[primitive.Kind]);
  text += inputs.empty() ? "none" : kiv::Join(inputs, ",");
  if (!primitive.Numbers.empty()) text += Concat(" ", SVGFormatFloats(primitive.Numbers));
  if (primitive.HasSubregion) text += Concat(" at ", primitive.Subregion.ToString());
  return text;
}

// Starts with a space because callers append it straight after the paint.
std::string PlacementText(double opacity, const TSVGMatrix& matrix) {
  return Concat(" opacity=", SVGFormatFloat(opacity), " ctm=", matrix.ToString());
}

}  // namespace

// Being constinit, the object is complete before any dynamic initialisation runs, so it can be
// registered at any time during startup.
constinit const TSVGRenderBackendClass TSVGTraceBackend::Class{
    "TSVGTraceBackend",
    "trace",
    {bcClipPath, bcMask, bcGroupOpacity, bcPattern, bcDashes, bcNativeText, bcFilter},
    CreateSVGBackend<TSVGTraceBackend>};

bool RegisterSVGTraceBackend() {
  // The static runs the registration once. A second RegisterBackend would throw because the name
  // is taken; if the first one throws, the next call tries again.
  static const bool registered = (SVGBackends().RegisterBackend(TSVGTraceBackend::Class), true);
  return registered;
}

// Every line ends in a newline, the last one included, but an empty log gives an empty text rather
// than a lone newline.
std::string TSVGTraceBackend::Text() const { return FLog.empty() ? "" : kiv::Join(FLog, "\n") + '\n'; }

void TSVGTraceBackend::SaveToFile(std::string_view fileName) const { kiv::WriteFile(fileName, Text()); }

// Also forgets an open frame and its levels, so recording can start afresh after a frame that was
// broken off.
void TSVGTraceBackend::Clear() {
  FLog.clear();
  FNesting.clear();
  FInFrame = false;
}

// Builds the indentation as a string of spaces and appends to it: two open levels and `deeper` 1
// give six spaces.
void TSVGTraceBackend::Emit(std::string_view text, size_t deeper) {
  FLog.emplace_back(2 * (FNesting.size() + deeper), ' ').append(text);
}

void TSVGTraceBackend::EmitWithPath(std::string_view text, const TSVGPath& path) {
  Emit(text);
  for (const TSVGPathSegment& segment : path.Segments()) Emit(segment.ToString(), 1);
}

// Clips and layers must close in the reverse order of opening: after PushClip and PushLayer,
// PopClip throws. Both checks come before the change, so a refused pop leaves the stack as it was.
void TSVGTraceBackend::Pop(TSVGTraceNesting kind, std::string_view operation) {
  if (FNesting.empty()) throw ESVGBackend(Format(SErrPopWithoutPush, operation));
  if (FNesting.back() != kind) throw ESVGBackend(Format(SErrMismatchedNesting, operation));
  FNesting.pop_back();
}

void TSVGTraceBackend::BeginFrame(int width, int height) {
  if (FInFrame) throw ESVGBackend(SErrBeginFrameInFrame);
  FInFrame = true;
  // Levels left over from before the frame would indent its lines and make EndFrame throw. The log
  // itself is kept, so successive frames add up in it.
  FNesting.clear();
  Emit(Format("begin-frame %d %d", width, height));
}

void TSVGTraceBackend::EndFrame() {
  if (!FInFrame) throw ESVGBackend(SErrEndFrameWithoutBegin);
  // Thrown while FInFrame is still true: the caller can pop what is open and end the frame again.
  if (!FNesting.empty()) throw ESVGBackend(Format(SErrEndFrameLevelsOpen, FNesting.size()));
  FInFrame = false;
  Emit("end-frame");
}

void TSVGTraceBackend::FillPath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                                TSVGFillRule rule, double opacity) {
  EmitWithPath(Concat("fill-path rule=", FillRuleTexts[rule], " paint=", paint.ToString(),
                      PlacementText(opacity, matrix)),
               path);
}

void TSVGTraceBackend::StrokePath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                                  const TSVGPen& pen, double opacity) {
  EmitWithPath(
      Concat("stroke-path ", pen.ToString(), " paint=", paint.ToString(), PlacementText(opacity, matrix)),
      path);
}

void TSVGTraceBackend::PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) {
  // Logged before the level is added, so that the push stands at the outer depth and what it
  // encloses is indented.
  EmitWithPath(Concat("push-clip rule=", FillRuleTexts[rule], " ctm=", matrix.ToString()), path);
  FNesting.push_back(tnClip);
}

void TSVGTraceBackend::PushStrokeClip(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) {
  EmitWithPath(Concat("push-stroke-clip ", pen.ToString(), " ctm=", matrix.ToString()), path);
  // The same kind as for PushClip, so PopClip closes either sort of clip.
  FNesting.push_back(tnClip);
}

void TSVGTraceBackend::PopClip() {
  Pop(tnClip, "PopClip");
  Emit("pop-clip");
}

void TSVGTraceBackend::SetColorInterpolation(TSVGColorInterpolation value) {
  Emit(Concat("color-interpolation ", InterpolationTexts[value]));
}

void TSVGTraceBackend::PushLayer(const TSVGRect& bounds, double opacity, bool isolate) {
  Emit(Concat("push-layer bounds=", bounds.ToString(), " opacity=", SVGFormatFloat(opacity),
              " isolate=", isolate ? "true" : "false"));
  FNesting.push_back(tnLayer);
}

void TSVGTraceBackend::PopLayer() {
  Pop(tnLayer, "PopLayer");
  Emit("pop-layer");
}

void TSVGTraceBackend::PopLayerAsMask(TSVGMaskMode mode) {
  // A layer is pushed the same way whatever becomes of it; only the choice of pop makes it a plain
  // layer, a mask or a filter input.
  Pop(tnLayer, "PopLayerAsMask");
  Emit(Concat("pop-layer-as-mask mode=", MaskModeTexts[mode]));
}

void TSVGTraceBackend::PopLayerAsFilter(const TSVGFilterChain& chain) {
  Pop(tnLayer, "PopLayerAsFilter");
  Emit(Format("pop-layer-as-filter region=%s linear=%s count=%d", chain.Region.ToString(),
              chain.LinearRGB ? "True" : "False", chain.Primitives.size()));
  // The layer is already popped, so the primitives are indented one step below the line that
  // announces them.
  for (size_t i = 0; i < chain.Primitives.size(); ++i) Emit(PrimitiveText(i, chain.Primitives[i]), 1);
}

void TSVGTraceBackend::DrawGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs,
                                    const TSVGMatrix& matrix, const TSVGPaint& paint, double opacity) {
  // A null font is allowed and logged as "nil".
  Emit(Concat("draw-glyphs font=\"", font ? font->GetFontName() : "nil", "\" paint=", paint.ToString(),
              PlacementText(opacity, matrix)));
  for (const TSVGGlyph& glyph : glyphs) Emit(glyph.ToString(), 1);
}

void TSVGTraceBackend::DrawImage(const ISVGImageSource* image, const TSVGRect& destination,
                                 const TSVGMatrix& matrix, double opacity) {
  // Only the size of the source is recorded, never its pixels, and a null image becomes "nil".
  const std::string size = image ? Format("%dx%d", image->GetWidth(), image->GetHeight()) : "nil";
  Emit(Concat("draw-image source=", size, " rect=", destination.ToString(), PlacementText(opacity, matrix)));
}

}  // namespace kivsvg
