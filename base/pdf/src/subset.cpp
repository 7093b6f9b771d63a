// Font files remade by HarfBuzz. In a subset, a viewer draws the glyphs that the text's character ids select,
// so the layout tables (substitutions, positioning, kerning) and the glyph names of the font serve no purpose
// here.

#include "subset.h"

#include <hb-subset.h>
#include <hb.h>

#include <vector>

#include <kiv/core/handle.h>

namespace kiv::pdf {
namespace {

using TBlob = THandle<hb_blob_t, hb_blob_destroy>;
using TFace = THandle<hb_face_t, hb_face_destroy>;
using TInput = THandle<hb_subset_input_t, hb_subset_input_destroy>;

std::string TextOf(const TBlob& blob) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  return {data, length};
}

TBlob ReadOnlyBlob(std::string_view bytes) {
  return TBlob(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                              nullptr, nullptr));
}

constexpr const char* DroppedTables[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern",
                                         "morx", "kerx", "DSIG", "LTSH", "VDMX", "hdmx", "PCLT"};

}  // namespace

std::string SubsetTrueType(std::string_view font, std::span<const unsigned> glyphs) {
  const TBlob blob = ReadOnlyBlob(font);
  const TFace face(hb_face_create(blob.get(), 0));
  const TInput input(hb_subset_input_create_or_fail());
  if (!input) return {};
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_set_t* kept = hb_subset_input_glyph_set(input.get());
  hb_set_add(kept, 0);
  for (const unsigned glyph : glyphs) hb_set_add(kept, glyph);
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : DroppedTables) hb_set_add(dropped, hb_tag_from_string(tag, 4));

  const TFace subset(hb_subset_or_fail(face.get(), input.get()));
  if (!subset) return {};
  return TextOf(TBlob(hb_face_reference_blob(subset.get())));
}

std::string FirstFontOfCollection(std::string_view collection) {
  const TBlob blob = ReadOnlyBlob(collection);
  const TFace face(hb_face_create(blob.get(), 0));
  std::vector<hb_tag_t> tags(hb_face_get_table_tags(face.get(), 0, nullptr, nullptr));
  unsigned count = static_cast<unsigned>(tags.size());
  hb_face_get_table_tags(face.get(), 0, &count, tags.data());

  const TFace builder(hb_face_builder_create());
  for (const hb_tag_t tag : tags) {
    const TBlob table(hb_face_reference_table(face.get(), tag));
    hb_face_builder_add_table(builder.get(), tag, table.get());
  }
  return TextOf(TBlob(hb_face_reference_blob(builder.get())));
}

}  // namespace kiv::pdf
