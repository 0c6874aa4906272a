#include "Platform/HugePages.hpp"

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

}  // namespace platform
