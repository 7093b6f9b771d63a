#pragma once

#include <kiv/core/stream.h>

namespace kiv {

// A transport whose input is given beforehand.
struct TScriptedTransport : TStream {
  explicit TScriptedTransport(TByteSpan input) : Input(input) {}

  size_t Read(std::span<uint8_t> buffer) override { return Input.Read(buffer); }
  size_t Write(TByteSpan bytes) override { return Output.Write(bytes); }

  TViewStream Input;
  TMemoryStream Output;
};

}  // namespace kiv
