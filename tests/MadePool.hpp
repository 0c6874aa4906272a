#pragma once
// The pool of worker threads made for the tests that follow: it is made only for work that pays
// for its threads, so without this a test's small parallel calls would run on one thread and
// leave the threads' paths untried.

#include <chrono>
#include <cstddef>

#include "Platform/Parallel.hpp"

namespace testpool {

// Makes the pool (where there is more than one CPU) with work that clearly pays for it: four
// indexes of a millisecond per CPU.
inline void makeThePool() {
  platform::parallelFor(4 * platform::availableCpuCount(), [](std::size_t) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    while (std::chrono::steady_clock::now() < until) {
    }
  });
}

}  // namespace testpool
