/*
 * Lists the chunks in a stretch of a stream without loading their payloads, and writes single
 * chunks in the same layout: code, little-endian size, payload and a pad byte after an odd
 * payload.
 */
#include <kiv/imaging/webpshared.h>

#include <algorithm>

#include "webp/layout.h"

namespace kiv {

TWebPChunks WebPReadChunks(TStream& stream, int64_t start, int64_t size) {
  TWebPChunks chunks;
  const int64_t end = start + size;
  std::array<uint8_t, webp::ChunkHeaderSize> header;
  // A rest too short for a chunk header is ignored.
  for (int64_t position = start; position + std::ssize(header) <= end;) {
    stream.SetPosition(position);
    stream.ReadBuffer(header);
    TWebPChunk& chunk = chunks.emplace_back();
    std::copy_n(header.begin(), chunk.FourCC.size(), chunk.FourCC.begin());
    chunk.Offset = position + std::ssize(header);
    chunk.Size = LoadLE<uint32_t>(&header[4]);
    // The pad byte is not counted here, so a last chunk of odd size may lack it.
    if (chunk.Offset + chunk.Size > end) throw EReadError("WebP chunk beyond the end of the file");
    position += static_cast<int64_t>(webp::StoredSize(chunk.Size));
  }
  return chunks;
}

void WebPWriteChunk(TStream& stream, TWebPFourCC fourCC, TByteSpan payload) {
  TBytes header(fourCC.begin(), fourCC.end());
  AppendLE<uint32_t>(header, static_cast<uint32_t>(payload.size()));
  stream.WriteBuffer(header);
  stream.WriteBuffer(payload);
  if (payload.size() % 2 != 0) stream.WriteBuffer(std::array<uint8_t, 1>{});
}

}  // namespace kiv
