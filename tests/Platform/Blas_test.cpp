#include "Platform/Blas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Element i of a strided vector at base[i * inc], base chosen inside the buffer.
template <class T>
struct Vec {
  std::vector<T> storage;
  T* base;
  std::int32_t inc;
  std::int32_t n;
  Vec(std::int32_t n_, std::int32_t inc_, T start) : inc(inc_), n(n_) {
    const int span = n == 0 ? 1 : (n - 1) * std::abs(inc) + 1;
    storage.assign(static_cast<std::size_t>(span), T(-999));
    base = storage.data() + (inc < 0 ? span - 1 : 0);
    for (int i = 0; i < n; ++i) at(i) = start + T(i);
  }
  T& at(int i) { return base[static_cast<std::ptrdiff_t>(i) * inc]; }
};

const std::int32_t kSizes[] = {0, 1, 2, 5, 16, 17};
const std::int32_t kIncrements[] = {1, 2, -1, -3};

template <class T>
class BlasTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BlasTest, ElementTypes);

// Negative increments address element i at base + i * inc, like the vector kernels
// (plain BLAS would start from the far end).
TYPED_TEST(BlasTest, AxpyAxpbyAndScalWithAnyIncrement) {
  using T = TypeParam;
  for (std::int32_t n : kSizes)
    for (std::int32_t ix : kIncrements)
      for (std::int32_t iy : kIncrements) {
        SCOPED_TRACE("n=" + std::to_string(n) + " incx=" + std::to_string(ix) +
                     " incy=" + std::to_string(iy));
        Vec<T> x(n, ix, T(1)), y(n, iy, T(100));
        platform::axpy<T>(n, T(2), x.base, ix, y.base, iy);
        for (int i = 0; i < n; ++i) ASSERT_EQ(y.at(i), T(2) * x.at(i) + T(100 + i));

        Vec<T> z(n, iy, T(100));
        platform::axpby<T>(n, T(1), x.base, ix, T(-1), z.base, iy);  // x - z
        for (int i = 0; i < n; ++i) ASSERT_EQ(z.at(i), x.at(i) - T(100 + i));

        Vec<T> w(n, ix, T(1));
        platform::scal<T>(n, T(3), w.base, ix);
        for (int i = 0; i < n; ++i) ASSERT_EQ(w.at(i), T(3 * (1 + i)));
      }
}

TYPED_TEST(BlasTest, ZeroIncrementReadsOneElement) {
  using T = TypeParam;
  T x = 2;
  std::vector<T> y{1, 2, 3};
  platform::axpy<T>(3, T(1), &x, 0, y.data(), 1);
  EXPECT_EQ(y, (std::vector<T>{3, 4, 5}));
  EXPECT_EQ(platform::asum<T>(3, &x, 0), T(6));
  T s = 2;
  platform::scal<T>(3, T(2), &s, 0);  // scaled three times over
  EXPECT_EQ(s, T(16));
}

// When x and y share storage, y must not be scaled before x is read.
TYPED_TEST(BlasTest, AxpbyWithOverlappingOperands) {
  using T = TypeParam;
  std::vector<T> v{1, 2, 3, 4};
  platform::axpby<T>(4, T(2), v.data(), 1, T(-1), v.data(), 1);  // 2v - v
  EXPECT_EQ(v, (std::vector<T>{1, 2, 3, 4}));
  std::vector<T> u{1, 2, 3, 4, 5};
  platform::axpby<T>(4, T(1), u.data() + 1, 1, T(-1), u.data(), 1);  // successive differences
  EXPECT_EQ(u, (std::vector<T>{1, 1, 1, 1, 5}));
}

TYPED_TEST(BlasTest, AsumOverIncrements) {
  using T = TypeParam;
  for (std::int32_t n : kSizes)
    for (std::int32_t inc : kIncrements) {
      SCOPED_TRACE("n=" + std::to_string(n) + " inc=" + std::to_string(inc));
      Vec<T> x(n, inc, T(-3));
      T want = 0;
      for (int i = 0; i < n; ++i) want += std::fabs(x.at(i));
      EXPECT_EQ(platform::asum<T>(n, x.base, inc), want);
    }
}

TYPED_TEST(BlasTest, GemmRowMajorAndTransposes) {
  using T = TypeParam;
  const std::vector<T> a{1, 2, 3, 4, 5, 6};     // 2 x 3
  const std::vector<T> b{7, 8, 9, 10, 11, 12};  // 3 x 2
  std::vector<T> c(4, T(1));
  platform::gemm<T>(platform::Transpose::no, platform::Transpose::no, 2, 2, 3, T(1), a.data(), 3, b.data(), 2,
                    T(0), c.data(), 2);
  EXPECT_EQ(c, (std::vector<T>{58, 64, 139, 154}));
  // a^T (3 x 2) times a (2 x 3) with beta 1 on a C of ones.
  std::vector<T> d(9, T(1));
  platform::gemm<T>(platform::Transpose::yes, platform::Transpose::no, 3, 3, 2, T(1), a.data(), 3, a.data(),
                    3, T(1), d.data(), 3);
  EXPECT_EQ(d, (std::vector<T>{18, 23, 28, 23, 30, 37, 28, 37, 46}));
  // An empty inner dimension leaves beta * C.
  std::vector<T> e{1, 2};
  platform::gemm<T>(platform::Transpose::no, platform::Transpose::no, 1, 2, 0, T(1), nullptr, 0, nullptr, 2,
                    T(0), e.data(), 2);
  EXPECT_EQ(e, (std::vector<T>{0, 0}));
}

}  // namespace
