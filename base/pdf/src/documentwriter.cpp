/*
 * Turns a document into the objects of a PDF file. The constructor sets aside a block of object
 * numbers for each kind of resource, so that a reference can be computed before its object is
 * written. Write then puts out the resources, the page tree, the catalog and the information
 * dictionary, and has the object writer finish the file. Pages and forms share the code that
 * compresses their operators and lists the resources they use.
 */
#include "documentwriter.h"

#include <fmt/core.h>

#include <algorithm>
#include <unordered_set>

#include <kiv/core/text.h>

#include "font.h"
#include "shading.h"
#include "syntax.h"

namespace kiv {
namespace {

constexpr TPDFResourceKind ResourceKinds[] = {prkGraphicsState, prkShading, prkPattern,
                                              prkFont,          prkImage,   prkForm};

// Indexed by TPDFBlendMode, so the order has to follow the enum.
constexpr const char* BlendModeNames[] = {"Normal",    "Multiply",  "Screen",     "Overlay",
                                          "Darken",    "Lighten",   "ColorDodge", "ColorBurn",
                                          "HardLight", "SoftLight", "Difference", "Exclusion"};

TBytes DeflateOperators(const TPDFContent& content) {
  if (content.GraphicsStackDepth() == 0) return pdf::Deflate(AsBytes(content.Operators()));
  // The closing operators go onto a copy, so the content keeps its depth and drawing can go on
  // after saving. At depth 2 the stream ends in two more Q.
  std::string closed = content.Operators();
  for (int level = 0; level < content.GraphicsStackDepth(); ++level) closed += "Q\n";
  return pdf::Deflate(AsBytes(closed));
}

void AppendAlpha(std::string& entries, std::string_view key, double alpha) {
  // A negative alpha is unset and gets no entry; 1.5 is written as 1.
  if (alpha < 0) return;
  entries += key;
  pdf::AppendNumber(entries, std::min(alpha, 1.0));
}

}  // namespace

TPDFDocumentWriter::TPDFDocumentWriter(const TPDFDocument& document, TStream& stream)
    : FDocument(document), FWriter(stream) {
  // If the shadings start at object 8, shading 2 is object 10.
  for (const auto kind : ResourceKinds) FFirstObjects[kind] = FWriter.Reserve(document.ResourceCount(kind));
}

void TPDFDocumentWriter::Write() {
  for (const auto kind : ResourceKinds) {
    for (int number = 0; number < FDocument.ResourceCount(kind); ++number) WriteResource(kind, number);
  }
  const std::string catalog = FWriter.AddDictionary("/Type /Catalog /Pages " + AddPageTree());
  const std::string information = FWriter.AddDictionary("/Producer " + pdf::TextString(FDocument.Producer));
  FWriter.Finish(Concat("/Root ", catalog, " /Info ", information));
}

void TPDFDocumentWriter::WriteResource(TPDFResourceKind kind, int number) {
  const int object = FFirstObjects[kind] + number;
  switch (kind) {
    case prkGraphicsState:
      return FWriter.WriteDictionary(object, GraphicsStateEntries(FDocument.FGraphicsStates[number]));
    case prkShading:
      return FWriter.WriteDictionary(object, pdf::ShadingEntries(FDocument.FShadings[number]));
    case prkPattern:
      return FWriter.WriteDictionary(object, PatternEntries(FDocument.FPatterns[number]));
    case prkFont:
      return FWriter.WriteDictionary(object, FDocument.FFonts[number]->Describe(FWriter));
    case prkImage:
      return WriteImage(object, FDocument.FImages[number]);
    case prkForm:
      return WriteForm(object, *FDocument.FForms[number]);
  }
}

void TPDFDocumentWriter::WriteImage(int object, const TPDFImage& image) {
  // Shared by the picture and its mask, which have the same size and depth. fmt writes a bool as
  // true or false, just as PDF spells it.
  const std::string common =
      fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /BitsPerComponent 8 /Interpolate {}",
                  image.Width, image.Height, image.Interpolate);
  std::string entries = common + " /ColorSpace /DeviceRGB";
  if (image.HasMask() && FDocument.Options.Contains(poUseImageTransparency)) {
    // The mask is added first, because the picture's dictionary needs the reference to it.
    entries += " /SMask " + FWriter.AddStream(common + " /ColorSpace /DeviceGray", image.DeflatedMask);
  }
  FWriter.WriteStream(object, entries, image.DeflatedColors);
}

void TPDFDocumentWriter::WriteForm(int object, const TPDFForm& form) {
  const std::string entries = fmt::format(
      "/Type /XObject /Subtype /Form /BBox {} /Resources {} "
      "/Group << /S /Transparency /CS /DeviceRGB /I {} >>",
      pdf::Rectangle(form.Box), ResourceDictionary(form), form.Isolated);
  FWriter.WriteStream(object, entries, DeflateOperators(form));
}

std::string TPDFDocumentWriter::AddPageTree() {
  // Each page names the tree as its parent, and the tree lists the pages. Reserving its number
  // first breaks this circle; the tree itself is written once the references to the pages are
  // known.
  const int tree = FWriter.Reserve();
  const std::vector<const TPDFPage*> pages = OrderedPages();
  std::vector<std::string> kids;
  for (const TPDFPage* page : pages) {
    kids.push_back(FWriter.AddDictionary(
        fmt::format("/Type /Page /Parent {} /MediaBox {} /Resources {} /Contents {}", pdf::Reference(tree),
                    pdf::Array({0, 0, page->Paper().Width, page->Paper().Height}), ResourceDictionary(*page),
                    FWriter.AddStream("", DeflateOperators(*page)))));
  }
  FWriter.WriteDictionary(tree,
                          fmt::format("/Type /Pages /Count {} /Kids [{}]", kids.size(), Join(kids, " ")));
  return pdf::Reference(tree);
}

// Pages A, B and C with a section of C, C, A come out as C, A, B. The set is only searched and
// never walked through, so the addresses in it do not affect the order.
std::vector<const TPDFPage*> TPDFDocumentWriter::OrderedPages() const {
  std::unordered_set<const TPDFPage*> waiting;
  for (const auto& page : FDocument.FPages) waiting.insert(page.get());

  std::vector<const TPDFPage*> pages;
  for (const TPDFSection& section : FDocument.FSections) {
    for (const TPDFPage* page : section.Pages()) {
      // Nothing is erased for a page that was already taken, nor for one of another document,
      // which a section would accept.
      if (waiting.erase(page)) pages.push_back(page);
    }
  }
  for (const auto& page : FDocument.FPages) {
    if (waiting.contains(page.get())) pages.push_back(page.get());
  }
  return pages;
}

std::string TPDFDocumentWriter::GraphicsStateEntries(const TPDFGraphicsState& state) const {
  std::string entries = "/Type /ExtGState";
  AppendAlpha(entries, " /ca ", state.FillAlpha);
  AppendAlpha(entries, " /CA ", state.StrokeAlpha);
  if (state.BlendMode != pbmNormal) entries += Concat(" /BM /", BlendModeNames[state.BlendMode]);
  if (state.SoftMask != psmNone) {
    // The form was checked when the state was added, but the state can be changed since through
    // GraphicsState. ReferenceTo therefore checks the number again.
    entries += fmt::format(" /SMask << /Type /Mask /S /{} /G {} >>",
                           state.SoftMask == psmAlpha ? "Alpha" : "Luminosity",
                           ReferenceTo(prkForm, state.SoftMaskForm));
  }
  return entries;
}

std::string TPDFDocumentWriter::PatternEntries(const TPDFShadingPattern& pattern) const {
  // The fields are bound by position, and PDF expects the six numbers in this order.
  const auto& [a, b, c, d, e, f] = pattern.Matrix;
  return fmt::format("/Type /Pattern /PatternType 2 /Shading {} /Matrix {}",
                     ReferenceTo(prkShading, pattern.Shading), pdf::Array({a, b, c, d, e, f}));
}

std::string TPDFDocumentWriter::ResourceDictionary(const TPDFContent& content) const {
  const auto entriesOf = [&](TPDFResourceKind kind) {
    std::string entries;
    // The set is ordered, so the entries come by rising number and the output stays the same from
    // one saving to the next.
    for (const int number : content.UsedResources(kind)) {
      // The key has to be the very name by which the operators call the resource, or a viewer will
      // not find it.
      entries += Concat(pdf::ResourceName(kind, number), " ", ReferenceTo(kind, number), " ");
    }
    return entries;
  };
  const std::pair<const char*, std::string> categories[] = {
      {"/ExtGState", entriesOf(prkGraphicsState)},
      {"/Shading", entriesOf(prkShading)},
      {"/Pattern", entriesOf(prkPattern)},
      {"/Font", entriesOf(prkFont)},
      {"/XObject", entriesOf(prkImage) + entriesOf(prkForm)},
  };
  std::string dictionary = "<< ";
  for (const auto& [key, entries] : categories) {
    // Content that uses no resources gets an empty dictionary, "<< >>".
    if (!entries.empty()) dictionary += Concat(key, " << ", entries, ">> ");
  }
  return dictionary + ">>";
}

std::string TPDFDocumentWriter::ReferenceTo(TPDFResourceKind kind, int number) const {
  // Without this check, a number beyond the last of its kind would still give a reference, but to
  // some other object.
  FDocument.CheckResource(kind, number);
  return pdf::Reference(FFirstObjects[kind] + number);
}

}  // namespace kiv
