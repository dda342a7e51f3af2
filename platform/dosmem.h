// The heap the programs allocate from: a fixed budget standing in for the DOS
// memory of the original machine. Each block is charged its size rounded up to
// 16 bytes, but has exactly the size asked for. Blocks are freed one by one
// (HeapFree) or in nested scopes (HeapRelease frees every block allocated after
// the mark, HeapScope does so when it goes out of scope); the heap owns them, so
// whatever is left is freed at the program's end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

using HeapMark = size_t;

constexpr size_t kDefaultHeapBytes = 450 * 1024;
void SetHeapSize(size_t bytes);  // frees every block and sets the budget
void* HeapAlloc(size_t bytes);   // zero-filled; nullptr when the budget cannot hold it
void HeapFree(void* block);      // one block; nullptr is ignored
HeapMark HeapGetMark();
void HeapRelease(HeapMark mark);  // frees every block allocated after the mark
size_t HeapMaxAvail();            // the largest block that can still be allocated
size_t HeapUsed();

// A heap scope: every block allocated while it lives is freed when it ends (at
// the end of its C++ scope, or earlier by End). Moving it hands the scope on;
// the scope moved from ends nothing.
class HeapScope {
 public:
  HeapScope() : mark_(HeapGetMark()) {}
  ~HeapScope() { End(); }
  HeapScope(HeapScope&& other) noexcept : mark_(other.mark_), open_(other.open_) {
    other.open_ = false;
  }
  HeapScope(const HeapScope&) = delete;
  HeapScope& operator=(const HeapScope&) = delete;
  HeapScope& operator=(HeapScope&&) = delete;
  void End() {
    if (open_) HeapRelease(mark_);
    open_ = false;
  }

 private:
  HeapMark mark_;
  bool open_ = true;
};

}  // namespace platform
