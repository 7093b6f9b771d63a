#pragma once

#include <string>
#include <string_view>

#include <kivterm/driver.h>

namespace kivterm {

// Turns what an xterm-compatible terminal sends into key and mouse events.
class TInputDecoder {
 public:
  explicit TInputDecoder(TInputQueues& input) : FInput(input) {}

  void Decode(std::string_view bytes);

  // Whether the input has ended in what may be the start of a sequence, as the Escape key does.
  bool IsWaiting() const { return !FPending.empty(); }

  // Takes that start as it stands, because no more came.
  void Flush() { DecodePending(true); }

 private:
  void DecodePending(bool complete);

  // These return the number of bytes used, or 0 if more are needed.
  size_t DecodeEvent(std::string_view text, bool complete);
  size_t DecodeSequence(std::string_view text);
  size_t DecodePasted(std::string_view text, bool complete);

  void DecodeMouse(int code, int column, int row, bool pressed);

  TInputQueues& FInput;
  std::string FPending;
  bool FPasting = false;
  TMouseEvent FMouse;
};

}  // namespace kivterm
