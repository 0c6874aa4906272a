#include "orvane/naff_optimizer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

using orvane::Failure;
using orvane::OneDParabolicOptimization;
using orvane::parabolicOptResult;
using orvane::Success;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Records every evaluation and gives up (throws) past a cap, so that a search
// that would run on practically forever fails the test instead of hanging it.
struct Recorder {
  explicit Recorder(std::function<double(double)> fn, std::size_t maxEvaluations = 100000)
      : f(std::move(fn)), cap(maxEvaluations) {}
  std::function<double(double)> f;
  std::size_t cap;
  std::vector<double> xs;
  double operator()(double x) {
    xs.push_back(x);
    if (xs.size() > cap) throw std::runtime_error("too many evaluations");
    return f(x);
  }
};

double downwardParabola(double x) { return 5.0 - (x - 1.0) * (x - 1.0); }

void expectFailure(const parabolicOptResult& r, std::int64_t code) {
  ASSERT_TRUE(std::holds_alternative<Failure>(r));
  EXPECT_EQ(std::get<Failure>(r).code, code);
}

Success expectSuccess(const parabolicOptResult& r) {
  EXPECT_TRUE(std::holds_alternative<Success>(r));
  return std::holds_alternative<Success>(r) ? std::get<Success>(r) : Success{kNaN, kNaN};
}

TEST(OneDParabolicOptimization, DownwardParabolaFollowsTheTrialOrderAndHitsTheVertex) {
  const double dx = 0.1;
  const double x0 = 1.0 - 0.3 * dx;
  Recorder rec{downwardParabola};
  const Success s = expectSuccess(OneDParabolicOptimization(x0, dx, 0.0, 10.0, rec, 20, 1e-12, 0.0, true));

  // Start, the two uphill trials, the downhill half step, the walk step, then the vertex.
  ASSERT_GE(rec.xs.size(), 6u);
  EXPECT_EQ(rec.xs[0], x0);
  EXPECT_EQ(rec.xs[1], x0 + dx);
  EXPECT_EQ(rec.xs[2], x0 - dx);
  EXPECT_EQ(rec.xs[3], x0 + dx / 2);
  EXPECT_EQ(rec.xs[4], (x0 + dx / 2) + dx / 2);
  EXPECT_NEAR(rec.xs[5], 1.0, 1e-13);
  // Later points near the top have the same value and do not replace it.
  EXPECT_EQ(s.xBest, rec.xs[5]);
  EXPECT_EQ(s.yReturn, downwardParabola(s.xBest));
}

TEST(OneDParabolicOptimization, MinimisingFindsTheSmallestValue) {
  Recorder rec{[](double x) { return (x - 2.0) * (x - 2.0) + 1.0; }};
  const Success s =
      expectSuccess(OneDParabolicOptimization(1.5, 0.2, -10.0, 10.0, rec, 30, 1e-12, 0.0, false));
  EXPECT_NEAR(s.xBest, 2.0, 1e-12);
  EXPECT_NEAR(s.yReturn, 1.0, 1e-15);
  for (double x : rec.xs) EXPECT_GE(rec.f(x), s.yReturn);
}

TEST(OneDParabolicOptimization, ZeroCyclesWalksFromZeroWithoutEvaluatingIt) {
  // No direction search: the walk starts at 0.0 with the value 0.0 assumed, so
  // the first walk point (worse than 0 in the minimising sense) closes the
  // bracket, and the start point stays best.
  Recorder rec{[](double x) { return -(x - 0.35) * (x - 0.35); }};
  const Success s = expectSuccess(OneDParabolicOptimization(0.5, 0.1, 0.0, 1.0, rec, 0, 0.0, 0.0, true));
  EXPECT_EQ(rec.xs, (std::vector<double>{0.5, 0.1}));
  EXPECT_EQ(s.xBest, 0.5);
  EXPECT_EQ(s.yReturn, rec.f(0.5));
}

TEST(OneDParabolicOptimization, FailureCodes) {
  struct Case {
    const char* why;
    double x0, dx, lower, upper;
    std::int64_t maxCycles;
    std::function<double(double)> f;
    std::int64_t code;
    std::size_t evaluations;  // evaluations made before the failure
  };
  auto rising = [](double x) { return x; };
  const Case cases[] = {
      {"no search: start within epsilon of the assumed walk start 0.0", 1e-17, 0.1, -1, 1, 0, rising, -1, 1},
      {"first step below epsilon", 0.5, 1e-17, 0, 1, 10, rising, -1, 1},
      {"NaN start", kNaN, 0.1, 0, 1, 10, rising, -1, 1},
      {"infinite start with infinite bounds", kInf, 0.1, -kInf, kInf, 10, rising, -1, 1},
      {"NaN step", 0.5, kNaN, 0, 1, 10, rising, -1, 1},
      {"infinite step with an infinite upper bound", 0.5, kInf, 0, kInf, 10, rising, -1, 1},
      {"first step leaves the bounds", 1.0, 0.1, 0, 1, 10, rising, -2, 1},
      {"NaN bounds fail every trial point", 0.5, 0.1, kNaN, kNaN, 10, rising, -2, 1},
      {"trial point overflows to infinity inside infinite bounds", 1e308, 1e308, -kInf, kInf, 10, rising, -2,
       1},
      {"walk runs into the upper bound", 0.5, 0.1, 0, 1, 10, rising, -4, 6},
      {"walk overflows to infinity inside infinite bounds", 0.0, 1e308, -kInf, kInf, 10, rising, -4, 2},
      {"no search, walk from 0.0 runs into the bound", 0.5, 0.1, 0, 1, 0, rising, -4, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Recorder rec{c.f};
    expectFailure(OneDParabolicOptimization(c.x0, c.dx, c.lower, c.upper, rec, c.maxCycles, 0.0, 0.0, true),
                  c.code);
    EXPECT_EQ(rec.xs.size(), c.evaluations);
  }
}

TEST(OneDParabolicOptimization, NaNValuesNeverBecomeBestNorStopTheRefinement) {
  // NaN on [1.05, 1.08): the first trial and the first walk point hit it.
  Recorder rec{[](double x) { return (x >= 1.05 && x < 1.08) ? kNaN : downwardParabola(x); }};
  // With a NaN end value the huge tolerance must not end the refinement
  // before its first cycle.
  const Success s =
      expectSuccess(OneDParabolicOptimization(0.97, 0.1, 0.0, 10.0, rec, 50, 1e-9, 1e300, true));
  EXPECT_EQ(s.xBest, 0.97 + 0.05);
  EXPECT_EQ(s.yReturn, downwardParabola(0.97 + 0.05));
  // Start, 3 direction trials, 3 walk points, then at least one refinement cycle.
  EXPECT_GT(rec.xs.size(), 7u);
}

TEST(OneDParabolicOptimization, SearchesThatUsedToCreepEnd) {
  struct Case {
    const char* why;
    double x0, dx;
    std::function<double(double)> f;
    std::int64_t maxCycles;
    double dxLimit;
    double expectedX;
  };
  const Case cases[] = {
      // Every value equal: the step shrinks below epsilon; a walk with it would
      // creep by single ulps towards the bound.
      {"flat objective", 0.25, 0.01, [](double) { return kInf; }, 1000, 1e-12, 0.25},
      // With no width limit the bracket stops changing once it is as narrow as
      // the doubles allow; repeating such a cycle changes nothing.
      {"no width limit, huge cycle count", 0.97, 0.1, downwardParabola, 1000000000000, 0.0, 1.0},
      {"largest cycle count", 0.97, 0.1, downwardParabola, std::numeric_limits<std::int64_t>::max(), 0.0,
       1.0},
      {"cycle count of 2^62", 0.97, 0.1, downwardParabola, std::int64_t{1} << 62, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Recorder rec{c.f, 10000};
    try {
      const Success s = expectSuccess(
          OneDParabolicOptimization(c.x0, c.dx, 0.0, 10.0, rec, c.maxCycles, c.dxLimit, 0.0, true));
      // Near a smooth extremum the values are flat to rounding within about sqrt(eps).
      EXPECT_NEAR(s.xBest, c.expectedX, 1e-7);
    } catch (const std::runtime_error&) {
      ADD_FAILURE() << "the search did not end";
    }
  }
}

TEST(OneDParabolicOptimization, HugeCycleCountGivesTheSameResultAsAModerateOne) {
  Recorder a{downwardParabola};
  Recorder b{downwardParabola};
  const Success sa = expectSuccess(OneDParabolicOptimization(0.97, 0.1, 0.0, 10.0, a, 10000, 0.0, 0.0, true));
  const Success sb = expectSuccess(OneDParabolicOptimization(
      0.97, 0.1, 0.0, 10.0, b, std::numeric_limits<std::int64_t>::max(), 0.0, 0.0, true));
  EXPECT_EQ(sa.xBest, sb.xBest);
  EXPECT_EQ(a.xs, b.xs);
}

TEST(OneDParabolicOptimization, NegativeCycleCountStops) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(OneDParabolicOptimization(0.5, 0.1, 0.0, 1.0, downwardParabola, -1, 0.0, 0.0, true),
               platform::PreconditionFailure);
}

}  // namespace
