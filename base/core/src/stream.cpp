#include <kiv/core/stream.h>

#include <algorithm>
#include <cstring>

#include <kiv/core/format.h>

namespace kiv {
namespace {

constexpr size_t FirstChunkSize = 16 * 1024;

// Reads up to `limit` bytes into a buffer that never gets much larger than what has really arrived.
template <class TBuffer>
TBuffer ReadGrowing(TStream& stream, size_t limit) {
  TBuffer buffer;
  size_t filled = 0;
  while (filled == buffer.size() && filled < limit) {
    buffer.resize(std::min(limit, std::max(FirstChunkSize, 2 * filled)));
    filled += stream.ReadUpTo({reinterpret_cast<uint8_t*>(buffer.data()) + filled, buffer.size() - filled});
  }
  buffer.resize(filled);
  return buffer;
}

void CheckComplete(size_t got, size_t wanted) {
  if (got < wanted) throw EReadError(Format("The stream ended after %u of %u bytes", got, wanted));
}

template <class TBuffer>
size_t WriteInto(TBuffer& buffer, TStream& stream, TByteSpan bytes) {
  if (bytes.empty()) return 0;
  const auto start = static_cast<size_t>(stream.Position());
  const size_t end = start + bytes.size();
  if (end > buffer.size()) buffer.resize(end);
  std::memcpy(buffer.data() + start, bytes.data(), bytes.size());
  stream.SetPosition(static_cast<int64_t>(end));
  return bytes.size();
}

}  // namespace

size_t TStream::Read(std::span<uint8_t>) { throw EStreamError("The stream cannot be read"); }

size_t TStream::Write(TByteSpan) { throw EStreamError("The stream cannot be written"); }

int64_t TStream::Position() const { throw EStreamError("The stream has no position"); }

void TStream::SetPosition(int64_t) { throw EStreamError("The stream cannot be positioned"); }

int64_t TStream::Size() const { throw EStreamError("The stream has no size"); }

int64_t TStream::Remaining() const { return std::max<int64_t>(Size() - Position(), 0); }

size_t TStream::ReadUpTo(std::span<uint8_t> buffer) {
  size_t filled = 0;
  while (filled < buffer.size()) {
    const size_t count = Read(buffer.subspan(filled));
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

void TStream::ReadBuffer(std::span<uint8_t> buffer) { CheckComplete(ReadUpTo(buffer), buffer.size()); }

TBytes TStream::ReadBytes(size_t count) {
  TBytes bytes = ReadGrowing<TBytes>(*this, count);
  CheckComplete(bytes.size(), count);
  return bytes;
}

std::string TStream::ReadToEnd(size_t limit) {
  std::string text = ReadGrowing<std::string>(*this, limit == NoSizeLimit ? limit : limit + 1);
  if (text.size() > limit) throw EReadError(Format("The stream holds more than %u bytes", limit));
  return text;
}

void TStream::WriteBuffer(TByteSpan bytes) {
  while (!bytes.empty()) {
    const size_t count = Write(bytes);
    if (count == 0) throw EWriteError(Format("The stream did not take the last %u bytes", bytes.size()));
    bytes = bytes.subspan(count);
  }
}

size_t TCustomMemoryStream::Read(std::span<uint8_t> buffer) {
  const TByteSpan bytes = Bytes();
  if (FPosition >= bytes.size()) return 0;
  const size_t count = std::min(buffer.size(), bytes.size() - FPosition);
  std::copy_n(bytes.data() + FPosition, count, buffer.data());
  FPosition += count;
  return count;
}

void TCustomMemoryStream::SetPosition(int64_t position) {
  if (position < 0) throw EStreamError(Format("A stream has no position %d", position));
  FPosition = static_cast<size_t>(position);
}

size_t TMemoryStream::Write(TByteSpan bytes) { return WriteInto(FBytes, *this, bytes); }

TBytes TMemoryStream::TakeBytes() {
  SetPosition(0);
  return std::exchange(FBytes, {});
}

size_t TStringStream::Write(TByteSpan bytes) { return WriteInto(FText, *this, bytes); }

}  // namespace kiv
