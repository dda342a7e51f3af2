// The window front end: the text screen drawn from the fonts and palette the
// program loaded, keys from the physical keyboard as BIOS scan codes with the
// character the user's layout gives, the speaker as a square wave.
#include "platform/frontends/window/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/frontend.h"
#include "platform/frontends/pacer.h"
#include "platform/frontends/pc_keys.h"
#include "platform/frontends/window/layout.h"
#include "platform/frontends/window/sdl_api.h"
#include "platform/program.h"
#include "platform/textmode.h"

namespace platform {

// Every SDL call below goes through the pointers that sdl::Load fills.
using namespace sdl;

namespace {

// USB usage (SDL scancode) to the PC keyboard's scan code as BIOS reports it.
uint8_t PcScan(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<uint8_t>(0x02 + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
    return static_cast<uint8_t>(0x3B + (s - SDL_SCANCODE_F1));
  static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return kLetters[s - SDL_SCANCODE_A];
  switch (s) {
    case SDL_SCANCODE_0:
      return 0x0B;
    case SDL_SCANCODE_RETURN:
      return 0x1C;
    case SDL_SCANCODE_ESCAPE:
      return 0x01;
    case SDL_SCANCODE_BACKSPACE:
      return 0x0E;
    case SDL_SCANCODE_TAB:
      return 0x0F;
    case SDL_SCANCODE_SPACE:
      return 0x39;
    case SDL_SCANCODE_MINUS:
      return 0x0C;
    case SDL_SCANCODE_EQUALS:
      return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0x1B;
    case SDL_SCANCODE_BACKSLASH:
      return 0x2B;
    case SDL_SCANCODE_NONUSHASH:
      return 0x2B;
    case SDL_SCANCODE_SEMICOLON:
      return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
      return 0x28;
    case SDL_SCANCODE_GRAVE:
      return 0x29;
    case SDL_SCANCODE_COMMA:
      return 0x33;
    case SDL_SCANCODE_PERIOD:
      return 0x34;
    case SDL_SCANCODE_SLASH:
      return 0x35;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 0x56;
    case SDL_SCANCODE_F11:
      return 0x85;
    case SDL_SCANCODE_F12:
      return 0x86;
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_KP_7:
      return 0x47;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_KP_8:
      return 0x48;
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_KP_9:
      return 0x49;
    case SDL_SCANCODE_KP_MINUS:
      return 0x4A;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_KP_4:
      return 0x4B;
    case SDL_SCANCODE_KP_5:
      return 0x4C;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_KP_6:
      return 0x4D;
    case SDL_SCANCODE_KP_PLUS:
      return 0x4E;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_KP_1:
      return 0x4F;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_2:
      return 0x50;
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_KP_3:
      return 0x51;
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_KP_0:
      return 0x52;
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_KP_PERIOD:
      return 0x53;
    case SDL_SCANCODE_KP_ENTER:
      return 0x1C;
    case SDL_SCANCODE_KP_DIVIDE:
      return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 0x37;
    default:
      return 0;
  }
}

// The BIOS key of a key that gives no text, by SDL's modifier state.
void PlainKey(uint8_t& scan, uint8_t& ascii, SDL_Keymod mod) {
  KeyWithoutText(scan, ascii, mod & KMOD_SHIFT, mod & KMOD_CTRL, mod & KMOD_ALT);
}

uint8_t ShiftBits(uint16_t mod) {
  return static_cast<uint8_t>(((mod & KMOD_LSHIFT) ? kShiftLeft : 0) |
                              ((mod & KMOD_RSHIFT) ? kShiftRight : 0));
}

constexpr int kSampleRate = 44100;
constexpr unsigned kBellHz = 896;  // the BIOS beep: divisor 1331 of the PC timer
constexpr unsigned kBellMs = 250;
constexpr uint64_t kAudioLingerMs = 5000;  // silence before the sound device is closed

class WindowFrontEnd;
WindowFrontEnd* openWindow = nullptr;

class WindowFrontEnd : public FrontEnd {
 public:
  explicit WindowFrontEnd(const FrontEndOptions& opt)
      : title_(opt.windowTitle.empty() ? opt.programName : opt.windowTitle),
        square_(opt.squarePixels),
        scheme_(opt.highContrast ? palette::Scheme::HighContrast : palette::Scheme::Standard) {}
  // RunProgram calls Stop. A front end still started when the process exits
  // is left alone: Xlib ends the program with exit() when the display has gone
  // away, and SDL would then wait for that display forever.
  ~WindowFrontEnd() override = default;

  void Start() override {
    // The window's own pixels, not a GL texture behind them: shared memory
    // takes a changed cell to the X server for next to nothing, where a GL
    // framebuffer (a software one above all) draws the whole window each time.
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl+C and kill end the program at once, as in the terminal, rather than
    // becoming a quit event that a program whose display has gone never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      HaltWithMessage(2, std::string("cannot open a window: ") + SDL_GetError() + "\n");
    started_ = true;
    start_ = std::chrono::steady_clock::now();
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               PictureWidth(), PictureHeight(),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) HaltWithMessage(2, std::string("cannot open a window: ") + SDL_GetError() + "\n");
    SetIcon();
    OpenLarge();
    // The picture goes straight into the window's own pixels: a blink turn then
    // sends the X server (or compositor) the few cells that changed, where a
    // renderer would draw and present the whole window again.
    if (!SDL_GetWindowSurface(window_))
      HaltWithMessage(2, std::string("cannot draw in the window: ") + SDL_GetError() + "\n");
    SDL_StartTextInput();
    openWindow = this;
    pacer_.Invalidate();
    Refresh();
  }

  void Stop() override {
    if (!started_) return;
    started_ = false;
    if (openWindow == this) openWindow = nullptr;
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
  }

  void WaitForInput() override {
    while (BiosBufferEmpty()) {
      Refresh();
      Pump(NextPhaseChange(1000));
    }
    Refresh();
  }

  void Delay(unsigned ms) override {
    const uint64_t delayDue = (pacer_.DelayEndUs(NowUs(), ms) + 999) / 1000;
    for (;;) {
      Refresh();
      const uint64_t now = NowMs();
      if (now >= delayDue) {
        Pump(0);  // a delay that is already over still looks at the keyboard
        break;
      }
      Pump(static_cast<int>(std::min<uint64_t>(delayDue - now, NextPhaseChange(1000))));
    }
  }

  void Poll() override {
    // Programs test for a key in tight loops: look at the events and the screen
    // at most every few milliseconds.
    uint64_t now = NowMs();
    if (now - lastPoll_ < 4) return;
    lastPoll_ = now;
    Pump(0);
    if (now - lastPresent_ >= 16) Refresh();
  }

  uint64_t NowMs() override { return NowUs() / 1000; }

  void Tone(unsigned hz) override {
    toneHz_.store(hz);
    Sounding();
  }
  void Silence() override {
    toneHz_.store(0);
    lastSound_ = NowMs();
  }
  void Bell() override {
    bellSamples_.store(kSampleRate * kBellMs / 1000);
    Sounding();
  }

  bool Geometry(window::Shown& out) {
    if (!window_) return false;
    Refresh();
    SDL_GetWindowSize(window_, &out.windowW, &out.windowH);
    out.picture = {dest_.x, dest_.y, dest_.w, dest_.h};
    out.fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    out.squarePixels = square_;
    out.highContrast = scheme_ == palette::Scheme::HighContrast;
    return true;
  }

  bool RawScreenshot(render::Image& out) {
    if (!window_) return false;
    Refresh();
    SDL_Surface* win = SDL_GetWindowSurface(window_);
    if (!win) return false;
    if (SDL_MUSTLOCK(win) && SDL_LockSurface(win) != 0) return false;
    out.width = win->w;
    out.height = win->h;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0xFF);
    const int bpp = win->format->BytesPerPixel;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        Uint32 pixel = 0;
        std::memcpy(&pixel, static_cast<const uint8_t*>(win->pixels) + y * win->pitch + x * bpp,
                    static_cast<size_t>(std::min(bpp, 4)));
        uint8_t* q = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
        SDL_GetRGB(pixel, win->format, &q[0], &q[1], &q[2]);
      }
    if (SDL_MUSTLOCK(win)) SDL_UnlockSurface(win);
    return true;
  }

  bool Screenshot(render::Image& out) {
    if (!window_) return false;
    Refresh();
    SDL_Surface* win = SDL_GetWindowSurface(window_);
    if (!win || image_.width <= 0) return false;
    if (SDL_MUSTLOCK(win) && SDL_LockSurface(win) != 0) return false;
    // Back to picture pixels: sample the middle of each scaled pixel of what
    // the window was sent.
    out.width = image_.width;
    out.height = image_.height;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    const int bpp = win->format->BytesPerPixel;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        // The first window pixel that shows picture pixel (x, y); border
        // pixels that the window's edge cut off read as the border colour.
        const int sx = dest_.x + window::FirstWindowPixel(x, out.width, dest_.w);
        const int sy = dest_.y + window::FirstWindowPixel(y, out.height, dest_.h);
        uint8_t* q = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
        q[3] = 0xFF;
        if (sx < 0 || sy < 0 || sx >= win->w || sy >= win->h) {
          const render::Rgb b = palette::Paper(pacer_.ShownState().border, scheme_);
          q[0] = b.r, q[1] = b.g, q[2] = b.b;
          continue;
        }
        const uint8_t* p = static_cast<const uint8_t*>(win->pixels) + sy * win->pitch + sx * bpp;
        Uint32 pixel = 0;
        std::memcpy(&pixel, p, static_cast<size_t>(std::min(bpp, 4)));
        SDL_GetRGB(pixel, win->format, &q[0], &q[1], &q[2]);
      }
    if (SDL_MUSTLOCK(win)) SDL_UnlockSurface(win);
    return true;
  }

 private:
  uint64_t NowUs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }

  // Milliseconds until the cursor or blinking cells change their look or the
  // sound device may close, at most `cap`.
  int NextPhaseChange(int cap) {
    const uint64_t now = NowMs();
    int wait = pacer_.MsToNextPhase(now, cap);
    if (audio_)
      wait = std::min<int>(
          wait, static_cast<int>(std::max(now + 1, lastSound_ + kAudioLingerMs + 1) - now));
    return wait;
  }

  // Redraws the window when the screen, the video state or a blink phase changed.
  void Refresh() {
    if (!window_) return;
    uint64_t now = NowMs();
    if (audio_ && now > lastSound_ + kAudioLingerMs && toneHz_.load() == 0 &&
        bellSamples_.load() <= 0)
      CloseAudio();
    lastPresent_ = now;
    const FramePacer::Frame frame = pacer_.Advance(Video(), now);
    if (frame.screen) {
      Draw();
    } else if (frame.Any()) {
      // Only a phase turned: the cursor's cell and the blinking cells are all
      // that look different, so only they are drawn and sent to the window.
      DrawPhaseCells(frame.cursorTurn, frame.blinkTurn);
    }
  }

  render::Options PictureOptions() const {
    render::Options opt;
    opt.border = window::kBorder;
    opt.cursorShown = pacer_.Shown().cursorShown;
    opt.blinkShown = pacer_.Shown().blinkShown;
    opt.scheme = scheme_;
    return opt;
  }

  // The whole picture, scaled into the window with the border colour around it.
  void Draw() {
    render::RenderScreen(pacer_.ShownState(), PictureOptions(), image_);
    SDL_Surface* win = SDL_GetWindowSurface(window_);
    if (!win) return;
    const window::Placement p =
        window::Fit(win->w, win->h, image_.width, image_.height, window::kBorder, square_);
    dest_ = {p.x, p.y, std::max(p.w, 1), std::max(p.h, 1)};
    // What lies beyond the picture is border too.
    const render::Rgb b = palette::Paper(pacer_.ShownState().border, scheme_);
    SDL_FillRect(win, nullptr, SDL_MapRGB(win->format, b.r, b.g, b.b));
    Scale(win, {0, 0, image_.width, image_.height});
    SDL_UpdateWindowSurface(window_);
  }

  void DrawPhaseCells(bool cursorCell, bool blinkingCells) {
    const render::Options opt = PictureOptions();
    render::CellBox box;
    SDL_Surface* win = SDL_GetWindowSurface(window_);
    if (!win || !render::RenderPhaseCells(pacer_.ShownState(), opt, cursorCell, blinkingCells,
                                          image_, box)) {
      Draw();
      return;
    }
    if (box.empty()) return;
    SDL_Rect r;
    render::CellPixels(pacer_.ShownState(), opt, box, r.x, r.y, r.w, r.h);
    const SDL_Rect d = Scale(win, r);
    if (d.w > 0 && d.h > 0) SDL_UpdateWindowSurfaceRects(window_, &d, 1);
  }

  // Picture pixels of `r` into the window at dest_, each window pixel the
  // nearest picture pixel; gives the window pixels drawn.
  SDL_Rect Scale(SDL_Surface* win, const SDL_Rect& r) {
    using window::FirstWindowPixel;
    using window::PictureAt;
    const int x0 = std::max(0, dest_.x + FirstWindowPixel(r.x, image_.width, dest_.w));
    const int x1 = std::min(win->w, dest_.x + FirstWindowPixel(r.x + r.w, image_.width, dest_.w));
    const int y0 = std::max(0, dest_.y + FirstWindowPixel(r.y, image_.height, dest_.h));
    const int y1 = std::min(win->h, dest_.y + FirstWindowPixel(r.y + r.h, image_.height, dest_.h));
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    const int bpp = win->format->BytesPerPixel;
    if (SDL_MUSTLOCK(win) && SDL_LockSurface(win) != 0) return {0, 0, 0, 0};
    std::vector<int> column(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
      column[static_cast<size_t>(x - x0)] = PictureAt(x - dest_.x, image_.width, dest_.w);
    std::vector<Uint32> line(static_cast<size_t>(x1 - x0));
    int lineOf = -1;
    for (int y = y0; y < y1; ++y) {
      const int py = PictureAt(y - dest_.y, image_.height, dest_.h);
      if (py != lineOf) {
        render::Rgb last{0, 0, 0};
        Uint32 mapped = SDL_MapRGB(win->format, 0, 0, 0);
        for (size_t i = 0; i < column.size(); ++i) {
          const render::Rgb c = image_.At(column[i], py);
          if (!(c == last)) mapped = SDL_MapRGB(win->format, c.r, c.g, c.b);
          last = c;
          line[i] = mapped;
        }
        lineOf = py;
      }
      uint8_t* row = static_cast<uint8_t*>(win->pixels) + y * win->pitch + x0 * bpp;
      if (bpp == 4) {
        std::memcpy(row, line.data(), line.size() * 4);
      } else {
        for (size_t i = 0; i < line.size(); ++i)
          std::memcpy(row + i * static_cast<size_t>(bpp), &line[i],
                      static_cast<size_t>(std::min(bpp, 4)));
      }
    }
    if (SDL_MUSTLOCK(win)) SDL_UnlockSurface(win);
    return {x0, y0, x1 - x0, y1 - y0};
  }

  int PictureWidth() const { return kCols * 8 + 2 * window::kBorder; }
  int PictureHeight() const { return kRows * render::CellHeight(Video()) + 2 * window::kBorder; }

  // As large as the desktop's usable area allows, less the window's frame.
  void OpenLarge() {
    SDL_Rect usable;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // The window manager tells the frame once the window is up; until then
    // a title bar and thin edges are a fair guess.
    for (int i = 0; i < 20 && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0;
         ++i) {
      SDL_Event e;
      SDL_WaitEventTimeout(&e, 10);
      HandleQuitOnly(e);
    }
    if (top == 0 && left == 0 && bottom == 0 && right == 0) top = 30, left = right = bottom = 4;
    const int areaW = usable.w - left - right, areaH = usable.h - top - bottom;
    int w = 0, h = 0;
    window::OpeningSize(areaW, areaH, PictureWidth(), PictureHeight(), window::kBorder, square_, w,
                        h);
    if (w <= 0 || h <= 0) return;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, usable.x + left + (areaW - w) / 2,
                          usable.y + top + (areaH - h) / 2);
  }

  void HandleQuitOnly(const SDL_Event& e) {
    if (e.type == SDL_QUIT) Halt(0);
  }

  // The icon: the letters Ря of the adapter's font, three times their size,
  // in the tutor's light cyan on its blue.
  void SetIcon() {
    constexpr int kSize = 48, kZoom = 3;
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    const palette::Rgb paper = palette::Adapter(0x01), ink = palette::Adapter(0x3B);
    const uint8_t letters[2] = {0x90, 0xEF};  // Р я in CP866
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int gy = (y - 3) / kZoom, gx = (x % 24) / kZoom;
        const uint8_t* glyph = &render::kAdapterFont[letters[x / 24] * kGlyphBytes];
        const bool on = y >= 3 && gy < kGlyphBytes && (glyph[gy] & (0x80 >> gx));
        const palette::Rgb c = on ? ink : paper;
        uint8_t* q = &rgba[static_cast<size_t>(y * kSize + x) * 4];
        q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = 0xFF;
      }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSize, kSize, 32, kSize * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  // The window's own keys, which the program never sees: Alt+Enter and F11
  // full screen, F12 the shape, Shift+F12 the colours.
  bool WindowKey(const SDL_KeyboardEvent& k) {
    const SDL_Scancode s = k.keysym.scancode;
    const bool alt = k.keysym.mod & KMOD_ALT, shift = k.keysym.mod & KMOD_SHIFT;
    if (((s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && alt) ||
        s == SDL_SCANCODE_F11) {
      if (!k.repeat) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        pacer_.Invalidate();
      }
      return true;
    }
    if (s == SDL_SCANCODE_F12) {
      if (!k.repeat) {
        if (shift) {
          scheme_ = scheme_ == palette::Scheme::Standard ? palette::Scheme::HighContrast
                                                         : palette::Scheme::Standard;
        } else {
          square_ = !square_;
        }
        pacer_.Invalidate();
      }
      return true;
    }
    return false;
  }

  // Waits up to `ms` for events and handles every event that came.
  void Pump(int ms) {
    SDL_Event e;
    bool got = ms > 0 ? SDL_WaitEventTimeout(&e, ms) != 0 : SDL_PollEvent(&e) != 0;
    while (got) {
      Handle(e);
      got = SDL_PollEvent(&e) != 0;
      if (!got && pending_) {
        // A key that gives text: its character follows in a moment.
        got = SDL_WaitEventTimeout(&e, 20) != 0;
        if (!got) FlushPending();
      }
    }
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // Closing the window is switching the machine off: nothing is saved.
        Halt(0);
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          pacer_.Invalidate();
        break;
      case SDL_KEYDOWN:
        KeyDown(e.key);
        break;
      case SDL_KEYUP:
        Scroll(e.key.keysym.mod);
        break;
      case SDL_TEXTINPUT:
        Text(e.text.text);
        break;
      default:
        break;
    }
  }

  void Scroll(uint16_t mod) {
    if (mod & KMOD_SCROLL)
      Keyboard().shiftFlags |= kScrollLock;
    else
      Keyboard().shiftFlags &= static_cast<uint8_t>(~kScrollLock);
  }

  void KeyDown(const SDL_KeyboardEvent& k) {
    FlushPending();
    Scroll(k.keysym.mod);
    if (WindowKey(k)) return;
    uint8_t scan = PcScan(k.keysym.scancode);
    if (!scan) return;
    SDL_Keymod mod = static_cast<SDL_Keymod>(k.keysym.mod);
    if (KeyGivesText(scan) && !(mod & (KMOD_CTRL | KMOD_ALT))) {
      pending_ = true;
      pendingScan_ = scan;
      pendingShift_ = ShiftBits(k.keysym.mod);
      pendingMod_ = mod;
      return;
    }
    uint8_t ascii = 0;
    PlainKey(scan, ascii, mod);
    BiosTypeKey(scan, ascii, ShiftBits(k.keysym.mod));
  }

  void Text(const char* utf8) {
    const std::string_view text(utf8);
    for (size_t i = 0; i < text.size();) {
      char32_t u = 0;
      const int n = DecodeUtf8Char(text.substr(i), u);
      if (n == 0) break;
      i += static_cast<size_t>(n);
      int c = UnicodeToCp866(u);
      if (c < 0 || c == 0) continue;  // nothing CP866 can show
      if (pending_) {
        BiosTypeKey(pendingScan_, static_cast<uint8_t>(c), pendingShift_);
        pending_ = false;
      } else {
        BiosTypeKey(0, static_cast<uint8_t>(c), 0);  // text without a key (an input method)
      }
    }
  }

  // A text key whose character never came (a dead key, say): the key alone.
  void FlushPending() {
    if (!pending_) return;
    pending_ = false;
    uint8_t scan = pendingScan_, ascii = 0;
    PlainKey(scan, ascii, pendingMod_);
    BiosTypeKey(scan, ascii, pendingShift_);
  }

  // The sound device is open only while the program makes sound and for a
  // while after: an open device keeps its thread feeding it silence, which
  // costs an idle program its CPU.
  void Sounding() {
    lastSound_ = NowMs();
    if (!audio_ && !audioFailed_) {
      OpenAudio();
      audioFailed_ = audio_ == 0;
    }
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
  }

  void CloseAudio() {
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void OpenAudio() {
    // A machine without a sound device is fine: the lessons go on in silence.
    // The sound libraries tell the terminal about it at length; hush them.
    std::fflush(stderr);
    int saved = ::dup(2);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && devnull >= 0) ::dup2(devnull, 2);
    OpenAudioDevice();
    if (saved >= 0) {
      ::dup2(saved, 2);
      ::close(saved);
    }
    if (devnull >= 0) ::close(devnull);
  }

  void OpenAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &WindowFrontEnd::AudioCallback;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) rate_ = have.freq;
  }

  static void AudioCallback(void* self, Uint8* stream, int len) {
    static_cast<WindowFrontEnd*>(self)->Fill(reinterpret_cast<int16_t*>(stream), len / 2);
  }

  void Fill(int16_t* out, int n) {
    unsigned hz = toneHz_.load();
    int bell = bellSamples_.load();
    for (int i = 0; i < n; ++i) {
      unsigned f = hz ? hz : (bell > 0 ? kBellHz : 0);
      if (bell > 0) --bell;
      if (f == 0 || f > 20000) {
        out[i] = 0;
        continue;
      }
      phase_ += static_cast<double>(f) / rate_;
      if (phase_ >= 1.0) phase_ -= static_cast<int>(phase_);
      out[i] = phase_ < 0.5 ? 5000 : -5000;
    }
    bellSamples_.store(bell);
  }

  std::string title_;
  bool square_ = false;
  palette::Scheme scheme_ = palette::Scheme::Standard;
  bool started_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  SDL_Window* window_ = nullptr;
  SDL_Rect dest_{0, 0, 0, 0};
  FramePacer pacer_;
  render::Image image_;
  uint64_t lastPoll_ = 0, lastPresent_ = 0;
  bool pending_ = false;
  uint8_t pendingScan_ = 0, pendingShift_ = 0;
  SDL_Keymod pendingMod_ = KMOD_NONE;
  SDL_AudioDeviceID audio_ = 0;
  bool audioFailed_ = false;
  uint64_t lastSound_ = 0;
  int rate_ = kSampleRate;
  double phase_ = 0;
  std::atomic<unsigned> toneHz_{0};
  std::atomic<int> bellSamples_{0};
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const FrontEndOptions& opt, std::string& error) {
  if (!sdl::Load(error)) return nullptr;
  return std::make_unique<WindowFrontEnd>(opt);
}

bool WindowFrontEndAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wl || !*wl)) return false;
  std::string error;
  if (!sdl::Load(error)) return false;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  bool ok = SDL_GetNumVideoDisplays() > 0;
  SDL_Quit();
  return ok;
}

namespace window {
bool Screenshot(render::Image& out) {
  return openWindow && openWindow->Screenshot(out);
}
bool RawScreenshot(render::Image& out) {
  return openWindow && openWindow->RawScreenshot(out);
}
bool Geometry(Shown& out) {
  return openWindow && openWindow->Geometry(out);
}
}  // namespace window

}  // namespace platform
