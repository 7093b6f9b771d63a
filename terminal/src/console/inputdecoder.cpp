#include "console/inputdecoder.h"

#include <algorithm>
#include <bit>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

#include "console/inputevents.h"

namespace kivterm {
namespace {

constexpr size_t MaxSequenceBytes = 32;

// What other terminals send for Home, End and F1 to F4, as CSI number ~.
constexpr std::pair<int, char> Aliases[] = {{1, 'H'},  {7, 'H'},  {4, 'F'},  {8, 'F'},
                                            {11, 'P'}, {12, 'Q'}, {13, 'R'}, {14, 'S'}};

// What a terminal sends around pasted text once it is asked to.
constexpr std::string_view PasteStart = "\033[200~";
constexpr std::string_view PasteEnd = "\033[201~";

void QueuePasteBound(TInputQueues& input, uint8_t flag) { input.Keys.push_back({.Flags = flag}); }

// The bytes that a character of UTF-8 needs; 0 if more must come.
size_t CharacterLength(std::string_view text, size_t start, bool complete) {
  const auto length = static_cast<size_t>(std::countl_one(static_cast<uint8_t>(text[start])));
  return !complete && start + length > text.size() ? 0 : std::max<size_t>(length, 1);
}

}  // namespace

void TInputDecoder::Decode(std::string_view bytes) {
  FPending += bytes;
  DecodePending(false);
}

void TInputDecoder::DecodePending(bool complete) {
  std::string_view rest = FPending;
  while (!rest.empty()) {
    const size_t used = DecodeEvent(rest, complete);
    if (used == 0) break;
    rest.remove_prefix(used);
  }
  FPending.erase(0, FPending.size() - rest.size());
}

size_t TInputDecoder::DecodeEvent(std::string_view text, bool complete) {
  if (FPasting) return DecodePasted(text, complete);
  if (text.starts_with(PasteStart)) {
    FPasting = true;
    QueuePasteBound(FInput, kfPasteStart);
    return PasteStart.size();
  }
  if (text == "\033" && !complete) return 0;
  if (text.starts_with("\033[") || text.starts_with("\033O")) {
    if (const size_t used = DecodeSequence(text); used > 0 || !complete) return used;
  }
  const bool alt = text.size() > 1 && text[0] == '\033' && text[1] != '\033';
  size_t position = alt ? 1 : 0;
  if (CharacterLength(text, position, complete) == 0) return 0;
  (alt ? QueueAltCharacter : QueueCharacter)(FInput, kiv::NextCodePoint(text, position));
  return position;
}

// Pasted text is only characters, and holds no bounds of a paste: a paste could not otherwise be told from
// typing by the host.
size_t TInputDecoder::DecodePasted(std::string_view text, bool complete) {
  for (const std::string_view bound : {PasteEnd, PasteStart}) {
    if (text.starts_with(bound)) {
      if (bound == PasteEnd) {
        FPasting = false;
        QueuePasteBound(FInput, kfPasteEnd);
      }
      return bound.size();
    }
    if (!complete && bound.starts_with(text)) return 0;
  }
  if (CharacterLength(text, 0, complete) == 0) return 0;
  size_t position = 0;
  QueueCharacter(FInput, kiv::NextCodePoint(text, position));
  return position;
}

size_t TInputDecoder::DecodeSequence(std::string_view text) {
  const size_t end = text.substr(0, MaxSequenceBytes).find_first_not_of("0123456789;:<=>?", 2);
  if (end == text.npos) return text.size() < MaxSequenceBytes ? 0 : MaxSequenceBytes;

  const bool mouse = text[2] == '<';
  const auto fields = kiv::Split(text.substr(0, end).substr(mouse ? 3 : 2), ';');
  const auto field = [&](size_t i) -> int {
    return i < fields.size() ? kiv::ParseIntOr<uint16_t>(fields[i], 1) : 1;
  };
  if (mouse) {
    if (kiv::Contains("Mm", text[end])) DecodeMouse(field(0), field(1), field(2), text[end] == 'M');
    return end + 1;
  }
  std::pair key{field(0), text[end]};
  for (const auto& [number, final] : Aliases) {
    if (key == std::pair{number, '~'}) key = {1, final};
  }
  QueueSpecialKey(FInput, key.first, key.second, std::max(field(1) - 1, 0));
  return end + 1;
}

// The code holds the button in its low two bits, and these flags.
void TInputDecoder::DecodeMouse(int code, int column, int row, bool pressed) {
  constexpr int Motion = 32, Wheel = 64, Extra = 128;
  FMouse.X = std::max(column - 1, 0);
  FMouse.Y = std::max(row - 1, 0);
  const int first = code & Extra ? pdButton8 : code & Wheel ? pdButton4 : pdButton1;
  if ((code & Motion) || (first == pdButton1 && (code & 3) == 3)) {
    FInput.Mouse.push_back(FMouse);
  } else {
    QueueButton(FInput, FMouse, static_cast<TPointingDeviceButton>(first + (code & 3)), pressed);
  }
}

}  // namespace kivterm
