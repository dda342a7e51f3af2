// The key table (russ_key.tab, docs/keys.md): three planes of 256 bytes, each
// giving the character a scan code types in that plane, `~` where it types none.
#pragma once
#include <cstdint>

constexpr int kSignPlane = 0;
constexpr int kCapitalPlane = 256;
constexpr int kSmallPlane = 512;
constexpr int kKeyTableBytes = 768;
constexpr uint8_t kNoChar = 0x7E;  // `~`: the key stands for nothing in this plane
