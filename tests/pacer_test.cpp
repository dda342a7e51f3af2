// The frame pacer every shown front end uses: runs of delays keep their sum,
// the cursor and blinking cells turn at the adapter's rates and only when
// they are on screen, and a change of any part of the video state is seen.
#include "platform/frontends/pacer.h"

#include <gtest/gtest.h>

#include "platform/frontends/render/render.h"
#include "platform/textmode.h"

namespace {

using platform::FramePacer;
using platform::kCols;
using platform::VideoState;
namespace render = platform::render;

VideoState Blank() {
  platform::ResetVideo();
  VideoState v = platform::Video();
  for (int i = 0; i < platform::kTextBytes; i += 2) v.text[i] = ' ', v.text[i + 1] = 0x07;
  v.cursorStart = 0x20;  // hidden
  return v;
}

TEST(FramePacer, RunOfShortDelaysKeepsItsSum) {
  FramePacer p;
  // 1000 delays of 1 ms, each begun 0.3 ms late (the time the program and the
  // front end take between them): they end 1000 ms after the first began.
  uint64_t now = 5'000'000, end = 0;
  for (int i = 0; i < 1000; ++i) {
    end = p.DelayEndUs(now, 1);
    now = end + 300;
  }
  EXPECT_EQ(end, 5'000'000u + 1'000'000u);
}

TEST(FramePacer, DelayAfterAPauseStartsAfresh) {
  FramePacer p;
  EXPECT_EQ(p.DelayEndUs(1'000'000, 10), 1'010'000u);
  // Within the chaining window of the last end: continues it.
  EXPECT_EQ(p.DelayEndUs(1'010'000 + FramePacer::kChainUs - 1, 5), 1'015'000u);
  // Later: counted from now.
  EXPECT_EQ(p.DelayEndUs(1'015'000 + FramePacer::kChainUs, 5),
            1'015'000u + FramePacer::kChainUs + 5'000);
  EXPECT_EQ(p.DelayEndUs(9'000'000, 0), 9'000'000u);
}

TEST(FramePacer, PhasesTurnAtTheAdapterRates) {
  const struct {
    uint64_t ms;
    bool cursor, blink;
  } kCases[] = {
      {0, true, true},
      {render::kCursorPhaseMs - 1, true, true},
      {render::kCursorPhaseMs, false, true},
      {2 * render::kCursorPhaseMs, true, true},
      {render::kBlinkPhaseMs, true, false},
      {2 * render::kBlinkPhaseMs - 1, true, false},
      {3 * render::kCursorPhaseMs, false, false},
      {2 * render::kBlinkPhaseMs, true, true},
  };
  for (const auto& c : kCases) {
    const FramePacer::Phases ph = FramePacer::PhasesAt(c.ms);
    EXPECT_EQ(ph.cursorShown, c.cursor) << c.ms;
    EXPECT_EQ(ph.blinkShown, c.blink) << c.ms;
  }
}

TEST(FramePacer, FirstLookAndEveryChangeDrawTheScreen) {
  FramePacer p;
  VideoState v = Blank();
  EXPECT_TRUE(p.Advance(v, 0).screen);
  EXPECT_FALSE(p.Advance(v, 1).Any());
  // Text, palette, border, cursor position, font: each is a change.
  VideoState w = v;
  w.text[kCols * 2 * 3] = 'A';
  EXPECT_TRUE(p.Advance(w, 2).screen);
  w.palette[1] = 0x3F;
  EXPECT_TRUE(p.Advance(w, 3).screen);
  w.border = 1;
  EXPECT_TRUE(p.Advance(w, 4).screen);
  w.cursorCol = 7;
  EXPECT_TRUE(p.Advance(w, 5).screen);
  w.fonts[2][100] = 0xFF;
  EXPECT_TRUE(p.Advance(w, 6).screen);
  EXPECT_FALSE(p.Advance(w, 7).Any());
  p.Invalidate();
  EXPECT_TRUE(p.Advance(w, 8).screen);
}

TEST(FramePacer, PhaseTurnsOnlyForWhatIsOnScreen) {
  FramePacer p;
  VideoState v = Blank();
  p.Advance(v, 0);
  // Hidden cursor, no blinking cells: nothing turns, nothing to wait for.
  EXPECT_FALSE(p.Advance(v, render::kBlinkPhaseMs).Any());
  EXPECT_EQ(p.MsToNextPhase(10, 1000), 1000);

  v.cursorStart = 11;  // shown
  p.Advance(v, 10);
  EXPECT_EQ(p.MsToNextPhase(10, 1000), static_cast<int>(render::kCursorPhaseMs) - 10);
  const FramePacer::Frame turn = p.Advance(v, render::kCursorPhaseMs);
  EXPECT_TRUE(turn.cursorTurn);
  EXPECT_FALSE(turn.screen);
  EXPECT_FALSE(turn.blinkTurn);
  EXPECT_FALSE(p.Shown().cursorShown);
  EXPECT_FALSE(p.Advance(v, render::kCursorPhaseMs + 1).Any());

  v.text[1] = 0x87;  // a blinking cell (blink on)
  p.Advance(v, 2 * render::kCursorPhaseMs);
  const FramePacer::Frame both = p.Advance(v, 3 * render::kCursorPhaseMs);
  EXPECT_TRUE(both.blinkTurn);
  EXPECT_TRUE(both.cursorTurn);
  v.blink = false;  // bit 7 is the bright background now: nothing blinks
  p.Advance(v, 3 * render::kCursorPhaseMs + 1);
  EXPECT_FALSE(p.Advance(v, 2 * render::kBlinkPhaseMs + 1).blinkTurn);
}

TEST(FramePacer, ChangeSeenWithoutPhasesAndFrameRateKept) {
  FramePacer p;
  VideoState v = Blank();
  EXPECT_TRUE(p.Changed(v));
  p.Record(v);
  EXPECT_FALSE(p.Changed(v));
  v.cursorRow = 4;
  EXPECT_TRUE(p.Changed(v));
  EXPECT_EQ(p.MsToFrame(1'000'000), 0);
  p.FrameShown(1'000'000);
  EXPECT_EQ(p.MsToFrame(1'000'000), static_cast<int>(platform::kFrameUs / 1000));
  EXPECT_EQ(p.MsToFrame(1'000'000 + platform::kFrameUs - 500), 1);
  EXPECT_EQ(p.MsToFrame(1'000'000 + platform::kFrameUs), 0);
}

}  // namespace
