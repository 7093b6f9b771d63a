#pragma once

#include <memory>

#include <kivterm/connection.h>
#include <kivterm/controller.h>
#include <kivterm/keyboard.h>
#include <kivterm/model.h>
#include <kivterm/pointer.h>

namespace kivterm {

// A running terminal: it passes keys and pointer events to a host program, and the program's output to a
// view. The view and the inputs must outlive it. Use it from one thread.
class TTerminal {
 public:
  TTerminal(TTerminalView& view, TTerminalKeyboardInput& keyboard, TTerminalPointingDeviceInput& pointer);
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;
  virtual ~TTerminal() = default;

  // Without one, nothing is sent.
  std::shared_ptr<ITerminalInputOutputConnection> Connection;

  TTerminalModel& Model() { return FModel; }
  TTerminalController& Controller() { return FController; }
  int GetWidth() const { return FModel.Width(); }
  int GetHeight() const { return FModel.Height(); }

  // Returns when the host has ended and all its output is on the screen, or the user has closed the view.
  void Run();

  // One pass of Run: at most one resize, pointer event and read, and the keys that wait. The view is redrawn
  // at most 60 times a second, and in the last pass.
  void Update(bool& closed);

  // Sends what the host takes now; the rest waits, in order, for the next passes. Keys are taken from the
  // keyboard only while less than 64 KiB wait, and the host's output is not read while 1 MiB waits.
  void TransmitData(std::string_view bytes);

 private:
  void ControllerOnResize(int width, int height);
  void HandlePointingDevice();
  void HandleKeyboard();
  void HandleInputOutput(bool& closed);
  std::string EncodeCharacter(char16_t c);
  std::string EncodeKey(const TKeyEvent& event);
  void SendWaiting();
  size_t WaitingBytes() const;

  TTerminalView& FView;
  TTerminalKeyboardInput& FKeyboardInput;
  TTerminalPointingDeviceInput& FPointingDeviceInput;
  TTerminalModel FModel{FView};
  TTerminalController FController{FModel};
  char16_t FPendingHighSurrogate = 0;
  std::string FWaiting;  // For the host; from FWaitingSent on not yet taken.
  size_t FWaitingSent = 0;
  int64_t FNextRedraw = 0;
};

}  // namespace kivterm
