#include "gif/lzwwriter.h"

namespace kiv {
namespace {

constexpr int MaxWidth = 12;

}  // namespace

TGIFLZWWriter::TGIFLZWWriter(TStream& stream, int minCodeSize) : FStream(stream), FMinCodeSize(minCodeSize) {
  ResetTable();
  WriteCode(ClearCode());
}

void TGIFLZWWriter::ResetTable() {
  FSlots.fill({});
  FWidth = FMinCodeSize + 1;
  FNextCode = ClearCode() + 2;
}

TGIFLZWWriter::TSlot& TGIFLZWWriter::SlotOf(uint32_t key) {
  size_t slot = (key * 0x9E3779B1 >> 16) % FSlots.size();
  while (FSlots[slot].KeyPlusOne != 0 && FSlots[slot].KeyPlusOne != key + 1)
    slot = (slot + 1) % FSlots.size();
  return FSlots[slot];
}

void TGIFLZWWriter::Add(uint8_t index) {
  if (FPrefix >= 0) {
    const uint32_t key = FPrefix << 8 | index;
    TSlot& slot = SlotOf(key);
    if (slot.KeyPlusOne != 0) {
      FPrefix = slot.Code;
      return;
    }
    WritePrefix();
    if (FNextCode < 1 << MaxWidth) {
      slot = {key + 1, FNextCode++};
    } else {
      WriteCode(ClearCode());
      ResetTable();
    }
  }
  FPrefix = index;
}

// A decoder widens its codes as soon as the next free one no longer fits, even if only the end code follows.
void TGIFLZWWriter::WritePrefix() {
  WriteCode(FPrefix);
  if (FNextCode >= 1 << FWidth && FWidth < MaxWidth) ++FWidth;
}

void TGIFLZWWriter::Finish() {
  if (FPrefix >= 0) WritePrefix();
  WriteCode(ClearCode() + 1);
  if (FBitCount > 0) AddByte(static_cast<uint8_t>(FBits));
  if (FBlock[0] > 0) FlushBlock();
  FlushBlock();  // An empty block is the terminator.
}

void TGIFLZWWriter::WriteCode(int code) {
  FBits |= static_cast<uint32_t>(code) << FBitCount;
  for (FBitCount += FWidth; FBitCount >= 8; FBitCount -= 8, FBits >>= 8) AddByte(static_cast<uint8_t>(FBits));
}

void TGIFLZWWriter::AddByte(uint8_t byte) {
  FBlock[++FBlock[0]] = byte;
  if (FBlock[0] == 255) FlushBlock();
}

void TGIFLZWWriter::FlushBlock() {
  FStream.WriteBuffer(std::span(FBlock).first(1 + FBlock[0]));
  FBlock[0] = 0;
}

}  // namespace kiv
