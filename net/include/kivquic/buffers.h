// Reading and writing QUIC's integers and byte strings (RFC 9000, section 16), and two containers. Each
// object is for one thread at a time.

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kivquic/consts.h>

namespace kivquic {

// Raises EQuicError above QuicMaxVarInt.
void QuicCheckVarInt(uint64_t value);

// The length of the shortest encoding: 1, 2, 4 or 8. Raises the same.
inline size_t QuicVarIntSize(uint64_t value) {
  if (value >= 0x40000000) QuicCheckVarInt(value);
  return value < 0x40 ? 1 : value < 0x4000 ? 2 : value < 0x40000000 ? 4 : 8;
}

inline TBytes QuicBytesOf(TByteSpan bytes) { return kiv::ToBytes(bytes); }
inline bool QuicBytesEqual(TByteSpan a, TByteSpan b) { return kiv::AsText(a) == kiv::AsText(b); }

// For secrets: the time it takes depends only on the lengths.
bool QuicBytesEqualConstantTime(TByteSpan a, TByteSpan b);

// Overwrites the bytes with zeros, then empties the array.
void QuicWipe(TBytes& bytes);

// Skips white space and ignores an odd last digit. Raises kiv::EConvertError for other characters.
TBytes QuicHexToBytes(std::string_view text);
std::string QuicBytesToHex(TByteSpan bytes);

// Reads memory that it borrows; the byte strings that it returns are views of that. A read beyond the end
// raises EQuicError (FRAME_ENCODING_ERROR) and leaves the position alone.
class TQuicReader {
 public:
  explicit TQuicReader(TByteSpan data) : FData(data) {}

  size_t Pos() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }
  bool AtEnd() const { return Remaining() == 0; }

  uint8_t PeekByte() const {
    Need(1);
    return FData[FPos];
  }
  uint8_t ReadByte() { return ReadBytes(1)[0]; }
  uint16_t ReadUInt16() { return kiv::LoadBE<uint16_t>(ReadBytes(2).data()); }
  uint32_t ReadUInt32() { return kiv::LoadBE<uint32_t>(ReadBytes(4).data()); }

  // Accepts an encoding that is longer than needed.
  uint64_t ReadVarInt();

  TByteSpan ReadBytes(uint64_t count) {
    Skip(count);
    return FData.subspan(FPos - count, count);
  }

  // A variable-length integer, then that many bytes.
  TByteSpan ReadVarBytes();

  void Skip(uint64_t count) {
    Need(count);
    FPos += count;
  }

 private:
  void Need(uint64_t count) const {
    if (count > Remaining()) RaiseEndOfData();
  }
  [[noreturn]] static void RaiseEndOfData();

  TByteSpan FData;
  size_t FPos = 0;
};

// Appends to a buffer of its own.
struct TQuicWriter {
  TBytes Buf;

  size_t Len() const { return Buf.size(); }
  TBytes ToBytes() const { return Buf; }

  void WriteByte(uint8_t value) { Buf.push_back(value); }
  void WriteUInt16(uint16_t value) { WriteBigEndian(value, 2); }
  void WriteUInt32(uint32_t value) { WriteBigEndian(value, 4); }

  // The lowest `size` bytes of the value.
  void WriteBigEndian(uint64_t value, size_t size);

  // In the shortest form, or in exactly 1, 2, 4 or 8 bytes. A value that does not fit raises EQuicError.
  void WriteVarInt(uint64_t value) { WriteVarIntSized(value, QuicVarIntSize(value)); }
  void WriteVarIntSized(uint64_t value, size_t size);

  void WriteBytes(TByteSpan bytes);
  void WriteVarBytes(TByteSpan bytes);
  void WriteZeros(size_t count) { Buf.resize(Buf.size() + count); }
};

// Both ends are included.
struct TQuicRange {
  uint64_t Low = 0;
  uint64_t High = 0;

  uint64_t Length() const { return High - Low + 1; }
  bool operator==(const TQuicRange&) const = default;
};
using TQuicRangeArray = std::vector<TQuicRange>;

// A set of numbers, kept as ascending ranges that neither overlap nor touch.
class TQuicRangeSet {
 public:
  const TQuicRangeArray& Ranges() const { return FRanges; }
  size_t GetCount() const { return FRanges.size(); }
  TQuicRange GetRange(size_t index) const { return FRanges[index]; }
  bool IsEmpty() const { return FRanges.empty(); }

  // The set must not be empty.
  uint64_t Min() const { return FRanges.front().Low; }
  uint64_t Max() const { return FRanges.back().High; }

  bool Contains(uint64_t value) const { return ContainsRange(value, value); }
  bool ContainsRange(uint64_t low, uint64_t high) const;

  // The ranges that share a number with this one; valid until the next change.
  std::span<const TQuicRange> Overlapping(uint64_t low, uint64_t high) const;

  void Add(uint64_t low, uint64_t high);
  void Remove(uint64_t low, uint64_t high);
  void Clear() { FRanges.clear(); }

 private:
  void Replace(std::span<const TQuicRange> old, std::span<const TQuicRange> ranges);

  TQuicRangeArray FRanges;
};

// Contiguous bytes that grow at the back and are dropped from the front, in amortised constant time for each
// byte. The memory that it holds follows the content down as well as up.
class TQuicByteQueue {
 public:
  size_t Size() const { return FBytes.size() - FHead; }

  // Valid until the next change.
  TByteSpan Bytes() const { return TByteSpan(FBytes).subspan(FHead); }

  // Overwrites or extends the content. A gap before `index` is filled with zeros.
  void Put(size_t index, TByteSpan bytes);

  void Drop(size_t count);

  // Keeps the first `size` bytes, and gives back the memory of the rest.
  void Truncate(size_t size);

 private:
  TBytes FBytes;
  size_t FHead = 0;
};

}  // namespace kivquic
