// Between two operations the current transformation is always that of the page, which is where patterns and
// soft masks are placed. Painting concatenates its matrix inside a saved state. A clip outlasts its
// operation, so its points are mapped here instead.

#include <kivsvg/pdf.h>

#include <cfloat>

#include <kiv/core/format.h>
#include <kivsvg/path.h>
#include <kivsvg/strings.h>

#include "backend/outliner.h"
#include "pdf/resources.h"

namespace kivsvg {
namespace {

// In the order of TSVGLineCap and TSVGLineJoin.
constexpr kiv::TPDFLineCapStyle Caps[] = {kiv::plcsButtCap, kiv::plcsRoundCap, kiv::plcsProjectingSquareCap};
constexpr kiv::TPDFLineJoinStyle Joins[] = {kiv::pljsMiterJoin, kiv::pljsRoundJoin, kiv::pljsBevelJoin};

// Maps all three points whatever the kind of segment; the switch then uses just those that belong
// to it. With the default matrix the points go out in the path's own coordinates.
void EmitPath(kiv::TPDFContent& target, const TSVGPath& path, const TSVGMatrix& matrix = {}) {
  for (const TSVGPathSegment& segment : path.Segments()) {
    const TSVGPoint a = matrix.Transform(segment.Points[0]);
    const TSVGPoint b = matrix.Transform(segment.Points[1]);
    const TSVGPoint c = matrix.Transform(segment.Points[2]);
    switch (segment.Kind) {
      case skMoveTo:
        target.MoveTo(a.X, a.Y);
        break;
      case skLineTo:
        target.LineTo(a.X, a.Y);
        break;
      case skCubicTo:
        target.CubicCurveTo(a.X, a.Y, b.X, b.Y, c.X, c.Y);
        break;
      case skClose:
        target.ClosePath();
        break;
    }
  }
}

// The values are in the coordinates of the matrix in force, so a matrix that scales unevenly also
// distorts the line width and the dashes.
void EmitPen(kiv::TPDFContent& target, const TSVGPen& pen) {
  target.SetLineWidth(pen.Width);
  target.SetLineCapStyle(Caps[pen.Cap]);
  target.SetLineJoinStyle(Joins[pen.Join]);
  if (pen.MiterLimit > 0) target.SetMiterLimit(pen.MiterLimit);
  std::vector<float> dashes;
  // Converting a double beyond the range of float is undefined in C++, hence the clamp first.
  for (const double dash : pen.Dashes)
    dashes.push_back(static_cast<float>(SVGClamp(dash, -FLT_MAX, FLT_MAX)));
  target.SetDashPattern(dashes, pen.DashOffset);
}

bool IsInvertible(const TSVGMatrix& matrix) {
  TSVGMatrix inverse;
  return matrix.Invert(inverse);
}

}  // namespace

// The state of one page, made by BeginFrame and dropped by EndFrame. Layers is a stack: drawing
// goes to the form on top, or to the page when there is none.
struct TSVGPDFBackend::TFrame {
  struct TSVGPDFLayer {
    // Owned by the document; the layer only points to it.
    kiv::TPDFForm* Form;
    double Opacity;
  };

  kiv::TPDFDocument& Document;
  kiv::TPDFPage& Page;
  TSVGMatrix PageMatrix;
  kiv::TPDFDimensions PageBox;
  // Members are initialised in the order of declaration, so this one has to stay below the three
  // it is built from.
  TPageResources Resources{Document, PageMatrix, PageBox};
  std::vector<TSVGPDFLayer> Layers;
  TOutliner Outliner;

  // Each clip that is open on it is one saved state.
  kiv::TPDFContent& Target() {
    if (Layers.empty()) return Page;
    return *Layers.back().Form;
  }

  // Each target has its own stack of saved states, so this closes the clips of the top layer or
  // the page and leaves those beneath open.
  void CloseClips() {
    while (Target().GraphicsStackDepth() > 0) Target().PopGraphicsStack();
  }

  TSVGPDFLayer TakeLayer(std::string_view action) {
    if (Layers.empty()) throw ESVGPDF(kiv::Format(SErrPDFNoLayer, action));
    // Must come before pop_back, after which Target() is already the one beneath.
    CloseClips();
    const TSVGPDFLayer layer = Layers.back();
    Layers.pop_back();
    return layer;
  }

  // Acts on the current target until its state is restored, so callers open a scope first. Full
  // opacity emits nothing.
  void EmitOpacity(double opacity) {
    const double alpha = SVGClamp(opacity, 0, 1);
    if (alpha < 1)
      Target().SetGraphicsState(Document.AddGraphicsState({.FillAlpha = alpha, .StrokeAlpha = alpha}));
  }

  // Compose applies the left matrix first: from the coordinates of the drawing to pixels, then to
  // the page.
  void EmitMatrix(const TSVGMatrix& matrix) {
    Target().ConcatMatrix(PDFMatrixOf(matrix.Compose(PageMatrix)));
  }

  // Fills the path or, with a pen, strokes it.
  void Paint(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint, TSVGFillRule rule,
             const TSVGPen* pen, double opacity) {
    if (path.IsEmpty() || paint.Kind == spNone) return;
    // Nothing comes back for a gradient that has no usable matrix, and then nothing is painted.
    const auto state = Resources.PaintState(paint, path, matrix, pen != nullptr, opacity);
    if (!state) return;
    kiv::TPDFContent& target = Target();
    const kiv::TPDFGraphicsScope scope(target);
    // Has to precede EmitMatrix: a soft mask is placed by the matrix in force when its state is
    // set, and its form is in page coordinates.
    if (state->GraphicsState >= 0) target.SetGraphicsState(state->GraphicsState);
    EmitMatrix(matrix);
    if (pen) {
      state->Pattern >= 0 ? target.SetPatternStroke(state->Pattern) : target.SetStrokeColor(state->Color);
      EmitPen(target, *pen);
      // The path is emitted unmapped, after the matrix, so that the pen is transformed along with
      // it.
      EmitPath(target, path);
      target.StrokePath();
    } else {
      state->Pattern >= 0 ? target.SetPatternFill(state->Pattern) : target.SetFillColor(state->Color);
      EmitPath(target, path);
      rule == frEvenOdd ? target.FillEvenOddPath() : target.FillPath();
    }
  }
};

// Initialised at compile time, so it is ready even if registration runs from another static
// initialiser.
constinit const TSVGRenderBackendClass TSVGPDFBackend::Class{"TSVGPDFBackend",
                                                             "pdf",
                                                             {bcClipPath, bcMask, bcGroupOpacity, bcDashes},
                                                             CreateSVGBackend<TSVGPDFBackend>};

bool RegisterSVGPDFBackend() {
  // The initialiser of a local static runs once, so repeated calls register the class a single
  // time.
  static const bool registered = (SVGBackends().RegisterBackend(TSVGPDFBackend::Class), true);
  return registered;
}

TSVGPDFBackend::TSVGPDFBackend() = default;
TSVGPDFBackend::~TSVGPDFBackend() = default;

// Makes a document of its own on first use if SetTarget gave none.
kiv::TPDFDocument& TSVGPDFBackend::GetDocument() {
  if (!FDocument) {
    FOwnDocument = std::make_unique<kiv::TPDFDocument>();
    FOwnDocument->Producer = "norl-svg";
    FDocument = FOwnDocument.get();
  }
  return *FDocument;
}

void TSVGPDFBackend::SetTarget(kiv::TPDFDocument* document) {
  if (FFrame) throw ESVGPDF(SErrPDFTargetInFrame);
  // A document from the caller is never owned here. Passing the own document back keeps it alive,
  // while null drops it and lets GetDocument make a new one.
  if (document != FOwnDocument.get()) FOwnDocument.reset();
  FDocument = document;
  // The section belongs to the previous document; the next BeginFrame adds one to the new
  // document.
  FSection = nullptr;
}

// Takes effect at the next BeginFrame, since an open frame has its matrix already. Zero, negative
// values and NaN are ignored.
void TSVGPDFBackend::SetScale(double scale) {
  if (scale > 0) FScale = scale;
}

// Ending the frame first draws the layers still open onto the page. Drawing after a save needs a
// new BeginFrame.
void TSVGPDFBackend::SaveToFile(std::string_view fileName) {
  EndFrame();
  GetDocument().SaveToFile(fileName);
}

void TSVGPDFBackend::SaveToStream(kiv::TStream& stream) {
  EndFrame();
  GetDocument().SaveToStream(stream);
}

TSVGPDFBackend::TFrame& TSVGPDFBackend::NeedFrame(std::string_view action) {
  if (!FFrame) throw ESVGPDF(kiv::Format(SErrPDFNoFrame, action));
  return *FFrame;
}

// Each frame becomes a page, and the pages share a section until the target changes. The page
// matrix turns y upwards as PDF has it: with a scale of 0.75 and a height of 100 the paper is 75
// high, and y = 20 lands at 75 - 15 = 60.
void TSVGPDFBackend::BeginFrame(int width, int height) {
  EndFrame();
  kiv::TPDFDocument& document = GetDocument();
  if (!FSection) FSection = &document.AddSection();
  const kiv::TPDFPaper paper{std::max(width, 1) * FScale, std::max(height, 1) * FScale};
  kiv::TPDFPage& page = document.AddPage();
  page.SetPaper(paper);
  page.SetUnitOfMeasure(kiv::uomPixels);
  FSection->AddPage(page);
  FFrame.reset(new TFrame{.Document = document,
                          .Page = page,
                          .PageMatrix = {FScale, 0, 0, -FScale, 0, paper.Height},
                          .PageBox = {.Top = paper.Height, .Right = paper.Width}});
}

// Layers go first, because each is drawn into the one beneath and the last into the page, under
// the clips still open there.
void TSVGPDFBackend::EndFrame() {
  if (!FFrame) return;
  while (!FFrame->Layers.empty()) PopLayer();
  FFrame->CloseClips();
  FFrame.reset();
}

void TSVGPDFBackend::FillPath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                              TSVGFillRule rule, double opacity) {
  NeedFrame("fill").Paint(path, matrix, paint, rule, nullptr, opacity);
}

void TSVGPDFBackend::StrokePath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                                const TSVGPen& pen, double opacity) {
  TFrame& frame = NeedFrame("stroke");
  // A PDF line of width 0 is the thinnest the device can draw, whereas here it must leave no mark.
  if (pen.Width > 0) frame.Paint(path, matrix, paint, frNonZero, &pen, opacity);
}

void TSVGPDFBackend::DrawGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs,
                                  const TSVGMatrix& matrix, const TSVGPaint& paint, double opacity) {
  // Checked here as well as in FillPath, so that the error names text and is raised even if the
  // run has no outlines.
  NeedFrame("draw text");
  TSVGPath outlines;
  if (SVGAppendGlyphRun(font, glyphs, outlines)) FillPath(outlines, matrix, paint, frNonZero, opacity);
}

void TSVGPDFBackend::DrawImage(const ISVGImageSource* image, const TSVGRect& destination,
                               const TSVGMatrix& matrix, double opacity) {
  TFrame& frame = NeedFrame("draw an image");
  // An image that would not show is never asked for its number, so its pixels are not added to the
  // document.
  const int number =
      image && !destination.IsEmpty() && opacity > 0 ? frame.Resources.ImageNumber(*image) : -1;
  if (number < 0) return;
  const kiv::TPDFGraphicsScope scope(frame.Target());
  frame.EmitOpacity(opacity);
  // The unit square of an image has its top row at y = 1.
  const TSVGMatrix placement{destination.Width(), 0, 0, -destination.Height(), destination.Left,
                             destination.Bottom};
  // For a destination from 10,20 to 30,60 the corner 0,1 goes to 10, -40 + 60 = 20, which is the
  // top left.
  frame.EmitMatrix(placement.Compose(matrix));
  frame.Target().DrawImageXObject(number);
}

void TSVGPDFBackend::PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) {
  TFrame& frame = NeedFrame("clip");
  kiv::TPDFContent& target = frame.Target();
  const TSVGMatrix toPage = matrix.Compose(frame.PageMatrix);
  // A PDF clip can only shrink, so restoring a saved state is the way to undo it. The save comes
  // before the path, as PDF allows no such operator between building a path and using it. It is
  // made for an empty clip too, so that PopClip has its match.
  target.PushGraphicsStack();
  if (!path.IsEmpty() && IsInvertible(toPage)) {
    EmitPath(target, path, toPage);
  } else {
    target.MoveTo(0, 0);  // Nothing lies inside this.
    target.ClosePath();
  }
  rule == frEvenOdd ? target.ClipPathEvenOdd() : target.ClipPath();
}

// Clips to the area a pen would cover, by turning the stroke into polygons. Those already have the
// matrix applied, so PushClip gets the identity. The non-zero rule keeps overlapping pieces solid.
// A stroke without pieces clips everything away.
void TSVGPDFBackend::PushStrokeClip(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) {
  const TSVGPolyPath& pieces = NeedFrame("clip").Outliner.Stroke(path, matrix, pen);
  TSVGPath outline;
  for (int i = 0; i < pieces.Count(); ++i)
    TSVGPathHelper::AddPolygon(outline, pieces.SubPath(i).Points, true);
  PushClip(outline, {}, frNonZero);
}

void TSVGPDFBackend::PopClip() {
  kiv::TPDFContent& target = NeedFrame("pop a clip").Target();
  // Counts only the clips of the current target: one opened before PushLayer can't be popped until
  // that layer is.
  if (target.GraphicsStackDepth() == 0) throw ESVGPDF(SErrPDFNoClip);
  target.PopGraphicsStack();
}

void TSVGPDFBackend::PushLayer(const TSVGRect& bounds, double opacity, bool isolate) {
  TFrame& frame = NeedFrame("draw a layer");
  const TSVGRect box = bounds.Transform(frame.PageMatrix);
  // The page matrix flips y, so the larger value, Bottom of the box, is Top for PDF. Pixels 20 to
  // 40 on a page 100 high at scale 1 become 60 to 80, with Top at 80. Empty bounds give a form as
  // large as the page.
  kiv::TPDFForm& form = frame.Document.AddForm(
      box.IsEmpty()
          ? frame.PageBox
          : kiv::TPDFDimensions{.Top = box.Bottom, .Left = box.Left, .Right = box.Right, .Bottom = box.Top});
  form.Isolated = isolate;
  frame.Layers.push_back({&form, opacity});
}

void TSVGPDFBackend::PopLayer() {
  TFrame& frame = NeedFrame("pop a layer");
  const auto layer = frame.TakeLayer("pop");
  // The layer is off the stack by now, so this is the target beneath it. The form is in page
  // coordinates and needs no matrix.
  const kiv::TPDFGraphicsScope scope(frame.Target());
  frame.EmitOpacity(layer.Opacity);
  frame.Target().DrawForm(layer.Form->Number());
}

// A soft mask acts on what is drawn after it, so the layer beneath is drawn again, into a form that replaces
// it.
void TSVGPDFBackend::PopLayerAsMask(TSVGMaskMode mode) {
  TFrame& frame = NeedFrame("pop a layer");
  const auto mask = frame.TakeLayer("use as a mask");
  if (frame.Layers.empty()) throw ESVGPDF(SErrPDFMaskWithoutParent);

  // A reference to the pointer in the stack, so the assignment at the end swaps the form while the
  // layer keeps its opacity.
  kiv::TPDFForm*& content = frame.Layers.back().Form;
  kiv::TPDFForm& wrapper = frame.Document.AddForm(content->Box);
  wrapper.Isolated = content->Isolated;
  {
    const kiv::TPDFGraphicsScope scope(wrapper);
    wrapper.SetGraphicsState(
        frame.Document.AddGraphicsState({.SoftMask = mode == mmAlpha ? kiv::psmAlpha : kiv::psmLuminosity,
                                         .SoftMaskForm = mask.Form->Number()}));
    wrapper.DrawForm(content->Number());
  }
  // The clips that are open on the content remain to be popped.
  while (wrapper.GraphicsStackDepth() < content->GraphicsStackDepth()) wrapper.PushGraphicsStack();
  content = &wrapper;
}

}  // namespace kivsvg
