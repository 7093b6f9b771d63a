// Header compression (RFC 7541). Each coder follows one direction of one connection, and must see all its
// header blocks in order.

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kiv/core/bytes.h>

struct nghttp2_hd_deflater;
struct nghttp2_hd_inflater;

namespace kiv {

class TBlockPool;

struct THpackField {
  std::string Name;
  std::string Value;
  bool Sensitive = false;  // Never put into a compression table.

  bool operator==(const THpackField&) const = default;
};
using THpackFieldList = std::vector<THpackField>;

class THpackEncoder {
 public:
  THpackEncoder();
  THpackEncoder(THpackEncoder&&) noexcept;
  ~THpackEncoder();

  // Follows the peer's SETTINGS_HEADER_TABLE_SIZE, up to 4096 bytes.
  void SetTableSize(size_t size);

  TBytes Encode(const THpackFieldList& fields);

 private:
  std::unique_ptr<TBlockPool> FPool;  // Outlives the coder, which uses it.
  std::unique_ptr<nghttp2_hd_deflater, void (*)(nghttp2_hd_deflater*)> FDeflater;
};

class THpackDecoder {
 public:
  THpackDecoder();
  THpackDecoder(THpackDecoder&&) noexcept;
  ~THpackDecoder();

  // Gives nothing if the fields, with 32 bytes added for each, exceed `maxListSize`; the next block can still
  // be decoded. A malformed block raises EH2FrameError.
  std::optional<THpackFieldList> Decode(TByteSpan block, size_t maxListSize);

  // The same for a block that comes in pieces: Begin, Feed each piece, the last with `last`, then Finish.
  // Fields beyond the limit are decoded, to keep the table in step, but not kept.
  void Begin(size_t maxListSize);
  void Feed(TByteSpan piece, bool last);
  std::optional<THpackFieldList> Finish();

 private:
  std::unique_ptr<TBlockPool> FPool;  // Outlives the coder, which uses it.
  std::unique_ptr<nghttp2_hd_inflater, void (*)(nghttp2_hd_inflater*)> FInflater;
  size_t FLastFieldCount = 0;  // So many are made room for at once, as the next block is likely alike.
  THpackFieldList FFields;     // Of the block being decoded.
  size_t FListSize = 0;
  size_t FMaxListSize = 0;
};

}  // namespace kiv
