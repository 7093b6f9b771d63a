#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kivterm {

// The bytes to and from a host program.
class ITerminalInputOutputConnection {
 public:
  virtual ~ITerminalInputOutputConnection() = default;

  virtual bool IsDataAvailable() = 0;

  // Whether the host has ended. Its last output may still be waiting.
  virtual bool IsClosed() = 0;

  // The number of bytes read: 0 or less if there were none.
  virtual ptrdiff_t Read(std::span<char> buffer) = 0;

  // Waits until the host has taken all the bytes, or has gone.
  virtual void Write(std::string_view bytes) = 0;

  // Writes what the host takes now, and returns how many bytes that was; if it takes none, it may wait a few
  // milliseconds for the host. The terminal sends keys this way, so that it can go on reading while the host
  // is busy. This one waits for all.
  virtual size_t WriteAvailable(std::string_view bytes) {
    Write(bytes);
    return bytes.size();
  }

  virtual void Resize(int width, int height) = 0;
};

}  // namespace kivterm
