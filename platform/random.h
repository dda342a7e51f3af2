// The pseudo-random generator the exercises draw their shuffles from.
#pragma once
#include <cstdint>

namespace platform {

void Randomize();  // seed from the time of day, or from --seed N
void SeedRandom(uint64_t seed);
int RandomInt(int n);  // uniform in 0 .. n-1; 0 when n <= 0

}  // namespace platform
