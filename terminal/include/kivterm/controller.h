#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <kivterm/model.h>

namespace kivterm {

// The bits of TTerminalController::ModeFlags.
enum TModeFlag : uint32_t {
  mfCursorKeysApplication = 0x1,
  mfNewLine = 0x2,
  mfLocalEcho = 0x4,
  mfEightBitControls = 0x8,
  mfBracketedPaste = 0x10,
  mfKeyboardLocked = 0x200,
};

// Interprets a host program's output, UTF-8 with xterm's escape sequences, into a model, which must outlive
// it.
class TTerminalController {
 public:
  explicit TTerminalController(TTerminalModel& model);
  ~TTerminalController();

  // Bytes for the host: answers and mouse reports.
  std::function<void(std::string_view bytes)> OnTransmitData;
  std::function<void(int width, int height)> OnResize;

  uint32_t ModeFlags() const;

  // The output may be cut into pieces anywhere.
  void ReceiveData(std::string_view bytes);

  // Resizes the model, scrolling so that the cursor's line stays, and calls OnResize unless the view refuses.
  void Resize(int width, int height);

  // Reports the event, if the host has asked for its kind.
  void HandleMouseEvent(const TPointingDeviceEvent& event);

  // The control as ESC and a letter, or as one byte if the host has asked for that.
  std::string EncodeReturnC1(TC1Char control) const;

  // Shows typed bytes, if the host has asked for that.
  void MaybeLocalEcho(std::string_view bytes);

 private:
  class TEmulator;

  void TransmitReplies();

  std::unique_ptr<TEmulator> FEmulator;
};

}  // namespace kivterm
