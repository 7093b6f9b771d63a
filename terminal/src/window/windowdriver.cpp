// The driver for a window, on SDL.

#include <SDL.h>
#include <unistd.h>

#include <algorithm>

#include <kiv/core/ticks.h>
#include <kivterm/view/video/window.h>

#include "console/inputevents.h"
#include "posixio.h"
#include "window/pixelpainter.h"
#include "window/windowkeys.h"

namespace kivterm {
namespace {

constexpr int BlinkMilliseconds = 500;
constexpr size_t MaxFontFileName = 255;

[[noreturn]] void RaiseWindowError(std::string_view reason = SDL_GetError()) {
  throw kiv::ETerminal(fmt::format("Cannot open a window: {}", reason));
}

// Ties SDL's video subsystem to the life of its owner. Copying is barred because each
// SDL_QuitSubSystem must answer exactly one SDL_InitSubSystem; when the constructor throws, the
// destructor does not run, so a failed start is not undone.
struct TVideoSystem {
  TVideoSystem() {
    // The hints come before SDL_InitSubSystem because SDL reads them while it starts. Without this
    // one SDL would turn SIGINT and SIGTERM into SDL_QUIT events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) RaiseWindowError();
  }
  TVideoSystem(const TVideoSystem&) = delete;
  TVideoSystem& operator=(const TVideoSystem&) = delete;
  ~TVideoSystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// Draw keeps a copy of the frame and paints it; Poll feeds SDL's events into Input and paints the
// kept frame again when a blinking phase turns or the window was touched. Both go through Repaint,
// which skips the window if neither the picture nor FExposed calls for it.
class TWindowDriver final : public TConsoleDriver {
 public:
  explicit TWindowDriver(const TWindowOptions& options) : FPainter(options.FontFile) {
    const std::string_view backEnd = SDL_GetCurrentVideoDriver();
    // SDL can fall back on this back end by itself, and nobody would see the window. It is
    // accepted only when the hint, which SDL also reads from the environment, names a driver.
    if (backEnd == "offscreen" && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) RaiseWindowError("there is no display");
    if (backEnd == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // Spares loading OpenGL.
    const auto pixels = [](int cells, int size) {
      return std::clamp(cells, MinScreenSize, MaxScreenSize) * size;
    };
    FWindow.reset(SDL_CreateWindow("Terminal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   pixels(options.Size.Width, Font().CellWidth()),
                                   pixels(options.Size.Height, Font().CellHeight()), SDL_WINDOW_RESIZABLE));
    if (!FWindow) RaiseWindowError();
    SDL_StartTextInput();
  }

  TScreenSize Size() override {
    int width = 0, height = 0;
    SDL_GetWindowSize(FWindow.get(), &width, &height);
    return {width / Font().CellWidth(), height / Font().CellHeight()};
  }

  void Draw(const TFrame& frame) override {
    FFrame = frame;
    // Set before Repaint, so that the cursor's phase counts from zero and a blinking cursor shows
    // right after each change.
    FDrawnAt = kiv::TickMilliseconds();
    Repaint();
  }

  void Poll(int microseconds) override {
    // SDL's own waiting wakes itself by a message to the window, over a second X11 connection. If that
    // arrives after the window has closed, Xlib ends the process.
    if (microseconds > 0) usleep(microseconds);
    for (SDL_Event event; SDL_PollEvent(&event);) Handle(event);
    // FPaintedPhases holds what the last Repaint used, so a quiet screen is painted again only
    // when a phase turns, about twice a second for text.
    if (FExposed || BlinkPhases() != FPaintedPhases) Repaint();
  }

  void EnableMouse(bool enabled) noexcept override { FMouseEnabled = enabled; }

  bool CursorBlinks = true;

 private:
  const TCellFont& Font() const { return FPainter.Font(); }

  // Whether blinking text and the cursor show now. The cursor starts anew with each change of the screen.
  std::pair<bool, bool> BlinkPhases() const {
    // Times 0 to 499 divide to 0 and show, 500 to 999 divide to 1 and hide, and 1000 divides to 2
    // and shows again.
    const auto shows = [](int64_t time) { return time / BlinkMilliseconds % 2 == 0; };
    const int64_t now = kiv::TickMilliseconds();
    return {shows(now), !CursorBlinks || shows(now - FDrawnAt)};
  }

  void Repaint() {
    // Before the first Draw there is nothing to paint. FExposed stays set meanwhile, so the first
    // frame reaches the window.
    if (FFrame.Cells.empty()) return;
    FPaintedPhases = BlinkPhases();
    const bool changed = FPainter.Paint(FFrame, FPaintedPhases.first, FPaintedPhases.second);
    // The exchange stands first so that the flag is cleared whether or not the picture changed.
    // Behind the test of `changed` it could be skipped, and the next Poll would repaint for
    // nothing.
    if (!std::exchange(FExposed, false) && !changed) return;
    // This surface borrows the painter's pixels without copying them, so it must not outlive this
    // call. A row takes four bytes a pixel.
    const kiv::THandle<SDL_Surface, SDL_FreeSurface> picture(
        SDL_CreateRGBSurfaceWithFormatFrom(FPainter.Pixels().data(), FPainter.Width(), FPainter.Height(), 32,
                                           FPainter.Width() * 4, SDL_PIXELFORMAT_RGB888));
    // Asked for anew each time, since resizing the window makes the former surface invalid. It
    // belongs to the window and must not be freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(FWindow.get());
    if (!surface || !picture) throw kiv::ETerminal(fmt::format("Cannot draw the window: {}", SDL_GetError()));
    // A window need not measure whole cells: 100 pixels hold 11 cells of 9, and the pixel left
    // over turns black here.
    SDL_FillRect(surface, nullptr, 0);
    SDL_BlitSurface(picture.get(), nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(FWindow.get());
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        Closed = true;
        break;
      case SDL_WINDOWEVENT:
        FExposed = true;
        break;
      case SDL_KEYDOWN:
        // The key is queued first, then its modifiers are kept by falling through, ready for the
        // SDL_TEXTINPUT that may follow the press.
        QueueKeyDown(Input, event.key.keysym);
        [[fallthrough]];
      case SDL_KEYUP:
        FModifiers = event.key.keysym.mod;
        break;
      case SDL_TEXTINPUT:
        QueueText(Input, event.text.text, FModifiers);
        break;
      default:
        if (FMouseEnabled) HandleMouse(event);
    }
  }

  void HandleMouse(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
      if (MovePointer(event.motion.x, event.motion.y)) Input.Mouse.push_back(FMouse);
    } else if (event.type == SDL_MOUSEWHEEL && event.wheel.y != 0) {
      // A turn of the wheel is queued as a press alone, with no release after it.
      QueueButton(Input, FMouse, event.wheel.y > 0 ? pdButton4 : pdButton5, true);
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
      MovePointer(event.button.x, event.button.y);
      // The cast below turns left, middle and right, SDL's 1 to 3, into 0 to 2. Higher buttons end
      // here, but the pointer has already moved.
      if (event.button.button > SDL_BUTTON_RIGHT) return;
      const auto button = static_cast<TPointingDeviceButton>(event.button.button - SDL_BUTTON_LEFT);
      QueueButton(Input, FMouse, button, event.type == SDL_MOUSEBUTTONDOWN);
    }
  }

  // True if that is another cell.
  bool MovePointer(int x, int y) {
    const TMouseEvent before = FMouse;
    FMouse.X = x / Font().CellWidth();
    FMouse.Y = y / Font().CellHeight();
    return FMouse.X != before.X || FMouse.Y != before.Y;
  }

  // The order matters: the font is loaded before SDL starts, and the window, declared after
  // FVideoSystem, is destroyed before the subsystem quits.
  TPixelPainter FPainter;
  TVideoSystem FVideoSystem;
  kiv::THandle<SDL_Window, SDL_DestroyWindow> FWindow;
  TFrame FFrame;
  int64_t FDrawnAt = 0;
  std::pair<bool, bool> FPaintedPhases;
  bool FExposed = true;
  uint16_t FModifiers = 0;  // As of the last key event; SDL's own state runs ahead of its queue.
  bool FMouseEnabled = false;
  TMouseEvent FMouse;
};

}  // namespace

TWindowOptions TWindowOptions::FromEnvironment() {
  return {.FontFile = kiv::EnvVar("KIVTERM_FONT").substr(0, MaxFontFileName)};
}

TTerminalView_Video_Window::TTerminalView_Video_Window(const TWindowOptions& options)
    : TTerminalView_Video_Base(std::make_unique<TWindowDriver>(options)) {}

void TTerminalView_Video_Window::StartBlinkingCursor() {
  // The cast holds because the constructor hands the base a TWindowDriver.
  static_cast<TWindowDriver&>(Driver()).CursorBlinks = true;
}
void TTerminalView_Video_Window::StopBlinkingCursor() {
  static_cast<TWindowDriver&>(Driver()).CursorBlinks = false;
}

}  // namespace kivterm
