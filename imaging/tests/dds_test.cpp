/*
 * Tests the DDS reader on files built in memory from a header and a payload, mostly of noise.
 * Decoded pixels are compared with those of Pillow and ImageMagick or with colours worked out by
 * hand; other tests check the names of frames and the errors for damaged or unsupported files.
 */
#include "helpers.h"

namespace kiv::test {
namespace {

// Some tests fill the fields by position, so their order matters.
struct THeader {
  int Width = 4;
  int Height = 4;
  int Depth = 0;
  int Mips = 0;
  int Caps2 = 0;
  std::string FourCC;
  int Flags = 4;
  int Bits = 0;
  TChannelMasks Masks;

  std::string operator+(const std::string& data) const {
    // The parts before the four-character code take 4 + 28 + 44 + 8 = 84 bytes, and the whole
    // header 128.
    return "DDS " + LE(4, {124, 0x21007, Height, Width, 0, Depth, Mips}) + std::string(44, 0) +
           LE(4, {32, Flags}) + (FourCC.empty() ? LE(4, {0}) : FourCC) +
           LE(4, {Bits, Masks.Red, Masks.Green, Masks.Blue, Masks.Alpha, 0x401008, Caps2, 0, 0, 0}) + data;
  }
};

std::string DX10(int format, int dimension = 3, int flags = 0, int elements = 1) {
  return LE(4, {format, dimension, flags, elements, 0});
}

std::string Noise(size_t size) {
  std::string bytes;
  // The seed is fixed, so each run sees the same bytes. The top byte is taken because the low bits
  // of such a generator repeat after a few steps.
  for (uint32_t state = 1; bytes.size() < size;)
    bytes += static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
  return bytes;
}

std::vector<std::string> Names(const std::string& file) {
  std::vector<std::string> names;
  for (const TKivImageFrame& frame : ReadFrames(file, TKivReaderDDS())) names.push_back(frame.Info.Name);
  return names;
}

TEST(DDSReader, DecodesAsPillowDoes) {
  // Enough for the largest case, 21 * 14 * 3 bytes; the surplus must not disturb the reader.
  // Neither side is a multiple of 4, so the blocks at the edges are cut.
  const std::string data = Noise(21 * 14 * 4);
  for (const std::string& file :
       {THeader{.Width = 21, .Height = 14, .FourCC = "DXT1"} + data,
        THeader{.Width = 21, .Height = 14, .FourCC = "DXT3"} + data,
        THeader{.Width = 21, .Height = 14, .FourCC = "DXT5"} + data,
        THeader{.Width = 21, .Height = 14, .FourCC = "DX10"} + (DX10(28) + data),
        THeader{.Width = 21, .Height = 14, .Flags = 0x40, .Bits = 24, .Masks = {0xFF0000, 0xFF00, 0xFF}} +
            data,
        THeader{.Width = 21, .Height = 14, .Flags = 0x20000, .Bits = 8, .Masks = {0xFF}} + data}) {
    // A difference of 1 is allowed for rounding. Byte 84 is where the four-character code stands,
    // which labels a failure.
    EXPECT_LE(Distance(ReadImage(file, TKivReaderDDS()), PillowFrames(file).at(0)), 1) << file.substr(84, 4);
  }
}

TEST(DDSReader, ScalesMasksAndUndoesPremultiplying) {
  const auto first = [](const std::string& file) { return ReadImage(file, TKivReaderDDS()).GetColor(0, 0); };
  // The red mask covers the same bits as alpha, yet red must stay 0 with these flags.
  EXPECT_EQ(
      first(THeader{.Width = 1, .Height = 1, .Flags = 2, .Bits = 8, .Masks = {0xFF, 0, 0, 0xFF}} + "\x07"),
      ColorFromBytes(0, 0, 0, 7));
  // Green is 16 of 31, and 16 * 65535 / 31 rounds to 33825. The alpha mask selects a 0 bit, but
  // these flags do not announce alpha, so the pixel is opaque.
  EXPECT_EQ(
      first(THeader{.Width = 1, .Height = 1, .Flags = 0x40, .Bits = 32, .Masks = {0xFFFFFFFF, 0x1F, 0, 1}} +
            LE(4, {0x80000010})),
      (TKivColor{32768, 33825, 0, 65535}));
  // The colour 0xF900 is red 255 and green 32. Divided by an alpha of 128 / 255, green becomes 64
  // and red is capped at 255.
  EXPECT_EQ(first(THeader{.FourCC = "DXT4"} + LE(8, {128, 0xF900})), ColorFromBytes(255, 64, 0, 128));
}

TEST(DDSReader, ListsTheFacesAndLevelsOfACubeMap) {
  // A face takes 32 + 8 + 8 + 8 = 56 bytes. The header claims 20 levels, but 8x8 has only four, so
  // 24 frames are expected.
  const std::string file = THeader{8, 8, 0, 20, 0xFE00, "DXT1"} + Noise(6 * 56);
  const TKivImageList list = ReadFrames(file, TKivReaderDDS());
  ASSERT_EQ(list.GetCount(), 24);
  for (int face = 0; face < 6; ++face) {
    // Copies the wanted face to the end and deletes the six originals, which leaves one image.
    const TKivMemoryImage expected =
        MagickRead(file, "dds", {"-duplicate", Format("1,%d", face), "-delete", "0-5"});
    EXPECT_LE(Distance(list.GetImage(4 * face), expected), 1) << face;
  }
  EXPECT_EQ(list.GetFrame(4).Info, (TKivFrameInfo{.Kind = fkImage, .Name = "face -X, mip 0"}));
  EXPECT_EQ(list.GetFrame(23).Info, (TKivFrameInfo{.Kind = fkVariant, .Name = "face -Z, mip 3"}));
  EXPECT_EQ(list.GetImage(23).Size(), (TKivImageSize{1, 1}));
  // Nine bytes are the last level of 8 and one byte of the level before, so two frames are lost.
  EXPECT_EQ(Names(file.substr(0, file.size() - 9)).size(), 22);
}

TEST(DDSReader, NamesElementsSlicesAndSomeFaces) {
  const std::string data = Noise(200);
  EXPECT_THAT(Names(THeader{.FourCC = "DXT1"} + data), ElementsAre(""));
  EXPECT_THAT(Names(THeader{.Caps2 = 0x8600, .FourCC = "DXT1"} + data), ElementsAre("face +X", "face -Z"));
  // The second level halves the depth as well, so it has a single slice.
  EXPECT_THAT(Names(THeader{4, 4, 2, 2, 0x200000, "DXT1"} + data),
              ElementsAre("slice 0, mip 0", "slice 1, mip 0", "slice 0, mip 1"));
  // Six faces of element 0 come first, so index 6 starts element 1.
  EXPECT_EQ(Names(THeader{.FourCC = "DX10"} + (DX10(71, 3, 4, 2) + data)).at(6), "element 1, face +X");
}

TEST(DDSReader, RefusesDamageAndBombs) {
  // A side of 16384 passes the size check and fails for want of data, while 16385 is refused as a
  // size. Adding "" turns a bare header into a file.
  const std::pair<std::string, std::string> cases[] = {
      {THeader{.Width = 16384, .Height = 16384, .FourCC = "DXT1"} + "", "EReadError"},
      {THeader{16385, 1} + "", "Invalid DDS size: 16385x1"},
      {THeader{.FourCC = "ATI2"} + "", "Unsupported DDS four-character code: ATI2"},
      {THeader{.FourCC = "DX10"} + DX10(98), "Unsupported DDS DXGI format: 98"},
      {THeader{.FourCC = "DX10"} + DX10(71, 3, 0, 2049), "Too many DDS array elements: 2049"},
      {THeader{.Depth = 2049, .FourCC = "DX10"} + DX10(71, 4), "Too many DDS depth slices: 2049"},
      {THeader{.Caps2 = 0x200, .FourCC = "DXT1"} + "", "DDS cube map without faces"},
      {THeader{.Flags = 0x40, .Bits = 12} + "", "Unsupported DDS bit count: 12"}};
  for (const auto& [file, error] : cases) EXPECT_THAT(Refusal(file, TKivReaderDDS()), HasSubstr(error));
}

}  // namespace
}  // namespace kiv::test
