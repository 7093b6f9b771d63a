// libjpeg reports a fatal error through a callback that must not return: it jumps back out of the library
// to the setjmp of the call that entered it, and only there, outside the library's frames, is the error
// raised as an exception. The functions that enter the library hold no object with a destructor.

#include <kiv/image/jpeg.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <kiv/core/format.h>
#include <kiv/image/handlers.h>

namespace kiv {
namespace {

struct TErrorManager {
  jpeg_error_mgr Base{};
  std::jmp_buf Jump{};
  std::array<char, JMSG_LENGTH_MAX> Message{};
  bool Truncated = false;
};

[[noreturn]] void ExitWithError(j_common_ptr info) {
  auto* const errors = reinterpret_cast<TErrorManager*>(info->err);
  info->err->format_message(info, errors->Message.data());
  std::longjmp(errors->Jump, 1);
}

// A file that ends too soon is only a warning to libjpeg, which draws the rest grey; here it is an error.
void TakeMessage(j_common_ptr info, int level) {
  if (level >= 0 || info->err->msg_code != JWRN_JPEG_EOF) return;
  reinterpret_cast<TErrorManager*>(info->err)->Truncated = true;
  ExitWithError(info);
}

// The frame headers, SOF0 to SOF15 but for DHT, JPG and DAC.
bool IsFrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A decompressor over bytes in memory, destroyed with its owner.
class TDecompressor {
 public:
  explicit TDecompressor(std::span<const uint8_t> file) : FFile(file) {
    FInfo.err = jpeg_std_error(&FErrors.Base);
    FErrors.Base.error_exit = ExitWithError;
    FErrors.Base.emit_message = TakeMessage;
  }
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;
  ~TDecompressor() { jpeg_destroy_decompress(&FInfo); }

  jpeg_decompress_struct& Info() { return FInfo; }
  const char* Message() const { return FErrors.Message.data(); }
  bool Truncated() const { return FErrors.Truncated; }

  // Reads the header and chooses the colours to decode into: CMYK as it is stored, anything else as RGB.
  bool ReadHeader() {
    if (setjmp(FErrors.Jump)) return false;
    jpeg_create_decompress(&FInfo);
    jpeg_mem_src(&FInfo, FFile.data(), static_cast<unsigned long>(FFile.size()));
    jpeg_read_header(&FInfo, TRUE);
    const bool cmyk = FInfo.jpeg_color_space == JCS_CMYK || FInfo.jpeg_color_space == JCS_YCCK;
    FInfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    return true;
  }

  bool Start() {
    if (setjmp(FErrors.Jump)) return false;
    jpeg_start_decompress(&FInfo);
    return true;
  }

  bool ReadRow(uint8_t* row) {
    if (setjmp(FErrors.Jump)) return false;
    jpeg_read_scanlines(&FInfo, &row, 1);
    return true;
  }

 private:
  std::span<const uint8_t> FFile;
  TErrorManager FErrors;
  jpeg_decompress_struct FInfo{};
};

constexpr uint16_t Widen(uint32_t sample) { return static_cast<uint16_t>(sample * 257); }

void StoreRow(std::span<const uint8_t> samples, bool cmyk, std::span<TKivColor> row) {
  const uint8_t* sample = samples.data();
  for (TKivColor& pixel : row) {
    if (cmyk) {
      // Adobe's files, which nearly all CMYK JPEGs are, store the inks inverted.
      const uint32_t k = sample[3];
      pixel = {Widen(sample[0] * k / 255), Widen(sample[1] * k / 255), Widen(sample[2] * k / 255),
               AlphaOpaque};
      sample += 4;
    } else {
      pixel = {Widen(sample[0]), Widen(sample[1]), Widen(sample[2]), AlphaOpaque};
      sample += 3;
    }
  }
}

}  // namespace

bool TKivReaderJPEG::InternalCheck(TStream& stream) {
  std::array<uint8_t, 3> start{};
  return stream.ReadUpTo(start) == start.size() && start == std::array<uint8_t, 3>{0xFF, 0xD8, 0xFF};
}

TKivImageSize TKivReaderJPEG::InternalSize(TStream& stream) {
  constexpr int MaxSegments = 256;  // Before the frame header; real files have a handful.
  std::array<uint8_t, 2> start{};
  if (stream.ReadUpTo(start) < start.size() || start != std::array<uint8_t, 2>{0xFF, 0xD8}) return {};
  for (int segment = 0; segment < MaxSegments; ++segment) {
    std::array<uint8_t, 4> head{};  // The marker and the length of the segment, which counts itself.
    if (stream.ReadUpTo(head) < head.size() || head[0] != 0xFF) return {};
    const int length = head[2] << 8 | head[3];
    if (IsFrameHeader(head[1])) {
      std::array<uint8_t, 5> frame{};  // The sample precision, the height and the width.
      if (stream.ReadUpTo(frame) < frame.size()) return {};
      return {frame[3] << 8 | frame[4], frame[1] << 8 | frame[2]};
    }
    if (length < 2 || length - 2 > stream.Remaining()) return {};
    stream.SetPosition(stream.Position() + length - 2);
  }
  return {};
}

void TKivReaderJPEG::InternalRead(TStream& stream, TKivCustomImage& image) {
  std::vector<uint8_t> file(static_cast<size_t>(stream.Remaining()));
  stream.ReadBuffer(file);
  TDecompressor decompressor(file);
  jpeg_decompress_struct& info = decompressor.Info();
  const auto fail = [&] {
    if (decompressor.Truncated()) throw EReadError("The stream ends inside a JPEG image");
    throw JPEGImageException(Format("A damaged JPEG image: %s", decompressor.Message()));
  };
  if (!decompressor.ReadHeader()) fail();
  if (int64_t{info.image_width} * info.image_height > MaxImagePixels) {
    throw JPEGImageException(
        Format("A JPEG image of %d by %d pixels is too large", info.image_width, info.image_height));
  }
  SizeImage(image, static_cast<int>(info.image_width), static_cast<int>(info.image_height));
  const bool cmyk = info.out_color_space == JCS_CMYK;
  std::vector<uint8_t> samples(size_t{info.image_width} * (cmyk ? 4 : 3));
  if (!decompressor.Start()) fail();
  while (info.output_scanline < info.output_height) {
    const auto y = static_cast<int>(info.output_scanline);
    if (!decompressor.ReadRow(samples.data())) fail();
    StoreRow(samples, cmyk, image.Row(y));
  }
}

bool RegisterJPEG() {
  return ImageHandlers().RegisterImageReader<TKivReaderJPEG>("JPEG", "jpg;jpeg;jpe;jfif");
}

}  // namespace kiv
