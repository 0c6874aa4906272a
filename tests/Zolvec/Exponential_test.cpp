/*
 * Checks zolvec's element-wise exponentials and logarithms against exact values for float and
 * double. It also covers an empty input, an argument outside the domain and a rejected
 * non-contiguous operand.
 */
#include "Zolvec/Exponential.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/StridedOperand.hpp"

namespace {

template <class T>
class ExponentialTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ExponentialTest, ElementTypes);

TYPED_TEST(ExponentialTest, Examples) {
  using T = TypeParam;
  using V = std::vector<T>;
  const T inf = std::numeric_limits<T>::infinity();
  struct Case {
    const char* name;
    std::function<V(const V&)> fn;
    V x, want;
  };
  // logb returns the binary exponent as a floating value: 10 lies between 8 and 16, so it gives 3.
  // Like log, it gives minus infinity for 0.
  const Case cases[] = {
      {"exp", [](const V& x) { return zolvec::exp(x); }, {0, -inf}, {1, 0}},
      {"exp2", [](const V& x) { return zolvec::exp2(x); }, {3, -1}, {8, 0.5}},
      {"log", [](const V& x) { return zolvec::log(x); }, {1, 0}, {0, -inf}},
      {"log2", [](const V& x) { return zolvec::log2(x); }, {8, 0.25}, {3, -2}},
      {"log10", [](const V& x) { return zolvec::log10(x); }, {100, 1}, {2, 0}},
      {"logb", [](const V& x) { return zolvec::logb(x); }, {8, 0.5, 10, 0}, {3, -1, 3, -inf}},
      {"empty", [](const V& x) { return zolvec::exp(x); }, {}, {}},
      {"empty", [](const V& x) { return zolvec::logb(x); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fn(c.x), c.want);
  }
  // Outside the domain: NaN in that element, the others unaffected.
  const V r = zolvec::log(V{-1, std::exp(T(1))});
  // log of -1 is NaN, while e in the same vector still maps to 1 within two epsilon.
  EXPECT_TRUE(std::isnan(r[0]));
  EXPECT_NEAR(r[1], T(1), 2 * std::numeric_limits<T>::epsilon());
}

// A stride of -1 is not contiguous, so exp and log10 throw under the guard.
TEST(Exponential, NonContiguousOperandStops) {
  platform::ScopedThrowingPreconditions guard;
  const zvtest::StridedOperand<double> x({1, 2}, -1);
  EXPECT_THROW(zolvec::exp(x), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::log10(x), platform::PreconditionFailure);
}

}  // namespace
