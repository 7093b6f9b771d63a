// A backend that writes down what it is asked to draw. Including this header registers it as "trace".

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/backend.h>

namespace kivsvg {

// Logs one line for each call, path segment, glyph and filter primitive, indented by nesting:
//
//   begin-frame 10 10
//   fill-path rule=nonzero paint=color(#ff0000ff) opacity=1 ctm=identity
//     moveto 0 0
//     ...
//   end-frame
//
// The format is stable. It claims every capability, and raises ESVGBackend, logging nothing, for frames,
// clips and layers that do not nest.
class TSVGTraceBackend : public TSVGRenderBackend {
 public:
  static const TSVGRenderBackendClass Class;

  // The lines of all frames so far, and the same with a line feed after each.
  const std::vector<std::string>& Log() const { return FLog; }
  std::string Text() const;
  void SaveToFile(std::string_view fileName) const;

  // Forgets the log and whatever is open.
  void Clear();

  const TSVGRenderBackendClass& BackendClass() const override { return Class; }
  void BeginFrame(int width, int height) override;
  void EndFrame() override;
  void FillPath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint, TSVGFillRule rule,
                double opacity) override;
  void StrokePath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint, const TSVGPen& pen,
                  double opacity) override;
  void PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) override;
  void PushStrokeClip(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) override;
  void PopClip() override;
  void SetColorInterpolation(TSVGColorInterpolation value) override;
  void PushLayer(const TSVGRect& bounds, double opacity, bool isolate) override;
  void PopLayer() override;
  void PopLayerAsMask(TSVGMaskMode mode) override;
  void PopLayerAsFilter(const TSVGFilterChain& chain) override;
  void DrawGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs, const TSVGMatrix& matrix,
                    const TSVGPaint& paint, double opacity) override;
  void DrawImage(const ISVGImageSource* image, const TSVGRect& destination, const TSVGMatrix& matrix,
                 double opacity) override;

 private:
  enum TSVGTraceNesting : uint8_t { tnClip, tnLayer };

  void Emit(std::string_view text, size_t deeper = 0);
  void EmitWithPath(std::string_view text, const TSVGPath& path);
  void Pop(TSVGTraceNesting kind, std::string_view operation);

  std::vector<std::string> FLog;
  std::vector<TSVGTraceNesting> FNesting;
  bool FInFrame = false;
};

bool RegisterSVGTraceBackend();
inline const bool SVGTraceBackendRegistered = RegisterSVGTraceBackend();

}  // namespace kivsvg
