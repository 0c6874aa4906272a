/*
 * Checks the zolvec reductions and linear regression for float and double. Each reduction is
 * wrapped in a Reduction and run from a table by runCases, which uses a tolerance scaled to the
 * expected value and checks NaN and infinite expectations by kind. Other tests read operands
 * through StridedOperand views. Under throwing preconditions, they also check that an over-wide
 * stride and unequal regression counts stop.
 */
#include "Zolvec/Statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/StridedOperand.hpp"

namespace {

template <class T>
class StatisticsTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(StatisticsTest, ElementTypes);

template <class T>
using Reduction = std::function<T(const std::vector<T>&)>;

template <class T>
struct ReductionCase {
  const char* name;
  Reduction<T> fn;
  std::vector<T> x;
  T want;  // NaN: expect NaN
};

template <class T>
void runCases(const std::vector<ReductionCase<T>>& cases) {
  const T eps = std::numeric_limits<T>::epsilon();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + ::testing::PrintToString(c.x));
    const T got = c.fn(c.x);
    // The tolerance 4 * eps * |want| is relative, so a want of 0 (the sums of an empty operand, or
    // the std of a constant) demands exactly 0. A distance test cannot pass for NaN or infinity,
    // so those are checked by kind and by equality.
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(got)) << got;
    else if (std::isinf(c.want))
      EXPECT_EQ(got, c.want);
    else
      EXPECT_NEAR(got, c.want, 4 * eps * std::fabs(c.want));
  }
}

TYPED_TEST(StatisticsTest, Reductions) {
  using T = TypeParam;
  using V = std::vector<T>;
  const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
  const Reduction<T> sum = [](const V& x) { return zolvec::sum(x); };
  const Reduction<T> asum = [](const V& x) { return zolvec::asum(x); };
  const Reduction<T> sumsq = [](const V& x) { return zolvec::sumsq(x); };
  const Reduction<T> max = [](const V& x) { return zolvec::max(x); };
  const Reduction<T> min = [](const V& x) { return zolvec::min(x); };
  const Reduction<T> mean = [](const V& x) { return zolvec::mean(x); };
  const Reduction<T> meamg = [](const V& x) { return zolvec::meamg(x); };
  const Reduction<T> measq = [](const V& x) { return zolvec::measq(x); };
  const Reduction<T> rmsq = [](const V& x) { return zolvec::rmsq(x); };
  const Reduction<T> stdev = [](const V& x) { return zolvec::std(x); };
  // std uses the population form: {1, 2, 3, 4} has mean 2.5 and squared deviations 2.25 + 0.25 +
  // 0.25 + 2.25 = 5, so the variance is 5 / 4 = 1.25. Empty operands give 0 for sums, -inf and inf
  // for max and min, and NaN wherever the count is divided by.
  runCases<T>({
      {"sum", sum, {1, -2, 3.5}, 2.5},
      {"asum", asum, {1, -2, 3.5}, 6.5},
      {"sumsq", sumsq, {3, -4}, 25},
      {"max", max, {1, 7, -9, 7}, 7},
      {"min", min, {1, 7, -9, 7}, -9},
      {"mean", mean, {1, 2, 3, 4}, 2.5},
      {"meamg", meamg, {1, -2, 3, -4}, 2.5},
      {"measq", measq, {1, -2, 3, -4}, 7.5},
      {"rmsq", rmsq, {3, -4}, std::sqrt(T(12.5))},
      // population form: sqrt(1.25), not sqrt(5/3)
      {"std", stdev, {1, 2, 3, 4}, std::sqrt(T(1.25))},
      {"std of a constant", stdev, {5, 5, 5}, 0},
      // NaN elements are skipped by max and min only
      {"max", max, {nan, 1, 3}, 3},
      {"min", min, {2, nan, -1}, -1},
      {"sum", sum, {1, nan}, nan},
      // empty operands
      {"sum", sum, {}, 0},
      {"asum", asum, {}, 0},
      {"sumsq", sumsq, {}, 0},
      {"max", max, {}, -inf},
      {"min", min, {}, inf},
      {"mean", mean, {}, nan},
      {"meamg", meamg, {}, nan},
      {"measq", measq, {}, nan},
      {"rmsq", rmsq, {}, nan},
      {"std", stdev, {}, nan},
  });
}

// Every reduction reads the operand at its view's stride.
TEST(Statistics, StridedOperands) {
  const std::vector<double> values{1, -2, 3, -6};
  // Each stride lends the same elements {1, -2, 3, -6} with NaN in the gaps, so a misread element
  // turns the result into NaN. For example, measq is (1 + 4 + 9 + 36) / 4 = 12.5 and std is
  // sqrt(12.5 - 1) = sqrt(11.5).
  for (std::int64_t s : {2, -1, -3}) {
    SCOPED_TRACE(s);
    const zvtest::StridedOperand<double> x(values, s);
    EXPECT_EQ(zolvec::sum(x), -4);
    EXPECT_EQ(zolvec::asum(x), 12);
    EXPECT_EQ(zolvec::sumsq(x), 50);
    EXPECT_EQ(zolvec::max(x), 3);
    EXPECT_EQ(zolvec::min(x), -6);
    EXPECT_EQ(zolvec::mean(x), -1);
    EXPECT_EQ(zolvec::meamg(x), 3);
    EXPECT_EQ(zolvec::measq(x), 12.5);
    EXPECT_EQ(zolvec::std(x), std::sqrt(11.5));
  }
  // Stride 0 keeps a single storage slot holding -2, so all three elements read -2 and asum is 6.
  EXPECT_EQ(zolvec::asum(zvtest::StridedOperand<double>({-2, -2, -2}, 0)), 6);
}

TEST(Statistics, AsumStrideBeyond32BitsStops) {
  platform::ScopedThrowingPreconditions guard;
  // The lone element stays addressable, yet a stride of 2^32 lies outside the 32-bit range, so the
  // call stops with a PreconditionFailure.
  EXPECT_THROW(zolvec::asum(zvtest::StridedOperand<double>({1}, std::int64_t{1} << 32)),
               platform::PreconditionFailure);
}

TYPED_TEST(StatisticsTest, Linregress) {
  using T = TypeParam;
  using V = std::vector<T>;
  const auto line = zolvec::linregress(V{0, 1, 2}, V{1, 3, 5});
  EXPECT_NEAR(line.slope, T(2), 8 * std::numeric_limits<T>::epsilon());
  EXPECT_NEAR(line.intercept, T(1), 8 * std::numeric_limits<T>::epsilon());
  // Means 2.5 and 0.5 give Sxy = -11 and Sxx = 5, hence slope -2.2 and intercept 0.5 + 2.2 * 2.5 =
  // 6.
  const auto falling = zolvec::linregress(V{1, 2, 3, 4}, V{4, 1, 0, -3});
  EXPECT_NEAR(falling.slope, T(-2.2), 16 * std::numeric_limits<T>::epsilon());
  EXPECT_NEAR(falling.intercept, T(6), 16 * std::numeric_limits<T>::epsilon());
  // All x equal: no line, and the result says so instead of a number.
  const auto vertical = zolvec::linregress(V{2, 2, 2}, V{1, 2, 3});
  EXPECT_FALSE(std::isfinite(vertical.slope));
  EXPECT_FALSE(std::isfinite(vertical.intercept));
}

TEST(Statistics, LinregressWithUnequalCountsStops) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(zolvec::linregress(std::vector<double>{1, 2}, std::vector<double>{1, 2, 3}),
               platform::PreconditionFailure);
}

}  // namespace
