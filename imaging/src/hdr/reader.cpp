/*
 * Reads a Radiance picture, first its text header and then its scanlines, into an image. The
 * header functions share one THeaderLines and must run in the order signature, variables,
 * resolution, since each takes the lines that follow the last one's. The buffer reads ahead of the
 * lines it gives, so Finish has to set the stream back before the scanline reader takes over. The
 * resolution then maps each scanline to a row or a column, in either direction. Asking for the
 * size goes through the same header, but turns its exceptions into a default size.
 */
#include <kiv/imaging/kivreadhdr.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/image/handlers.h>
#include <kiv/imaging/limits.h>

#include "hdr/format.h"
#include "hdr/scanlinereader.h"

namespace kiv {
namespace {

// Two words of the resolution line, such as "-Y 480".
struct TAxis {
  bool IsY = false;
  bool IsReversed = false;  // Against the image's own direction, which is downwards and to the right.
  int Count = 0;

  // With a count of 480, step 0 of a reversed axis is position 479, and step 479 is position 0.
  int Position(int step) const { return IsReversed ? Count - 1 - step : step; }
};

struct TResolution {
  TAxis Major;  // From scanline to scanline.
  TAxis Minor;

  // Both "-Y 480 +X 640" and "+X 640 -Y 480" are 640 wide and 480 high; the second is stored
  // column by column.
  TKivImageSize Size() const {
    return Major.IsY ? TKivImageSize{Minor.Count, Major.Count} : TKivImageSize{Major.Count, Minor.Count};
  }
};

// The lines of the header, read through a buffer of its own.
class THeaderLines {
 public:
  explicit THeaderLines(TStream& stream) : FStream(stream), FBufferStart(stream.Position()) {}

  // Nothing if the line is too long, or has no end.
  std::optional<std::string> Next(size_t maxLength) {
    std::string line;
    for (;;) {
      if (FNext == FBuffer.size() && !Fill()) return std::nullopt;
      const auto begin = FBuffer.begin() + static_cast<ptrdiff_t>(FNext);
      const auto end = std::find(begin, FBuffer.end(), '\n');
      // A line may go on in the next piece, so it is appended to, not assigned.
      line.append(begin, end);
      FNext = end - FBuffer.begin();
      // Tested after each piece, so that data without a line end is given up early instead of
      // being gathered whole.
      if (line.size() > maxLength) return std::nullopt;
      if (end != FBuffer.end()) {
        ++FNext;
        return line;
      }
    }
  }

  // Leaves the stream just behind the last line given.
  void Finish() { FStream.SetPosition(FBufferStart + static_cast<int64_t>(FNext)); }

 private:
  static constexpr size_t Piece = 1 << 16;

  // Called only when the buffer is used up. FBufferStart + FNext stays the stream position of the
  // next unread byte, on which Finish relies. Reading nothing means the end.
  bool Fill() {
    FBufferStart += static_cast<int64_t>(FBuffer.size());
    FBuffer.resize(Piece);
    FBuffer.resize(FStream.ReadUpTo(FBuffer));
    FNext = 0;
    return !FBuffer.empty();
  }

  TStream& FStream;
  std::vector<uint8_t> FBuffer;
  int64_t FBufferStart;  // Where the buffer's first byte lies in the stream.
  size_t FNext = 0;
};

bool ReadSignature(THeaderLines& lines) {
  const std::optional<std::string> line = lines.Next(MaxHdrShortLine);
  return line == "#?RADIANCE" || line == "#?RGBE";
}

void ReadVariables(THeaderLines& lines) {
  constexpr std::string_view FormatKey = "FORMAT=";
  // A header that names no format passes as this one. If it names several, the last counts, as the
  // test comes after the loop.
  std::string format(hdr::PixelFormat);
  for (;;) {
    const std::optional<std::string> line = lines.Next(MaxHdrHeaderLine);
    if (!line) throw KivImageException("Invalid HDR header");
    if (line->empty()) break;
    if (line->starts_with(FormatKey)) format = Trim(std::string_view(*line).substr(FormatKey.size()));
  }
  if (format != hdr::PixelFormat) throw KivImageException(Concat("Unsupported HDR format: ", format));
}

bool TryParseAxis(std::string_view name, std::string_view count, TAxis& axis) {
  if (name.size() != 2 || !Contains("+-", name[0]) || !Contains("XY", name[1])) return false;
  // "-Y" and "+X" run in the image's own direction. A count that does not parse becomes -1 and
  // fails the test below.
  axis = {name[1] == 'Y', name == "+Y" || name == "-X", ParseIntOr(count, -1)};
  return axis.Count >= 1;
}

TResolution ReadResolution(THeaderLines& lines) {
  const std::optional<std::string> line = lines.Next(MaxHdrShortLine);
  if (!line) throw KivImageException("Invalid HDR resolution");
  std::vector<std::string_view> words = Split(*line, ' ');
  std::erase(words, "");
  TAxis major;
  TAxis minor;
  // The number of words is tested before they are indexed. Two axes of the same letter are
  // refused, and the product is taken in 64 bits so that large counts cannot overflow it.
  if (words.size() != 4 || !TryParseAxis(words[0], words[1], major) ||
      !TryParseAxis(words[2], words[3], minor) || major.IsY == minor.IsY ||
      int64_t{major.Count} * minor.Count > MaxImagePixels) {
    throw KivImageException(Concat("Invalid HDR resolution: ", *line));
  }
  return {major, minor};
}

}  // namespace

bool TKivReaderHDR::InternalCheck(TStream& stream) {
  THeaderLines lines(stream);
  return ReadSignature(lines);
}

TKivImageSize TKivReaderHDR::InternalSize(TStream& stream) try {
  THeaderLines lines(stream);
  if (!ReadSignature(lines)) return {};
  ReadVariables(lines);
  return ReadResolution(lines).Size();
} catch (const KivImageException&) {
  return {};
}

void TKivReaderHDR::InternalRead(TStream& stream, TKivCustomImage& image) {
  THeaderLines lines(stream);
  // Takes the first line, so that the variables start at the next.
  ReadSignature(lines);
  ReadVariables(lines);
  const TResolution resolution = ReadResolution(lines);
  lines.Finish();
  const auto& [major, minor] = resolution;
  const auto [width, height] = resolution.Size();
  // In an image 640 wide, step 5 of scanline 2 is pixel 2 * 640 + 5 = 1285 if scanlines are rows,
  // and 2 + 5 * 640 = 3202 if they are columns, with neither axis reversed.
  const size_t majorStride = major.IsY ? width : 1;
  const size_t minorStride = major.IsY ? 1 : width;

  ReservePixels(int64_t{width} * height);
  hdr::TScanlineReader reader(stream, major.Count, minor.Count);
  for (int i = 0; i < major.Count; ++i) {
    const std::span<const TRGBE> scanline = reader.ReadScanline();
    if (i == 0) image.SetSize(width, height);  // Only once the data has begun.
    const std::span<TKivColor> pixels = image.Pixels().subspan(major.Position(i) * majorStride);
    for (int j = 0; j < minor.Count; ++j) pixels[minor.Position(j) * minorStride] = RGBEToColor(scanline[j]);
  }
  reader.Finish();
}

bool RegisterHDRReader() { return ImageHandlers().RegisterImageReader<TKivReaderHDR>(hdr::TypeName, "hdr"); }

}  // namespace kiv
