// GPOS keeps its pair adjustments in lookups that only a shaper applies, so a pair is measured by shaping it:
// the two glyphs go into a buffer as they are (a font whose character map is the identity), with every
// feature off but kerning, and the first glyph's advance is compared with its advance as designed. Without
// Unicode properties the buffer is not normalised, and nothing is reordered or composed.

#include "fonts/pairkerning.h"

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <limits>

#include <kiv/core/sharedlibrary.h>

namespace kivsvg {
namespace {

// Enough for the pairs of any real text; a document that asks for more only loses earlier answers.
constexpr size_t MaxKnownPairs = size_t{1} << 16;

// HarfBuzz is loaded when a font without a `kern` table is first kerned, or a run is first shaped, so that
// drawings without text do not pay for starting it and what it links to. Without it, such fonts are not
// kerned.
struct THarfBuzz : kiv::TSharedLibraryTable {
  using TSharedLibraryTable::TSharedLibraryTable;

  KIV_LIBRARY_FUNCTION(hb_ft_face_create_referenced);
  KIV_LIBRARY_FUNCTION(hb_ot_layout_has_positioning);
  KIV_LIBRARY_FUNCTION(hb_face_destroy);
  KIV_LIBRARY_FUNCTION(hb_font_create);
  KIV_LIBRARY_FUNCTION(hb_font_create_sub_font);
  KIV_LIBRARY_FUNCTION(hb_font_set_funcs);
  KIV_LIBRARY_FUNCTION(hb_font_get_glyph_h_advance);
  KIV_LIBRARY_FUNCTION(hb_font_destroy);
  KIV_LIBRARY_FUNCTION(hb_font_funcs_create);
  KIV_LIBRARY_FUNCTION(hb_font_funcs_set_nominal_glyph_func);
  KIV_LIBRARY_FUNCTION(hb_font_funcs_make_immutable);
  KIV_LIBRARY_FUNCTION(hb_unicode_funcs_get_empty);
  KIV_LIBRARY_FUNCTION(hb_unicode_funcs_get_default);
  KIV_LIBRARY_FUNCTION(hb_buffer_create);
  KIV_LIBRARY_FUNCTION(hb_buffer_reset);
  KIV_LIBRARY_FUNCTION(hb_buffer_set_unicode_funcs);
  KIV_LIBRARY_FUNCTION(hb_buffer_set_flags);
  KIV_LIBRARY_FUNCTION(hb_buffer_add_codepoints);
  KIV_LIBRARY_FUNCTION(hb_buffer_add_utf32);
  KIV_LIBRARY_FUNCTION(hb_buffer_guess_segment_properties);
  KIV_LIBRARY_FUNCTION(hb_buffer_set_cluster_level);
  KIV_LIBRARY_FUNCTION(hb_buffer_set_direction);
  KIV_LIBRARY_FUNCTION(hb_buffer_set_script);
  KIV_LIBRARY_FUNCTION(hb_buffer_get_glyph_infos);
  KIV_LIBRARY_FUNCTION(hb_buffer_get_glyph_positions);
  KIV_LIBRARY_FUNCTION(hb_buffer_destroy);
  KIV_LIBRARY_FUNCTION(hb_shape);
};

// The library and the font functions that map each code point to the glyph of that number. Null if HarfBuzz
// cannot be loaded. Made once for the process.
const THarfBuzz* HarfBuzz(hb_font_funcs_t*& identity) {
  struct TLoaded {
    kiv::TSharedLibrary Library{"libharfbuzz.so.0"};
    THarfBuzz Api{Library};
    hb_font_funcs_t* Identity = nullptr;
  };
  static const TLoaded* const loaded = [] {
    auto* made = new TLoaded;  // Kept for the life of the process, as HarfBuzz keeps its own tables.
    if (!made->Api.IsComplete()) return made;
    made->Identity = made->Api.hb_font_funcs_create();
    made->Api.hb_font_funcs_set_nominal_glyph_func(
        made->Identity,
        [](hb_font_t*, void*, hb_codepoint_t codePoint, hb_codepoint_t* glyph, void*) -> hb_bool_t {
          *glyph = codePoint;
          return 1;
        },
        nullptr, nullptr);
    made->Api.hb_font_funcs_make_immutable(made->Identity);
    return made;
  }();
  identity = loaded->Identity;
  return loaded->Api.IsComplete() ? &loaded->Api : nullptr;
}

constexpr hb_feature_t Feature(hb_tag_t tag, bool on) {
  return {tag, on ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
}

}  // namespace

struct TPairKerning::TShaper {
  TShaper(const THarfBuzz& api, hb_font_funcs_t* identity, FT_Face face)
      : Api(api),
        Face(api.hb_ft_face_create_referenced(face)),
        Design(api.hb_font_create(Face)),
        Font(api.hb_font_create_sub_font(Design)),
        Buffer(api.hb_buffer_create()),
        HasGpos(api.hb_ot_layout_has_positioning(Face)) {
    api.hb_font_set_funcs(Font, identity, nullptr, nullptr);
  }

  ~TShaper() {
    Api.hb_buffer_destroy(Buffer);
    Api.hb_font_destroy(Font);
    Api.hb_font_destroy(Design);
    Api.hb_face_destroy(Face);
  }

  TShaper(const TShaper&) = delete;
  TShaper& operator=(const TShaper&) = delete;

  const THarfBuzz& Api;
  hb_face_t* Face;
  hb_font_t* Design;  // At the scale of the design units.
  hb_font_t* Font;
  hb_buffer_t* Buffer;
  bool HasGpos;
};

TPairKerning::TPairKerning(FT_Face face) : FFace(face) {}
TPairKerning::~TPairKerning() = default;

double TPairKerning::Of(uint32_t left, uint32_t right) {
  if (left == 0 || right == 0) return 0;
  if (FT_HAS_KERNING(FFace)) {
    FT_Vector kerning{};
    return FT_Get_Kerning(FFace, left, right, FT_KERNING_UNSCALED, &kerning) == 0 ? -kerning.x : 0;
  }
  const uint64_t key = uint64_t{left} << 32 | right;
  if (const auto known = FKnown.find(key); known != FKnown.end()) return known->second;
  if (FKnown.size() >= MaxKnownPairs) FKnown.clear();
  return FKnown[key] = Shaped(left, right);
}

bool TPairKerning::HasShaper() {
  if (!FShaper && !FNoShaper) {
    hb_font_funcs_t* identity = nullptr;
    if (const THarfBuzz* api = HarfBuzz(identity)) FShaper = std::make_unique<TShaper>(*api, identity, FFace);
    FNoShaper = !FShaper;
  }
  return FShaper != nullptr;
}

// The font at the scale of the design units reads the face's own character map, so the text goes in as
// it stands, with the Unicode properties that choose the script's shaping. Marks keep clusters of their own.
bool TPairKerning::ShapeRun(std::span<const char32_t> codePoints, bool rightToLeft, bool kerning,
                            std::vector<TSVGShapedGlyph>& glyphs) {
  glyphs.clear();
  if (codePoints.size() > static_cast<size_t>(std::numeric_limits<int>::max()) || !HasShaper()) return false;
  const THarfBuzz& api = FShaper->Api;
  hb_buffer_t* const buffer = FShaper->Buffer;
  api.hb_buffer_reset(buffer);
  api.hb_buffer_set_unicode_funcs(buffer, api.hb_unicode_funcs_get_default());
  api.hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  const int length = static_cast<int>(codePoints.size());
  api.hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(codePoints.data()), length, 0, length);
  api.hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  api.hb_buffer_guess_segment_properties(buffer);
  static constexpr hb_feature_t NoKerning = Feature(HB_TAG('k', 'e', 'r', 'n'), false);
  api.hb_shape(FShaper->Design, buffer, &NoKerning, kerning ? 0 : 1);

  unsigned int count = 0;
  const hb_glyph_info_t* const infos = api.hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* const positions = api.hb_buffer_get_glyph_positions(buffer, nullptr);
  glyphs.reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    glyphs.push_back({.Index = infos[i].codepoint,
                      .Cluster = std::min<size_t>(infos[i].cluster, codePoints.size() - 1),
                      .Advance = static_cast<double>(positions[i].x_advance),
                      .OffsetX = static_cast<double>(positions[i].x_offset),
                      .OffsetY = -static_cast<double>(positions[i].y_offset)});
  }
  return !glyphs.empty();
}

double TPairKerning::Shaped(uint32_t left, uint32_t right) {
  if (!HasShaper() || !FShaper->HasGpos) return 0;
  const THarfBuzz& api = FShaper->Api;
  hb_buffer_t* const buffer = FShaper->Buffer;
  api.hb_buffer_reset(buffer);
  api.hb_buffer_set_unicode_funcs(buffer, api.hb_unicode_funcs_get_empty());
  api.hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_PRESERVE_DEFAULT_IGNORABLES);
  const std::array<hb_codepoint_t, 2> glyphs{left, right};
  api.hb_buffer_add_codepoints(buffer, glyphs.data(), 2, 0, 2);
  api.hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  api.hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
  static constexpr std::array<hb_feature_t, 12> Features{
      Feature(HB_TAG('k', 'e', 'r', 'n'), true),  Feature(HB_TAG('l', 'i', 'g', 'a'), false),
      Feature(HB_TAG('c', 'l', 'i', 'g'), false), Feature(HB_TAG('c', 'a', 'l', 't'), false),
      Feature(HB_TAG('r', 'l', 'i', 'g'), false), Feature(HB_TAG('c', 'c', 'm', 'p'), false),
      Feature(HB_TAG('l', 'o', 'c', 'l'), false), Feature(HB_TAG('r', 'c', 'l', 't'), false),
      Feature(HB_TAG('c', 'u', 'r', 's'), false), Feature(HB_TAG('m', 'a', 'r', 'k'), false),
      Feature(HB_TAG('m', 'k', 'm', 'k'), false), Feature(HB_TAG('d', 'i', 's', 't'), false)};
  api.hb_shape(FShaper->Font, buffer, Features.data(), Features.size());

  unsigned int count = 0;
  const hb_glyph_info_t* const infos = api.hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* const positions = api.hb_buffer_get_glyph_positions(buffer, nullptr);
  if (count != 2 || infos[0].codepoint != left || infos[1].codepoint != right) return 0;
  return api.hb_font_get_glyph_h_advance(FShaper->Design, left) - positions[0].x_advance;
}

}  // namespace kivsvg
