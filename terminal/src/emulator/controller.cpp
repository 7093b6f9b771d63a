// libvterm's state layer interprets the sequences and calls back; the cells are kept by our own model, which
// scrolls by moving whole rows.

#include <kivterm/controller.h>

#include <fmt/core.h>
#include <vterm.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>
#include <span>

#include <kiv/core/handle.h>
#include <kiv/core/unicode.h>

#include "emulator/outputfilter.h"

namespace kivterm {
namespace {

constexpr size_t MaxWriteBytes = 1024;  // libvterm takes stack in proportion.
constexpr size_t MinPutText = 8;        // Shorter runs are not worth the detour.

TColor ToColor(const VTermColor& color, TColor standard) {
  if (color.type & VTERM_COLOR_DEFAULT_MASK) return standard;
  if (VTERM_COLOR_IS_INDEXED(&color)) return ColorFromSGR(color.indexed.idx);
  return FindClosestColor(color.rgb.red, color.rgb.green, color.rgb.blue);
}

struct TRun {
  VTermPos Start{};
  int Size = 0;
  char Text[MaxScreenSize];
};

TCellRect ToRect(VTermRect rect) { return {rect.start_col, rect.start_row, rect.end_col, rect.end_row}; }

}  // namespace

class TTerminalController::TEmulator {
 public:
  explicit TEmulator(TTerminalModel& model) : Model(model), FTerm(vterm_new(model.Height(), model.Width())) {
    static constexpr VTermStateCallbacks callbacks{.putglyph = CollectGlyph,
                                                   .scrollrect = Callback<&TEmulator::Scroll>,
                                                   .erase = Callback<&TEmulator::Erase>,
                                                   .setpenattr = Callback<&TEmulator::SetPen>,
                                                   .settermprop = Callback<&TEmulator::SetProperty>};
    vterm_set_utf8(FTerm.get(), true);
    vterm_output_set_callback(
        FTerm.get(),
        [](const char* bytes, size_t size, void* self) { Callback<&TEmulator::Reply>(bytes, size, self); },
        this);
    FState = vterm_obtain_state(FTerm.get());
    vterm_state_set_callbacks(FState, &callbacks, this);
    vterm_state_reset(FState, true);
  }

  // Takes only what a TOutputFilter has passed, or what is as harmless. Most of the time that text takes goes
  // to libvterm's parser, so most of each run that the filter marks goes to the model directly, and libvterm
  // only moves its cursor over it.
  void Write(std::string_view bytes, std::span<const TOutputFilter::TTextRun> runs = {},
             std::span<const TOutputFilter::TRepeat> repeats = {}) {
    size_t done = 0;
    auto repeat = repeats.begin();
    const auto feedTo = [&](size_t end) {
      for (; repeat != repeats.end() && repeat->Position <= end; ++repeat) {
        Feed(bytes.substr(done, repeat->Position - done));
        done = repeat->Position;
        Repeat(*repeat);
      }
      Feed(bytes.substr(done, end - done));
      done = end;
    };
    for (const auto& [start, length] : runs) {
      feedTo(start);
      done = start + PutText(bytes.substr(start, length));
    }
    feedTo(bytes.size());
    FlushRun();
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
    PassCursorOn();
  }

  bool Resize(int width, int height) {
    if (!Model.Resize(width, height)) return false;
    const VTermPos cursor = Cursor();
    Write("\033[r\033[s");  // Margins must not outlast the size that they were checked against.
    vterm_set_size(FTerm.get(), Model.Height(), Model.Width());
    Write(fmt::format("\033[{};{}H", std::min(cursor.row + 1, Model.Height()), cursor.col + 1));
    return true;
  }

  void ReportMouse(const TPointingDeviceEvent& event) {
    vterm_mouse_move(FTerm.get(), std::clamp(event.Y, 0, Model.Height() - 1),
                     std::clamp(event.X, 0, Model.Width() - 1), VTERM_MOD_NONE);
    for (const auto button : (event.ButtonState - FButtons) | (FButtons - event.ButtonState)) {
      const bool pressed = event.ButtonState.Contains(button);
      if (button <= pdButton3 || (pressed && button <= pdButton5 && FMouseWanted)) {
        const size_t before = Replies.size();
        vterm_mouse_button(FTerm.get(), button + 1, pressed, VTERM_MOD_NONE);
        if (!FMouseWanted) Replies.resize(before);  // Older versions report buttons unasked.
      }
    }
    FButtons = event.ButtonState;
  }

  TTerminalModel& Model;
  TOutputFilter HostFilter;
  TOutputFilter EchoFilter;  // A key may be echoed in the middle of one of the host's sequences.
  bool Echoed = false;
  std::string Replies;

 private:
  // Adapts a method to libvterm, which passes its owner last and must not see exceptions.
  template <auto Method>
  struct TAdapter;
  template <class... TArguments, void (TEmulator::*Method)(TArguments...)>
  struct TAdapter<Method> {
    static int Call(TArguments... arguments, void* owner) {
      auto& self = *static_cast<TEmulator*>(owner);
      try {
        self.FlushRun();
        (self.*Method)(arguments...);
      } catch (...) {
        self.FError = std::current_exception();
      }
      return 1;
    }
  };
  template <auto Method>
  static constexpr auto Callback = &TAdapter<Method>::Call;

  void Feed(std::string_view bytes) {
    while (!bytes.empty()) {
      size_t size = std::min(bytes.size(), MaxWriteBytes);
      while (size < bytes.size() && kiv::IsUtf8Continuation(bytes[size])) --size;
      vterm_input_write(FTerm.get(), bytes.data(), size);
      bytes.remove_prefix(size);
      // libvterm collects combining marks without limit, until another character comes.
      if (std::exchange(FClusterOverflowed, false)) vterm_input_write(FTerm.get(), " ", 1);
    }
  }

  // As many of the character as fit from the cursor to the end of its line; at least one, which may wrap.
  void Repeat(const TOutputFilter::TRepeat& repeat) {
    FlushRun();
    const int columnsLeft = std::max(Model.Width() - Cursor().col, 1);
    const size_t count = std::min<size_t>(repeat.Count, std::max(columnsLeft / repeat.Width, 1));
    std::string text;
    for (size_t i = 0; i < count; ++i) kiv::AppendUtf8(text, repeat.Character);
    Feed(text);
  }

  // Puts the start of a run of plain text, and returns how much of it. The rest goes through libvterm: the
  // last character, for combining marks to find, and those from the line's last column on, where libvterm
  // decides on wrapping.
  size_t PutText(std::string_view text) {
    FlushRun();
    const VTermPos cursor = Cursor();
    const size_t count = std::min<size_t>(text.size() - 1, std::max(Model.Width() - 1 - cursor.col, 0));
    if (count < MinPutText) return 0;
    Model.PutAscii(cursor.col, cursor.row, text.substr(0, count), FPen);
    char forward[16] = "\033[";
    char* const end = std::to_chars(forward + 2, std::end(forward) - 1, count).ptr;
    *end = 'C';
    vterm_input_write(FTerm.get(), forward, end + 1 - forward);
    return count;
  }

  // libvterm hands over text one character at a time; neighbouring ASCII characters go to the model together.
  static int CollectGlyph(VTermGlyphInfo* glyph, VTermPos position, void* owner) {
    TRun& run = static_cast<TEmulator*>(owner)->FRun;
    const uint32_t c = glyph->chars[0];
    if (run.Size == 0) run.Start = position;
    const bool follows = position.row == run.Start.row && position.col == run.Start.col + run.Size;
    if (c < ' ' || c > '~' || glyph->chars[1] != 0 || !follows || run.Size == MaxScreenSize) {
      return Callback<&TEmulator::PutGlyph>(glyph, position, owner);
    }
    run.Text[run.Size++] = static_cast<char>(c);
    return 1;
  }

  void FlushRun() {
    const size_t size = std::exchange(FRun.Size, 0);
    if (size > 0) Model.PutAscii(FRun.Start.col, FRun.Start.row, {FRun.Text, size}, FPen);
  }

  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(FState, &position);
    return position;
  }

  void PassCursorOn() {
    const VTermPos cursor = Cursor();
    Model.SetCursor(cursor.col, cursor.row);
  }

  TAttribute ErasingPen() const { return {FPen.ForegroundColor, FPen.BackgroundColor}; }

  void Reply(const char* bytes, size_t size) { Replies.append(bytes, size); }
  void Erase(VTermRect rect, int /*selective*/) { Model.Erase(ToRect(rect), ErasingPen()); }
  void Scroll(VTermRect rect, int up, int left) { Model.Scroll(ToRect(rect), up, left, ErasingPen()); }

  void PutGlyph(VTermGlyphInfo* glyph, VTermPos position) {
    FCluster.clear();
    FClusterOverflowed =
        !TOutputFilter::AppendHostCluster(glyph->chars, TOutputFilter::MaxClusterCodePoints, FCluster);
    Model.PutCluster(position.col, position.row, FCluster, glyph->width, FPen);
  }

  void SetPen(VTermAttr attribute, VTermValue* value) {
    TRenditionFlags& flags = FPen.RenditionFlags;
    switch (attribute) {
      case VTERM_ATTR_BOLD:
        return flags.Set(rfBold, value->boolean);
      case VTERM_ATTR_ITALIC:
        return flags.Set(rfItalicized, value->boolean);
      case VTERM_ATTR_BLINK:
        return flags.Set(rfBlinkSlow, value->boolean);
      case VTERM_ATTR_REVERSE:
        return flags.Set(rfInverse, value->boolean);
      case VTERM_ATTR_STRIKE:
        return flags.Set(rfCrossedOut, value->boolean);
      case VTERM_ATTR_UNDERLINE:
        flags.Set(rfDoublyUnderlined, value->number == VTERM_UNDERLINE_DOUBLE);
        return flags.Set(rfUnderlined, value->number != 0 && value->number != VTERM_UNDERLINE_DOUBLE);
      case VTERM_ATTR_FOREGROUND:
        FPen.ForegroundColor = ToColor(value->color, cDefaultForeground);
        return;
      case VTERM_ATTR_BACKGROUND:
        FPen.BackgroundColor = ToColor(value->color, cDefaultBackground);
        return;
      default:
        return;
    }
  }

  void SetProperty(VTermProp property, VTermValue* value) {
    TTerminalView& view = Model.View();
    switch (property) {
      case VTERM_PROP_CURSORVISIBLE:
        return value->boolean ? view.ShowCursor() : view.HideCursor();
      case VTERM_PROP_CURSORBLINK:
        return value->boolean ? view.StartBlinkingCursor() : view.StopBlinkingCursor();
      case VTERM_PROP_ALTSCREEN:
        PassCursorOn();
        return Model.SetScreenBuffer(value->boolean ? sbAlternate : sbNormal);
      case VTERM_PROP_REVERSE:
        return Model.SetInverted(value->boolean);
      case VTERM_PROP_MOUSE:
        FMouseWanted = value->number != VTERM_PROP_MOUSE_NONE;
        return;
      default:
        return;
    }
  }

  kiv::THandle<VTerm, vterm_free> FTerm;
  VTermState* FState = nullptr;
  TAttribute FPen;
  TRun FRun;
  std::u16string FCluster;
  bool FClusterOverflowed = false;
  bool FMouseWanted = false;
  TPointingDeviceButtonState FButtons;
  std::exception_ptr FError;
};

TTerminalController::TTerminalController(TTerminalModel& model)
    : FEmulator(std::make_unique<TEmulator>(model)) {}

TTerminalController::~TTerminalController() = default;

uint32_t TTerminalController::ModeFlags() const { return FEmulator->HostFilter.Modes(); }

void TTerminalController::TransmitReplies() {
  const std::string replies = std::exchange(FEmulator->Replies, {});
  if (!replies.empty() && OnTransmitData) OnTransmitData(replies);
}

void TTerminalController::ReceiveData(std::string_view bytes) {
  TOutputFilter& filter = FEmulator->HostFilter;
  const std::string_view output = filter.Filter(bytes);
  // What was echoed has passed another filter, which the host's does not follow.
  FEmulator->Write(output, FEmulator->Echoed ? std::span<const TOutputFilter::TTextRun>() : filter.TextRuns(),
                   filter.Repeats());
  TransmitReplies();
}

void TTerminalController::Resize(int width, int height) {
  if (FEmulator->Resize(width, height) && OnResize)
    OnResize(FEmulator->Model.Width(), FEmulator->Model.Height());
}

void TTerminalController::HandleMouseEvent(const TPointingDeviceEvent& event) {
  FEmulator->ReportMouse(event);
  TransmitReplies();
}

std::string TTerminalController::EncodeReturnC1(TC1Char control) const {
  if (ModeFlags() & mfEightBitControls) return {static_cast<char>(control)};
  return {'\033', static_cast<char>(control - 0x40)};
}

void TTerminalController::MaybeLocalEcho(std::string_view bytes) {
  if (!(ModeFlags() & mfLocalEcho)) return;
  FEmulator->Echoed = true;
  TOutputFilter& filter = FEmulator->EchoFilter;
  const std::string_view output = filter.Filter(bytes);
  FEmulator->Write(output, {}, filter.Repeats());
}

}  // namespace kivterm
