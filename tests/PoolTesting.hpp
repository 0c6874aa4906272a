#pragma once
// For tests of the pool of worker threads and of its users: the count of the process's threads,
// a run that exits with whether it made any, and an input file of a few tones.

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testpool {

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
