/*
 * Checks the element-wise math kernels in platform against the matching <cmath> functions, once
 * for float and once for double. Each kernel takes its output array first, then its input arrays,
 * then a 32-bit count. The tests compare results exactly, check that nothing is written beyond the
 * count, and check that in-place calls give the same results. They also pin down operand order in
 * the two-input kernels and the precondition on a negative count.
 */
#include "Platform/ElementFunctions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

// The fixture is empty; TYPED_TEST_SUITE makes each TYPED_TEST below run once with TypeParam =
// float and once with double.
template <class T>
class ElementFunctionsTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ElementFunctionsTest, ElementTypes);

template <class T>
bool sameValue(T a, T b) {
  // NaN never equals itself, so two NaNs count as the same result; otherwise equality is exact,
  // and 0 and -0 also count as equal.
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Every one-operand function against <cmath>, including arguments outside the domain,
// and its exact in-place use.
TYPED_TEST(ElementFunctionsTest, OneOperandFunctionsMatchCmath) {
  using T = TypeParam;
  using Kernel = void (*)(T*, const T*, std::int32_t);
  // Pairs a kernel with its scalar reference; the capture-free lambdas in the table convert to the
  // plain function pointer `reference`.
  struct Case {
    const char* name;
    Kernel kernel;
    T (*reference)(T);
  };
  const Case cases[] = {
      {"exp", platform::vexp<T>, [](T x) { return std::exp(x); }},
      {"exp2", platform::vexp2<T>, [](T x) { return std::exp2(x); }},
      {"log", platform::vlog<T>, [](T x) { return std::log(x); }},
      {"log2", platform::vlog2<T>, [](T x) { return std::log2(x); }},
      {"log10", platform::vlog10<T>, [](T x) { return std::log10(x); }},
      {"logb", platform::vlogb<T>, [](T x) { return std::logb(x); }},
      {"sqrt", platform::vsqrt<T>, [](T x) { return std::sqrt(x); }},
      {"sin", platform::vsin<T>, [](T x) { return std::sin(x); }},
      {"cos", platform::vcos<T>, [](T x) { return std::cos(x); }},
      {"tan", platform::vtan<T>, [](T x) { return std::tan(x); }},
      {"asin", platform::vasin<T>, [](T x) { return std::asin(x); }},
      {"acos", platform::vacos<T>, [](T x) { return std::acos(x); }},
      {"atan", platform::vatan<T>, [](T x) { return std::atan(x); }},
  };
  // Includes arguments outside some domains: log of -1 and -1e-3 gives NaN, asin(2) gives NaN, and
  // infinity and NaN go through every function.
  const std::vector<T> x{0, T(0.5), -1, 2, 8, T(1e3), T(-1e-3), std::numeric_limits<T>::infinity(), NAN};
  const auto n = static_cast<std::int32_t>(x.size());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Holds one extra slot preset to -7, so a kernel that writes past n changes it.
    std::vector<T> out(x.size() + 1, T(-7));
    k.kernel(out.data(), x.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_TRUE(sameValue(out[i], k.reference(x[i]))) << "x=" << x[i];
    EXPECT_EQ(out.back(), T(-7));  // nothing beyond n
    std::vector<T> inPlace = x;
    // Input and output alias here, and the results must still match the separate-buffer run
    // element by element.
    k.kernel(inPlace.data(), inPlace.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(sameValue(inPlace[i], out[i]));
  }
}

TYPED_TEST(ElementFunctionsTest, SinCosGivesSinesFirst) {
  using T = TypeParam;
  const std::vector<T> x{0, T(0.3), -2, T(1e4)};
  std::vector<T> s(4), c(4);
  // Sines go to the first array and cosines to the second; at x = 0 a swap would show sin as 1 and
  // cos as 0.
  platform::vsincos(s.data(), c.data(), x.data(), 4);
  EXPECT_EQ(s[0], T(0));
  EXPECT_EQ(c[0], T(1));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i], std::sin(x[i]));
    EXPECT_EQ(c[i], std::cos(x[i]));
  }
}

// The operand order of the two-operand functions: ordinates before abscissas,
// exponents before bases, dividend before divisor.
TYPED_TEST(ElementFunctionsTest, TwoOperandOrder) {
  using T = TypeParam;
  const T pi = std::numbers::pi_v<T>;
  std::vector<T> out(2);
  const std::vector<T> y{1, 0}, x{-1, -1};
  // With y before x, atan2(1, -1) = 3π/4; swapped operands would give atan2(-1, 1) = -π/4.
  platform::vatan2(out.data(), y.data(), x.data(), 2);
  EXPECT_NEAR(out[0], 3 * pi / 4, 2 * std::numeric_limits<T>::epsilon());
  EXPECT_EQ(out[1], pi);

  const std::vector<T> exponents{3, 2}, bases{2, 3};
  // With exponents first, the results are 2^3 = 8 and 3^2 = 9; swapped operands would give 9 and
  // 8.
  platform::vpow(out.data(), exponents.data(), bases.data(), 2);
  EXPECT_EQ(out, (std::vector<T>{8, 9}));

  const std::vector<T> a{-7, 7}, b{3, 4};
  // fmod takes the sign of the dividend: fmod(-7, 3) = -1 and fmod(7, 4) = 3.
  platform::vfmod(out.data(), a.data(), b.data(), 2);
  EXPECT_EQ(out, (std::vector<T>{-1, 3}));
  // remainder rounds the quotient to nearest: -7/3 ≈ -2.33 → -2, giving -7 + 6 = -1; 7/4 = 1.75 →
  // 2, giving 7 - 8 = -1.
  platform::vremainder(out.data(), a.data(), b.data(), 2);
  EXPECT_EQ(out, (std::vector<T>{-1, -1}));
}

TEST(ElementFunctionsPreconditions, NegativeCountStops) {
  // While the guard lives, a failed precondition throws PreconditionFailure instead of stopping
  // the process.
  platform::ScopedThrowingPreconditions guard;
  double a[1] = {1}, c[1] = {0};
  EXPECT_THROW(platform::vsin(c, a, -1), platform::PreconditionFailure);
  EXPECT_THROW(platform::vpow(c, a, a, -1), platform::PreconditionFailure);
  // Zero touches nothing.
  platform::vsin(c, a, 0);
  EXPECT_EQ(c[0], 0.0);
}

}  // namespace
