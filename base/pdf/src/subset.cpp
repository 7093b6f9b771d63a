// Font files remade by HarfBuzz. In a subset, a viewer draws the glyphs that the text's character ids select,
// so the layout tables (substitutions, positioning, kerning) and the glyph names of the font serve no purpose
// here.

#include "subset.h"

#include <freetype/freetype.h>
#include <freetype/ftcid.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <vector>

#include <kiv/core/handle.h>

namespace kiv::pdf {
namespace {

using TBlob = THandle<hb_blob_t, hb_blob_destroy>;
using TFace = THandle<hb_face_t, hb_face_destroy>;
using TInput = THandle<hb_subset_input_t, hb_subset_input_destroy>;

// The length goes along with the pointer, so zero bytes inside a font survive. The string is a
// copy, which lets callers pass a temporary blob; an empty blob gives an empty string.
std::string TextOf(const TBlob& blob) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  return {data, length};
}

// Nothing is copied and no destroy callback is given, so the memory behind `bytes` must outlive
// the blob and each face made from it.
TBlob ReadOnlyBlob(std::string_view bytes) {
  return TBlob(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                              nullptr, nullptr));
}

// Each tag has exactly four characters, because SubsetFont reads four from each. The digital
// signature in DSIG covers the original bytes and could not hold for a subset.
constexpr const char* DroppedTables[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern",
                                         "morx", "kerx", "DSIG", "LTSH", "VDMX", "hdmx", "PCLT"};

}  // namespace

std::string SubsetFont(std::string_view font, std::span<const unsigned> glyphs, bool keepIndices) {
  const TBlob blob = ReadOnlyBlob(font);
  const TFace face(hb_face_create(blob.get(), 0));
  const TInput input(hb_subset_input_create_or_fail());
  if (!input) return {};
  // With glyphs 5 and 9 of simple outlines, the flag leaves them at 5 and 9 with empty places
  // between; without it they become 1 and 2, after glyph 0.
  if (keepIndices) hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
  // The set belongs to `input`, so it is not released here. Being a set, it takes repeated glyphs
  // and any order.
  hb_set_t* kept = hb_subset_input_glyph_set(input.get());
  // Glyph 0 is what a font shows for a missing character, and it must stay first.
  hb_set_add(kept, 0);
  for (const unsigned glyph : glyphs) hb_set_add(kept, glyph);
  // This set already holds the tables that HarfBuzz drops by default; adding to it keeps those.
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : DroppedTables) hb_set_add(dropped, hb_tag_from_string(tag, 4));

  const TFace subset(hb_subset_or_fail(face.get(), input.get()));
  if (!subset) return {};
  return TextOf(TBlob(hb_face_reference_blob(subset.get())));
}

// HarfBuzz answers a missing table with an empty blob, hence the empty result. The tag needs its
// trailing space, as tags are four bytes long.
std::string CFFTableOf(std::string_view font) {
  const TBlob blob = ReadOnlyBlob(font);
  const TFace face(hb_face_create(blob.get(), 0));
  return TextOf(TBlob(hb_face_reference_table(face.get(), HB_TAG('C', 'F', 'F', ' '))));
}

std::vector<unsigned> CharacterIdsIn(std::string_view font) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  // Declared before `faceHandle` and so destroyed after it: a face must be done with before its
  // library is.
  const THandle<FT_LibraryRec_, FT_Done_FreeType> libraryHandle(library);
  FT_Face face = nullptr;
  const auto* bytes = reinterpret_cast<const FT_Byte*>(font.data());
  // FreeType reads from `font` in place, so the bytes must stay valid as long as the face.
  if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(font.size()), 0, &face) != 0) return {};
  const THandle<FT_FaceRec, FT_Done_Face> faceHandle(face);
  std::vector<unsigned> ids;
  for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
    FT_UInt id = 0;
    // The call fails for a font that is not CID-keyed, so such a font yields an empty list even
    // though it opened.
    if (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(glyph), &id) == 0) ids.push_back(id);
  }
  std::ranges::sort(ids);
  return ids;
}

std::string FontOfCollection(std::string_view collection, unsigned index) {
  const TBlob blob = ReadOnlyBlob(collection);
  const TFace face(hb_face_create(blob.get(), index));
  // The first call only asks for the number of tables; the second fills the vector, with `count`
  // as its capacity.
  std::vector<hb_tag_t> tags(hb_face_get_table_tags(face.get(), 0, nullptr, nullptr));
  unsigned count = static_cast<unsigned>(tags.size());
  hb_face_get_table_tags(face.get(), 0, &count, tags.data());

  const TFace builder(hb_face_builder_create());
  for (const hb_tag_t tag : tags) {
    // The builder keeps its own reference to the table, so this one can go at the end of each
    // round.
    const TBlob table(hb_face_reference_table(face.get(), tag));
    hb_face_builder_add_table(builder.get(), tag, table.get());
  }
  return TextOf(TBlob(hb_face_reference_blob(builder.get())));
}

}  // namespace kiv::pdf
