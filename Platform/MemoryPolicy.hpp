#pragma once
// Large arrays on huge pages, and allocator settings for programs that make many of them.
//
// The first touch of every fresh 4 KiB page costs a fault of its own, and on the virtual
// machines measured one fault takes 13-18 us: a million doubles pay 25-35 ms before the
// first value is written. Where the system backs memory by 2 MiB pages
// on request (Linux transparent huge pages in "madvise" mode), one fault serves 512 pages.
//
// This is advice only: where the system declines it, or for ranges smaller than one huge
// page, nothing changes but the speed. Memory advised before its first touch is backed by
// huge pages from the start; advice on memory in use is harmless.

#include <cstddef>
#include <vector>

namespace platform {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Advises the whole huge pages that lie inside [p, p + bytes).
void adviseHugePages(void* p, std::size_t bytes);

// Room for n elements, advised, for a vector about to grow by push_back.
template <class T>
void reserveOnHugePages(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  adviseHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// Allocator settings for a program that makes and frees many arrays of millions of values, to be
// called first thing in main: arrays up to 32 MiB come from the heap instead of mappings of their
// own, and freed memory stays with the process, so that a later array reuses pages already
// faulted in instead of fresh ones. Freed memory that no later array reuses still counts in the
// process's peak memory until releaseFreedMemory() hands it back.
void keepFreedArraysForReuse();

// Gives the pages of freed memory back to the system, for a program that is done with one set of
// large arrays before it makes the next: the peak memory is then that of the larger set.
void releaseFreedMemory();

}  // namespace platform
