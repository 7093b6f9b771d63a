/*
 * Provides the byte-level tools of the wire format: variable-length integers, length-prefixed
 * bytes, hex text, comparing and wiping, and a queue of bytes. The reader and writer mirror each
 * other, with the top two bits of an integer's first byte giving its length. The queue drops bytes
 * at the front by moving a head index and reclaims the space later, so indexes passed to it count
 * from the head.
 */
#include <kivquic/buffers.h>

#include <string.h>

#include <algorithm>
#include <bit>

#include <kiv/core/encoding.h>

namespace kivquic {

void QuicCheckVarInt(uint64_t value) {
  if (value > QuicMaxVarInt) throw EQuicError(qecInternal, "Value too large for a variable-length integer");
}

bool QuicBytesEqualConstantTime(TByteSpan a, TByteSpan b) {
  if (a.size() != b.size()) return false;
  volatile uint8_t difference = 0;  // Keeps the compiler from leaving the loop early.
  for (size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

void QuicWipe(TBytes& bytes) {
  // A plain memset could be optimized away here, and clear alone would leave the contents in
  // memory.
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
  bytes.clear();
}

TBytes QuicHexToBytes(std::string_view text) {
  std::string digits(text);
  std::erase_if(digits, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  digits.resize(digits.size() / 2 * 2);
  TBytes bytes;
  if (!kiv::TryDecodeHex(digits, bytes)) throw kiv::EConvertError("The text is not hexadecimal");
  return bytes;
}

std::string QuicBytesToHex(TByteSpan bytes) { return kiv::EncodeHex(bytes); }

uint64_t TQuicReader::ReadVarInt() {
  // The top two bits select 1, 2, 4 or 8 bytes: 0x40 0x19 is two bytes long and reads as 25.
  const TByteSpan bytes = ReadBytes(1u << (PeekByte() >> 6));
  uint64_t value = bytes[0] & 0x3f;
  for (const uint8_t byte : bytes.subspan(1)) value = value << 8 | byte;
  return value;
}

TByteSpan TQuicReader::ReadVarBytes() {
  // Reading on a copy leaves this reader where it was if the length or the bytes run short.
  TQuicReader ahead = *this;
  const TByteSpan bytes = ahead.ReadBytes(ahead.ReadVarInt());
  *this = ahead;
  return bytes;
}

void TQuicReader::RaiseEndOfData() { throw EQuicError(qecFrameEncoding, "Unexpected end of data"); }

void TQuicWriter::WriteBigEndian(uint64_t value, size_t size) {
  while (size-- > 0) Buf.push_back(static_cast<uint8_t>(value >> 8 * size));
}

void TQuicWriter::WriteVarIntSized(uint64_t value, size_t size) {
  if (QuicVarIntSize(value) > size) throw EQuicError(qecInternal, "Value does not fit the requested size");
  // The size must be 1, 2, 4 or 8, whose base-2 logarithm is the prefix: value 5 in 4 bytes
  // becomes 0x80000005.
  const uint64_t prefix = std::countr_zero(size);
  WriteBigEndian(value | prefix << (8 * size - 2), size);
}

void TQuicWriter::WriteBytes(TByteSpan bytes) { kiv::Append(Buf, bytes); }

void TQuicWriter::WriteVarBytes(TByteSpan bytes) {
  WriteVarInt(bytes.size());
  WriteBytes(bytes);
}

void TQuicByteQueue::Put(size_t index, TByteSpan bytes) {
  if (index > Size()) FBytes.resize(FHead + index);
  const size_t overlap = std::min(bytes.size(), Size() - index);
  std::copy_n(bytes.data(), overlap, FBytes.data() + FHead + index);
  kiv::Append(FBytes, bytes.subspan(overlap));
}

void TQuicByteQueue::Truncate(size_t size) {
  if (size >= Size()) return;
  FBytes.erase(FBytes.begin() + static_cast<ptrdiff_t>(FHead + size), FBytes.end());
  FBytes.shrink_to_fit();
}

void TQuicByteQueue::Drop(size_t count) {
  constexpr size_t KeptCapacity = 64 * 1024;
  FHead += count;
  // With 100 bytes stored, dropping 40 only moves the head; after 10 more, 50 are dropped and 50
  // left, and the rest is moved down.
  if (FHead < Size()) return;  // Moving the rest is paid for only by as many dropped bytes.

  const size_t enough = std::max(KeptCapacity, 2 * Size());
  // A buffer far larger than needed is replaced: one of 1 MiB with 10 KiB left shrinks to 64 KiB.
  if (FBytes.capacity() > 4 * enough) {
    TBytes smaller;
    smaller.reserve(enough);
    kiv::Append(smaller, Bytes());
    FBytes = std::move(smaller);
  } else {
    FBytes.erase(FBytes.begin(), FBytes.begin() + static_cast<ptrdiff_t>(FHead));
  }
  FHead = 0;
}

}  // namespace kivquic
