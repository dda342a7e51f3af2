// Texts kept in heap blocks as the original kept its strings: byte 0 the
// length, then the characters. A block of capacity n holds n + 1 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// A new heap block of `capacity` characters (at most task_rules::kMaxText)
// holding `text`, clipped to fit.
uint8_t* StoreText(std::string_view text, size_t capacity);
// Replaces the text of a block of `capacity` characters, clipped to fit.
void SetBlockText(uint8_t* block, size_t capacity, std::string_view text);
// The text of a block; empty for no block.
std::string_view BlockText(const uint8_t* block);
