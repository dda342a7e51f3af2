#include "platform/dosmem.h"

#include <cstdlib>
#include <vector>

namespace platform {

namespace {
struct Block {
  void* p;
  size_t size;
};
std::vector<Block> blocks;  // in allocation order; freed ones have p == nullptr
size_t budget = kDefaultHeapBytes;
size_t used = 0;

// Every block costs its size rounded up to 16 bytes, as DOS paragraphs did.
size_t Cost(size_t bytes) { return (bytes + 15) & ~size_t{15}; }
}  // namespace

void SetHeapSize(size_t bytes) {
  HeapRelease(0);
  budget = bytes;
}

void* HeapAlloc(size_t bytes) {
  const size_t cost = Cost(bytes == 0 ? 1 : bytes);
  if (cost < bytes || cost > budget - used) return nullptr;
  void* p = std::calloc(1, cost);
  if (!p) return nullptr;
  blocks.push_back({p, cost});
  used += cost;
  return p;
}

void HeapFree(void* block) {
  if (!block) return;
  for (size_t i = blocks.size(); i-- > 0;) {
    if (blocks[i].p == block) {
      std::free(block);
      used -= blocks[i].size;
      blocks[i].p = nullptr;
      break;
    }
  }
}

HeapMark HeapGetMark() { return blocks.size(); }

void HeapRelease(HeapMark mark) {
  while (blocks.size() > mark) {
    if (blocks.back().p) {
      std::free(blocks.back().p);
      used -= blocks.back().size;
    }
    blocks.pop_back();
  }
}

size_t HeapMaxAvail() { return budget - used; }
size_t HeapUsed() { return used; }

}  // namespace platform
