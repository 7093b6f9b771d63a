#pragma once

#include <chrono>
#include <thread>

#include <kiv/core/stream.h>

namespace kiv {

// A transport whose input is given beforehand, and may come slowly.
struct TScriptedTransport : TStream {
  explicit TScriptedTransport(TByteSpan input) : Input(input) {}

  size_t Read(std::span<uint8_t> buffer) override {
    std::this_thread::sleep_for(Pause);
    return Input.Read(buffer.first(std::min(buffer.size(), Piece)));
  }
  size_t Write(TByteSpan bytes) override { return Output.Write(bytes); }

  TViewStream Input;
  TMemoryStream Output;
  size_t Piece = SIZE_MAX;             // At most so many bytes are read at once,
  std::chrono::milliseconds Pause{0};  // after this.
};

}  // namespace kiv
