#include "gif/frames.h"

#define ZLIB_CONST
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ranges>
#include <string>

#include <kiv/core/format.h>

namespace kiv {
namespace {

constexpr int LimitBeside(bool needsTransparent) {
  return TGIFColorTable::Capacity - (needsTransparent ? 1 : 0);
}

TGIFColorTable QuantizedTable(const TKivMedianCutQuantizer& quantizer, int limit) {
  TGIFColorTable table;
  for (const TKivColor color : quantizer.Palette(limit)) table.Add(GIFColorOf(color), limit);
  return table;
}

bool TestBit(const std::vector<uint8_t>& bits, size_t i) {
  return !bits.empty() && (bits[i / 8] >> i % 8 & 1);
}

size_t PixelCount(TKivImageSize size) { return static_cast<size_t>(size.Width) * size.Height; }

// A file in TMPDIR, or /tmp, that only this process can open, read and write, and that is gone once closed:
// one without a name where the file system allows it, else one of a random name, removed at once.
std::FILE* NewTemporaryFile() {
  const char* directory = secure_getenv("TMPDIR");
  const std::string path = directory != nullptr && *directory != '\0' ? directory : "/tmp";
  int file = open(path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (file < 0) {
    std::string name = path + "/kiv-gif-XXXXXX";
    file = mkostemp(name.data(), O_CLOEXEC);
    if (file < 0) return nullptr;
    unlink(name.c_str());
  }
  std::FILE* stream = fdopen(file, "w+b");
  if (stream == nullptr) close(file);
  return stream;
}

[[noreturn]] void RaiseFileError(const char* what) {
  throw KivImageException(Format("%s GIF frames in a temporary file: %s", what, std::strerror(errno)));
}

int64_t ByteCount(const std::vector<std::vector<uint8_t>>& planes) {
  int64_t bytes = 0;
  for (const std::vector<uint8_t>& plane : planes) bytes += static_cast<int64_t>(plane.capacity());
  return bytes;
}

// Whether `test` holds for a pixel of the image, in whatever format it keeps them.
template <class TTest>
bool AnyPixel(const TKivCustomImage& image, const TTest& test) {
  std::vector<TKivColor> buffer;
  for (int y = 0; y < image.Height(); ++y) {
    if (std::ranges::any_of(image.ColorRow(y, buffer), test)) return true;
  }
  return false;
}

// Calls `action` with the index and colour of each pixel, row after row.
template <class TAction>
void ForEachPixel(const TKivCustomImage& image, const TAction& action) {
  std::vector<TKivColor> buffer;
  size_t i = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (const TKivColor color : image.ColorRow(y, buffer)) action(i++, color);
  }
}

// A run of equal pixels within a row, from `Start` to before `End`, counted over the whole image.
struct TRun {
  size_t Start = 0;
  size_t End = 0;
  TKivColor Color;
};

// The length of the run of pixels equal to the first, of `size` bytes each, in a row of `count`.
template <size_t size>
size_t RunLength(const uint8_t* pixels, size_t count) {
  size_t length = 1;
  while (length < count && std::memcmp(pixels, pixels + length * size, size) == 0) ++length;
  return length;
}

// Calls `action` with each run of the image from pixel `from` on, row after row, while it returns true.
// Returns whether it went to the end.
template <class TAction>
bool ForEachRun(const TKivCustomImage& image, size_t from, const TAction& action) {
  const size_t width = image.Width();
  const size_t pixelBytes = BytesPerPixel(image.PixelFormat());
  for (size_t y = from / width; y < static_cast<size_t>(image.Height()); ++y) {
    const uint8_t* row = image.ByteRow(static_cast<int>(y)).data();
    for (size_t x = y == from / width ? from % width : 0; x < width;) {
      const uint8_t* pixel = row + x * pixelBytes;
      size_t length = 0;
      TKivColor color;
      switch (image.PixelFormat()) {
        case pfColor16:
          length = RunLength<sizeof(TKivColor)>(pixel, width - x);
          std::memcpy(&color, pixel, sizeof color);
          break;
        case pfRGBA8:
          length = RunLength<4>(pixel, width - x);
          color = ColorFromBytes(pixel[0], pixel[1], pixel[2], pixel[3]);
          break;
        case pfRGB8:
          length = RunLength<3>(pixel, width - x);
          color = ColorFromBytes(pixel[0], pixel[1], pixel[2]);
          break;
      }
      if (!action(TRun{y * width + x, y * width + x + length, color})) return false;
      x += length;
    }
  }
  return true;
}

// Deflates bytes that come a piece at a time into one zlib stream.
class TDeflater {
 public:
  TDeflater() {
    if (deflateInit2(&FStream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK)
      throw KivImageException("Cannot start deflating a GIF frame");
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  ~TDeflater() { deflateEnd(&FStream); }

  void Add(std::span<const uint8_t> bytes) { Deflate(bytes, Z_NO_FLUSH); }

  std::vector<uint8_t> Finish() {
    if (Deflate({}, Z_FINISH) != Z_STREAM_END) throw KivImageException("Cannot deflate a GIF frame");
    FDeflated.shrink_to_fit();
    return std::move(FDeflated);
  }

 private:
  static constexpr size_t Piece = 1 << 16;

  int Deflate(std::span<const uint8_t> bytes, int flush) {
    FStream.next_in = bytes.data();
    FStream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    do {
      std::array<uint8_t, Piece> piece;
      FStream.next_out = piece.data();
      FStream.avail_out = Piece;
      result = deflate(&FStream, flush);
      if (result == Z_STREAM_ERROR) throw KivImageException("Cannot deflate a GIF frame");
      FDeflated.insert(FDeflated.end(), piece.data(), piece.data() + (Piece - FStream.avail_out));
    } while (FStream.avail_out == 0);
    return result;
  }

  z_stream FStream{};
  std::vector<uint8_t> FDeflated;
};

std::vector<uint8_t> Inflated(std::span<const uint8_t> deflated, size_t count) {
  std::vector<uint8_t> bytes(count);
  if (deflated.empty() || count == 0) return bytes;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw KivImageException("Cannot inflate a GIF frame");
  stream.next_in = deflated.data();
  stream.avail_in = static_cast<uInt>(deflated.size());
  int result = Z_OK;
  for (size_t done = 0; result == Z_OK && done < count;) {
    const size_t piece = std::min<size_t>(count - done, 1 << 30);
    stream.next_out = bytes.data() + done;
    stream.avail_out = static_cast<uInt>(piece);
    result = inflate(&stream, Z_NO_FLUSH);
    done += piece - stream.avail_out;
    if (result == Z_OK && stream.avail_out != 0 && stream.avail_in == 0) result = Z_DATA_ERROR;
  }
  const bool complete = result == Z_STREAM_END && stream.total_out == count;
  inflateEnd(&stream);
  if (!complete) throw KivImageException("Cannot inflate a GIF frame");
  return bytes;
}

using TPlanes = std::vector<std::vector<uint8_t>>;
using TChange = TGIFFrameStore::TChange;

// The byte of a plane that `before` lacks.
uint8_t ByteBefore(const TPlanes* before, size_t plane, size_t i) {
  return before != nullptr && plane < before->size() ? (*before)[plane][i] : 0;
}

// The bytes from `start` to before `end` of each plane deflated, xor the same plane of `before` where that is
// given; a plane that `before` lacks is zero.
TPlanes Deflated(const TPlanes& planes, const TPlanes* before, TChange change) {
  TPlanes deflated;
  std::vector<uint8_t> piece;
  for (size_t plane = 0; plane < planes.size(); ++plane) {
    const std::vector<uint8_t>& bytes = planes[plane];
    const bool xored = before != nullptr && plane < before->size();
    TDeflater deflater;
    for (size_t start = change.Start; start < change.End; start += size_t{1} << 16) {
      const size_t size = std::min(change.End - start, size_t{1} << 16);
      piece.assign(bytes.begin() + static_cast<ptrdiff_t>(start),
                   bytes.begin() + static_cast<ptrdiff_t>(start + size));
      if (xored) {
        const uint8_t* other = (*before)[plane].data() + start;
        for (size_t i = 0; i < size; ++i) piece[i] ^= other[i];
      }
      deflater.Add(piece);
    }
    deflated.push_back(deflater.Finish());
  }
  return deflated;
}

// Where the planes differ from those of `before`: from the first byte that differs in any to after the last.
TChange ChangeFrom(const TPlanes& planes, const TPlanes& before) {
  const size_t count = planes.empty() ? 0 : planes[0].size();
  TChange change{count, 0};
  for (size_t plane = 0; plane < planes.size(); ++plane) {
    const uint8_t* bytes = planes[plane].data();
    size_t first = 0;
    if (plane < before.size()) {
      first = std::mismatch(bytes, bytes + count, before[plane].data()).first - bytes;
    } else {
      first = std::find_if(bytes, bytes + count, [](uint8_t byte) { return byte != 0; }) - bytes;
    }
    if (first == count) continue;
    size_t last = count;
    while (last > first && bytes[last - 1] == ByteBefore(&before, plane, last - 1)) --last;
    change = {std::min(change.Start, first), std::max(change.End, last)};
  }
  return change.Start < change.End ? change : TChange{};
}

// The bits of the pixels of a frame that are transparent, deflated, or nothing where none is.
class TTransparencyBits {
 public:
  // Adds `count` pixels that are all transparent, or all not.
  void Add(bool transparent, size_t count) {
    FAny |= transparent;
    for (; count > 0 && FCount % 8 != 0; --count) AddBit(transparent);
    for (; count >= 8; count -= 8, FCount += 8) FPiece.push_back(transparent ? 0xFF : 0);
    if (FPiece.size() >= 1 << 16) FDeflater.Add(std::exchange(FPiece, {}));
    for (; count > 0; --count) AddBit(transparent);
  }

  std::vector<uint8_t> Finish() {
    if (FCount % 8 != 0) Flush();
    FDeflater.Add(FPiece);
    std::vector<uint8_t> bits = FDeflater.Finish();
    return FAny ? std::move(bits) : std::vector<uint8_t>{};
  }

 private:
  void AddBit(bool transparent) {
    FByte |= static_cast<uint8_t>(transparent) << FCount % 8;
    if (++FCount % 8 == 0) Flush();
  }

  void Flush() { FPiece.push_back(std::exchange(FByte, 0)); }

  TDeflater FDeflater;
  std::vector<uint8_t> FPiece;
  uint8_t FByte = 0;
  size_t FCount = 0;
  bool FAny = false;
};

}  // namespace

TGIFColorTable TGIFImages::BuildTable() {
  const auto anyPixel = [&](const auto& test) {
    return std::ranges::any_of(FImages, [&](const TKivCustomImage* image) { return AnyPixel(*image, test); });
  };
  const bool needsTransparent = FUseTransparency && anyPixel(IsGIFTransparent);
  const int limit = LimitBeside(needsTransparent);
  TGIFColorTable table;
  const auto doesNotFit = [&](TKivColor color) {
    return !(needsTransparent && IsGIFTransparent(color)) && table.Add(GIFColorOf(color), limit) < 0;
  };
  if (anyPixel(doesNotFit)) {
    TKivMedianCutQuantizer quantizer;
    for (const TKivCustomImage* image : FImages) quantizer.Add(*image);
    table = QuantizedTable(quantizer, limit);
  }
  if (needsTransparent) table.AddTransparent();
  return table;
}

void TGIFImages::WriteIndexes(size_t frame, TGIFColorTable& table, TGIFLZWWriter& coder) const {
  const int transparent = table.TransparentIndex();
  ForEachPixel(*FImages[frame], [&](size_t, TKivColor color) {
    coder.Add(static_cast<uint8_t>(
        transparent >= 0 && IsGIFTransparent(color) ? transparent : table.Nearest(GIFColorOf(color))));
  });
}

int TGIFColorDictionary::IndexOf(uint32_t color) {
  if (color == FLastColor && FLastIndex >= 0) return FLastIndex;
  size_t slot = (color * 0x9E3779B1u >> 15) & (FSlots.size() - 1);
  while (FSlots[slot] >= 0 && FColors[FSlots[slot]] != color) slot = (slot + 1) & (FSlots.size() - 1);
  if (FSlots[slot] < 0) {
    if (FColors.size() == Capacity) return -1;
    FSlots[slot] = static_cast<int32_t>(FColors.size());
    FColors.push_back(color);
  }
  FLastColor = color;
  return FLastIndex = FSlots[slot];
}

// Transparent pixels take no colour of their own; so the frames need the same entries with a transparent one
// as without, and whether there is one is known only at the end.
void TGIFFrameStore::Add(const TKivCustomImage& image) {
  // The planes of this frame come beside those of the last before either is deflated, and the counts of its
  // colours grow as it is gone through.
  FFrameBytes = 3 * static_cast<int64_t>(PixelCount(image.Size()));
  Charge(0, FFrameBytes);
  FCountBytesLimit = FMaxBytes - BytesHeld() - FFrameBytes + static_cast<int64_t>(FQuantizer.CountBytes());
  TFrame frame{.Size = image.Size()};
  TPlanes planes;
  size_t counted = 0;
  if (FHoldsColors || !TryIndex(image, frame, planes, counted)) {
    ForEachRun(image, counted, [&](const TRun& run) {
      CountRun(run.Color, run.End - run.Start);
      return true;
    });
    HoldColors();
    planes = ColorsOf(image, frame);
  }
  Keep(std::move(frame), std::move(planes));
}

void TGIFFrameStore::Keep(TFrame frame, TPlanes planes) {
  frame.Delta = !FFrames.empty() && FFrames.back().Size == frame.Size;
  frame.Change = frame.Delta ? ChangeFrom(planes, FLast) : TChange{0, PixelCount(frame.Size)};
  frame.Planes = Deflated(planes, frame.Delta ? &FLast : nullptr, frame.Change);
  FAnyTransparent |= !frame.Transparent.empty();
  const int64_t kept = ByteCount(frame.Planes) + static_cast<int64_t>(frame.Transparent.capacity());
  if (FKeptBytes + kept > FSpillBytes) {
    Spill(frame);
    Charge(0, ByteCount(planes) - ByteCount(FLast));
  } else {
    Charge(kept, ByteCount(planes) - ByteCount(FLast));
    FKeptBytes += kept;
  }
  FFrames.push_back(std::move(frame));
  FLast = std::move(planes);
}

// Keeps the frame as indexes, unless its colours take the dictionary beyond its capacity. The runs it went
// through are counted; `counted` tells how far.
bool TGIFFrameStore::TryIndex(const TKivCustomImage& image, TFrame& frame, TPlanes& planes, size_t& counted) {
  planes.assign(2, std::vector<uint8_t>(PixelCount(image.Size())));
  uint8_t* low = planes[0].data();
  uint8_t* high = planes[1].data();
  TTransparencyBits transparent;
  counted = 0;
  const bool fits = ForEachRun(image, 0, [&](const TRun& run) {
    const bool isTransparent = IsTransparent(run.Color);
    const int index = isTransparent ? 0 : FColors.IndexOf(GIFColorOf(run.Color));
    if (index < 0) return false;
    transparent.Add(isTransparent, run.End - run.Start);
    std::fill(low + run.Start, low + run.End, static_cast<uint8_t>(index));
    std::fill(high + run.Start, high + run.End, static_cast<uint8_t>(index >> 8));
    CountRun(run.Color, run.End - run.Start);
    counted = run.End;
    return true;
  });
  if (!fits) return false;
  if (FColors.Count() <= TGIFColorTable::Capacity) planes.pop_back();
  frame.Transparent = transparent.Finish();
  return true;
}

TGIFFrameStore::TPlanes TGIFFrameStore::ColorsOf(const TKivCustomImage& image, TFrame& frame) const {
  TPlanes planes(3, std::vector<uint8_t>(PixelCount(image.Size())));
  TTransparencyBits transparent;
  ForEachRun(image, 0, [&](const TRun& run) {
    const uint32_t color = GIFColorOf(run.Color);
    for (size_t plane = 0; plane < 3; ++plane) {
      std::fill(planes[plane].begin() + static_cast<ptrdiff_t>(run.Start),
                planes[plane].begin() + static_cast<ptrdiff_t>(run.End),
                static_cast<uint8_t>(color >> (16 - 8 * plane)));
    }
    transparent.Add(IsTransparent(run.Color), run.End - run.Start);
    return true;
  });
  frame.Transparent = transparent.Finish();
  return planes;
}

int64_t TGIFFrameStore::BytesHeld() const {
  return FKeptBytes + ByteCount(FLast) + ByteCount(FWritten) + static_cast<int64_t>(FQuantizer.CountBytes()) +
         static_cast<int64_t>(FColors.Bytes());
}

// Counts `count` pixels of a colour for the palette, after raising if the counts could grow past what the
// frame may hold.
void TGIFFrameStore::CountRun(TKivColor color, size_t count) {
  if (static_cast<int64_t>(FQuantizer.CountBytes() + TKivMedianCutQuantizer::MostCountGrowth) >
      FCountBytesLimit)
    Charge(static_cast<int64_t>(TKivMedianCutQuantizer::MostCountGrowth), FFrameBytes);
  FQuantizer.Add(color, count);
}

// Raises unless `kept` more bytes of frames and `beside` more of others fit.
void TGIFFrameStore::Charge(int64_t kept, int64_t beside) const {
  const int64_t held = BytesHeld() + kept + beside;
  if (held > FMaxBytes) {
    throw KivImageException(
        Format("Keeping %d bytes of GIF frames, more than the %d that the writer may hold", held, FMaxBytes));
  }
}

// Moves the deflated bytes of the frame to the end of the temporary file. They are written through at once,
// so that a full disk is told here.
void TGIFFrameStore::Spill(TFrame& frame) {
  if (FSpill == nullptr) {
    FSpill.reset(NewTemporaryFile());
    if (FSpill == nullptr) RaiseFileError("Cannot keep");
  }
  if (std::fseek(FSpill.get(), 0, SEEK_END) != 0) RaiseFileError("Cannot keep");
  frame.SpilledAt = std::ftell(FSpill.get());
  if (frame.SpilledAt < 0) RaiseFileError("Cannot keep");
  frame.SpilledSizes.clear();
  frame.Planes.push_back(std::move(frame.Transparent));
  for (std::vector<uint8_t>& bytes : frame.Planes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), FSpill.get()) != bytes.size())
      RaiseFileError("Cannot keep");
    frame.SpilledSizes.push_back(bytes.size());
  }
  if (std::fflush(FSpill.get()) != 0) RaiseFileError("Cannot keep");
  frame.Planes.clear();
  frame.Transparent.clear();
}

// The frame with its deflated bytes in memory.
TGIFFrameStore::TFrame TGIFFrameStore::Loaded(const TFrame& frame) const {
  if (frame.SpilledAt < 0) return frame;
  TFrame loaded = frame;
  if (std::fseek(FSpill.get(), frame.SpilledAt, SEEK_SET) != 0) RaiseFileError("Cannot read");
  for (const size_t size : frame.SpilledSizes) {
    std::vector<uint8_t>& bytes = loaded.Planes.emplace_back(size);
    if (size != 0 && std::fread(bytes.data(), 1, size, FSpill.get()) != size) {
      if (std::feof(FSpill.get()) != 0)
        throw KivImageException("The temporary file of GIF frames is cut short");
      RaiseFileError("Cannot read");
    }
  }
  loaded.Transparent = std::move(loaded.Planes.back());
  loaded.Planes.pop_back();
  loaded.SpilledAt = -1;
  return loaded;
}

// Turns the planes of the frame before into those of this one.
void TGIFFrameStore::ApplyFrame(const TFrame& frame, TPlanes& planes) {
  const size_t count = PixelCount(frame.Size);
  if (!frame.Delta) planes.clear();
  planes.resize(frame.Planes.size(), std::vector<uint8_t>(count));
  for (size_t plane = 0; plane < frame.Planes.size(); ++plane) {
    const std::vector<uint8_t> bytes = Inflated(frame.Planes[plane], frame.Change.End - frame.Change.Start);
    uint8_t* target = planes[plane].data() + frame.Change.Start;
    for (size_t i = 0; i < bytes.size(); ++i) target[i] ^= bytes[i];
  }
}

uint32_t TGIFFrameStore::ValueAt(const TPlanes& planes, size_t i) const {
  uint32_t value = 0;
  for (size_t plane = 0; plane < planes.size(); ++plane) {
    const int shift = FHoldsColors ? 16 - 8 * static_cast<int>(plane) : 8 * static_cast<int>(plane);
    value |= uint32_t{planes[plane][i]} << shift;
  }
  return value;
}

// Turns the indexes of the frames kept so far into colours, one frame at a time; frames that no longer fit
// among those in memory go to the temporary file.
void TGIFFrameStore::HoldColors() {
  if (FHoldsColors) return;
  // A frame's indexes, its colours and those of the frame before come beside what is held.
  size_t largest = 0;
  for (const TFrame& frame : FFrames) largest = std::max(largest, PixelCount(frame.Size));
  Charge(0, FFrameBytes + 8 * static_cast<int64_t>(largest));
  TPlanes indexes;
  TPlanes colors;
  for (TFrame& frame : FFrames) {
    ApplyKept(frame, indexes);
    TPlanes planes(3, std::vector<uint8_t>(PixelCount(frame.Size)));
    for (size_t i = 0; i < planes[0].size(); ++i) {
      const uint32_t color = FColors.GetColor(ValueAt(indexes, i));
      for (size_t plane = 0; plane < 3; ++plane)
        planes[plane][i] = static_cast<uint8_t>(color >> (16 - 8 * plane));
    }
    if (frame.Delta) frame.Change = ChangeFrom(planes, colors);
    TPlanes deflated = Deflated(planes, frame.Delta ? &colors : nullptr, frame.Change);
    const int64_t growth = ByteCount(deflated) - ByteCount(frame.Planes);
    if (frame.SpilledAt >= 0) {
      frame.Transparent = Loaded(frame).Transparent;
      frame.Planes = std::move(deflated);
      Spill(frame);
    } else if (FKeptBytes + growth > FSpillBytes) {
      FKeptBytes -= ByteCount(frame.Planes) + static_cast<int64_t>(frame.Transparent.capacity());
      frame.Planes = std::move(deflated);
      Spill(frame);
    } else {
      Charge(growth, 0);
      FKeptBytes += growth;
      frame.Planes = std::move(deflated);
    }
    colors = std::move(planes);
  }
  FLast = std::move(colors);
  FHoldsColors = true;
}

TGIFColorTable TGIFFrameStore::BuildTable() {
  const int limit = LimitBeside(FAnyTransparent);
  TGIFColorTable table;
  FTableHoldsColors = !FHoldsColors && FColors.Count() <= static_cast<size_t>(limit);
  if (FTableHoldsColors) {
    for (size_t i = 0; i < FColors.Count(); ++i) table.Add(FColors.GetColor(i), limit);
  } else {
    table = QuantizedTable(FQuantizer, limit);
  }
  if (FAnyTransparent) table.AddTransparent();
  return table;
}

void TGIFFrameStore::WriteIndexes(size_t index, TGIFColorTable& table, TGIFLZWWriter& coder) const {
  // Frames are written in order; any other order starts again from the first.
  if (index != FWrittenNext) {
    FWritten.clear();
    for (size_t before = 0; before < index; ++before) ApplyKept(FFrames[before], FWritten);
  }
  const TFrame frame = Loaded(FFrames[index]);
  const size_t count = PixelCount(frame.Size);
  ApplyFrame(frame, FWritten);
  const TPlanes& planes = FWritten;
  const std::vector<uint8_t> transparent =
      frame.Transparent.empty() ? std::vector<uint8_t>{} : Inflated(frame.Transparent, (count + 7) / 8);
  const auto transparentIndex = static_cast<uint8_t>(table.TransparentIndex());
  // Neighbours often share a value, which is then looked up once.
  uint32_t lastValue = 0;
  uint8_t lastIndex = 0;
  bool known = false;
  const auto indexOf = [&](uint32_t value) {
    if (known && value == lastValue) return lastIndex;
    lastValue = value;
    known = true;
    return lastIndex = static_cast<uint8_t>(
               FTableHoldsColors ? value : table.Nearest(FHoldsColors ? value : FColors.GetColor(value)));
  };
  if (planes.size() == 1 && transparent.empty()) {
    for (const uint8_t value : planes[0]) coder.Add(indexOf(value));
  } else if (planes.size() == 3 && FHoldsColors) {
    for (size_t i = 0; i < count; ++i) {
      const uint32_t color = uint32_t{planes[0][i]} << 16 | uint32_t{planes[1][i]} << 8 | planes[2][i];
      coder.Add(TestBit(transparent, i) ? transparentIndex : indexOf(color));
    }
  } else {
    for (size_t i = 0; i < count; ++i)
      coder.Add(TestBit(transparent, i) ? transparentIndex : indexOf(ValueAt(planes, i)));
  }
  FWrittenNext = index + 1;
}

}  // namespace kiv
