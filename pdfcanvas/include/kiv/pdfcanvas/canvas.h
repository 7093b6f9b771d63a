// The drawing operations that all canvases have.
//
// Coordinates name the centres of pixels, with y running downwards. A rectangle includes its right and bottom
// edges, and its corners may come in either order. Angles are in sixteenths of a degree, counter-clockwise
// from the direction of x, and name rays from the centre of the ellipse.

#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include <kiv/core/errors.h>
#include <kiv/pdfcanvas/figure.h>
#include <kiv/pdfcanvas/interpolation.h>
#include <kiv/pdfcanvas/tools.h>

namespace kiv {

class ECanvas : public EError {
 public:
  using EError::EError;
};

inline constexpr int FullTurn = 360 * 16;

enum TKivDrawingMode : uint8_t {
  dmOpaque,      // Alpha is ignored.
  dmAlphaBlend,  // Colours are drawn over the page by their alpha.
  dmCustom,      // OnCombineColors decides.
};

// Whether hatches start at the shape's top left corner or at the canvas's. hoAutomatic takes the canvas's for
// ellipses, pies, chords and flood fills.
enum TKivHatchOrigin : uint8_t { hoAutomatic, hoShape, hoCanvas };

// Whether a wide pen straddles the edge of an ellipse or stays within it, as it always does in a rectangle.
enum TKivEllipseStroke : uint8_t { esCentered, esInside };

enum TKivTextOrigin : uint8_t { toBaseline, toTop };
enum TKivGradientDirection : uint8_t { gdVertical, gdHorizontal };
enum TKivFloodStyle : uint8_t { flSurface, flBorder };

// Distances from the baseline, both positive, and the height of a line.
struct TKivTextMetric {
  int Ascender = 0;
  int Descender = 0;
  int Height = 0;
};

struct TKivCanvasSettings {
  bool Clipping = false;
  TRect ClipRect;

  TKivDrawingMode DrawingMode = dmOpaque;

  // Gives the new colour of a pixel under dmCustom. Without it, that mode draws like dmOpaque.
  std::function<TKivColor(TKivColor page, TKivColor paint)> OnCombineColors;

  bool NonZeroWinding = false;  // The rule for polygons and Bézier shapes; even-odd when off.
  int HatchSpacing = 8;
  TKivHatchOrigin HatchOrigin = hoAutomatic;
  bool BrushImageFollowsShape = false;  // Otherwise its tiles start at the canvas's corner.
  TKivEllipseStroke EllipseStroke = esCentered;
  TKivTextOrigin TextOrigin = toBaseline;

  // For StretchDraw; borrowed. Without one, the canvas smooths in its own way.
  const IKivInterpolation* Interpolation = nullptr;

  TPoint PenPos;
};

// A canvas is for one thread at a time. Closed shapes are filled with the brush and then outlined with the
// pen.
class TKivCustomCanvas : public TKivCanvasSettings {
 public:
  TKivCustomCanvas(const TKivCustomCanvas&) = delete;
  TKivCustomCanvas& operator=(const TKivCustomCanvas&) = delete;
  virtual ~TKivCustomCanvas() = default;

  TKivPen& Pen();
  TKivBrush& Brush();
  TKivFont& Font();

  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;

  // A pixel outside the canvas reads as transparent.
  virtual TKivColor GetColor(int x, int y) const = 0;
  virtual void SetColor(int x, int y, TKivColor color) = 0;

  // MoveTo and LineTo leave PenPos at (x, y); nothing else moves it.
  void MoveTo(int x, int y) { PenPos = {x, y}; }
  void LineTo(int x, int y);
  void Line(int x1, int y1, int x2, int y2);
  void Polyline(std::span<const TPoint> points);
  virtual void Arc(int x1, int y1, int x2, int y2, int start, int sweep);

  void FillRect(const TRect& rect);
  void Rectangle(const TRect& rect);
  void Ellipse(const TRect& rect);
  void Polygon(std::span<const TPoint> points);
  void RadialPie(int x1, int y1, int x2, int y2, int start, int sweep);
  void Chord(const TRect& rect, int start, int sweep);

  // The corners are quarters of an ellipse of the given size in pixels.
  void RoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight);

  // Cubic curves of four points each; in a continuous chain, every curve after the first starts where the
  // last one ended and takes three. Spare points are ignored.
  void PolyBezier(std::span<const TPoint> points, bool filled = false, bool continuous = true);

  // Where the shapes above end up.
  virtual void DrawFigure(const TKivFigure& figure) = 0;

  // Runs from the top to the bottom, or from the left to the right. All of it has the alpha of `start`.
  virtual void GradientFill(const TRect& rect, TKivColor start, TKivColor end,
                            TKivGradientDirection direction) = 0;

  // Fills with the brush what can be reached from (x, y) by steps left, right, up and down: over pixels of
  // its own colour, over pixels of `color` (flSurface), or up to pixels of `color` (flBorder).
  void FloodFill(int x, int y);
  void FloodFill(int x, int y, TKivColor color, TKivFloodStyle style);

  // (x, y) is the top left pixel of the result.
  void Draw(int x, int y, const TKivCustomImage& image);
  void StretchDraw(int x, int y, int width, int height, const TKivCustomImage& image);

  // Copies opaquely, whatever the drawing mode; `source` may be this canvas. Corners in the wrong order copy
  // nothing.
  void CopyRect(int x, int y, const TKivCustomCanvas& source, const TRect& sourceRect);

  // Text is UTF-8, on one line. A canvas that has no text raises ECanvas.
  void TextOut(int x, int y, std::string_view text);
  int GetTextWidth(std::string_view text) { return DoGetTextWidth(text); }
  int GetTextHeight(std::string_view text) { return DoGetTextHeight(text); }
  TKivImageSize GetTextSize(std::string_view text) { return DoGetTextSize(text); }
  TKivTextMetric GetTextMetrics() { return DoGetTextMetrics(); }

 protected:
  TKivCustomCanvas() = default;

  // Each is asked when its tool is first used.
  virtual TKivPen DoCreateDefaultPen() const { return {}; }
  virtual TKivBrush DoCreateDefaultBrush() const { return {}; }
  virtual TKivFont DoCreateDefaultFont() const { return {}; }

  // Runs before a shape whose fill and outline are separate steps, so that a canvas can refuse all of it.
  virtual void CheckOutline() {}

  // These build a figure for DrawFigure. Rectangles arrive with their corners in order.
  virtual void DoLineTo(int x, int y);
  virtual void DoLine(int x1, int y1, int x2, int y2);
  virtual void DoPolyline(std::span<const TPoint> points);
  virtual void DoRectangleFill(const TRect& rect);
  virtual void DoRectangle(const TRect& rect);
  virtual void DoEllipseFill(const TRect& rect);
  virtual void DoEllipse(const TRect& rect);
  virtual void DoPolygonFill(std::span<const TPoint> points);
  virtual void DoPolygon(std::span<const TPoint> points);
  virtual void DoRadialPie(const TRect& rect, int start, int sweep);
  virtual void DoChord(const TRect& rect, int start, int sweep);
  virtual void DoRoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight);
  virtual void DoPolyBezier(std::span<const TPoint> points, bool filled, bool continuous);

  virtual void DoFloodFill(int x, int y);
  virtual void DoFloodFillStyle(int x, int y, TKivColor color, TKivFloodStyle style) = 0;

  // Images and sizes arrive with at least one pixel.
  virtual void DoDraw(int x, int y, const TKivCustomImage& image) = 0;
  virtual void DoStretchDraw(int x, int y, int width, int height, const TKivCustomImage& image) = 0;
  virtual void DoCopyRect(int x, int y, const TKivCustomCanvas& source, const TRect& sourceRect);

  // The point of the text that DoTextOut puts at (x, y).
  virtual TKivTextOrigin GetNativeTextOrigin() const { return toBaseline; }
  virtual void DoTextOut(int x, int y, std::string_view text);
  virtual int DoGetTextWidth(std::string_view text);
  virtual int DoGetTextHeight(std::string_view text);
  virtual TKivImageSize DoGetTextSize(std::string_view text);
  virtual TKivTextMetric DoGetTextMetrics();

 private:
  std::optional<TKivPen> FPen;
  std::optional<TKivBrush> FBrush;
  std::optional<TKivFont> FFont;
};

}  // namespace kiv
