// Writes PDF 1.7 files.
//
//   TPDFDocument document;
//   TPDFPage& page = document.AddPage();
//   page.SetFont(document.AddFont("Helvetica"), 12);
//   page.WriteText(72, 720, "Hello");
//   document.SaveToFile("hello.pdf");

#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/set.h>
#include <kiv/core/stream.h>
#include <kiv/pdf/fonts.h>
#include <kiv/pdf/page.h>
#include <kiv/pdf/resources.h>

namespace kiv {

class TPDFFont;

enum TPDFOption : uint8_t {
  poPageOriginAtTop,       // The y of what is drawn from now on runs downwards from the top of the paper.
  poUseImageTransparency,  // Images are saved with their masks. Adding an image with a mask switches it on.
};

// A run of pages of one document.
class TPDFSection {
 public:
  void AddPage(const TPDFPage& page) { FPages.push_back(&page); }
  std::span<const TPDFPage* const> Pages() const { return FPages; }

 private:
  std::vector<const TPDFPage*> FPages;
};

// Owns its pages, forms and sections: references to them last as long as it does. Resources are numbered from
// 0 within their kind, and every call adds a new one, but for fonts. A document and its parts are for one
// thread at a time.
class TPDFDocument {
 public:
  TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;
  ~TPDFDocument();

  TSet<TPDFOption> Options;
  std::string Producer = "Kiv";

  // The file has the pages of each section in turn, then those that are in none; no page appears twice.
  TPDFPage& AddPage();
  TPDFSection& AddSection();

  TPDFForm& AddForm(const TPDFDimensions& box);

  // These raise EPDF for a soft mask without its form, a shading without stops and a pattern without its
  // shading.
  int AddGraphicsState(const TPDFGraphicsState& state);
  int AddShading(TPDFShading shading);
  int AddShadingPattern(int shading, const TPDFMatrix& matrix);

  // Takes rows from the top, with three bytes a pixel in `rgb` and one in `alpha`, which is empty for an
  // opaque image. `interpolate` asks viewers to smooth it. Raises EPDF if the sizes do not agree or are zero.
  int AddRawImage(int width, int height, TByteSpan rgb, TByteSpan alpha = {}, bool interpolate = false);

  // A font that StandardFontWidths knows, or a file, which is embedded under the given name with the glyphs
  // that the document draws. Asked for again, by the same standard name or by a file of the same content
  // under the same name, a font keeps its number and is embedded once.
  int AddFont(std::string_view standardName);
  int AddFont(std::shared_ptr<const TKivFontCacheItem> file, std::string_view name);

  // The font file of this name, and of a collection the font `face`, read once for the document while it
  // stays the same file, of the same size and time of change. Raises as TKivFontCacheItem does.
  std::shared_ptr<const TKivFontCacheItem> FontFile(std::string_view fileName, std::string_view face = {});

  int PageCount() const { return static_cast<int>(FPages.size()); }
  int ResourceCount(TPDFResourceKind kind) const;

  // These raise EPDF for a number that is not there.
  TPDFPage& Page(int index);
  TPDFGraphicsState& GraphicsState(int number);
  const TPDFImage& Image(int number) const;

  // Saving changes nothing: drawing may go on, and the same document always gives the same bytes. A file is
  // replaced only by a complete one.
  void SaveToStream(TStream& stream) const;
  void SaveToFile(std::string_view fileName) const;

 private:
  friend class TPDFContent;
  friend class TPDFDocumentWriter;

  // A font is the same as another if it has its name and either no file or one of the same content.
  struct TFontKey {
    std::string Name;
    std::shared_ptr<const TKivFontCacheItem> File;
    bool operator==(const TFontKey& other) const;
  };

  void CheckResource(TPDFResourceKind kind, int number) const;
  int FindOrAddFont(TFontKey key, const std::function<std::unique_ptr<TPDFFont>()>& make);

  std::vector<std::unique_ptr<TPDFPage>> FPages;
  std::deque<TPDFSection> FSections;
  std::vector<std::unique_ptr<TPDFForm>> FForms;
  std::deque<TPDFGraphicsState> FGraphicsStates;
  std::vector<TPDFShading> FShadings;
  std::vector<TPDFShadingPattern> FPatterns;
  std::deque<TPDFImage> FImages;
  std::vector<std::unique_ptr<TPDFFont>> FFonts;
  std::vector<TFontKey> FFontKeys;  // By number.

  struct TFontFile {
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t Changed = 0;  // In nanoseconds.
    std::string Face;
    std::shared_ptr<const TKivFontCacheItem> Font;
  };
  std::vector<TFontFile> FFontFiles;
};

}  // namespace kiv
