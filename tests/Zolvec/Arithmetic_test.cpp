/*
 * Checks zolvec's element-wise arithmetic, dot products, distances, in-place forms and operators
 * against worked values for float and double. Tests that feed bad input install a
 * ScopedThrowingPreconditions guard so that a violated precondition surfaces as
 * PreconditionFailure, which EXPECT_THROW can catch. Strided operands come from
 * zvtest::StridedOperand, which holds the same logical elements at any stride, so one expected
 * result covers every stride. Other tests pin which routines accept only contiguous memory, and
 * which accept only strides that fit in 32 bits.
 */
#include "Zolvec/Arithmetic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/StridedOperand.hpp"

namespace {

using zvtest::StridedOperand;

// Typed fixture: every TYPED_TEST on it runs once with float and once with double.
template <class T>
class ArithmeticTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ArithmeticTest, ElementTypes);

TYPED_TEST(ArithmeticTest, ElementWiseExamples) {
  using T = TypeParam;
  using V = std::vector<T>;
  using Fn = std::function<V(const V&, const V&)>;
  // Each case pairs a binary routine with its inputs and expected output; wrapping the call in
  // std::function lets the overloaded routines share one table.
  struct Case {
    const char* name;
    Fn fn;
    V x, y, want;
  };
  // Worked values: fmod keeps the sign of x, so -7 mod 3 is -1, while remainder rounds 7 / 4 =
  // 1.75 to 2, giving 7 - 8 = -1. Every value here is exact in float as well as double, so
  // EXPECT_EQ needs no tolerance.
  const Case cases[] = {
      {"add",
       [](const V& x, const V& y) { return zolvec::add(x, y); },
       {1, 2, 3},
       {10, 20, 30},
       {11, 22, 33}},
      {"sub is x - y", [](const V& x, const V& y) { return zolvec::sub(x, y); }, {5, 1}, {2, 3}, {3, -2}},
      {"mul", [](const V& x, const V& y) { return zolvec::mul(x, y); }, {2, -3}, {4, 5}, {8, -15}},
      {"div is x / y", [](const V& x, const V& y) { return zolvec::div(x, y); }, {6, 8}, {3, 2}, {2, 4}},
      {"mod has the sign of x",
       [](const V& x, const V& y) { return zolvec::mod(x, y); },
       {-7, 7},
       {3, 3},
       {-1, 1}},
      {"remainder rounds the quotient",
       [](const V& x, const V& y) { return zolvec::remainder(x, y); },
       {7},
       {4},
       {-1}},
      {"empty", [](const V& x, const V& y) { return zolvec::add(x, y); }, {}, {}, {}},
      {"empty", [](const V& x, const V& y) { return zolvec::sub(x, y); }, {}, {}, {}},
      {"empty", [](const V& x, const V& y) { return zolvec::mul(x, y); }, {}, {}, {}},
      {"empty", [](const V& x, const V& y) { return zolvec::div(x, y); }, {}, {}, {}},
      {"empty", [](const V& x, const V& y) { return zolvec::mod(x, y); }, {}, {}, {}},
  };
  for (const Case& c : cases) {
    // Several cases share the name "empty" and differ only in the routine they call, so the trace
    // names the group rather than the single case.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fn(c.x, c.y), c.want);
  }
  // 2.25 has the exact root 1.5, so sqrt can be compared exactly.
  EXPECT_EQ(zolvec::sqrt(V{4, 2.25}), (V{2, 1.5}));
  EXPECT_EQ(zolvec::sqrt(V{}), V{});
  // 1*4 - 2*5 + 3*6 = 12; an empty dot product is 0.
  EXPECT_EQ(zolvec::dot(V{1, 2, 3}, V{4, -5, 6}), T(12));
  EXPECT_EQ(zolvec::dot(V{}, V{}), T(0));
  // The 3-4-5 triangle gives a distance of 5; two empty vectors are at distance 0.
  EXPECT_EQ(zolvec::dist(V{0, 0}, V{3, 4}), T(5));
  EXPECT_EQ(zolvec::dist(V{}, V{}), T(0));
}

// Operands of different lengths are rejected whichever one is longer: div takes the four-element
// vector first, all the others take it second.
TEST(Arithmetic, UnequalCountsStop) {
  platform::ScopedThrowingPreconditions guard;
  const std::vector<double> a{1, 2, 3}, b{1, 2, 3, 4};
  EXPECT_THROW(zolvec::add(a, b), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::sub(a, b), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::mul(a, b), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::div(b, a), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::mod(a, b), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::remainder(a, b), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::dot(a, b), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::dist(a, b), platform::PreconditionFailure);
}

// Two views into one array, offset by one, give the differences of consecutive squares: 4-1, 9-4,
// 16-9, 25-16. Overlapping read-only inputs are therefore accepted.
TEST(Arithmetic, SubOfOverlappingSlicesGivesDifferences) {
  const std::vector<double> a{1, 4, 9, 16, 25};
  const std::span<const double> later(a.begin() + 1, a.end()), earlier(a.begin(), a.end() - 1);
  EXPECT_EQ(zolvec::sub(later, earlier), (std::vector<double>{3, 5, 7, 9}));
}

// Operands are read at their views' strides, in any direction.
TEST(Arithmetic, StridedOperandsAreReadAtTheirStrides) {
  const std::vector<double> xs{1, 2, 3, 4}, ys{10, 20, 30, 40};
  // The nine stride pairs mix positive, negative and greater-than-one strides. Each StridedOperand
  // holds the logical elements 1..4 and 10..40 whatever its stride, so the expected results never
  // change.
  for (std::int64_t sx : {2, -1, -3})
    for (std::int64_t sy : {1, 3, -2}) {
      SCOPED_TRACE("x stride " + std::to_string(sx) + ", y stride " + std::to_string(sy));
      const StridedOperand<double> x(xs, sx), y(ys, sy);
      EXPECT_EQ(zolvec::add(x, y), (std::vector<double>{11, 22, 33, 44}));
      EXPECT_EQ(zolvec::sub(x, y), (std::vector<double>{-9, -18, -27, -36}));
      EXPECT_EQ(zolvec::mul(x, y), (std::vector<double>{10, 40, 90, 160}));
      EXPECT_EQ(zolvec::div(y, x), (std::vector<double>{10, 10, 10, 10}));
      // dot is 10 + 40 + 90 + 160 = 300, and dist squares the differences 9, 18, 27 and 36.
      EXPECT_EQ(zolvec::dot(x, y), 300.0);
      EXPECT_EQ(zolvec::dist(x, y), std::sqrt(81.0 + 324 + 729 + 1296));
    }
  // Stride 0: one element serves the whole view.
  const StridedOperand<double> same({2, 2, 2}, 0);
  // The stride-0 view reads 2 three times, so adding 1, 2, 3 gives 3, 4, 5.
  EXPECT_EQ(zolvec::add(same, std::vector<double>{1, 2, 3}), (std::vector<double>{3, 4, 5}));
}

// mod, remainder and sqrt require contiguous operands. A stride-2 view throws whether it is the
// first or the second argument, and for both the returning and the writing form of sqrt.
TEST(Arithmetic, ContiguousOnlyRoutinesStopOnOtherStrides) {
  platform::ScopedThrowingPreconditions guard;
  const StridedOperand<double> x({1, 2}, 2);
  const std::vector<double> y{1, 1};
  std::vector<double> out(2);
  EXPECT_THROW(zolvec::mod(x, y), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::remainder(y, x), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::sqrt(x), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::sqrt(x, out), platform::PreconditionFailure);
}

// A stride of 2^33 does not fit in 32 bits. add and sub reject it even for a single element, while
// mul still returns the product.
TEST(Arithmetic, StrideBeyond32BitsStopsTheBlasRoutines) {
  platform::ScopedThrowingPreconditions guard;
  const StridedOperand<double> wide({1}, std::int64_t{1} << 33);  // one element: the stride is never used
  const std::vector<double> y{1};
  EXPECT_THROW(zolvec::add(wide, y), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::sub(wide, y), platform::PreconditionFailure);
  EXPECT_EQ(zolvec::mul(wide, y), std::vector<double>{1});  // vector kernels take any stride
}

// The writing form of sqrt fills only as many leading elements as the input has and leaves the
// rest of a longer output as it was. An output shorter than the input throws.
TEST(Arithmetic, SqrtIntoWritesOnlyTheFirstElements) {
  platform::ScopedThrowingPreconditions guard;
  std::vector<double> results{-1, -1, -1, -1};
  zolvec::sqrt(std::vector<double>{9, 16}, results);
  EXPECT_EQ(results, (std::vector<double>{3, 4, -1, -1}));
  std::vector<double> shorter(1);
  EXPECT_THROW(zolvec::sqrt(std::vector<double>{9, 16}, shorter), platform::PreconditionFailure);
}

TYPED_TEST(ArithmeticTest, InPlaceForms) {
  using T = TypeParam;
  using V = std::vector<T>;
  struct Case {
    const char* name;
    std::function<void(V&)> op;
    V left, want;
  };
  // Worked values: subInPlace gives 5 - 1 = 4 and 5 - 2 = 3. The "left is right" case passes the
  // same vector as both operands, so mulInPlace squares it in place to 4, 9.
  const Case cases[] = {
      {"addInPlace array",
       [](V& l) {
         zolvec::addInPlace(l, V{1, 2});
       },
       {5, 5},
       {6, 7}},
      {"subInPlace array is left - right",
       [](V& l) {
         zolvec::subInPlace(l, V{1, 2});
       },
       {5, 5},
       {4, 3}},
      {"mulInPlace array",
       [](V& l) {
         zolvec::mulInPlace(l, V{2, 3});
       },
       {5, 5},
       {10, 15}},
      {"divInPlace array is left / right",
       [](V& l) {
         zolvec::divInPlace(l, V{3, 2});
       },
       {6, 8},
       {2, 4}},
      {"a longer right operand is read over left's count",
       [](V& l) {
         zolvec::addInPlace(l, V{1, 2, 3});
       },
       {0, 0},
       {1, 2}},
      {"addInPlace scalar", [](V& l) { zolvec::addInPlace(l, T(1.5)); }, {2, 3}, {3.5, 4.5}},
      {"subInPlace scalar", [](V& l) { zolvec::subInPlace(l, T(1.5)); }, {2, 3}, {0.5, 1.5}},
      {"mulInPlace scalar", [](V& l) { zolvec::mulInPlace(l, T(-2)); }, {2, 3}, {-4, -6}},
      {"divInPlace scalar", [](V& l) { zolvec::divInPlace(l, T(2)); }, {2, 3}, {1, 1.5}},
      {"left is right", [](V& l) { zolvec::mulInPlace(l, l); }, {2, 3}, {4, 9}},
      {"empty", [](V& l) { zolvec::subInPlace(l, V{}); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, so each one works on its own copy of the starting left operand.
    V left = c.left;
    c.op(left);
    EXPECT_EQ(left, c.want);
  }
}

// A right operand shorter than the left one would be read past its end.
TEST(Arithmetic, InPlaceWithShorterRightOperandStops) {
  platform::ScopedThrowingPreconditions guard;
  std::vector<double> left{1, 2, 3};
  const std::vector<double> right{1, 2};
  EXPECT_THROW(zolvec::addInPlace(left, right), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::subInPlace(left, right), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::mulInPlace(left, right), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::divInPlace(left, right), platform::PreconditionFailure);
  // After four rejected calls left is unchanged, so the length check runs before any element is
  // written.
  EXPECT_EQ(left, (std::vector<double>{1, 2, 3}));
}

// left holds 1, 2, 3 at stride -2. Subtracting a stride-0 view of ones gives 0, 1, 2, and halving
// gives 0, 0.5, 1, read back through at().
TEST(Arithmetic, InPlaceWritesAtTheLeftStride) {
  StridedOperand<double> left({1, 2, 3}, -2);
  zolvec::subInPlace(left, StridedOperand<double>({1, 1, 1}, 0));
  zolvec::divInPlace(left, 2.0);
  EXPECT_EQ(left.at(0), 0);
  EXPECT_EQ(left.at(1), 0.5);
  EXPECT_EQ(left.at(2), 1);
  EXPECT_TRUE(std::isnan(left.storage[1]));  // the gap stays untouched
}

// The operators in zolvec::operators mirror the named routines: vector and scalar forms of + - * /
// %, plus the compound assignments.
TEST(Arithmetic, Operators) {
  using namespace zolvec::operators;
  const std::vector<double> x{6, 8}, y{3, 2};
  EXPECT_EQ(x / 2.0, (std::vector<double>{3, 4}));
  EXPECT_EQ(x + 1.0, (std::vector<double>{7, 9}));
  EXPECT_EQ(x - 1.0, (std::vector<double>{5, 7}));
  EXPECT_EQ(x * 0.5, (std::vector<double>{3, 4}));
  // 6 mod 5 = 1 and 8 mod 5 = 3; with the vector divisors, 6 mod 3 and 8 mod 2 are both 0.
  EXPECT_EQ(x % 5.0, (std::vector<double>{1, 3}));
  EXPECT_EQ(x + y, (std::vector<double>{9, 10}));
  EXPECT_EQ(x - y, (std::vector<double>{3, 6}));
  EXPECT_EQ(x * y, (std::vector<double>{18, 16}));
  EXPECT_EQ(x / y, (std::vector<double>{2, 4}));
  EXPECT_EQ(x % y, (std::vector<double>{0, 0}));
  std::vector<double> z{5, 5};
  z -= std::vector<double>{1, 2};
  EXPECT_EQ(z, (std::vector<double>{4, 3}));
  // z is 4, 3; dividing it by itself gives 1, 1; adding 1 gives 2, 2; multiplying by 3 gives 6, 6.
  z /= std::vector<double>{4, 3};
  z += 1.0;
  z *= 3.0;
  EXPECT_EQ(z, (std::vector<double>{6, 6}));
  // The compound scalar operators also take a float vector with a float scalar.
  std::vector<float> f{2, 3};
  f -= 1.5f;
  EXPECT_EQ(f, (std::vector<float>{0.5f, 1.5f}));
}

}  // namespace
