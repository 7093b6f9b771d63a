// A font file as a Type 0 font with the Identity-H encoding (ISO 32000-1, section 9.7): text is a string of
// two-byte character ids. Widths and the map back to Unicode cover the ids that were used. The font is
// embedded as a subset of the glyphs that those ids select, named with a tag of six capitals and "+" (section
// 9.6.4) that follows from the subset's bytes, so that two fonts of one name have two tags.

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <ranges>
#include <vector>

#include <kiv/core/hash.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

#include "font.h"
#include "subset.h"
#include "syntax.h"

namespace kiv::pdf {
namespace {

constexpr size_t MaxMappingsPerBlock = 100;

constexpr std::string_view CMapHead =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
constexpr std::string_view CMapTail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

class TEmbeddedFont final : public TPDFFont {
 public:
  TEmbeddedFont(std::shared_ptr<const TKivFontCacheItem> file, std::string_view name)
      : FFile(std::move(file)), FBareName(name) {}

  std::string Encode(std::string_view text) override {
    std::u16string ids;
    for (size_t position = 0; position < text.size();) {
      const char32_t codePoint = NextCodePoint(text, position);
      const unsigned glyph = FFile->GlyphIndex(codePoint);
      ids += static_cast<char16_t>(FFile->CharacterId(glyph));
      FUsed.try_emplace(ids.back(), TCharacter{glyph, glyph == 0 ? ReplacementCharacter : codePoint});
    }
    return Concat("<", HexUtf16(ids), ">");
  }

  std::string Describe(TObjectWriter& writer) const override {
    TFile file{std::string(FFile->FileContent()), FFile->HasCFFOutlines() ? "/OpenType" : ""};
    std::string name = Name(FBareName);
    // A CID-keyed subset is renumbered, and viewers find its glyphs by character id only in a bare CFF font.
    const bool keyed = FFile->IsCIDKeyed();
    if (std::string subset = SubsetFont(file.Content, UsedGlyphs(), !keyed); !subset.empty()) {
      if (keyed) subset = CFFTableOf(subset);
      if (!keyed || KeepsCharacterIds(subset)) {
        file = {std::move(subset), keyed ? "/CIDFontType0C" : file.Subtype};
        name = Name(Concat(SubsetTag(file.Content), "+", FBareName));
      }
    }
    const std::string descendant = writer.AddDictionary(
        fmt::format("/Type /Font /Subtype {} /BaseFont {} /FontDescriptor {} /W [{}] "
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>",
                    FFile->HasCFFOutlines() ? "/CIDFontType0" : "/CIDFontType2 /CIDToGIDMap /Identity", name,
                    AddDescriptor(writer, name, file), Widths()));
    return fmt::format(
        "/Type /Font /Subtype /Type0 /BaseFont {} /Encoding /Identity-H /DescendantFonts [{}] /ToUnicode {}",
        name, descendant, writer.AddStream("", Deflate(AsBytes(UnicodeMap()))));
  }

 private:
  struct TCharacter {
    unsigned Glyph;
    char32_t CodePoint;
  };

  double Thousandths(double units) const { return units * 1000 / FFile->UnitsPerEm(); }

  std::vector<unsigned> UsedGlyphs() const {
    std::vector<unsigned> glyphs;
    for (const auto& entry : FUsed) glyphs.push_back(entry.second.Glyph);
    return glyphs;
  }

  // The character ids that the text was written with must all be in the subset, a bare CFF font.
  bool KeepsCharacterIds(std::string_view subset) const {
    const std::vector<unsigned> ids = CharacterIdsIn(subset);
    return std::ranges::all_of(FUsed | std::views::keys,
                               [&](unsigned id) { return std::ranges::binary_search(ids, id); });
  }

  // Six capitals from a hash of the subset, so that the same text gives the same file.
  static std::string SubsetTag(std::string_view subset) {
    uint64_t hash = Fnv1a64(subset);
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
    return tag;
  }

  // The font program, and the subtype of a FontFile3 stream; none for TrueType.
  struct TFile {
    std::string Content;
    std::string_view Subtype;
  };

  static std::string AddFile(TObjectWriter& writer, const TFile& font) {
    const TByteSpan file = AsBytes(font.Content);
    if (!font.Subtype.empty())
      return "/FontFile3 " + writer.AddStream(Concat("/Subtype ", font.Subtype), Deflate(file));
    return "/FontFile2 " + writer.AddStream(fmt::format("/Length1 {}", file.size()), Deflate(file));
  }

  // The required entries that only help to choose a substitute get plain values: none will be needed.
  std::string AddDescriptor(TObjectWriter& writer, std::string_view name, const TFile& file) const {
    const TPDFDimensions box = FFile->GlyphBounds();
    return writer.AddDictionary(fmt::format(
        "/Type /FontDescriptor /FontName {0} /Flags 4 /ItalicAngle 0 /StemV 80 /FontBBox {1} "
        "/Ascent {2:.0f} /CapHeight {2:.0f} /Descent {3:.0f} {4}",
        name,
        Array({Thousandths(box.Left), Thousandths(box.Bottom), Thousandths(box.Right), Thousandths(box.Top)}),
        Thousandths(FFile->Ascender()), Thousandths(FFile->Descender()), AddFile(writer, file)));
  }

  std::string Widths() const {
    std::string text;
    for (const auto& [id, character] : FUsed) {
      text += fmt::format("{} {} ", id, Array({Thousandths(FFile->AdvanceWidth(character.Glyph))}));
    }
    return text;
  }

  std::string UnicodeMap() const {
    std::string text(CMapHead);
    auto entry = FUsed.begin();
    for (size_t left = FUsed.size(); left > 0;) {
      const size_t count = std::min(left, MaxMappingsPerBlock);
      text += fmt::format("{} beginbfchar\n", count);
      for (size_t i = 0; i < count; ++i, ++entry) {
        std::u16string units;
        AppendUtf16(units, entry->second.CodePoint);
        text += fmt::format("<{:04X}> <{}>\n", entry->first, HexUtf16(units));
      }
      text += "endbfchar\n";
      left -= count;
    }
    return text.append(CMapTail);
  }

  std::shared_ptr<const TKivFontCacheItem> FFile;
  std::string FBareName;
  std::map<uint16_t, TCharacter> FUsed;
};

}  // namespace

std::unique_ptr<TPDFFont> MakeEmbeddedFont(std::shared_ptr<const TKivFontCacheItem> file,
                                           std::string_view name) {
  return std::make_unique<TEmbeddedFont>(std::move(file), name);
}

}  // namespace kiv::pdf
