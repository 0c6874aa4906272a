#include "Platform/MemoryPolicy.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace platform {

void adviseHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto from = reinterpret_cast<std::uintptr_t>(p);
  if (p == nullptr || bytes < kHugePageBytes || from > UINTPTR_MAX - bytes) return;
  const std::uintptr_t first = (from + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (from + bytes) & ~(kHugePageBytes - 1);
  if (first >= last) return;
  // Advice that the system declines (no huge page support, an old kernel) changes nothing.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void keepFreedArraysForReuse() {
  // glibc's largest threshold for serving requests from the heap; above it every array is mapped
  // on its own, and its pages go back to the system when it is freed.
  (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
  (void)mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void releaseFreedMemory() { (void)malloc_trim(0); }

}  // namespace platform
