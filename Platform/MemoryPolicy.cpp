#include "Platform/MemoryPolicy.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

namespace platform {
namespace {

// The huge page of x86-64 Linux (and of aarch64 with 4 KiB pages).
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// glibc's largest threshold for serving requests from the heap; above it every array is mapped
// on its own, and its pages go back to the system when it is freed.
constexpr int kHeapArrayLimitBytes = 32 << 20;
// Freed memory at the top of the heap stays with the process up to this much.
constexpr int kKeptFreedBytes = 256 << 20;

std::size_t wholePages(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void keepFreedArraysForReuse() {
  (void)mallopt(M_MMAP_THRESHOLD, kHeapArrayLimitBytes);
  (void)mallopt(M_TRIM_THRESHOLD, kKeptFreedBytes);
}

void releaseFreedMemory() { (void)malloc_trim(0); }

void adviseLargeArray(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only the whole huge pages inside the range.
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

// Arrays of a huge page or more are mapped on their own, starting on a huge page boundary so
// that all of them can be backed by huge pages (a mapping's start is a page boundary), and
// returned to the system as soon as they are released.
bool mappedOnItsOwn(std::size_t bytes) { return bytes >= kHugePageBytes; }

void* mapLargeArray(std::size_t bytes) {
  // A size within a huge page of the largest one would wrap around when rounded up below.
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePageBytes) return nullptr;
  const std::size_t mapped = wholePages(bytes);
  // Map one huge page more than needed, then give back what lies before the first boundary
  // and after the array.
  const std::size_t span = mapped + kHugePageBytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = aligned + mapped;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  void* p = reinterpret_cast<void*>(aligned);
  adviseLargeArray(p, mapped);
  return p;
}

void unmapLargeArray(void* p, std::size_t bytes) {
  if (p != nullptr) munmap(p, wholePages(bytes));
}

}  // namespace platform
