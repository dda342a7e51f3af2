#include "exercises/text_block.h"

#include <algorithm>
#include <cstring>

#include "rules/task_rules.h"
#include "screen/toolkit.h"

namespace {
constexpr size_t kMaxChars = task_rules::kMaxText;  // what byte 0 can count
}  // namespace

uint8_t* StoreText(std::string_view text, size_t capacity) {
  capacity = std::min(capacity, kMaxChars);
  auto* block = static_cast<uint8_t*>(AllocOrDie(static_cast<uint32_t>(capacity + 1)));
  SetBlockText(block, capacity, text);
  return block;
}

void SetBlockText(uint8_t* block, size_t capacity, std::string_view text) {
  if (!block) return;
  const size_t n = std::min({text.size(), capacity, kMaxChars});
  block[0] = static_cast<uint8_t>(n);
  std::memcpy(block + 1, text.data(), n);
}

std::string_view BlockText(const uint8_t* block) {
  if (!block) return {};
  return {reinterpret_cast<const char*>(block + 1), block[0]};
}
