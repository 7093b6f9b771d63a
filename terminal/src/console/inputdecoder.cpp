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
  if (text == "\033" && !complete) return 0;
  if (text.starts_with("\033[") || text.starts_with("\033O")) {
    if (const size_t used = DecodeSequence(text); used > 0 || !complete) return used;
  }
  const bool alt = text.size() > 1 && text[0] == '\033' && text[1] != '\033';
  size_t position = alt ? 1 : 0;
  if (!complete && position + std::countl_one(static_cast<uint8_t>(text[position])) > text.size()) return 0;
  (alt ? QueueAltCharacter : QueueCharacter)(FInput, kiv::NextCodePoint(text, position));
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
