#include "platform/dosmem.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

namespace {
struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};
struct Block {
  std::unique_ptr<void, FreeBlock> p;  // nullptr once freed
  size_t cost;
};
std::vector<Block> blocks;  // in allocation order; they own their memory
size_t budget = kDefaultHeapBytes;
size_t used = 0;

// Every block costs its size rounded up to 16 bytes, as DOS paragraphs did. The
// memory itself has the exact size asked for, so that a sanitizer sees a write
// past its end.
size_t Cost(size_t bytes) {
  return (bytes + 15) & ~size_t{15};
}
}  // namespace

void SetHeapSize(size_t bytes) {
  HeapRelease(0);
  budget = bytes;
}

void* HeapAlloc(size_t bytes) {
  const size_t size = bytes == 0 ? 1 : bytes;
  const size_t cost = Cost(size);
  if (cost < size || cost > budget - used) return nullptr;
  void* p = std::calloc(1, size);
  if (!p) return nullptr;
  blocks.push_back({std::unique_ptr<void, FreeBlock>(p), cost});
  used += cost;
  return p;
}

void HeapFree(void* block) {
  if (!block) return;
  for (size_t i = blocks.size(); i-- > 0;) {
    if (blocks[i].p.get() == block) {
      blocks[i].p.reset();
      used -= blocks[i].cost;
      break;
    }
  }
}

HeapMark HeapGetMark() {
  return blocks.size();
}

void HeapRelease(HeapMark mark) {
  while (blocks.size() > mark) {
    if (blocks.back().p) used -= blocks.back().cost;
    blocks.pop_back();
  }
}

size_t HeapMaxAvail() {
  return budget - used;
}
size_t HeapUsed() {
  return used;
}

}  // namespace platform
