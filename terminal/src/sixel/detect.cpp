// A terminal with sixel graphics lists 4 among its primary device attributes. It then reports its limits as
// graphics attributes (CSI ? item ; status ; values S) and its sizes as window reports (CSI kind ; h ; w t).

#include <fmt/format.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>
#include <kiv/terminal/sixelbitmap.h>
#include <kiv/terminal/sixelterminal.h>

#include "posixio.h"

namespace kiv {
namespace {

constexpr std::string_view TermPrefixes[] = {"mlterm", "yaft", "foot", "contour", "mintty"};
constexpr std::string_view Programs[] = {"wezterm", "iterm.app", "mintty", "mlterm", "contour"};

constexpr int DefaultCellWidth = 10;
constexpr int DefaultCellHeight = 20;
// A value below the limit has at most eight digits, so taking in one more gives at most
// 999,999,999, which fits an int. Further digits are dropped instead of overflowing.
constexpr int ParameterGrowthLimit = 100'000'000;
constexpr int SixelAttribute = 4;

// Every terminal answers the last request, so its "c" ends the wait for those that are ignored.
constexpr std::string_view GeometryRequests = "\033[?1;1;0S\033[?1;4;0S\033[?2;1;0S\033[16t\033[14t\033[c";

// The text may hold only digits and semicolons, since anything else is taken for a digit. An empty
// text gives no parameters, while an empty place between semicolons counts as 0: "6;;5" becomes 6,
// 0, 5.
std::vector<int> ParseParameters(std::string_view text) {
  std::vector<int> parameters(text.empty() ? 0 : 1);
  for (const char c : text) {
    if (c == ';') {
      parameters.push_back(0);
    } else if (parameters.back() < ParameterGrowthLimit) {
      parameters.back() = parameters.back() * 10 + (c - '0');
    }
  }
  return parameters;
}

void ApplyWindowReport(int kind, int height, int width, TSixelTerminalInfo& info) {
  // A report without a usable size leaves the values from GetSize or the defaults in place.
  if (height <= 0 || width <= 0) return;
  if (kind == 4) {
    info.PixelHeight = height;
    info.PixelWidth = width;
  } else if (kind == 6) {
    info.CellPixelHeight = height;
    info.CellPixelWidth = width;
    info.CellSizeKnown = true;
  }
}

// Raw mode lets the replies arrive without a line end and keeps them off the screen. If it cannot
// be entered, nothing is sent and info stays as it was. The two queries each have the full
// timeout, so a silent terminal costs one timeout, and one that stops answering after the first
// reply costs up to two.
void AskTerminal(TSixelTerminalInfo& info, int timeout) {
  if (!TSixelTerminal::EnterRawMode()) return;
  const TScopeExit leave(TSixelTerminal::LeaveRawMode);
  ApplyDeviceAttributes(ParseCSIReplies(TSixelTerminal::Query("\033[c", 'c', timeout)), info);
  if (info.HasSixel)
    ApplyGeometry(ParseCSIReplies(TSixelTerminal::Query(GeometryRequests, 'c', timeout)), info);
}

// The order matters: the cell size is first worked out from the window, and only then is a missing
// window size worked out from the cells. A window 800 pixels wide with 80 columns gives cells of
// 10 pixels. With no pixel sizes at all, 80 by 24 cells of the default 10 by 20 give 800 by 480.
void DeriveMissingSizes(TSixelTerminalInfo& info) {
  if (info.Columns <= 0) return;
  // Demanding at least one pixel for each column and row keeps the divisions below from giving a
  // cell size of 0.
  if (!info.CellSizeKnown && info.Rows > 0 && info.PixelWidth >= info.Columns &&
      info.PixelHeight >= info.Rows) {
    info.CellPixelWidth = info.PixelWidth / info.Columns;
    info.CellPixelHeight = info.PixelHeight / info.Rows;
    info.CellSizeKnown = true;
  }
  if (info.PixelWidth == 0) {
    info.PixelWidth = Saturate<int>(int64_t{info.Columns} * info.CellPixelWidth);
    info.PixelHeight = Saturate<int>(int64_t{info.Rows} * info.CellPixelHeight);
  }
}

}  // namespace

// Text between sequences is skipped. "\033[?62;4c" gives the marker '?', the parameters 62 and 4,
// and the final 'c'.
TCSIReplyArray ParseCSIReplies(std::string_view text) {
  TCSIReplyArray replies;
  for (size_t at = text.find("\033["); at != text.npos; at = text.find("\033[", at)) {
    at += 2;
    // A sequence without a private marker gets '\0', which ApplyGeometry tests for as 0.
    const char marker = at < text.size() && text[at] >= '<' && text[at] <= '?' ? text[at++] : '\0';
    const size_t end = text.find_first_not_of("0123456789;", at);
    // A sequence that was cut off before its final character, as by a timeout, is dropped.
    if (end == text.npos) break;
    replies.push_back({marker, ParseParameters(text.substr(at, end - at)), text[end]});
    at = end + 1;
  }
  return replies;
}

// HasSixel is only ever set here, never cleared, so one matching reply is enough. "?62;4c" counts
// as sixel, but "?4c" does not, because its 4 stands in the first place.
void ApplyDeviceAttributes(std::span<const TCSIReply> replies, TSixelTerminalInfo& info) {
  for (const auto& [marker, params, final] : replies) {
    if (marker != '?' || final != 'c') continue;
    info.DetectMethod = sdmDeviceAttributes;
    info.Attributes = fmt::to_string(fmt::join(params, ";"));
    // The first parameter is the device class.
    if (!params.empty() && std::count(params.begin() + 1, params.end(), SixelAttribute) > 0)
      info.HasSixel = true;
  }
}

void ApplyGeometry(std::span<const TCSIReply> replies, TSixelTerminalInfo& info) {
  int registerReplies = 0;  // The current number and the maximum differ only in their order.
  for (const auto& [marker, params, final] : replies) {
    if (params.size() < 3) continue;
    if (marker == 0 && final == 't') ApplyWindowReport(params[0], params[1], params[2], info);
    if (marker != '?' || final != 'S') continue;
    const bool succeeded = params[1] == 0;
    if (params[0] == 1) {
      // Refused requests are counted too. Otherwise, after a refusal of the first, the maximum
      // would be stored as the current number.
      ++registerReplies;
      if (succeeded && registerReplies == 1) info.ColorRegisters = params[2];
      if (succeeded && registerReplies == 2) info.MaxColorRegisters = params[2];
    } else if (params[0] == 2 && succeeded && params.size() >= 4) {
      info.MaxGraphicsWidth = params[2];
      info.MaxGraphicsHeight = params[3];
    }
  }
}

// TERM needs only to begin with a listed name, so "foot-extra" passes, but TERM_PROGRAM must match
// a whole name. Both are compared in lower case.
bool EnvironmentHasSixel() {
  const std::string term = LowerCase(EnvVar("TERM"));
  return Contains(term, "sixel") ||
         std::ranges::any_of(TermPrefixes,
                             [&](std::string_view prefix) { return term.starts_with(prefix); }) ||
         std::ranges::count(Programs, LowerCase(EnvVar("TERM_PROGRAM"))) > 0;
}

// Overwrites the whole of info. The sizes from the system come first so that replies can replace
// them, and the derived sizes come last because they fill only what is still unknown.
bool DetectSixel(TSixelTerminalInfo& info, int timeout) {
  info = {.IsTerminal = TSixelTerminal::IsTerminal(),
          .CellPixelWidth = DefaultCellWidth,
          .CellPixelHeight = DefaultCellHeight};
  TSixelTerminal::GetSize(info.Columns, info.Rows, info.PixelWidth, info.PixelHeight);
  if (info.IsTerminal) AskTerminal(info, timeout);
  // The environment can add sixel support even where the terminal answered without listing it, and
  // the method then names the environment.
  if (!info.HasSixel && EnvironmentHasSixel()) {
    info.HasSixel = true;
    info.DetectMethod = sdmEnvironment;
  }
  DeriveMissingSizes(info);
  return info.HasSixel;
}

// Returns how many colours a picture may use. With 16 registers, a maximum of 64 and a wish that
// is 100 after the clamp, it asks for 64 and returns 64. If the maximum is unknown and so 0,
// nothing is requested and the answer is 16. If the current number is unknown too, the clamped
// wish is returned as it is.
int SixelRequestColors(TSixelTerminalInfo& info, int wanted) {
  wanted = std::clamp(wanted, MinSixelColors, MaxSixelColors);
  if (info.ColorRegisters <= 0) return wanted;
  if (const int possible = std::min(wanted, info.MaxColorRegisters); info.ColorRegisters < possible) {
    // The new number is recorded without waiting for a reply, so a later call does not repeat the
    // request.
    info.ColorRegisters = possible;
    TSixelTerminal::SetColorRegisters(possible);
  }
  return std::min(info.ColorRegisters, wanted);
}

}  // namespace kiv
