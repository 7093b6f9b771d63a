#include <kiv/core/inflate.h>

#define ZLIB_CONST
#include <zlib.h>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/core/scopeexit.h>

namespace kiv {

std::string InflateRaw(TByteSpan compressed, size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  const TScopeExit finish([&] { inflateEnd(&stream); });

  std::string result;
  uint8_t chunk[32 * 1024];
  stream.next_in = compressed.data();
  for (int status = Z_OK; status != Z_STREAM_END;) {
    stream.avail_in = Saturate<uInt>(compressed.data() + compressed.size() - stream.next_in);
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      throw EInflateError(
          Format("The compressed data is damaged: %s", stream.msg ? stream.msg : "it ends too soon"));
    }

    const std::string_view produced = AsText({chunk, stream.next_out});
    if (produced.size() > limit - result.size()) {
      throw ERangeError(Format("The compressed data holds more than %u bytes", limit));
    }
    result += produced;
  }
  return result;
}

}  // namespace kiv
