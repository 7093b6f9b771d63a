// GPOS keeps its pair adjustments in lookups that only a shaper applies, so a pair is measured by shaping it:
// the two glyphs go into a buffer as they are (a font whose character map is the identity), with every
// feature off but kerning, and the first glyph's advance is compared with its advance as designed. Without
// Unicode properties the buffer is not normalised, and nothing is reordered or composed.

#include "fonts/pairkerning.h"

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <array>

namespace kivsvg {
namespace {

// Enough for the pairs of any real text; a document that asks for more only loses earlier answers.
constexpr size_t MaxKnownPairs = size_t{1} << 16;

hb_bool_t GlyphIsCodePoint(hb_font_t*, void*, hb_codepoint_t codePoint, hb_codepoint_t* glyph, void*) {
  *glyph = codePoint;
  return true;
}

hb_font_funcs_t* IdentityMap() {
  static hb_font_funcs_t* const funcs = [] {
    hb_font_funcs_t* made = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(made, GlyphIsCodePoint, nullptr, nullptr);
    hb_font_funcs_make_immutable(made);
    return made;
  }();
  return funcs;
}

hb_feature_t Feature(const char* tag, bool on) {
  return {hb_tag_from_string(tag, 4), on ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
}

}  // namespace

struct TPairKerning::TShaper {
  explicit TShaper(FT_Face face)
      : Face(hb_ft_face_create_referenced(face)),
        Design(hb_font_create(Face)),
        Font(hb_font_create_sub_font(Design)),
        Buffer(hb_buffer_create()),
        HasGpos(hb_ot_layout_has_positioning(Face)) {
    hb_font_set_funcs(Font, IdentityMap(), nullptr, nullptr);
  }

  ~TShaper() {
    hb_buffer_destroy(Buffer);
    hb_font_destroy(Font);
    hb_font_destroy(Design);
    hb_face_destroy(Face);
  }

  TShaper(const TShaper&) = delete;
  TShaper& operator=(const TShaper&) = delete;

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

double TPairKerning::Shaped(uint32_t left, uint32_t right) {
  if (!FShaper) FShaper = std::make_unique<TShaper>(FFace);
  if (!FShaper->HasGpos) return 0;
  hb_buffer_t* const buffer = FShaper->Buffer;
  hb_buffer_reset(buffer);
  hb_buffer_set_unicode_funcs(buffer, hb_unicode_funcs_get_empty());
  hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_PRESERVE_DEFAULT_IGNORABLES);
  const std::array<hb_codepoint_t, 2> glyphs{left, right};
  hb_buffer_add_codepoints(buffer, glyphs.data(), 2, 0, 2);
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
  static const std::array<hb_feature_t, 12> features{
      Feature("kern", true),  Feature("liga", false), Feature("clig", false), Feature("calt", false),
      Feature("rlig", false), Feature("ccmp", false), Feature("locl", false), Feature("rclt", false),
      Feature("curs", false), Feature("mark", false), Feature("mkmk", false), Feature("dist", false)};
  hb_shape(FShaper->Font, buffer, features.data(), features.size());

  unsigned int count = 0;
  const hb_glyph_info_t* const infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* const positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  if (count != 2 || infos[0].codepoint != left || infos[1].codepoint != right) return 0;
  return hb_font_get_glyph_h_advance(FShaper->Design, left) - positions[0].x_advance;
}

}  // namespace kivsvg
