// The ordered pipeline: every item worked once and handed on in order on the calling thread,
// lanes and the window kept, and the run ended where a run on one thread ends it; no thread made
// on one lane, and none at all under a limit on memory.
#include "Platform/OrderedPipeline.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Parallel.hpp"
#include "PoolTesting.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the thread busy for about `us` microseconds (a sleep would let the system run another
// item on the same CPU and hide a fault of the lanes).
void busyFor(int us) {
  const Clock::time_point until = Clock::now() + std::chrono::microseconds(us);
  while (Clock::now() < until) {
  }
}

// What one run saw: which items were worked and handed on, and whether a rule was broken.
struct Observed {
  explicit Observed(std::size_t count) : worked(count) {}
  std::vector<std::atomic<int>> worked;
  std::vector<std::size_t> handedOn;
  std::atomic<bool> laneTwiceAtOnce{false};
  std::atomic<bool> laneOutOfRange{false};
  std::atomic<bool> beyondWindow{false};
  std::atomic<bool> handedOnElsewhere{false};
  std::atomic<bool> handedBeforeWork{false};
};

// A run of `count` items on `lanes` lanes with a window of `window`: item i's work takes
// costUs(i) microseconds and leaves i in its slot of the ring, which handOn checks. `handOnAt`
// may end the run (false) or throw; `workAt` may throw. Each may be left out.
struct Plan {
  std::size_t count;
  std::size_t lanes;
  std::size_t window;
  std::function<int(std::size_t)> costUs = {};
  std::function<void(std::size_t)> workAt = {};
  std::function<bool(std::size_t)> handOnAt = {};
};

void runPlan(const Plan& plan, Observed& seen) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::size_t> ring(std::max<std::size_t>(plan.window, 1), 0);
  std::vector<std::unique_ptr<std::atomic<bool>>> laneBusy;
  for (std::size_t l = 0; l < plan.lanes; ++l) laneBusy.push_back(std::make_unique<std::atomic<bool>>(false));
  std::atomic<std::size_t> handed{0};
  platform::orderedPipeline(
      plan.count, plan.lanes, plan.window,
      [&](std::size_t i, std::size_t lane) {
        if (lane >= plan.lanes) {
          seen.laneOutOfRange = true;
          return;
        }
        if (laneBusy[lane]->exchange(true)) seen.laneTwiceAtOnce = true;
        if (i >= handed.load() + plan.window) seen.beyondWindow = true;
        seen.worked[i].fetch_add(1);
        if (plan.costUs) busyFor(plan.costUs(i));
        ring[i % ring.size()] = i + 1;
        laneBusy[lane]->store(false);
        if (plan.workAt) plan.workAt(i);
      },
      [&](std::size_t i) {
        if (std::this_thread::get_id() != caller) seen.handedOnElsewhere = true;
        if (ring[i % ring.size()] != i + 1) seen.handedBeforeWork = true;
        seen.handedOn.push_back(i);
        const bool goOn = plan.handOnAt ? plan.handOnAt(i) : true;
        handed.store(i + 1);
        return goOn;
      });
}

void expectRulesKept(const Observed& seen) {
  EXPECT_FALSE(seen.laneTwiceAtOnce) << "two items at once on one lane";
  EXPECT_FALSE(seen.laneOutOfRange) << "a lane beyond the lanes asked for";
  EXPECT_FALSE(seen.beyondWindow) << "an item started before the one a window before it was handed on";
  EXPECT_FALSE(seen.handedOnElsewhere) << "an item handed on off the calling thread";
  EXPECT_FALSE(seen.handedBeforeWork) << "an item handed on before its work was done";
}

std::vector<std::size_t> firstItems(std::size_t count) {
  std::vector<std::size_t> items(count);
  for (std::size_t i = 0; i < count; ++i) items[i] = i;
  return items;
}

// Runs on several lanes hand their items to the pool's threads (where there is more than one
// CPU), as the long inputs of the programs do.
class OrderedPipeline : public testing::Test {};

TEST_F(OrderedPipeline, EveryItemIsWorkedOnceAndHandedOnInOrder) {
  struct Case {
    const char* why;
    Plan plan;
  };
  const Case cases[] = {
      {"no item", {0, 4, 8}},
      {"one item", {1, 4, 8}},
      {"one lane: all on the calling thread", {50, 1, 1, [](std::size_t) { return 20; }}},
      {"a window of one item", {300, 4, 1, [](std::size_t) { return 10; }}},
      {"items of a few microseconds, taken in batches", {200000, 8, 1024}},
      {"items of 20 us, a window of four a lane", {2000, 4, 16, [](std::size_t) { return 20; }}},
      {"long items, fewer than the lanes", {3, 8, 32, [](std::size_t) { return 2000; }}},
      {"every tenth item long: the short ones behind it wait in the window",
       {3000, 8, 64, [](std::size_t i) { return i % 10 == 0 ? 200 : 2; }}},
      {"more lanes than CPUs", {500, 64, 256, [](std::size_t) { return 10; }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Observed seen(c.plan.count);
    runPlan(c.plan, seen);
    expectRulesKept(seen);
    for (std::size_t i = 0; i < c.plan.count; ++i) ASSERT_EQ(seen.worked[i].load(), 1) << "item " << i;
    EXPECT_EQ(seen.handedOn, firstItems(c.plan.count));
  }
}

TEST_F(OrderedPipeline, TheRunEndsWhereOneThreadEndsIt) {
  // Items of 30 us on every lane, so that later items are under way when the run ends.
  const auto cost = [](std::size_t) { return 30; };
  struct Case {
    const char* why;
    Plan plan;
    std::size_t handedOn;   // items handed on
    const char* exception;  // what() of the exception that reaches the caller; nullptr: none
  };
  const Case cases[] = {
      {"a hand-on that answers false",
       {400, 8, 64, cost, {}, [](std::size_t i) { return i != 150; }},
       151,
       nullptr},
      {"a hand-on that answers false at the first item",
       {400, 8, 64, cost, {}, [](std::size_t) { return false; }},
       1,
       nullptr},
      {"the work of an item throws",
       {400, 8, 64, cost,
        [](std::size_t i) {
          if (i == 200) throw std::runtime_error("work 200");
        }},
       200,
       "work 200"},
      {"a slow item throws after a later one threw: the earlier one is the one of the run",
       {400, 8, 64, [](std::size_t i) { return i == 100 ? 5000 : 30; },
        [](std::size_t i) {
          if (i == 100) throw std::runtime_error("work 100");
          if (i == 103) throw std::runtime_error("work 103");
        }},
       100,
       "work 100"},
      {"a hand-on throws",
       {400,
        8,
        64,
        cost,
        {},
        [](std::size_t i) {
          if (i == 250) throw std::runtime_error("hand-on 250");
          return true;
        }},
       251,
       "hand-on 250"},
      {"the work of the last item throws",
       {400, 8, 64, cost,
        [](std::size_t i) {
          if (i == 399) throw std::runtime_error("work 399");
        }},
       399,
       "work 399"},
      {"on one lane, the work of an item throws",
       {50, 1, 1, cost,
        [](std::size_t i) {
          if (i == 20) throw std::runtime_error("work 20");
        }},
       20,
       "work 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Observed seen(c.plan.count);
    std::string caught;
    try {
      runPlan(c.plan, seen);
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    EXPECT_EQ(caught, c.exception ? c.exception : "");
    expectRulesKept(seen);
    EXPECT_EQ(seen.handedOn, firstItems(c.handedOn));
    // Every item handed on, and the one where the run ended, was worked once; no item twice.
    for (std::size_t i = 0; i < c.plan.count; ++i) {
      ASSERT_LE(seen.worked[i].load(), 1) << "item " << i;
      if (i < c.handedOn) {
        ASSERT_EQ(seen.worked[i].load(), 1) << "item " << i;
      }
    }
  }
  // The pool serves the next calls as before.
  Observed seen(1000);
  runPlan({1000, 8, 64, [](std::size_t) { return 5; }}, seen);
  EXPECT_EQ(seen.handedOn, firstItems(1000));
  std::atomic<int> sum{0};
  platform::parallelFor(10, [&](std::size_t i) { sum.fetch_add(static_cast<int>(i)); });
  EXPECT_EQ(sum.load(), 45);
}

TEST_F(OrderedPipeline, WorkOnSeveralLanesRunsItsParallelForOnItsOwnThread) {
  // On several lanes a nested parallelFor keeps to the lane's thread; on one lane, the work may
  // use every CPU.
  std::atomic<bool> nestedElsewhere{false};
  std::atomic<bool> wrongThreadCount{false};
  const auto work = [&](std::size_t expectedThreads) {
    return [&, expectedThreads](std::size_t, std::size_t) {
      if (platform::parallelThreadCount() != expectedThreads) wrongThreadCount = true;
      const std::thread::id self = std::this_thread::get_id();
      platform::parallelFor(4, [&](std::size_t) {
        if (expectedThreads == 1 && std::this_thread::get_id() != self) nestedElsewhere = true;
      });
      busyFor(50);
    };
  };
  platform::orderedPipeline(200, 4, 16, work(1), [&](std::size_t) {
    if (platform::parallelThreadCount() != 1) wrongThreadCount = true;
    return true;
  });
  EXPECT_FALSE(nestedElsewhere);
  EXPECT_FALSE(wrongThreadCount);
  platform::orderedPipeline(5, 1, 1, work(platform::availableCpuCount()), [](std::size_t) { return true; });
  EXPECT_FALSE(wrongThreadCount);
  EXPECT_EQ(platform::parallelThreadCount(), platform::availableCpuCount());
}

TEST_F(OrderedPipeline, ANestedRunKeepsToItsThreadInOrder) {
  // A pipeline called from the work of a pipeline on several lanes, from its hand-on, or from a
  // parallelFor's work: its items are worked and handed on there, one after the other, and what it
  // throws reaches that caller.
  std::atomic<bool> broken{false};
  const auto nested = [&broken] {
    const std::thread::id self = std::this_thread::get_id();
    std::vector<std::size_t> order;
    platform::orderedPipeline(
        20, 8, 8,
        [&](std::size_t i, std::size_t lane) {
          if (lane != 0 || std::this_thread::get_id() != self || order.size() != i) broken = true;
          busyFor(5);
        },
        [&](std::size_t i) {
          order.push_back(i);
          return true;
        });
    if (order != firstItems(20)) broken = true;
    try {
      platform::orderedPipeline(
          5, 8, 8,
          [](std::size_t i, std::size_t) {
            if (i == 3) throw std::runtime_error("nested 3");
          },
          [](std::size_t) { return true; });
      broken = true;
    } catch (const std::runtime_error&) {
    }
  };
  platform::orderedPipeline(
      64, 4, 16, [&](std::size_t, std::size_t) { nested(); },
      [&](std::size_t) {
        nested();
        return true;
      });
  platform::parallelFor(16, [&](std::size_t) { nested(); });
  EXPECT_FALSE(broken);
}

// A run of `count` items of `us` microseconds each on up to `lanes` lanes; exits the process with
// status 2 where the items were not handed on once each in order, else 1 when it made threads
// and 0 when it made none.
[[noreturn]] void exitWithThreadsMade(std::size_t count, std::size_t lanes, int us) {
  const std::size_t before = testpool::threadsOfThisProcess();
  Observed seen(count);
  runPlan({count, lanes, 64, [us](std::size_t) { return us; }}, seen);
  if (seen.handedOn != firstItems(count)) std::exit(2);
  std::exit(testpool::threadsOfThisProcess() > before ? 1 : 0);
}

// In a process of its own (the pool of this one is made): a run on one lane, or of one item,
// makes no thread, however long its items take; one of two items on two lanes, however short,
// makes them where there are CPUs for them. Whether items are worth threads is the caller's
// choice of lanes, never a clock's, so this holds on a loaded machine too.
TEST(OrderedPipelinePool, IsMadeByTheFirstRunOnSeveralLanes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWithThreadsMade(20, 1, 1000), testing::ExitedWithCode(0), "") << "one lane";
  EXPECT_EXIT(exitWithThreadsMade(1, 8, 10000), testing::ExitedWithCode(0), "") << "one item";
  EXPECT_EXIT(exitWithThreadsMade(2, 2, 0),
              testing::ExitedWithCode(platform::availableCpuCount() > 1 ? 1 : 0), "")
      << "two items on two lanes";
}

// With a finite limit on `resource` (as large as a limit can be, so that nothing else notices
// it), the run of exitWithThreadsMade.
[[noreturn]] void exitWithThreadsMadeUnderLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) std::exit(100);
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? RLIM_INFINITY - 1 : limit.rlim_max;
  if (setrlimit(resource, &limit) != 0) std::exit(101);
  exitWithThreadsMade(100, 8, 0);
}

// Under a limit on the address space or on the data segment every thread's stack and memory
// arena count against it: a run that fits it on one CPU must fit it on any number, so the
// process works on one thread whatever the limit.
TEST(OrderedPipelinePool, AMemoryLimitLeavesOneThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWithThreadsMadeUnderLimit(RLIMIT_AS), testing::ExitedWithCode(0), "") << "address space";
  EXPECT_EXIT(exitWithThreadsMadeUnderLimit(RLIMIT_DATA), testing::ExitedWithCode(0), "") << "data segment";
}

}  // namespace
