#include "platform/clock.h"

#include "platform/frontend.h"

namespace platform {

uint64_t NowMs() {
  return ActiveFrontEnd().NowMs();
}

// The PC timer runs at 1193182 / 65536 Hz, about 18.2 ticks a second.
uint32_t TimerTicks() {
  return static_cast<uint32_t>(NowMs() * 1193182ull / 65536000ull);
}

void DelayMs(unsigned ms) {
  ActiveFrontEnd().Delay(ms);
}

}  // namespace platform
