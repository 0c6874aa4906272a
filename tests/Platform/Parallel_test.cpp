// The pool of worker threads: every index exactly once, exceptions handed to the caller,
// nested and concurrent calls; the pool made only by a call that hands work to other threads.
#include "Platform/Parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "PoolTesting.hpp"

namespace {

// Calls of more than one index run on the pool (where there is more than one CPU), as the long
// inputs of the programs do.
class Parallel : public testing::Test {};

TEST_F(Parallel, EveryIndexRunsExactlyOnce) {
  for (std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
    std::vector<std::atomic<int>> runs(count);
    platform::parallelFor(count, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i << " of " << count;
  }
}

TEST_F(Parallel, PartsCombinedInIndexOrderGiveTheSameBitsEveryTime) {
  std::vector<double> values(100000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1.0 / static_cast<double>(i + 1);
  auto total = [&] {
    std::vector<double> parts(100);
    platform::parallelFor(parts.size(), [&](std::size_t b) {
      double s = 0.0;
      for (std::size_t i = b * 1000; i < (b + 1) * 1000; ++i) s += values[i];
      parts[b] = s;
    });
    double t = 0.0;
    for (double p : parts) t += p;
    return t;
  };
  const double first = total();
  for (int k = 0; k < 20; ++k) EXPECT_EQ(total(), first);
}

TEST_F(Parallel, TheFirstExceptionReachesTheCallerAfterEveryStartedCallReturned) {
  std::atomic<int> running{0};
  try {
    platform::parallelFor(64, [&](std::size_t i) {
      running.fetch_add(1);
      if (i == 3) {
        running.fetch_sub(1);
        throw std::runtime_error("index 3");
      }
      std::this_thread::yield();
      running.fetch_sub(1);
    });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "index 3");
  }
  EXPECT_EQ(running.load(), 0);
  // The pool serves the next call as before.
  std::atomic<int> sum{0};
  platform::parallelFor(10, [&](std::size_t i) { sum.fetch_add(static_cast<int>(i)); });
  EXPECT_EQ(sum.load(), 45);
}

TEST_F(Parallel, NestedCallsRunOnTheirOwnThreadInOrder) {
  std::vector<std::vector<std::size_t>> orders(8);
  platform::parallelFor(orders.size(), [&](std::size_t outer) {
    EXPECT_EQ(platform::parallelThreadCount(), 1u);
    const std::thread::id self = std::this_thread::get_id();
    platform::parallelFor(5, [&](std::size_t inner) {
      EXPECT_EQ(std::this_thread::get_id(), self);
      orders[outer].push_back(inner);
    });
  });
  for (const auto& order : orders) EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(platform::parallelThreadCount(), platform::availableCpuCount());
}

TEST_F(Parallel, CallsFromSeveralThreadsTakeTurns) {
  std::vector<std::thread> callers;
  std::vector<long> sums(4, 0);
  for (std::size_t c = 0; c < sums.size(); ++c) {
    callers.emplace_back([&, c] {
      for (int round = 0; round < 50; ++round) {
        std::vector<long> parts(16);
        platform::parallelFor(parts.size(), [&](std::size_t i) { parts[i] = static_cast<long>(i); });
        for (long p : parts) sums[c] += p;
      }
    });
  }
  for (std::thread& t : callers) t.join();
  for (long s : sums) EXPECT_EQ(s, 50 * 120);
}

TEST_F(Parallel, PartCountFollowsTheItemsAndTheThreadsTheCallerMayUse) {
  const std::size_t cpus = platform::availableCpuCount();
  struct Case {
    std::size_t items, minItems, parts;
  };
  const Case cases[] = {
      {0, 0, 1},                                                            // nothing to cut
      {1, 1, 1},                                                            // one item: one part
      {999, 1000, 1},                                                       // below the least worth cutting
      {1000, 1000, cpus == 1 ? 1 : std::min<std::size_t>(1000, 4 * cpus)},  // four a thread ...
      {3, 1, cpus == 1 ? 1 : std::min<std::size_t>(3, 4 * cpus)},           // ... and no more than items
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parallelPartCount(c.items, c.minItems), c.parts) << c.items << " items";
  }
  // Inside work the caller may use its own thread only.
  std::vector<std::size_t> nested(2);
  platform::parallelFor(nested.size(),
                        [&](std::size_t i) { nested[i] = platform::parallelPartCount(1000, 1); });
  EXPECT_EQ(nested, (std::vector<std::size_t>{1, 1}));
}

TEST_F(Parallel, TheCpuCountIsThatOfTheAffinityMask) {
  EXPECT_GE(platform::availableCpuCount(), 1u);
  EXPECT_LE(platform::availableCpuCount(), static_cast<std::size_t>(std::thread::hardware_concurrency()));
}

// A parallelFor of `count` indexes of `us` microseconds each whose parts, added in index order,
// must come out as on one thread; exits the process with status 2 where they do not, else 1
// when it made threads and 0 when it made none.
[[noreturn]] void exitWithThreadsMade(std::size_t count, int us) {
  const std::size_t before = testpool::threadsOfThisProcess();
  std::vector<std::size_t> parts(count, 0);
  platform::parallelFor(count, [&](std::size_t i) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
    parts[i] = i + 1;
  });
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i] != i + 1) std::exit(2);
  }
  std::exit(testpool::threadsOfThisProcess() > before ? 1 : 0);
}

// In a process of its own (the pool of this one is made): a parallelFor of one index runs on the
// calling thread and makes no thread, however long it takes; one of two indexes, however short,
// makes them where there are CPUs for them. Whether work is worth threads is its caller's choice
// (by its size), never a clock's, so this holds on a loaded machine too.
TEST(ParallelPool, IsMadeByTheFirstCallThatHandsWorkToOtherThreads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWithThreadsMade(1, 10000), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exitWithThreadsMade(2, 0), testing::ExitedWithCode(platform::availableCpuCount() > 1 ? 1 : 0),
              "");
}

}  // namespace
