#include "Zolvec/Power.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/StridedOperand.hpp"

namespace {

template <class T>
class PowerTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PowerTest, ElementTypes);

TYPED_TEST(PowerTest, ExponentsComeFirst) {
  using T = TypeParam;
  using V = std::vector<T>;
  EXPECT_EQ(zolvec::pow(V{2, 3}, T(2)), (V{4, 9}));
  EXPECT_EQ(zolvec::pow(V{2, 3}, V{3, 2}), (V{9, 8}));  // 3^2 and 2^3
  EXPECT_EQ(zolvec::pow(V{0.5}, V{16, 99}), (V{4}));    // a longer base array is read over x's count
  EXPECT_EQ(zolvec::pow(V{}, V{}), V{});
  EXPECT_EQ(zolvec::pow(V{}, T(2)), V{});
}

// Fewer bases than exponents would be read past the end of the bases.
TEST(Power, PreconditionStops) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(zolvec::pow(std::vector<double>{1, 2}, std::vector<double>{3}), platform::PreconditionFailure);
  const zvtest::StridedOperand<double> strided({1, 2}, 2);
  EXPECT_THROW(zolvec::pow(strided, 2.0), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::pow(std::vector<double>{1, 2}, strided), platform::PreconditionFailure);
}

}  // namespace
