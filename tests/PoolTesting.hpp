#pragma once
// For tests of the pool of worker threads and of its users: the pool made for the tests that
// follow (it is made only for work that pays for its threads, so without this a test's small
// parallel calls would run on one thread and leave the threads' paths untried), and the count of
// the process's threads.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Parallel.hpp"

namespace testpool {

// Whether this test program is built with a sanitizer: its slowdown makes small work look worth
// threads, so that which runs make no thread holds for the plain build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSlowedBySanitizer = true;
#else
inline constexpr bool kSlowedBySanitizer = false;
#endif

// The threads of this process.
inline std::size_t threadsOfThisProcess() {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

// Makes the pool (where there is more than one CPU) with work that clearly pays for it: four
// indexes of a millisecond per CPU.
inline void makeThePool() {
  platform::parallelFor(4 * platform::availableCpuCount(), [](std::size_t) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    while (std::chrono::steady_clock::now() < until) {
    }
  });
}

// Runs `run` (which answers an exit status) and exits the process: with status 2 where `run`
// answered another status than 0, else 1 when the process has more threads than before and 0
// when it has none more. For a death test's child, whose pool is not made yet.
template <class Run>
[[noreturn]] void exitWithThreadsMadeBy(const Run& run) {
  const std::size_t before = threadsOfThisProcess();
  if (run() != 0) std::exit(2);
  std::exit(threadsOfThisProcess() > before ? 1 : 0);
}

// A file of n lines "i<TAB>value" (with `complex`, "i<TAB>re<TAB>im") of a few tones, in a new
// file under /tmp; its path ("" when it cannot be written).
inline std::string tonesFile(int n, bool complex) {
  char path[] = "/tmp/pool-testing-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  std::FILE* f = fdopen(fd, "w");
  if (f == nullptr) return "";
  for (int i = 0; i < n; ++i) {
    const double re = std::cos(0.31 * i) + 0.4 * std::cos(0.047 * i + 1.0);
    const double im = std::sin(0.31 * i) + 0.4 * std::sin(0.047 * i + 1.0);
    if (complex) {
      std::fprintf(f, "%d\t%.12g\t%.12g\n", i, re, im);
    } else {
      std::fprintf(f, "%d\t%.12g\n", i, re);
    }
  }
  return std::fclose(f) == 0 ? std::string(path) : std::string();
}

}  // namespace testpool
