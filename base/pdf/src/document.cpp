/*
 * Holds what goes into a PDF until it is saved. Pages, forms and resources are appended to lists,
 * and the index in the list is the number by which an item is asked for. A soft mask or pattern is
 * checked against what it refers to when it is added, so the form or shading has to be there
 * first. Saving hands the whole document to a TPDFDocumentWriter made for that one run.
 */
#include <kiv/pdf/document.h>

#include <fmt/core.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <kiv/core/filestream.h>

#include "documentwriter.h"
#include "font.h"
#include "objectwriter.h"

namespace kiv {
namespace {

// The number is the index of the new item, so the first of a list gets 0.
template <class TItems, class TItem>
int AddNumbered(TItems& items, TItem&& item) {
  items.push_back(std::forward<TItem>(item));
  return static_cast<int>(items.size()) - 1;
}

void CheckNumber(std::string_view what, int number, int count) {
  if (number < 0 || number >= count) throw EPDF(fmt::format("The PDF document has no {} {}", what, number));
}

}  // namespace

TPDFDocument::TPDFDocument() = default;
TPDFDocument::~TPDFDocument() = default;

TPDFPage& TPDFDocument::AddPage() {
  return *FPages.emplace_back(std::unique_ptr<TPDFPage>(new TPDFPage(*this)));
}

TPDFSection& TPDFDocument::AddSection() { return FSections.emplace_back(); }

// ResourceCount is read before the list grows: with two forms present, the new one is number 2.
TPDFForm& TPDFDocument::AddForm(const TPDFDimensions& box) {
  return *FForms.emplace_back(std::unique_ptr<TPDFForm>(new TPDFForm(*this, ResourceCount(prkForm), box)));
}

int TPDFDocument::AddGraphicsState(const TPDFGraphicsState& state) {
  if (state.SoftMask != psmNone) CheckResource(prkForm, state.SoftMaskForm);
  return AddNumbered(FGraphicsStates, state);
}

int TPDFDocument::AddShading(TPDFShading shading) {
  if (shading.Stops.empty()) throw EPDF("A PDF shading needs a colour stop");
  return AddNumbered(FShadings, std::move(shading));
}

int TPDFDocument::AddShadingPattern(int shading, const TPDFMatrix& matrix) {
  CheckResource(prkShading, shading);
  return AddNumbered(FPatterns, TPDFShadingPattern{shading, matrix});
}

int TPDFDocument::AddRawImage(int width, int height, TByteSpan rgb, TByteSpan alpha, bool interpolate) {
  // Even the largest two ints, multiplied and then tripled, fit in 64 bits. A negative side wraps
  // to a huge value here, but is rejected below. An image of 2 x 3 pixels takes 18 bytes of
  // colour, and 6 or none of alpha.
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (width < 1 || height < 1 || rgb.size() != pixels * 3 || (!alpha.empty() && alpha.size() != pixels)) {
    throw EPDF(fmt::format("{} colour bytes and {} alpha bytes do not make an image of {} x {} pixels",
                           rgb.size(), alpha.size(), width, height));
  }
  TPDFImage image{width, height, interpolate, pdf::Deflate(rgb)};
  if (!alpha.empty()) {
    image.DeflatedMask = pdf::Deflate(alpha);
    // The writer looks at this at saving, so switching it off later saves every image opaque.
    Options.Include(poUseImageTransparency);
  }
  return AddNumbered(FImages, std::move(image));
}

// Each canvas of a document asks for its fonts anew; they are embedded once all the same.
int TPDFDocument::AddFont(std::string_view standardName) {
  return FindOrAddFont({std::string(standardName), nullptr},
                       [&] { return pdf::MakeStandardFont(standardName); });
}

int TPDFDocument::AddFont(std::shared_ptr<const TKivFontCacheItem> file, std::string_view name) {
  if (!file) throw EPDF(fmt::format("The PDF font \"{}\" has no file", name));
  return FindOrAddFont({std::string(name), file}, [&] { return pdf::MakeEmbeddedFont(file, name); });
}

std::shared_ptr<const TKivFontCacheItem> TPDFDocument::FontFile(std::string_view fileName,
                                                                std::string_view face) {
  struct stat status {};
  // Without a status there is nothing to recognise the file by, so the font is read directly and
  // not remembered.
  if (stat(std::string(fileName).c_str(), &status) != 0) {
    return std::make_shared<TKivFontCacheItem>(fileName, face);
  }
  // Device and inode identify the file itself, so two paths to it share an entry. The face is
  // compared as text: "" and "0" get an entry each, though both choose the first font.
  TFontFile identity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                     static_cast<uint64_t>(status.st_size),
                     int64_t{status.st_ctim.tv_sec} * 1'000'000'000 + status.st_ctim.tv_nsec,
                     std::string(face)};
  const auto same = [&](const TFontFile& file) {
    return file.Device == identity.Device && file.Inode == identity.Inode && file.Size == identity.Size &&
           file.Changed == identity.Changed && file.Face == identity.Face;
  };
  if (const auto found = std::ranges::find_if(FFontFiles, same); found != FFontFiles.end())
    return found->Font;
  // A font that cannot be read raises here, before an entry is added.
  identity.Font = std::make_shared<const TKivFontCacheItem>(fileName, face);
  return FFontFiles.emplace_back(std::move(identity)).Font;
}

bool TPDFDocument::TFontKey::operator==(const TFontKey& other) const {
  // From here on both files are present or both are missing. Two missing ones compare equal as
  // pointers, so the content is read only where there is a file.
  if (Name != other.Name || !File != !other.File) return false;
  return File == other.File || File->FileContent() == other.File->FileContent();
}

int TPDFDocument::FindOrAddFont(TFontKey key, const std::function<std::unique_ptr<TPDFFont>()>& make) {
  if (const auto found = std::ranges::find(FFontKeys, key); found != FFontKeys.end())
    return static_cast<int>(found - FFontKeys.begin());
  // The font is made before either list changes, so an exception from `make` leaves both as they
  // were. They must grow together, as an index in FFontKeys serves as the number in FFonts.
  std::unique_ptr<TPDFFont> font = make();
  FFontKeys.push_back(std::move(key));
  return AddNumbered(FFonts, std::move(font));
}

int TPDFDocument::ResourceCount(TPDFResourceKind kind) const {
  // In the order of TPDFResourceKind, as are the names in CheckResource.
  const size_t counts[] = {FGraphicsStates.size(), FShadings.size(), FPatterns.size(),
                           FFonts.size(),          FImages.size(),   FForms.size()};
  return static_cast<int>(counts[kind]);
}

void TPDFDocument::CheckResource(TPDFResourceKind kind, int number) const {
  static constexpr const char* names[] = {"graphics state", "shading", "pattern", "font", "image", "form"};
  CheckNumber(names[kind], number, ResourceCount(kind));
}

TPDFPage& TPDFDocument::Page(int index) {
  CheckNumber("page", index, PageCount());
  return *FPages[index];
}

TPDFGraphicsState& TPDFDocument::GraphicsState(int number) {
  CheckResource(prkGraphicsState, number);
  return FGraphicsStates[number];
}

const TPDFImage& TPDFDocument::Image(int number) const {
  CheckResource(prkImage, number);
  return FImages[number];
}

void TPDFDocument::SaveToStream(TStream& stream) const { TPDFDocumentWriter(*this, stream).Write(); }

void TPDFDocument::SaveToFile(std::string_view fileName) const {
  TFileReplacement file(fileName);
  SaveToStream(file.Stream());
  // An exception while writing skips this step.
  file.Commit();
}

}  // namespace kiv
