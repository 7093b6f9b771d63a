#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <kiv/core/stream.h>

namespace kiv {

// Compresses the indexes of one frame, and writes them as sub-blocks (GIF89a, appendix F).
class TGIFLZWWriter {
 public:
  // The stream is borrowed. Every index fits `minCodeSize` bits, which are 2 to 8.
  TGIFLZWWriter(TStream& stream, int minCodeSize);

  void Add(uint8_t index);

  // Writes what is left, the end code and the block terminator.
  void Finish();

 private:
  struct TFree {
    void operator()(uint32_t* codes) const;
  };

  int ClearCode() const { return 1 << FMinCodeSize; }
  void ResetTable();
  uint32_t& EntryOf(uint32_t key) { return FCodes.get()[key]; }
  void WritePrefix();
  void WriteCode(int code);
  void AddByte(uint8_t byte);
  void FlushBlock();

  TStream& FStream;
  int FMinCodeSize;
  int FWidth = 0;
  int FNextCode = 0;
  int FPrefix = -1;
  uint32_t FBits = 0;
  int FBitCount = 0;
  std::array<uint8_t, 256> FBlock{};  // Its length, then its bytes.
  // By the code of all but a string's last index, above that index: the string's code, above the table's
  // generation, which starts again at each reset, so that entries of older ones read as absent.
  std::unique_ptr<uint32_t, TFree> FCodes;
  uint32_t FGeneration = 0;
};

}  // namespace kiv
