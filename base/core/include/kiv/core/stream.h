// Streams of bytes, and those that live in memory. A stream is for one thread at a time.

#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <kiv/core/bytes.h>
#include <kiv/core/errors.h>

namespace kiv {

inline constexpr size_t NoSizeLimit = std::numeric_limits<size_t>::max();

// A source or sink of bytes. A descendant overrides what it can do; the other operations raise EStreamError.
class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to buffer.size() bytes and returns how many. 0 means the end.
  virtual size_t Read(std::span<uint8_t> buffer);

  // Writes up to bytes.size() bytes and returns how many.
  virtual size_t Write(TByteSpan bytes);

  // The position may be set beyond the end, where reading gives nothing and writing leaves a gap of zeros.
  virtual int64_t Position() const;
  virtual void SetPosition(int64_t position);
  virtual int64_t Size() const;

  // The number of bytes between the position and the end.
  int64_t Remaining() const;

  // Reads until the buffer is full or the stream ends, and returns how many bytes that were.
  size_t ReadUpTo(std::span<uint8_t> buffer);

  // Reads exactly so many bytes, or raises EReadError. ReadBytes takes memory only as the bytes arrive, so
  // `count` may come from the input.
  void ReadBuffer(std::span<uint8_t> buffer);
  TBytes ReadBytes(size_t count);

  // Reads all that is left. Raises EReadError if that is more than `limit` bytes.
  std::string ReadToEnd(size_t limit = NoSizeLimit);

  // Writes all of it, or raises.
  void WriteBuffer(TByteSpan bytes);
  void WriteText(std::string_view text) { WriteBuffer(AsBytes(text)); }

 protected:
  TStream() = default;
  TStream(const TStream&) = default;
  TStream& operator=(const TStream&) = default;
};

// What the streams in memory have in common: reading and positioning.
class TCustomMemoryStream : public TStream {
 public:
  // The whole content, whatever the position; valid until the next write.
  virtual TByteSpan Bytes() const = 0;

  size_t Read(std::span<uint8_t> buffer) override;
  int64_t Position() const override { return static_cast<int64_t>(FPosition); }
  void SetPosition(int64_t position) override;
  int64_t Size() const override { return static_cast<int64_t>(Bytes().size()); }

 private:
  size_t FPosition = 0;
};

// Reads memory that it borrows.
class TViewStream final : public TCustomMemoryStream {
 public:
  explicit TViewStream(TByteSpan bytes) : FBytes(bytes) {}
  explicit TViewStream(std::string_view text) : FBytes(AsBytes(text)) {}

  TByteSpan Bytes() const override { return FBytes; }

 private:
  TByteSpan FBytes;
};

// Reads and writes a buffer that it owns, starting at position 0.
class TMemoryStream final : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(TBytes bytes) : FBytes(std::move(bytes)) {}

  TByteSpan Bytes() const override { return FBytes; }
  size_t Write(TByteSpan bytes) override;

  // Hands over the content and leaves the stream empty.
  TBytes TakeBytes();

 private:
  TBytes FBytes;
};

// The same over a string.
class TStringStream final : public TCustomMemoryStream {
 public:
  TStringStream() = default;
  explicit TStringStream(std::string text) : FText(std::move(text)) {}

  TByteSpan Bytes() const override { return AsBytes(FText); }
  size_t Write(TByteSpan bytes) override;

  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

}  // namespace kiv
