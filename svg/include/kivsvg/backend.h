// The drawing contract between the renderer and an output device, and the registry of such devices.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/set.h>
#include <kivsvg/types.h>

namespace kivsvg {

// A backend or the registry was misused.
class ESVGBackend : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

// What a backend does itself. The renderer leaves out an effect that is lacking; it does not emulate it.
enum TSVGBackendCapability : uint8_t {
  bcClipPath,
  bcMask,
  bcGroupOpacity,
  bcPattern,
  bcDashes,
  bcNativeText,
  bcFilter,
};
using TSVGBackendCapabilities = kiv::TSet<TSVGBackendCapability>;

class TSVGRenderBackend;

// What is known of a kind of backend without creating one. It is a constant that lives as long as the
// program.
struct TSVGRenderBackendClass {
  std::string_view ClassName;
  std::string_view BackendName;
  TSVGBackendCapabilities Capabilities;
  std::unique_ptr<TSVGRenderBackend> (*Create)();
};

// For TSVGRenderBackendClass::Create.
template <class TBackend>
std::unique_ptr<TSVGRenderBackend> CreateSVGBackend() {
  return std::make_unique<TBackend>();
}

// An output device. It serves any number of frames in turn, for one thread at a time.
//
// Paths are in user units, and their matrix maps those to the pixels of the frame, whose origin is the top
// left corner. An opacity multiplies the alpha of what is drawn and counts as 0 to 1. Inside a frame, clips
// and layers nest strictly: a pop ends the latest push that is still open. Arguments are only borrowed for
// the call.
class TSVGRenderBackend {
 public:
  TSVGRenderBackend() = default;
  TSVGRenderBackend(const TSVGRenderBackend&) = delete;
  TSVGRenderBackend& operator=(const TSVGRenderBackend&) = delete;
  virtual ~TSVGRenderBackend() = default;

  virtual const TSVGRenderBackendClass& BackendClass() const = 0;
  std::string_view BackendName() const { return BackendClass().BackendName; }
  TSVGBackendCapabilities Capabilities() const { return BackendClass().Capabilities; }

  // A frame is an image, a page or a section of a log. Everything else happens inside one.
  virtual void BeginFrame(int width, int height) = 0;
  virtual void EndFrame() = 0;

  virtual void FillPath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                        TSVGFillRule rule, double opacity) = 0;
  virtual void StrokePath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                          const TSVGPen& pen, double opacity) = 0;

  // Narrow the clip to the inside of a path, or to its stroke, until the matching PopClip.
  virtual void PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) = 0;
  virtual void PushStrokeClip(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) = 0;
  virtual void PopClip() = 0;

  // The colour space in which what follows is composited.
  virtual void SetColorInterpolation(TSVGColorInterpolation value) = 0;
  virtual void ClearColorInterpolation() { SetColorInterpolation(ciSRGB); }

  // Drawing goes into a new layer until one of the four pops. `bounds` are pixels; empty is the whole frame.
  virtual void PushLayer(const TSVGRect& bounds, double opacity, bool isolate) = 0;

  // Composites the layer, within its bounds and with its opacity, onto what lies beneath.
  virtual void PopLayer() = 0;

  // Applies the layer as a mask to the one beneath, which stays open.
  virtual void PopLayerAsMask(TSVGMaskMode mode) = 0;

  // A layer that PopLayerAsMask will end, whose content matters only where the layer beneath holds
  // something. Unless overridden, a layer of the whole frame with opacity 1.
  virtual void PushMaskLayer() { PushLayer({}, 1, true); }

  // Composites what the chain makes of the layer. Unless overridden, the layer stays unfiltered.
  virtual void PopLayerAsFilter(const TSVGFilterChain&) { PopLayer(); }

  // Keeps the layer as the image of a primitive of the next chain that is popped onto the same surface. A
  // negative index discards it. Unless overridden, the layer is composited.
  virtual void PopLayerAsFilterImage(int /*index*/) { PopLayer(); }

  // A pattern's tile, drawn once and laid as an image. Until PopTileAndFill, drawing goes into a transparent
  // image of `width` by `height` pixels, whose matrices map to those pixels, under no clip or layer of the
  // frame. False, and nothing changes, if the backend has no such images or none of that size.
  virtual bool PushTile(int /*width*/, int /*height*/) { return false; }

  // Ends the tile and paints the inside of the path, or its stroke if there is a pen, with the tile repeated
  // along both axes of `tileToFrame`, which maps the tile's pixels to those of the frame.
  virtual void PopTileAndFill(const TSVGPath& /*path*/, const TSVGMatrix& /*matrix*/, TSVGFillRule /*rule*/,
                              const TSVGPen* /*pen*/, const TSVGMatrix& /*tileToFrame*/, double /*opacity*/) {
  }

  // Fills the outlines of placed glyphs.
  virtual void DrawGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs, const TSVGMatrix& matrix,
                            const TSVGPaint& paint, double opacity) = 0;

  // Stretches an image over `destination`, which is in user units.
  virtual void DrawImage(const ISVGImageSource* image, const TSVGRect& destination, const TSVGMatrix& matrix,
                         double opacity) = 0;
};

// Kinds of backend by name, in any case. Including a backend's header registers it. There is no lock: change
// the registry before threads read it.
class TSVGBackendRegistry {
 public:
  // Raises ESVGBackend if the name is empty or taken. The class becomes the default if there is none.
  void RegisterBackend(const TSVGRenderBackendClass& backendClass);

  // Ignores a name that is not registered. Removing the default leaves none.
  void UnregisterBackend(const TSVGRenderBackendClass& backendClass);

  // Sorted by name.
  std::span<const TSVGRenderBackendClass* const> Backends() const { return FBackends; }

  // The place in Backends, or -1; the class, or null.
  int IndexOf(std::string_view name) const;
  const TSVGRenderBackendClass* FindBackend(std::string_view name) const;

  // These raise ESVGBackend for a name that is not registered.
  const TSVGRenderBackendClass& BackendByName(std::string_view name) const;
  std::unique_ptr<TSVGRenderBackend> CreateBackend(std::string_view name) const;

  // Empty for none; any other name must be registered. In SVGBackends it starts as "software" if that is
  // there.
  const std::string& DefaultBackend() const { return FDefault; }
  void SetDefaultBackend(std::string_view name);

  // Raises ESVGBackend if there is no default.
  std::unique_ptr<TSVGRenderBackend> CreateDefaultBackend() const;

 private:
  std::vector<const TSVGRenderBackendClass*> FBackends;
  std::string FDefault;
};

// The registry of the process.
TSVGBackendRegistry& SVGBackends();

}  // namespace kivsvg
