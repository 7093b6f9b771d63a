#include <fmt/core.h>

#include <optional>

#include <kiv/core/ticks.h>
#include <kiv/core/unicode.h>
#include <kivterm/kivterm.h>

#include "emulator/keytables.h"

namespace kivterm {
namespace {

constexpr size_t ReadSize = 1024;  // One read a pass, so that keys and redraws keep their turn.
// Keys are taken while fewer bytes than this wait for the host, so that a paste goes in large writes, yet no
// more of it is taken than the host reads.
constexpr size_t MaxWaitingKeyBytes = 65536;
// The host's answers wait too. Past this much, its output is not read until it reads.
constexpr size_t MaxWaitingBytes = size_t{1} << 20;
constexpr int RedrawMilliseconds = 16;
constexpr TC1Char SS3 = 0x8F, CSI = 0x9B;

// The TModifierBit values with which `code` stands for `key`, if it does.
std::optional<int> ModifiersOf(const TSpecialKey& key, uint8_t code, bool shift) {
  if (code == key.Ctrl) return mbCtrl | (shift ? mbShift : 0);
  if (!key.IsFunctionKey()) return code == key.Plain ? std::optional(shift ? mbShift : 0) : std::nullopt;
  if (code == key.Plain) return 0;
  if (code == key.Shift) return mbShift;
  if (code == key.Alt) return mbAlt;
  return std::nullopt;
}

std::string EncodeSpecialKey(const TSpecialKey& key, int modifiers, const TTerminalController& controller) {
  const std::string csi = controller.EncodeReturnC1(CSI);
  if (modifiers != 0) return fmt::format("{}{};{}{}", csi, key.Number, 1 + modifiers, key.Final);
  if (key.Final == '~') return fmt::format("{}{}~", csi, key.Number);
  const bool application = key.IsFunctionKey() || (controller.ModeFlags() & mfCursorKeysApplication);
  return (application ? controller.EncodeReturnC1(SS3) : csi) + key.Final;
}

std::string EncodeScanCode(const TKeyEvent& event, const TTerminalController& controller) {
  const uint8_t code = event.VirtualScanCode >> 8;
  if (code == ShiftTabCode) return controller.EncodeReturnC1(CSI) + 'Z';
  for (const TSpecialKey& key : SpecialKeys) {
    if (const auto modifiers = ModifiersOf(key, code, event.ShiftState.Contains(ssShift))) {
      return EncodeSpecialKey(key, *modifiers, controller);
    }
  }
  for (const auto& [first, characters] : AltKeyRows) {
    if (code >= first && code < first + characters.size()) return {'\033', characters[code - first]};
  }
  return {};
}

}  // namespace

TTerminal::TTerminal(TTerminalView& view, TTerminalKeyboardInput& keyboard,
                     TTerminalPointingDeviceInput& pointer)
    : FView(view), FKeyboardInput(keyboard), FPointingDeviceInput(pointer) {
  FController.OnTransmitData = [this](std::string_view bytes) { TransmitData(bytes); };
  FController.OnResize = [this](int width, int height) { ControllerOnResize(width, height); };
}

void TTerminal::Run() {
  for (bool closed = false; !closed;) Update(closed);
}

void TTerminal::Update(bool& closed) {
  FView.IdleLoop();
  if (int width = 0, height = 0; FView.CheckPendingResize(width, height)) FController.Resize(width, height);
  HandlePointingDevice();
  HandleKeyboard();
  HandleInputOutput(closed);
  if (FView.IsClosed()) {
    closed = true;
  } else if (closed || kiv::TickMilliseconds() >= FNextRedraw) {
    FModel.UpdateView();
    FNextRedraw = kiv::TickMilliseconds() + RedrawMilliseconds;
  }
}

void TTerminal::TransmitData(std::string_view bytes) {
  if (!Connection || bytes.empty()) return;
  FWaiting.append(bytes);
  SendWaiting();
}

void TTerminal::SendWaiting() {
  if (!Connection || FWaiting.size() == FWaitingSent) return;
  FWaitingSent += Connection->WriteAvailable(std::string_view(FWaiting).substr(FWaitingSent));
  if (FWaitingSent == FWaiting.size()) {
    FWaiting.clear();
    FWaitingSent = 0;
  } else if (FWaitingSent >= MaxWaitingKeyBytes && 2 * FWaitingSent >= FWaiting.size()) {
    FWaiting.erase(0, std::exchange(FWaitingSent, 0));
  }
}

size_t TTerminal::WaitingBytes() const { return FWaiting.size() - FWaitingSent; }

void TTerminal::ControllerOnResize(int width, int height) {
  if (Connection) Connection->Resize(width, height);
}

void TTerminal::HandlePointingDevice() {
  if (FPointingDeviceInput.IsEventAvailable()) FController.HandleMouseEvent(FPointingDeviceInput.GetEvent());
}

std::string TTerminal::EncodeCharacter(char16_t c) {
  if (c == '\r' && (FController.ModeFlags() & mfNewLine)) return "\r\n";
  if (!kiv::IsSurrogate(c)) return kiv::Utf16ToUtf8({&c, 1});
  if (c < 0xDC00) {
    FPendingHighSurrogate = c;
    return {};
  }
  const char16_t high = std::exchange(FPendingHighSurrogate, 0);
  return high != 0 ? kiv::Utf16ToUtf8(std::u16string{high, c}) : "";
}

std::string TTerminal::EncodeKey(const TKeyEvent& event) {
  if (event.UnicodeChar != 0) return EncodeCharacter(event.UnicodeChar);
  FPendingHighSurrogate = 0;
  if (event.Flags & (kfPasteStart | kfPasteEnd)) {
    if (!(FController.ModeFlags() & mfBracketedPaste)) return {};
    return FController.EncodeReturnC1(CSI) + (event.Flags & kfPasteStart ? "200~" : "201~");
  }
  return EncodeScanCode(event, FController);
}

// Keys wait while the host does not read, and the rest stay with the keyboard.
void TTerminal::HandleKeyboard() {
  SendWaiting();
  std::string bytes;
  while (WaitingBytes() + bytes.size() < MaxWaitingKeyBytes && FKeyboardInput.IsEventAvailable()) {
    const TKeyEvent event = FKeyboardInput.GetEvent();
    if (!(FController.ModeFlags() & mfKeyboardLocked)) bytes += EncodeKey(event);
  }
  if (bytes.empty()) return;
  FController.MaybeLocalEcho(bytes);
  TransmitData(bytes);
}

// While output comes, the host has not ended. Once none comes, it is asked, and then looked for again, so
// that the read sees all that the host wrote.
void TTerminal::HandleInputOutput(bool& closed) {
  closed = false;
  if (!Connection || WaitingBytes() >= MaxWaitingBytes) {
    closed = Connection && Connection->IsClosed();
    return;
  }
  if (!Connection->IsDataAvailable()) {
    closed = Connection->IsClosed();
    if (!closed || !Connection->IsDataAvailable()) return;
  }
  char buffer[ReadSize];
  if (const ptrdiff_t count = Connection->Read(buffer); count > 0) {
    closed = false;
    FController.ReceiveData({buffer, static_cast<size_t>(count)});
  } else {
    closed = Connection->IsClosed();  // A descriptor that has hung up is always ready.
  }
}

}  // namespace kivterm
