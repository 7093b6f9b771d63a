// The syntax is that of ECMA-48. Control strings (titles, pictures and the like) are dropped.
//
// Emoji sequences follow the grapheme cluster rules of Unicode Standard Annex 29: an emoji takes the
// extenders (modifiers, variation selectors) and zero-width joiners after it, and a joiner the emoji after
// it.

#include "emulator/outputfilter.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <span>

#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <kiv/terminal/cellwidth.h>
#include <kivterm/controller.h>

namespace kivterm {
namespace {

constexpr char Bell = 0x07, ShiftOut = 0x0E, ShiftIn = 0x0F, Cancel = 0x18, Substitute = 0x1A, Escape = 0x1B,
               Delete = 0x7F;

constexpr bool IsPrintableAscii(char c) { return c >= ' ' && c < Delete; }

// Unlike ESC 8, this form makes libvterm bring the cursor back inside a screen that has shrunk.
constexpr std::string_view SaveCursor = "\033[?1048h";
constexpr std::string_view RestoreCursor = "\033[?1048l";

// libvterm's own reset does not announce the end of the alternate screen, inversion and mouse reports.
constexpr std::string_view FullReset = "\033[?1047l\033[?5l\033[?1000l\033c";

// The end of plane 3 stands in for the wide characters at the end of plane 1.
constexpr char32_t StandInOffset = 0x20000;
constexpr bool IsStandIn(char32_t c) { return c >= 0x36000 && c <= 0x3FFFD; }

// Variation selectors 17 to 144, which libvterm takes for combining marks, carry what continues a cluster,
// seven bits at a time and three to a code point.
constexpr char32_t MarkBase = 0xE0100;
constexpr int MarkBits = 7;
constexpr int MarksPerCodePoint = 3;
constexpr bool IsMark(char32_t c) { return c >= MarkBase && c < MarkBase + (1U << MarkBits); }

void AppendMarks(std::string& out, char32_t c) {
  for (int shift = MarkBits * (MarksPerCodePoint - 1); shift >= 0; shift -= MarkBits) {
    kiv::AppendUtf8(out, MarkBase + ((c >> shift) & ((1U << MarkBits) - 1)));
  }
}

bool IsCombining(char32_t c) {
  const auto breakClass = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
  return breakClass == U_GCB_EXTEND || breakClass == U_GCB_ZWJ || breakClass == U_GCB_SPACING_MARK;
}

char32_t WithStandIn(char32_t c) {
  if (IsStandIn(c)) return kiv::ReplacementCharacter;
  if (!IsStandIn(c + StandInOffset)) return c;
  std::u16string cluster;
  kiv::AppendUtf16(cluster, c);
  return kiv::ExtendedGraphemeClusterDisplayWidth(cluster) > 1 ? c + StandInOffset : c;
}

}  // namespace

bool TOutputFilter::AppendHostCluster(const uint32_t* chars, size_t maxCodePoints, std::u16string& cluster) {
  size_t count = 0;
  for (size_t i = 0; chars[i] != 0;) {
    if (count == maxCodePoints) return false;
    char32_t c = chars[i++];
    if (IsMark(c)) {
      c -= MarkBase;
      int marks = 1;
      for (; marks < MarksPerCodePoint && IsMark(chars[i]); ++marks)
        c = c << MarkBits | (chars[i++] - MarkBase);
      if (marks < MarksPerCodePoint) continue;  // The rest has yet to come.
      if (c > kiv::MaxCodePoint || kiv::IsSurrogate(c)) c = kiv::ReplacementCharacter;
    } else if (IsStandIn(c)) {
      c -= StandInOffset;
    }
    kiv::AppendUtf16(cluster, c);
    ++count;
  }
  return true;
}

std::string_view TOutputFilter::Filter(std::string_view bytes) {
  FOutput.clear();
  FTextRuns.clear();
  FRepeats.clear();
  for (auto at = bytes.begin(); at != bytes.end();) {
    if (FState == TState::Text && FCharacter.empty() && IsPrintableAscii(*at)) {
      const auto end = std::find_if_not(at, bytes.end(), [](char c) { return IsPrintableAscii(c); });
      if (WritesPlainText()) FTextRuns.push_back({FOutput.size(), static_cast<size_t>(end - at)});
      FSingleShift = false;
      FOutput.append(at, end);
      FLastPrinted = end[-1];
      FCluster = TCluster::Open;
      FClusterSize = 1;
      at = end;
    } else {
      Take(*at++);
    }
  }
  return FOutput;
}

void TOutputFilter::Take(char c) {
  if (!FCharacter.empty() && !kiv::IsUtf8Continuation(c)) {
    FCharacter.clear();
    kiv::AppendUtf8(FOutput, kiv::ReplacementCharacter);
  }
  const auto byte = static_cast<uint8_t>(c);
  if (byte < 0x80) {  // A control, or a part of a sequence.
    FCluster = TCluster::None;
    FClusterSize = 0;
  }
  if (c == Escape || c == Cancel || c == Substitute) {
    FState = c == Escape ? TState::Escape : TState::Text;
    FSequence.clear();
  } else if (FState == TState::String) {
    if (c == Bell) FState = TState::Text;
  } else if (byte < ' ' || c == Delete) {
    if (c == ShiftOut || c == ShiftIn) FLeftSet = c == ShiftOut ? 1 : 0;
    FOutput += c;  // These act even inside a sequence.
  } else if (FState == TState::Text || byte >= 0x80) {
    FState = TState::Text;
    TakeText(c);
  } else if (c < (FState == TState::Escape ? '0' : '@')) {
    if (FSequence.size() <= MaxSequenceBytes) FSequence += c;
  } else if (std::exchange(FState, TState::Text) == TState::Escape) {
    EndEscape(c);
  } else {
    EndControl(c);
  }
}

void TOutputFilter::TakeText(char c) {
  FCharacter += c;
  const size_t length = std::countl_one(static_cast<uint8_t>(FCharacter[0]));
  if (FCharacter.size() < length && length <= 4) return;
  size_t position = 0;
  const char32_t codePoint = kiv::NextCodePoint(FCharacter, position);
  FCharacter.clear();
  if (codePoint >= 0x80 && codePoint < 0xA0) return;  // libvterm would move its cursor off the screen.
  if (ContinuesEmoji(codePoint) || IsMark(codePoint)) {
    if (FClusterSize > 0 && ++FClusterSize > MaxClusterCodePoints) return;
    AppendMarks(FOutput, IsStandIn(codePoint) ? kiv::ReplacementCharacter : codePoint);
    return;
  }
  if (!IsCombining(codePoint)) {
    FClusterSize = 1;
  } else if (FClusterSize > 0 && ++FClusterSize > MaxClusterCodePoints) {
    return;
  }
  FSingleShift = false;
  FLastPrinted = WithStandIn(codePoint);
  kiv::AppendUtf8(FOutput, FLastPrinted);
}

// Other clusters are left to libvterm, which joins what it knows to be combining marks.
bool TOutputFilter::ContinuesEmoji(char32_t c) {
  const auto breakClass = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
  const bool emoji = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC) != 0;
  const TCluster before = std::exchange(FCluster, emoji ? TCluster::Emoji : TCluster::Open);
  if (before != TCluster::Emoji && before != TCluster::EmojiJoined) return false;
  if (breakClass == U_GCB_EXTEND || breakClass == U_GCB_ZWJ) {
    const bool joins = breakClass == U_GCB_ZWJ && before == TCluster::Emoji;
    FCluster = before == TCluster::Emoji ? (joins ? TCluster::EmojiJoined : TCluster::Emoji) : TCluster::Open;
    return true;
  }
  if (emoji && before == TCluster::EmojiJoined) return true;  // FCluster is Emoji again.
  return false;
}

void TOutputFilter::EndEscape(char final) {
  // libvterm would take these for the start of a sequence even after an intermediate byte.
  if (kiv::Contains("[]PX^_", final)) {
    if (FSequence.empty()) FState = final == '[' ? TState::Control : TState::String;
    return;
  }
  if (FSequence.empty() && (final == 'c' || final == '8')) {
    if (final == 'c') {
      FModes = 0;
      FInsertMode = FMarginsMode = FSingleShift = FOtherSetsSeen = FSetsUnknown = false;
      FOtherSets = FLeftSet = 0;
    }
    FSetsUnknown |= final == '8' && FOtherSetsSeen;
    FOutput += final == 'c' ? FullReset : RestoreCursor;
    return;
  }
  const bool resizesLine = FSequence == "#" && final != '8';
  if (FSequence.size() > 1 || resizesLine) return;
  if (FSequence == " " && (final == 'F' || final == 'G')) SetMode(mfEightBitControls, final == 'G');
  TrackCharacterSets(FSequence, final);
  FOutput.append(1, Escape).append(FSequence) += final;
  if (FSequence == "#") FOutput += "\033[H";  // The screen alignment test ends at home; libvterm stays.
}

// Designations of G0 to G3 (ASCII is "B"), locking shifts of G2 and G3, and single shifts. The sets that a
// restored cursor brings back are not followed.
void TOutputFilter::TrackCharacterSets(std::string_view intermediate, char final) {
  if (intermediate.empty()) {
    if (final == 'n' || final == 'o') FLeftSet = final == 'n' ? 2 : 3;
    FSingleShift |= final == 'N' || final == 'O';
    return;
  }
  const size_t set = std::string_view("()*+-./").find(intermediate[0]);
  if (set == std::string_view::npos) return;
  const auto bit = static_cast<uint8_t>(1U << (set < 4 ? set : set - 3));
  FOtherSets = final == 'B' ? FOtherSets & ~bit : FOtherSets | bit;
  FOtherSetsSeen |= final != 'B';
}

bool TOutputFilter::WritesPlainText() const {
  return !FInsertMode && !FMarginsMode && !FSingleShift && !FSetsUnknown &&
         (FOtherSets & (1U << FLeftSet)) == 0;
}

// Keeps the first MaxParameters, each at most MaxParameterValue. False if the text is no list of parameters.
bool TOutputFilter::ParseParameters(std::string_view text, std::string& normalized) {
  FParameters.clear();
  for (size_t at = 0;; ++at) {
    const size_t start = at;
    int value = 0;
    for (; at < text.size() && kiv::IsAsciiDigit(text[at]); ++at) {
      value = std::min(value * 10 + (text[at] - '0'), MaxParameterValue);
    }
    if (at > start) normalized += std::to_string(value);
    FParameters.push_back(value);
    if (at == text.size() || FParameters.size() == MaxParameters) return true;
    if (text[at] != ';' && text[at] != ':') return false;
    normalized += text[at];
  }
}

void TOutputFilter::TrackModes(std::string_view leader, bool on) {
  for (const int mode : FParameters) {
    if (leader == "?" && mode == 1) SetMode(mfCursorKeysApplication, on);
    if (leader == "?" && mode == 2004) SetMode(mfBracketedPaste, on);
    if (leader.empty() && mode == 2) SetMode(mfKeyboardLocked, on);
    if (leader.empty() && mode == 12) SetMode(mfLocalEcho, !on);
    if (leader.empty() && mode == 20) SetMode(mfNewLine, on);
    if (leader.empty() && mode == 4) FInsertMode = on;
    if (leader == "?" && mode == 69) FMarginsMode = on;
    FSetsUnknown |= leader == "?" && (mode == 1048 || mode == 1049) && !on && FOtherSetsSeen;
  }
}

void TOutputFilter::EndControl(char final) {
  std::string_view rest = FSequence;
  if (rest.size() > MaxSequenceBytes) return;
  const std::string_view leader = rest.substr(0, !rest.empty() && rest[0] >= '<' ? 1 : 0);
  rest.remove_prefix(leader.size());
  const std::string_view intermediate =
      rest.substr(rest.size() - (!rest.empty() && rest.back() < '0' ? 1 : 0));
  rest.remove_suffix(intermediate.size());
  std::string parameters;
  if (!ParseParameters(rest, parameters)) return;

  if (final == 'b') {
    const char32_t shown = IsStandIn(FLastPrinted) ? FLastPrinted - StandInOffset : FLastPrinted;
    std::u16string cluster;
    kiv::AppendUtf16(cluster, shown);
    FRepeats.push_back({FOutput.size(), static_cast<size_t>(std::max(FParameters[0], 1)), FLastPrinted,
                        std::max(kiv::ExtendedGraphemeClusterDisplayWidth(cluster), 1)});
  } else if (FSequence.empty() && (final == 's' || final == 'u')) {
    FSetsUnknown |= final == 'u' && FOtherSetsSeen;
    FOutput += final == 's' ? SaveCursor : RestoreCursor;
  } else if (intermediate.empty() && (final == 'h' || final == 'l')) {
    TrackModes(leader, final == 'h');
    // libvterm heeds only the first mode of a list.
    for (const int mode : FParameters)
      FOutput.append(kiv::Concat("\033[", leader, std::to_string(mode))) += final;
  } else if (final == 'r' && leader.empty() && intermediate.empty() && FParameters.size() >= 2 &&
             FParameters[1] > 0 && std::max(FParameters[0], 1) >= FParameters[1]) {
    // A scroll region without two lines is ignored; libvterm would move the cursor home.
  } else {
    if (intermediate == "!" && final == 'p') FModes = 0;
    if (final == 'm' && leader.empty() && intermediate.empty()) {
      parameters = WithUnknownColorsAsDefault(parameters);
    }
    FOutput.append("\033[").append(leader).append(parameters).append(intermediate) += final;
  }
}

// An indexed colour beyond the 256 is the default colour, as in tmux; libvterm would take the last one. The
// parameters are walked as attributes, so that a colour's numbers are never taken for attributes.
std::string TOutputFilter::WithUnknownColorsAsDefault(const std::string& parameters) const {
  const std::span<const int> codes = FParameters;
  std::string result;
  bool unknown = false;
  for (size_t i = 0; i < codes.size();) {
    const bool isColor = (codes[i] == 38 || codes[i] == 48 || codes[i] == 58) && i + 1 < codes.size();
    const size_t form = !isColor ? 1 : codes[i + 1] == 5 ? 3 : codes[i + 1] == 2 ? 5 : 1;
    const size_t length = std::min(form, codes.size() - i);
    if (!result.empty()) result += ';';
    if (length == 3 && codes[i + 2] > 255) {
      result += std::to_string(codes[i] + 1);
      unknown = true;
    } else {
      for (size_t j = i; j < i + length; ++j)
        result.append(j > i ? ";" : "").append(std::to_string(codes[j]));
    }
    i += length;
  }
  return unknown ? result : parameters;
}

}  // namespace kivterm
