/*
 * Checks the extra arithmetic routines in zolvec's Ext header with worked float and double values,
 * empty inputs and an amplitude that does not overflow. It also checks the length rule: later
 * arguments may be longer than the first, but not shorter.
 */
#include "Zolvec/Ext/Arithmetic2.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

template <class T>
class Arithmetic2Test : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Arithmetic2Test, ElementTypes);

TYPED_TEST(Arithmetic2Test, Examples) {
  using T = TypeParam;
  using V = std::vector<T>;
  EXPECT_EQ(zolvec::vsadd(V{1, 2}, T(-1.5)), (V{-0.5, 0.5}));
  EXPECT_EQ(zolvec::vsmul(V{1, 2}, T(-2)), (V{-2, -4}));
  EXPECT_EQ(zolvec::svesq(V{3, 4}), T(25));
  EXPECT_EQ(zolvec::sqr(V{-3, 0.5}), (V{9, 0.25}));
  // amp is the Euclidean length of each pair: sqrt(9 + 16) = 5 and sqrt(0 + 4) = 2.
  EXPECT_EQ(zolvec::amp(V{3, 0}, V{4, -2}), (V{5, 2}));
  // submul computes (a - b) * c: (5 - 2) * 2 = 6 and (1 - 3) * 10 = -20.
  EXPECT_EQ(zolvec::submul(V{5, 1}, V{2, 3}, V{2, 10}), (V{6, -20}));
  // Later arguments longer than the first are read over the first one's length.
  EXPECT_EQ(zolvec::amp(V{3}, V{4, 99}), (V{5}));
  EXPECT_EQ(zolvec::submul(V{5}, V{2, 99}, V{2, 99}), (V{6}));
}

TYPED_TEST(Arithmetic2Test, EmptyArguments) {
  using T = TypeParam;
  using V = std::vector<T>;
  EXPECT_EQ(zolvec::vsadd(V{}, T(1)), V{});
  EXPECT_EQ(zolvec::vsmul(V{}, T(1)), V{});
  EXPECT_EQ(zolvec::svesq(V{}), T(0));
  EXPECT_EQ(zolvec::sqr(V{}), V{});
  EXPECT_EQ(zolvec::amp(V{}, V{}), V{});
  EXPECT_EQ(zolvec::submul(V{}, V{}, V{}), V{});
}

TYPED_TEST(Arithmetic2Test, AmpDoesNotOverflowOnLargeParts) {
  using T = TypeParam;
  // Squaring big directly would overflow. The exact result is sqrt(big^2 + (big/2)^2) = big *
  // sqrt(1.25), and the tolerance scales with big.
  const T big = std::numeric_limits<T>::max() / 2;
  const std::vector<T> r = zolvec::amp(std::vector<T>{big}, std::vector<T>{big / 2});
  EXPECT_TRUE(std::isfinite(r[0]));
  EXPECT_NEAR(r[0], big * std::sqrt(T(1.25)), 4 * std::numeric_limits<T>::epsilon() * big);
}

// A later argument shorter than the first would be read past its end.
TEST(Arithmetic2, ShorterLaterArgumentStops) {
  platform::ScopedThrowingPreconditions guard;
  const std::vector<double> two{1, 2}, one{1};
  // The second and third arguments are each checked, and so is the float overload.
  EXPECT_THROW(zolvec::amp(two, one), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::submul(two, one, two), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::submul(two, two, one), platform::PreconditionFailure);
  const std::vector<float> f2{1, 2}, f1{1};
  EXPECT_THROW(zolvec::submul(f2, f2, f1), platform::PreconditionFailure);
}

}  // namespace
