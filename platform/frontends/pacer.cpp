#include "platform/frontends/pacer.h"

#include <algorithm>
#include <cstring>

#include "platform/frontends/render/render.h"

namespace platform {

uint64_t FramePacer::DelayEndUs(uint64_t nowUs, unsigned ms) {
  const bool chained = lastDelayEndUs_ != 0 && nowUs < lastDelayEndUs_ + kChainUs;
  lastDelayEndUs_ = (chained ? lastDelayEndUs_ : nowUs) + uint64_t{ms} * 1000;
  return lastDelayEndUs_;
}

FramePacer::Phases FramePacer::PhasesAt(uint64_t nowMs) {
  return {(nowMs / render::kCursorPhaseMs) % 2 == 0, (nowMs / render::kBlinkPhaseMs) % 2 == 0};
}

bool FramePacer::Changed(const VideoState& v) const {
  return dirty_ || std::memcmp(&v, &shown_, sizeof v) != 0;
}

void FramePacer::Record(const VideoState& v) {
  std::memcpy(&shown_, &v, sizeof v);
  dirty_ = false;
}

FramePacer::Frame FramePacer::Advance(const VideoState& v, uint64_t nowMs) {
  Frame f;
  f.screen = Changed(v);
  if (f.screen) blinking_ = render::HasBlinkingCells(v);
  const Phases now = PhasesAt(nowMs);
  const bool cursorOn = (v.cursorStart & 0x20) == 0;
  f.cursorTurn = !f.screen && cursorOn && now.cursorShown != phases_.cursorShown;
  f.blinkTurn = !f.screen && blinking_ && now.blinkShown != phases_.blinkShown;
  if (f.screen) Record(v);
  if (f.Any()) phases_ = now;
  return f;
}

int FramePacer::MsToNextPhase(uint64_t nowMs, int capMs) const {
  uint64_t next = nowMs + static_cast<uint64_t>(capMs);
  if ((shown_.cursorStart & 0x20) == 0)
    next = std::min(next, (nowMs / render::kCursorPhaseMs + 1) * render::kCursorPhaseMs);
  if (blinking_) next = std::min(next, (nowMs / render::kBlinkPhaseMs + 1) * render::kBlinkPhaseMs);
  return static_cast<int>(next - nowMs);
}

int FramePacer::MsToFrame(uint64_t nowUs) const {
  if (lastFrameUs_ == 0 || nowUs >= lastFrameUs_ + kFrameUs) return 0;
  return static_cast<int>((lastFrameUs_ + kFrameUs - nowUs + 999) / 1000);
}

}  // namespace platform
