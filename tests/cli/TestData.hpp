#pragma once
// Small helpers shared by the tests that run a program, in this process or as a child: a working
// folder of their own and the series texts they feed in.
//
//   std::string dir = cli::makeTemporaryFolder("kestrin-cli");   // "" when it cannot be made
//   ...
//   cli::removeFolder(dir);

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace cli {

// Whether this test program (and so the programs it runs) is built with AddressSanitizer or
// ThreadSanitizer, which reserve terabytes of address space and add shadow memory: limits on the
// address space and bounds on peak memory hold for the plain build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// A new, empty folder /tmp/<prefix>-XXXXXX; "" when it cannot be made.
inline std::string makeTemporaryFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

// Removes the folder with everything in it; a missing folder is no error.
inline void removeFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// A cosine of the given frequency (cycles per sample) and amplitude 2 around 3, on abscissae
// 0 .. n-1, one tab-separated line a sample.
inline std::string cosineSeriesText(int n, double frequency) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%d\t%.15g\n", i, 3.0 + 2.0 * std::cos(2 * M_PI * frequency * i));
    text += line;
  }
  return text;
}

// Two sines (0.2 and 0.05 radians per sample) on abscissae 0 .. n-1, written straight to a file,
// for inputs too large to hold as text first. Answers false when the file cannot be written.
inline bool writeTwoSinesSeries(const std::string& path, int n) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (int i = 0; i < n; ++i) std::fprintf(f, "%d\t%.9f\n", i, std::sin(0.2 * i) + 0.3 * std::sin(0.05 * i));
  return std::fclose(f) == 0;
}

}  // namespace cli
