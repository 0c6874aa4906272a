/*
 * Checks the zolvec element-wise trigonometric functions for float and double by exact equality
 * with the matching std functions. It also covers sincos, the argument order of atan2, empty
 * operands and the precondition stops.
 */
#include "Zolvec/Trigonometric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/StridedOperand.hpp"

namespace {

template <class T>
class TrigonometricTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(TrigonometricTest, ElementTypes);

TYPED_TEST(TrigonometricTest, AgainstCmath) {
  using T = TypeParam;
  using V = std::vector<T>;
  struct Case {
    const char* name;
    std::function<V(const V&)> fn;
    T (*reference)(T);
  };
  const Case cases[] = {
      {"sin", [](const V& x) { return zolvec::sin(x); }, [](T v) { return std::sin(v); }},
      {"cos", [](const V& x) { return zolvec::cos(x); }, [](T v) { return std::cos(v); }},
      {"tan", [](const V& x) { return zolvec::tan(x); }, [](T v) { return std::tan(v); }},
      {"asin", [](const V& x) { return zolvec::asin(x); }, [](T v) { return std::asin(v); }},
      {"acos", [](const V& x) { return zolvec::acos(x); }, [](T v) { return std::acos(v); }},
      {"atan", [](const V& x) { return zolvec::atan(x); }, [](T v) { return std::atan(v); }},
  };
  // Every input lies within [-1, 1], so asin and acos are defined for each one; each result must
  // equal the std value exactly.
  const V x{0, T(0.25), T(-0.5), 1, T(-0.999)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const V r = c.fn(x);
    ASSERT_EQ(r.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(r[i], c.reference(x[i]));
    EXPECT_TRUE(c.fn(V{}).empty());
  }
  EXPECT_TRUE(std::isnan(zolvec::asin(V{2})[0]));
}

TYPED_TEST(TrigonometricTest, SinCosAndAtan2) {
  using T = TypeParam;
  using V = std::vector<T>;
  const T pi = std::numbers::pi_v<T>;
  const auto sc = zolvec::sincos(V{0});
  EXPECT_EQ(sc.sin, V{0});
  EXPECT_EQ(sc.cos, V{1});
  // cos(pi / 2) is not exactly 0 in floating point, so the expected values are computed with std
  // rather than written as 0 and 1.
  const auto sc2 = zolvec::sincos(V{pi / 2, T(1e3)});
  EXPECT_EQ(sc2.sin, (V{std::sin(pi / 2), std::sin(T(1e3))}));
  EXPECT_EQ(sc2.cos, (V{std::cos(pi / 2), std::cos(T(1e3))}));
  const auto empty = zolvec::sincos(V{});
  EXPECT_TRUE(empty.sin.empty() && empty.cos.empty());

  // Ordinates first: the angle of (-1, 1) is 3 pi / 4 and of (-1, 0) is pi.
  const V a = zolvec::atan2(V{1, 0}, V{-1, -1});
  EXPECT_NEAR(a[0], 3 * pi / 4, 2 * std::numeric_limits<T>::epsilon());
  // atan2(0, -1) returns the rounded pi itself and is compared exactly, while 3 pi / 4 gets a
  // small tolerance.
  EXPECT_EQ(a[1], pi);
  EXPECT_TRUE(zolvec::atan2(V{}, V{}).empty());
}

TEST(Trigonometric, PreconditionStops) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(zolvec::atan2(std::vector<double>{1, 2}, std::vector<double>{1}),
               platform::PreconditionFailure);
  // A stride-2 view is not contiguous, and sin, sincos and atan2 refuse it with a
  // PreconditionFailure, just as atan2 refuses unequal counts.
  const zvtest::StridedOperand<double> strided({1, 2}, 2);
  EXPECT_THROW(zolvec::sin(strided), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::sincos(strided), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::atan2(strided, std::vector<double>{1, 2}), platform::PreconditionFailure);
}

}  // namespace
