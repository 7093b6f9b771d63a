#pragma once

#include <array>
#include <cstdint>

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
  // A string of the table: its key is the code of all but its last index, above that index.
  struct TSlot {
    uint32_t KeyPlusOne = 0;
    int Code = 0;
  };

  int ClearCode() const { return 1 << FMinCodeSize; }
  void ResetTable();
  TSlot& SlotOf(uint32_t key);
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
  std::array<TSlot, 8192> FSlots;
};

}  // namespace kiv
