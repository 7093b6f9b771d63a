/*
 * Parses the start of a VP8 key frame into the settings that decoding its macroblocks needs. After
 * ten plain bytes comes the first partition, which a single boolean decoder, header.Modes, reads
 * from front to back. It cannot go back, so the calls in ReadFrameHeader must keep the order of
 * the bitstream and consume even the fields whose values are dropped. Segmentation comes before
 * the filter and the quantisers, which are resolved for each segment from it. At the end
 * header.Modes stands at the macroblock modes.
 */
#include "vp8/header.h"

#include <algorithm>

#include <kiv/imaging/kivwebpvp8.h>
#include <kiv/imaging/webpshared.h>

namespace kiv::vp8 {
namespace {

// The bytes that are not entropy-coded: the frame tag, the start code and the size.
struct TFrameStart {
  static constexpr size_t Size = 10;

  // Reads ten bytes without a check, so callers test the length first. The masks keep the low 14
  // bits of each side; the two bits above them are a scaling hint, not part of the size.
  explicit TFrameStart(const uint8_t* bytes)
      : IsKeyFrame((bytes[0] & 1) == 0),
        Profile(bytes[0] >> 1 & 7),
        FirstPartitionSize(WebPRead24(bytes) >> 5),
        HasStartCode(WebPRead24(bytes + 3) == 0x2A019D),
        Width(LoadLE<uint16_t>(bytes + 6) & 0x3FFF),
        Height(LoadLE<uint16_t>(bytes + 8) & 0x3FFF) {}

  bool IsKeyFrame;
  int Profile;
  size_t FirstPartitionSize;
  bool HasStartCode;
  int Width;
  int Height;
};

TFrameStart ReadFrameStart(TByteSpan data) {
  if (data.size() < TFrameStart::Size) throw EWebPError("VP8 data too short");
  const TFrameStart start(data.data());
  if (!start.IsKeyFrame) throw EWebPError("A VP8 frame of a WebP file is a key frame");
  if (start.Profile > 3) throw EWebPError("Unknown VP8 profile");
  if (!start.HasStartCode) throw EWebPError("Invalid VP8 start code");
  if (start.Width == 0 || start.Height == 0) throw EWebPError("Invalid VP8 dimensions");
  // ReadFrameHeader cuts the first partition out of the data by this size, so it must be there in
  // full.
  if (data.size() < TFrameStart::Size + start.FirstPartitionSize) throw EWebPError("Truncated VP8 header");
  return start;
}

// How each segment departs from the frame's quantiser index and filter level.
struct TSegmentation {
  bool IsAbsolute = false;
  std::array<int, 4> Quantizers{};
  std::array<int, 4> FilterLevels{};

  // With a frame value of 40, a segment value of 10 gives 50, or 10 if it is absolute. The result
  // may leave the valid range; the users clamp it.
  int Resolve(int frameValue, int segmentValue) const { return segmentValue + (IsAbsolute ? 0 : frameValue); }
};

TSegmentation ReadSegmentation(TFrameHeader& header) {
  TVP8Bits& bits = header.Modes;
  TSegmentation segmentation;
  // The defaults are zero and relative, so each segment resolves to the frame's own values.
  if (!bits.GetFlag()) return segmentation;
  const bool updatesMap = bits.GetFlag();
  if (bits.GetFlag()) {
    segmentation.IsAbsolute = bits.GetFlag();
    for (int& quantizer : segmentation.Quantizers) quantizer = bits.GetOptionalSigned(7);
    for (int& level : segmentation.FilterLevels) level = bits.GetOptionalSigned(6);
  }
  if (updatesMap) {
    // Filling the optional is what tells that macroblocks name their segment. A probability that
    // is not sent is 255.
    for (uint8_t& probability : header.SegmentProbabilities.emplace()) {
      probability = static_cast<uint8_t>(bits.GetFlag() ? bits.GetValue(8) : 255);
    }
  }
  return segmentation;
}

// For example, level 20 with sharpness 5 gives 20 >> 2 = 5, capped at 9 - 5 = 4, so the interior
// limit is 4, the limit 44 and the variance threshold 1. The largest limit, 2 * 63 + 63 = 189,
// still fits its byte.
TFilterStrength StrengthOf(int level, int sharpness, bool hasSubblocks) {
  level = std::clamp(level, 0, 63);
  if (level == 0) return {};
  int interior = level;
  if (sharpness > 0) interior = std::clamp(level >> (sharpness > 4 ? 2 : 1), 1, 9 - sharpness);
  return {.Limit = static_cast<uint8_t>(2 * level + interior),
          .InteriorLimit = static_cast<uint8_t>(interior),
          .VarianceThreshold = static_cast<uint8_t>((level >= 15) + (level >= 40)),
          .Inner = hasSubblocks};
}

void ReadFilter(TFrameHeader& header, const TSegmentation& segmentation) {
  TVP8Bits& bits = header.Modes;
  const bool isSimple = bits.GetFlag();
  const int frameLevel = bits.GetValue(6);
  const int sharpness = bits.GetValue(3);
  // A frame level of 0 turns the filter off whatever the segments say, but the deltas below must
  // still be read.
  if (frameLevel != 0) header.FilterType = isSimple ? TFilterType::Simple : TFilterType::Normal;

  // Four for the reference frames and four for the modes. A key frame uses the first of each.
  std::array<int, 8> deltas{};
  const bool hasDeltas = bits.GetFlag();
  // The second flag, whether deltas follow, is in the stream only if the first is set.
  if (hasDeltas && bits.GetFlag()) {
    for (int& delta : deltas) delta = bits.GetOptionalSigned(6);
  }
  for (size_t i = 0; i < header.Segments.size(); ++i) {
    const int level = segmentation.Resolve(frameLevel, segmentation.FilterLevels[i]) + deltas[0];
    header.Segments[i].Filter = {StrengthOf(level, sharpness, false),
                                 StrengthOf(level + deltas[4], sharpness, true)};
  }
}

// The table has a 3-byte size for each partition but the last, which takes what remains: four
// partitions have a table of 9 bytes, and a single one has none.
std::vector<TVP8Bits> SplitTokenPartitions(TByteSpan data, size_t count) {
  const size_t tableSize = 3 * (count - 1);
  if (data.size() < tableSize) throw EWebPError("Truncated VP8 partition sizes");
  std::vector<TVP8Bits> partitions;
  TByteSpan rest = data.subspan(tableSize);
  for (size_t entry = 0; entry < tableSize; entry += 3) {
    // A size that reaches beyond the data is cut to it. That leaves nothing for the last
    // partition, which raises below.
    const size_t size = std::min<size_t>(WebPRead24(&data[entry]), rest.size());
    partitions.emplace_back(rest.first(size));
    rest = rest.subspan(size);
  }
  if (rest.empty()) throw EWebPError("Truncated VP8 data");
  partitions.emplace_back(rest);
  return partitions;
}

void ReadQuantizers(TFrameHeader& header, const TSegmentation& segmentation) {
  const int frameIndex = header.Modes.GetValue(7);
  std::array<int, 5> deltas;
  for (int& delta : deltas) delta = header.Modes.GetOptionalSigned(4);
  const auto [yDC, y2DC, y2AC, uvDC, uvAC] = deltas;

  // Deltas can push an index out of the table, so it is clamped at each lookup. Chroma DC stops at
  // 117, so an index of 120 uses entry 117.
  const auto dc = [](int index, int max = 127) -> int { return DCFactors[std::clamp(index, 0, max)]; };
  const auto ac = [](int index) -> int { return ACFactors[std::clamp(index, 0, 127)]; };
  for (size_t i = 0; i < header.Segments.size(); ++i) {
    const int index = segmentation.Resolve(frameIndex, segmentation.Quantizers[i]);
    TSegment& segment = header.Segments[i];
    segment.Y = {dc(index + yDC), ac(index)};
    // 101581 / 65536 is about 1.55: a factor of 100 becomes 155, while 4 becomes 6 and is raised
    // to the minimum of 8.
    segment.Y2 = {2 * dc(index + y2DC), std::max(ac(index + y2AC) * 101581 >> 16, 8)};
    segment.UV = {dc(index + uvDC, 117), ac(index + uvAC)};
  }
}

void ReadTokenProbabilities(TFrameHeader& header) {
  const auto* updates = reinterpret_cast<const uint8_t*>(&TokenUpdateProbabilities);
  const auto* defaults = reinterpret_cast<const uint8_t*>(&DefaultTokenProbabilities);
  auto* probabilities = reinterpret_cast<uint8_t*>(&header.TokenProbabilities);
  // The tables are walked as flat bytes, so all three need the same layout, in the order of the
  // stream. Each entry costs one decision even if its default stays.
  for (size_t i = 0; i < sizeof(TTokenProbabilities); ++i) {
    probabilities[i] =
        header.Modes.GetBit(updates[i]) ? static_cast<uint8_t>(header.Modes.GetValue(8)) : defaults[i];
  }
}

}  // namespace

TFrameHeader ReadFrameHeader(TByteSpan data) {
  const TFrameStart start = ReadFrameStart(data);
  data = data.subspan(TFrameStart::Size);
  TFrameHeader header{
      .Width = start.Width, .Height = start.Height, .Modes = TVP8Bits(data.first(start.FirstPartitionSize))};

  header.Modes.GetValue(2);  // There is one colour space, and clamping never harms.
  const TSegmentation segmentation = ReadSegmentation(header);
  ReadFilter(header, segmentation);
  // The two bits give 1, 2, 4 or 8 partitions.
  header.Tokens =
      SplitTokenPartitions(data.subspan(start.FirstPartitionSize), size_t{1} << header.Modes.GetValue(2));
  ReadQuantizers(header, segmentation);
  header.Modes.GetFlag();  // Whether the probabilities last into the next frame.
  ReadTokenProbabilities(header);
  // Left empty, this means that no macroblock carries a skip flag, which differs from a
  // probability of 0.
  if (header.Modes.GetFlag()) header.SkipProbability = header.Modes.GetValue(8);
  return header;
}

}  // namespace kiv::vp8

// Returns false where ReadFrameStart raises, and then leaves width and height untouched. It checks
// neither the profile nor the partition size, so VP8Decode may still reject data that passes here.
bool kiv::VP8ReadInfo(TByteSpan data, int& width, int& height) {
  if (data.size() < vp8::TFrameStart::Size) return false;
  const vp8::TFrameStart start(data.data());
  if (!start.IsKeyFrame || !start.HasStartCode || start.Width == 0 || start.Height == 0) return false;
  width = start.Width;
  height = start.Height;
  return true;
}
