// The browser front end: the program runs inside a web page. The screen is
// drawn by the shared renderer into the page's canvas, keys come from the
// page's queue (physical key as PC scan code, the layout's character), the
// speaker is a Web Audio oscillator. The program's blocking waits stay
// blocking: they sleep through Asyncify and let the page run meanwhile.
//
// In this build the page is the one "window" there is, so the front end is
// what the window factory gives and the default choice of RunProgram.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bioskey.h"
#include "platform/frontend.h"
#include "platform/frontends/browser/browser_keys.h"
#include "platform/frontends/pacer.h"
#include "platform/frontends/render/render.h"
#include "platform/program.h"
#include "platform/textmode.h"

// The page's side (web/site/program.js keeps these under Module.tutorPage).
// clang-format off
EM_JS(void, tutor_js_present, (const uint8_t* rgba, int width, int height), {
  Module.tutorPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(int, tutor_js_next_key, (int* scan, int* text, int* mods), {
  var k = Module.tutorPage.nextKey();
  if (!k) return 0;
  HEAP32[scan >> 2] = k.scan;
  HEAP32[text >> 2] = k.text;
  HEAP32[mods >> 2] = k.mods;
  return 1;
});
EM_JS(int, tutor_js_scroll_lock, (), { return Module.tutorPage.scrollLock() ? 1 : 0; });
EM_ASYNC_JS(void, tutor_js_wait, (int ms, int forKey), {
  await Module.tutorPage.wait(ms, forKey != 0);
});
EM_JS(void, tutor_js_tone, (int hz), { Module.tutorPage.tone(hz); });
EM_JS(void, tutor_js_bell, (), { Module.tutorPage.bell(); });
EM_JS(void, tutor_js_ending, (int code), { Module.tutorPage.ending(code); });
// clang-format on

// Test and page hooks: the text memory as the program sees it.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* tutor_text_memory() {
  return platform::TextMemory();
}
extern "C" EMSCRIPTEN_KEEPALIVE int tutor_text_bytes() {
  return platform::kTextBytes;
}

namespace platform {

namespace {

// Pixels of border colour around the 640-pixel-wide picture, as in the window
// (the pages know it as the canvas's data-border when they scale the picture).
constexpr int kBorder = 8;

class BrowserFrontEnd : public FrontEnd {
 public:
  void Start() override {
    start_ = emscripten_get_now();
    pacer_.Invalidate();
    Refresh();
  }

  void WaitForInput() override {
    for (;;) {
      TakeKeys();
      if (!BiosBufferEmpty()) break;
      Refresh();
      tutor_js_wait(NextPhaseChange(1000), 1);
    }
    Refresh();
  }

  void Delay(unsigned ms) override {
    // Runs of short delays keep their sum even though the page's timers are
    // coarser (see FramePacer::DelayEndUs).
    const uint64_t delayDue = (pacer_.DelayEndUs(NowUs(), ms) + 999) / 1000;
    for (;;) {
      TakeKeys();
      Refresh();
      const uint64_t now = NowMs();
      if (now >= delayDue) break;
      tutor_js_wait(static_cast<int>(std::min<uint64_t>(delayDue - now, NextPhaseChange(1000))), 0);
    }
  }

  void Poll() override {
    TakeKeys();
    // A program that tests for keys in a loop without waiting must still let
    // the page draw and hand over keys now and then.
    uint64_t now = NowMs();
    if (now - lastYield_ >= 16) {
      lastYield_ = now;
      Refresh();
      tutor_js_wait(0, 0);
      TakeKeys();
    }
  }

  uint64_t NowMs() override { return NowUs() / 1000; }

  void Tone(unsigned hz) override { tutor_js_tone(static_cast<int>(hz)); }
  void Silence() override { tutor_js_tone(0); }
  void Bell() override { tutor_js_bell(); }

  void ProgramEnding(int code) override {
    pacer_.Invalidate();
    Refresh();
    tutor_js_tone(0);
    tutor_js_ending(code);
  }

 private:
  void TakeKeys() {
    if (tutor_js_scroll_lock())
      Keyboard().shiftFlags |= kScrollLock;
    else
      Keyboard().shiftFlags &= static_cast<uint8_t>(~kScrollLock);
    int scan = 0, text = 0, mods = 0;
    // Keys stay in the page's queue while the BIOS buffer is full, as a real
    // keyboard controller would beep and drop them only after a while.
    while (BiosKeysWaiting() < 15 && tutor_js_next_key(&scan, &text, &mods)) {
      browser::TypedKey k;
      if (browser::TranslateKey(static_cast<uint8_t>(scan), static_cast<char32_t>(text),
                                static_cast<unsigned>(mods), k))
        BiosTypeKey(k.scan, k.ascii, k.shift);
    }
  }

  uint64_t NowUs() const { return static_cast<uint64_t>((emscripten_get_now() - start_) * 1000); }

  int NextPhaseChange(int cap) { return pacer_.MsToNextPhase(NowMs(), cap); }

  // Draws the picture again when the screen, the video state or a blink
  // phase changed since the last one.
  void Refresh() {
    if (!pacer_.Advance(Video(), NowMs()).Any()) return;
    render::Options opt;
    opt.border = kBorder;
    opt.cursorShown = pacer_.Shown().cursorShown;
    opt.blinkShown = pacer_.Shown().blinkShown;
    render::RenderScreen(pacer_.ShownState(), opt, image_);
    tutor_js_present(image_.rgba.data(), image_.width, image_.height);
  }

  double start_ = 0;
  uint64_t lastYield_ = 0;
  FramePacer pacer_;
  render::Image image_;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const FrontEndOptions&, std::string&) {
  return std::make_unique<BrowserFrontEnd>();
}

bool WindowFrontEndAvailable() {
  return true;
}

}  // namespace platform
