#pragma once
// How the programs get and give back the memory of large arrays: the one place that decides
// on huge pages, on the allocator's settings and on when memory goes back to the system.
//
// The programs make and free arrays of millions of values, and the first touch of every fresh
// page of memory costs a fault of its own. Where the system backs memory by huge pages on
// request (Linux transparent huge pages in "madvise" mode), one fault serves a whole huge page;
// this layer asks for them for large arrays. That is advice only: where the system declines
// it, or for arrays smaller than one huge page, nothing changes but the speed. Advice given
// before an array's first touch has the most effect; advice on memory in use is harmless.
// bench/README.md has the figures measured on the machines this runs on.

#include <cstddef>
#include <vector>

namespace platform {

// ---- the process ----

// Allocator settings for a program that makes and frees many large arrays, to be called first
// thing in main: arrays up to some tens of MiB come from the heap instead of mappings of their
// own, and freed memory stays with the process, so that a later array reuses pages already
// faulted in instead of fresh ones. Freed memory that no later array reuses still counts in the
// process's peak memory until releaseFreedMemory() hands it back.
void keepFreedArraysForReuse();

// Gives the pages of freed memory back to the system, for a program that is done with one set of
// large arrays before it makes the next: the peak memory is then that of the larger set.
void releaseFreedMemory();

// ---- arrays that grow ----

// Advises the memory [p, p + bytes) of a large array about to be filled.
void adviseLargeArray(void* p, std::size_t bytes);

// Room for n elements, advised, for a vector about to grow by push_back.
template <class T>
void reserveLargeArray(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  adviseLargeArray(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// ---- arrays of a fixed size, allocated by their owner ----

// Whether an array of `bytes` is mapped on its own by mapLargeArray; smaller ones are for the
// caller's usual allocator.
bool mappedOnItsOwn(std::size_t bytes);

// Memory for an array of `bytes` for which mappedOnItsOwn holds, aligned to at least a page,
// advised, and returned to the system as soon as unmapLargeArray releases it; nullptr when the
// system has none.
void* mapLargeArray(std::size_t bytes);

// Releases what mapLargeArray(bytes) gave.
void unmapLargeArray(void* p, std::size_t bytes);

}  // namespace platform
