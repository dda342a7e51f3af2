// The heap the programs allocate from: a fixed budget standing in for the DOS
// memory of the original machine. Blocks are freed one by one (HeapFree) or in
// nested scopes (HeapRelease frees every block allocated after the mark).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

using HeapMark = size_t;

constexpr size_t kDefaultHeapBytes = 450 * 1024;
void SetHeapSize(size_t bytes);   // frees every block and sets the budget
void* HeapAlloc(size_t bytes);    // zero-filled; nullptr when the budget cannot hold it
void HeapFree(void* block);       // one block; nullptr is ignored
HeapMark HeapGetMark();
void HeapRelease(HeapMark mark);  // frees every block allocated after the mark
size_t HeapMaxAvail();            // the largest block that can still be allocated
size_t HeapUsed();

}  // namespace platform
