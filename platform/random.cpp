#include "platform/random.h"

#include <ctime>

namespace platform {

namespace {
uint64_t state = 0x9E3779B97F4A7C15ull;
bool fixedSeed = false;

uint64_t Next() {  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void SeedRandom(uint64_t seed) {
  state = seed;
  fixedSeed = true;
}

void Randomize() {
  if (fixedSeed) return;  // --seed N wins over the clock
  state = static_cast<uint64_t>(std::time(nullptr));
}

int RandomInt(int n) {
  if (n <= 0) return 0;
  // Rejection keeps the draw uniform.
  const uint64_t range = static_cast<uint64_t>(n);
  const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  uint64_t v;
  do v = Next();
  while (v >= limit);
  return static_cast<int>(v % range);
}

}  // namespace platform
