// The timing every front end that shows the screen shares: runs of short
// delays that keep their sum, the phases of the cursor and of blinking text,
// and whether the screen changed since it was last shown. The front ends do
// their own waiting and drawing; the pacer only tells them when and what.
#pragma once
#include <cstdint>

#include "platform/textmode.h"

namespace platform {

// The cursor's and blinking text's phases change at the rates of
// render::kCursorPhaseMs and render::kBlinkPhaseMs. A shown screen is drawn again at most this
// often (about 60 times a second).
constexpr uint64_t kFrameUs = 16000;

class FramePacer {
 public:
  // --- Delays -------------------------------------------------------------
  // When a delay of `ms` begun at `nowUs` ends. Back-to-back delays (the
  // title's 8000 one-millisecond waits, the steps of a chirp) keep to their
  // sum: a delay begun within kChainUs of the last one's end continues it, so
  // it ends `ms` after that end, not after the moment it was begun.
  uint64_t DelayEndUs(uint64_t nowUs, unsigned ms);

  // --- What to draw ---------------------------------------------------------
  struct Phases {
    bool cursorShown = true;  // the cursor's phase: drawn
    bool blinkShown = true;   // blinking cells' phase: their text shows
  };
  static Phases PhasesAt(uint64_t nowMs);

  // What a front end that draws the phases itself must draw now.
  struct Frame {
    bool screen = false;      // the screen or the video state changed: draw it all
    bool cursorTurn = false;  // else only the cursor's cell changed its look
    bool blinkTurn = false;   // and / or only the blinking cells did
    bool Any() const { return screen || cursorTurn || blinkTurn; }
  };
  // Compares `v` with what was shown and the phases with those of `nowMs`,
  // takes both as shown and tells what changed.
  Frame Advance(const VideoState& v, uint64_t nowMs);
  // The phases of the last frame Advance gave.
  Phases Shown() const { return phases_; }
  const VideoState& ShownState() const { return shown_; }
  // Milliseconds until the cursor or blinking cells on screen next change
  // their look, at most `capMs`.
  int MsToNextPhase(uint64_t nowMs, int capMs) const;

  // For a front end whose display draws the phases (a terminal): did the
  // state change since Record took it?
  bool Changed(const VideoState& v) const;
  void Record(const VideoState& v);

  // Draw everything again at the next chance (the window was exposed, the
  // terminal resized).
  void Invalidate() { dirty_ = true; }

  // --- Frame rate -----------------------------------------------------------
  // Milliseconds until a frame may be shown (0: now).
  int MsToFrame(uint64_t nowUs) const;
  void FrameShown(uint64_t nowUs) { lastFrameUs_ = nowUs; }

  static constexpr uint64_t kChainUs = 20000;

 private:
  VideoState shown_{};
  bool dirty_ = true;
  bool blinking_ = false;
  Phases phases_;
  uint64_t lastDelayEndUs_ = 0;
  uint64_t lastFrameUs_ = 0;
};

}  // namespace platform
