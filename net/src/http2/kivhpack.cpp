/*
 * Turns header field lists into HPACK blocks and back through nghttp2's deflater and inflater,
 * whose compression tables carry over from one block to the next. Blocks must therefore be decoded
 * in the order they were encoded, and none may be left out. Decoding runs through Begin, one or
 * more calls of Feed and then Finish, with the fields gathering in FFields; Decode does all three
 * for a block held whole.
 */
#include <kiv/net/kivhpack.h>

#include <nghttp2/nghttp2.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/net/kivhttp2consts.h>

#include "http2/blockpool.h"

namespace kiv {
namespace {

constexpr size_t TableSize = 4096;
constexpr size_t FieldOverhead = 32;
constexpr size_t UsualFieldCount = 16;
constexpr size_t MostFieldsReserved = 1024;

size_t Checked(ssize_t result) {
  if (result >= 0) return result;
  throw EH2FrameError(H2_COMPRESSION_ERROR, Concat("HPACK: ", nghttp2_strerror(static_cast<int>(result))));
}

// The view borrows the field's texts, so the field must stay in place until the deflater is done.
// The const_cast only suits nghttp2's pointer types, as the deflater does not write to the texts.
nghttp2_nv ViewOf(const THpackField& field) {
  const auto bytes = [](const std::string& text) { return const_cast<uint8_t*>(AsBytes(text).data()); };
  return {bytes(field.Name), bytes(field.Value), field.Name.size(), field.Value.size(),
          static_cast<uint8_t>(field.Sensitive ? NGHTTP2_NV_FLAG_NO_INDEX : NGHTTP2_NV_FLAG_NONE)};
}

// Written in place, as a field moved in would be copied once more when its texts are short.
void Keep(THpackFieldList& fields, const nghttp2_nv& field) {
  THpackField& kept = fields.emplace_back();
  kept.Name.assign(AsText({field.name, field.namelen}));
  kept.Value.assign(AsText({field.value, field.valuelen}));
  kept.Sensitive = (field.flags & NGHTTP2_NV_FLAG_NO_INDEX) != 0;
}

}  // namespace

THpackEncoder::THpackEncoder()
    : FPool(std::make_unique<TBlockPool>()), FDeflater(nullptr, nghttp2_hd_deflate_del) {
  nghttp2_hd_deflater* deflater = nullptr;
  Checked(nghttp2_hd_deflate_new2(&deflater, TableSize, FPool->Memory()));
  FDeflater.reset(deflater);
}

THpackEncoder::~THpackEncoder() = default;
THpackEncoder::THpackEncoder(THpackEncoder&&) noexcept = default;

void THpackEncoder::SetTableSize(size_t size) {
  Checked(nghttp2_hd_deflate_change_table_size(FDeflater.get(), size));
}

TBytes THpackEncoder::Encode(const THpackFieldList& fields) {
  std::vector<nghttp2_nv> views;
  views.reserve(fields.size());
  for (const THpackField& field : fields) views.push_back(ViewOf(field));
  // The bound is the most the fields can take, so one allocation is enough; the block is then cut
  // to what was written.
  TBytes block(nghttp2_hd_deflate_bound(FDeflater.get(), views.data(), views.size()));
  block.resize(Checked(
      nghttp2_hd_deflate_hd(FDeflater.get(), block.data(), block.size(), views.data(), views.size())));
  return block;
}

THpackDecoder::THpackDecoder()
    : FPool(std::make_unique<TBlockPool>()), FInflater(nullptr, nghttp2_hd_inflate_del) {
  nghttp2_hd_inflater* inflater = nullptr;
  Checked(nghttp2_hd_inflate_new2(&inflater, FPool->Memory()));
  FInflater.reset(inflater);
}

THpackDecoder::~THpackDecoder() = default;
THpackDecoder::THpackDecoder(THpackDecoder&&) noexcept = default;

std::optional<THpackFieldList> THpackDecoder::Decode(TByteSpan block, size_t maxListSize) {
  Begin(maxListSize);
  Feed(block, true);
  return Finish();
}

void THpackDecoder::Begin(size_t maxListSize) {
  FFields = {};
  FFields.reserve(FLastFieldCount);
  FListSize = 0;
  FMaxListSize = maxListSize;
}

void THpackDecoder::Feed(TByteSpan piece, bool last) {
  for (;;) {
    nghttp2_nv field;
    int state = 0;
    const size_t used =
        Checked(nghttp2_hd_inflate_hd2(FInflater.get(), &field, &state, piece.data(), piece.size(), last));
    piece = piece.subspan(used);
    if (state & NGHTTP2_HD_INFLATE_EMIT) {
      // A field of 7 and 3 bytes counts as 7 + 3 + 32 = 42. Beyond the limit fields are dropped,
      // but decoding goes on, or the table would no longer match the sender's.
      FListSize += field.namelen + field.valuelen + FieldOverhead;
      if (FListSize <= FMaxListSize) Keep(FFields, field);
    } else if (state & NGHTTP2_HD_INFLATE_FINAL) {
      nghttp2_hd_inflate_end_headers(FInflater.get());
      return;
    } else if (piece.empty() && (!last || used == 0)) {
      if (last) Checked(NGHTTP2_ERR_HEADER_COMP);
      return;  // The rest of the field comes with the next piece.
    }
  }
}

std::optional<THpackFieldList> THpackDecoder::Finish() {
  // Sizes the next list's reservation: 3 fields give 16, 5000 give 1024.
  FLastFieldCount = std::clamp(FFields.size(), UsualFieldCount, MostFieldsReserved);
  if (FListSize > FMaxListSize) {
    FFields = {};
    return std::nullopt;
  }
  return std::move(FFields);
}

}  // namespace kiv
