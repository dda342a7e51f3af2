// Program time: the BIOS timer tick count (18.2 Hz) and the millisecond delay.
#pragma once
#include <cstdint>

namespace platform {

uint64_t NowMs();           // program time in milliseconds since start
uint32_t TimerTicks();      // the tick count at 0040:006C
void DelayMs(unsigned ms);  // waits; keys typed meanwhile go into the BIOS buffer

}  // namespace platform
