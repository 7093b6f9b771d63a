#include "gif/lzwwriter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace kiv {
namespace {

constexpr int MaxWidth = 12;
constexpr uint32_t CodeBits = MaxWidth;
constexpr size_t EntryCount = size_t{1} << (MaxWidth + 8);
constexpr uint32_t LastGeneration = (uint32_t{1} << (32 - CodeBits)) - 1;

}  // namespace

void TGIFLZWWriter::TFree::operator()(uint32_t* codes) const { std::free(codes); }

// Zeroed memory from the system costs only the pages that the strings of a frame reach.
TGIFLZWWriter::TGIFLZWWriter(TStream& stream, int minCodeSize)
    : FStream(stream),
      FMinCodeSize(minCodeSize),
      FCodes(static_cast<uint32_t*>(std::calloc(EntryCount, sizeof(uint32_t)))) {
  if (FCodes == nullptr) throw std::bad_alloc();
  ResetTable();
  WriteCode(ClearCode());
}

void TGIFLZWWriter::ResetTable() {
  if (FGeneration == LastGeneration) {
    std::fill_n(FCodes.get(), EntryCount, 0);
    FGeneration = 0;
  }
  ++FGeneration;
  FWidth = FMinCodeSize + 1;
  FNextCode = ClearCode() + 2;
}

void TGIFLZWWriter::Add(uint8_t index) {
  if (FPrefix >= 0) {
    uint32_t& entry = EntryOf(static_cast<uint32_t>(FPrefix) << 8 | index);
    if (entry >> CodeBits == FGeneration) {
      FPrefix = static_cast<int>(entry & ((1u << CodeBits) - 1));
      return;
    }
    WritePrefix();
    if (FNextCode < 1 << MaxWidth) {
      entry = FGeneration << CodeBits | static_cast<uint32_t>(FNextCode++);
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
