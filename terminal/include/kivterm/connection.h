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

  virtual void Write(std::string_view bytes) = 0;
  virtual void Resize(int width, int height) = 0;
};

}  // namespace kivterm
