/*
 * Typed tests of zolvec::polyval for float and double. The coefficients are ordered highest power
 * first, and the result holds one value per point. An empty coefficient list throws.
 */
#include "Zolvec/Ext/Power2.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

// An empty fixture, used only to carry the element type.
template <class T>
class Power2Test : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Power2Test, ElementTypes);

TYPED_TEST(Power2Test, PolyvalHighestPowerFirst) {
  using T = TypeParam;
  using V = std::vector<T>;
  // 2x^2 + 3x + 1 at 0, 1 and 2 gives 1, 6 and 15 (8 + 6 + 1).
  EXPECT_EQ(zolvec::polyval(V{2, 3, 1}, V{0, 1, 2}), (V{1, 6, 15}));
  // A single coefficient is a constant at every point.
  EXPECT_EQ(zolvec::polyval(V{5}, V{-3, 0, 7}), (V{5, 5, 5}));
  EXPECT_EQ(zolvec::polyval(V{2, 3, 1}, V{}), V{});
  // A degree-5 polynomial against a plain evaluation of the powers.
  const V c{T(0.5), -1, 2, T(-0.25), 3, 1};
  const T x = T(1.3);
  T want = 0;
  for (std::size_t k = 0; k < c.size(); ++k) want += c[k] * std::pow(x, T(c.size() - 1 - k));
  // Allowed error is 32 epsilon of T relative to |want|.
  EXPECT_NEAR(zolvec::polyval(c, V{x})[0], want, 32 * std::numeric_limits<T>::epsilon() * std::fabs(want));
}

TEST(Power2, NoCoefficientsStop) {
  platform::ScopedThrowingPreconditions guard;
  // No coefficients throws even with no points to evaluate.
  EXPECT_THROW(zolvec::polyval(std::vector<double>{}, std::vector<double>{1}), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::polyval(std::vector<float>{}, std::vector<float>{}), platform::PreconditionFailure);
}

}  // namespace
