#pragma once

#include <functional>
#include <map>
#include <memory>

#include <kiv/core/stringmap.h>
#include <kiv/pdf/document.h>
#include <kiv/pdfcanvas/canvas.h>

namespace kiv {

class EPDFCanvas : public ECanvas {
 public:
  using ECanvas::ECanvas;
};

inline constexpr char SErrCannotReadPixels[] = "The PDF canvas cannot read pixels without Shadow.";
inline constexpr char SErrNeedsShadow[] =
    "The PDF canvas needs Shadow for flood fills, pen modes and drawing modes that read the page.";
inline constexpr char SErrNoPage[] = "The PDF canvas has no page.";

class TPDFCanvasFont;
class TPDFCanvasShadow;

// Draws vector graphics on a page of a PDF document; it borrows both. A pixel is a point. Drawing without a
// page raises EPDFCanvas.
//
// The name of Font() is the path of a ".ttf" or ".otf" file, which is embedded, or of a ".ttc" or ".otc"
// collection, whose first font is; text in a font file that cannot be read raises EStreamError or EPDF. Any
// other name is that of a standard font, such as "Times-Bold"; or else it picks Courier, Times or Helvetica
// by words such as "mono" and "serif". Only in the last case do Bold and Italic count. A size below 1 counts
// as 10.
class TPDFCanvas : public TKivCustomCanvas {
 public:
  explicit TPDFCanvas(TPDFDocument& document, TPDFPage* page = nullptr);
  ~TPDFCanvas() override;

  TPDFDocument& Document() const { return FDocument; }
  TPDFPage* Page() const { return FPage; }

  // Switches the page, which must be the document's, to pixels, takes its size and clears the shadow.
  void SetPage(TPDFPage* page);

  // A page cannot be read back. The shadow is an image, white at first, on which everything but text is drawn
  // too. GetColor, flood fills, dmCustom and the pen modes from pmAnd on need it, and without it raise
  // EPDFCanvas before anything is drawn. The last two reach the page as an image of the changed pixels.
  bool Shadow() const { return FShadowWanted; }
  void SetShadow(bool shadow);

  // Another size clears the shadow and leaves the paper as it is.
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  void SetWidth(int width) override;
  void SetHeight(int height) override;

  // The shadow gets the colour as it is, whatever the clip and the drawing mode.
  TKivColor GetColor(int x, int y) const override;
  void SetColor(int x, int y, TKivColor color) override;

  void DrawFigure(const TKivFigure& figure) override;
  void GradientFill(const TRect& rect, TKivColor start, TKivColor end,
                    TKivGradientDirection direction) override;

 protected:
  void CheckOutline() override;
  void DoFloodFill(int x, int y) override;
  void DoFloodFillStyle(int x, int y, TKivColor color, TKivFloodStyle style) override;
  void DoDraw(int x, int y, const TKivCustomImage& image) override;
  void DoStretchDraw(int x, int y, int width, int height, const TKivCustomImage& image) override;
  void DoTextOut(int x, int y, std::string_view text) override;
  int DoGetTextWidth(std::string_view text) override;
  TKivTextMetric DoGetTextMetrics() override;

 private:
  // How the shapes of one graphics scope meet the page.
  struct TShapeState {
    uint16_t FillAlpha = AlphaOpaque;
    uint16_t StrokeAlpha = AlphaOpaque;
    TPDFBlendMode BlendMode = pbmNormal;

    auto operator<=>(const TShapeState&) const = default;
  };

  // The page and its graphics state.
  TPDFPage& NeedPage() const;
  double PageY(double y) const;
  TPDFPoint ToPageSpace(double x, double y) const;
  void WritePath(const TKivPath& path);
  void ClipTo(const TKivPath& path, bool evenOdd = false);
  void ClipTo(const TRect& rect);
  void SetShapeState(TShapeState state);
  int StateIndex(const TShapeState& state);

  // Pens and brushes.
  void StrokeShape(const TKivPath& path);
  void SetPenState();
  void FillShape(const TKivFigure& figure, const TKivBrush& brush);
  void FillWithHatch(const TKivFigure& figure, const TKivBrush& brush);
  void FillWithTiles(const TKivFigure& figure, int image, TPoint origin);
  TRect WorkingBox(const TRect& bounds) const;

  // Images.
  int AddImage(const TKivCustomImage& image, bool withAlpha, bool interpolate = false);
  void PlaceImage(int image, double x, double y, int width, int height);
  void PdfImage(int x, int y, int width, int height, const TKivCustomImage& image, bool interpolate);

  // The shadow.
  void UpdateShadow();
  void NeedShadow() const;
  bool PenReadsPage();
  void DrawBoth(bool asPatch, const std::function<void()>& onPage,
                const std::function<void(TKivCustomCanvas&)>& onShadow);
  void WritePatch();

  // Text.
  const TPDFCanvasFont& CanvasFont();
  int FontSize();
  void DecorateText(const TPDFCanvasFont& font, TPDFPoint start, std::string_view text);

  TPDFDocument& FDocument;
  TPDFPage* FPage = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  std::map<TShapeState, int> FStateCache;
  TStringMap<std::unique_ptr<TPDFCanvasFont>> FFontList;
  bool FShadowWanted = false;
  std::unique_ptr<TPDFCanvasShadow> FShadow;  // Null without a size, too.
};

}  // namespace kiv
