/*
 * Tests the strided vector kernels for float and double. Element-wise results must equal a
 * reference computed in T bit for bit, while sums, means and dot products are compared against
 * long double references within a bound scaled by the sum of magnitudes. Every operand lives in an
 * Operand buffer filled with a sentinel and bordered by guard elements, so a write outside the
 * elements fails untouchedOutside. The sweeps cross the sizes below with positive, negative and
 * zero strides. Further tests pin empty inputs, NaN skipping in max and min, in-place use,
 * split-complex magnitude, Horner polynomials, transpose and negative counts.
 */
#include "Platform/VectorKernels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

using platform::Length;
using platform::Stride;

// A strided operand inside a buffer with one guard element at each end and
// sentinels in the gaps, so that a kernel touching anything outside its elements
// shows up. Element i is at p[i * s]; for negative s, p is the highest used address.
template <class T>
struct Operand {
  // The value -12345.5 is exact in both float and double, so comparing against it with != is
  // reliable.
  static constexpr T kSentinel = T(-12345.5);
  std::vector<T> storage;
  T* p;
  Stride s;
  Length n;

  // Example: n=3, s=-3 gives span 7 and storage 9, with p at storage index 7, so the elements sit
  // at 7, 4 and 1 and the guards at 0 and 8. With s=0 the span is 1 and all elements share index
  // 1.
  Operand(Length n_, Stride s_) : s(s_), n(n_) {
    const Length span = n == 0 ? 1 : (n - 1) * (s < 0 ? -s : s) + 1;
    storage.assign(static_cast<std::size_t>(span + 2), kSentinel);
    p = storage.data() + 1 + (s < 0 ? span - 1 : 0);
  }
  // Index i may be any value in [0, n). For a negative stride, a negative offset walks down from
  // the highest used address.
  T& operator[](Length i) { return p[i * s]; }

  // Fills the elements with values in [-2, 2] (with stride 0 the one element is
  // shared, so it ends up holding the last value drawn).
  void fill(std::mt19937& g) {
    std::uniform_real_distribution<double> d(-2.0, 2.0);
    for (Length i = 0; i < n; ++i) (*this)[i] = static_cast<T>(d(g));
  }

  // True when nothing but the elements changed.
  bool untouchedOutside() const {
    // Marks the storage index of each element. Stride 0 marks one index n times, which is
    // harmless.
    std::vector<bool> used(storage.size(), false);
    for (Length i = 0; i < n; ++i) used[static_cast<std::size_t>(p + i * s - storage.data())] = true;
    for (std::size_t k = 0; k < storage.size(); ++k)
      if (!used[k] && storage[k] != kSentinel) return false;
    return true;
  }
};

// Includes 0, tiny sizes, and sizes one below, at and one above 16, 32 and 256.
const Length kSizes[] = {0, 1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 255, 256, 257};
// Stride 0 makes all elements of an input read the same location. Output strides never include 0.
const Stride kInputStrides[] = {1, 2, -1, -3, 0};
const Stride kOutputStrides[] = {1, 3, -2};

template <class T>
class VectorKernelsTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(VectorKernelsTest, ElementTypes);

// Element-wise kernels against the one IEEE operation each element stands for: the
// results must agree bit for bit, which also pins the operand order of vsub and vdiv.
TYPED_TEST(VectorKernelsTest, ElementWiseMatchReferenceOverSizesAndStrides) {
  using T = TypeParam;
  // The kernel takes three inputs a, b and m plus the output c. The reference gets the i-th
  // elements of a, b and m, and kernels that need fewer operands ignore the rest.
  struct Case {
    const char* name;
    std::function<void(Operand<T>&, Operand<T>&, Operand<T>&, Operand<T>&)> kernel;
    std::function<T(T, T, T)> reference;
  };
  // 0.75 is exact in float and double, so the scalar reference rounds just as the kernel's one
  // operation should.
  const T scalar = T(0.75);
  const Case cases[] = {
      {"vadd", [](auto& a, auto& b, auto&, auto& c) { platform::vadd(a.p, a.s, b.p, b.s, c.p, c.s, c.n); },
       [](T a, T b, T) { return a + b; }},
      // subtrahend first
      {"vsub", [](auto& a, auto& b, auto&, auto& c) { platform::vsub(b.p, b.s, a.p, a.s, c.p, c.s, c.n); },
       [](T a, T b, T) { return a - b; }},
      {"vmul", [](auto& a, auto& b, auto&, auto& c) { platform::vmul(a.p, a.s, b.p, b.s, c.p, c.s, c.n); },
       [](T a, T b, T) { return a * b; }},
      // divisor first
      {"vdiv", [](auto& a, auto& b, auto&, auto& c) { platform::vdiv(b.p, b.s, a.p, a.s, c.p, c.s, c.n); },
       [](T a, T b, T) { return a / b; }},
      {"vsadd", [&](auto& a, auto&, auto&, auto& c) { platform::vsadd(a.p, a.s, &scalar, c.p, c.s, c.n); },
       [&](T a, T, T) { return a + scalar; }},
      {"vsmul", [&](auto& a, auto&, auto&, auto& c) { platform::vsmul(a.p, a.s, &scalar, c.p, c.s, c.n); },
       [&](T a, T, T) { return a * scalar; }},
      {"vsdiv", [&](auto& a, auto&, auto&, auto& c) { platform::vsdiv(a.p, a.s, &scalar, c.p, c.s, c.n); },
       [&](T a, T, T) { return a / scalar; }},
      {"vsq", [](auto& a, auto&, auto&, auto& c) { platform::vsq(a.p, a.s, c.p, c.s, c.n); },
       [](T a, T, T) { return a * a; }},
      {"vsbm",
       [](auto& a, auto& b, auto& m, auto& c) {
         // Each element is (a - b) * m, computed in that order of operations.
         platform::vsbm(a.p, a.s, b.p, b.s, m.p, m.s, c.p, c.s, c.n);
       },
       [](T a, T b, T m) { return (a - b) * m; }},
  };
  // The fixed seed makes every size and stride combination reproducible when one fails.
  std::mt19937 g(7);
  for (const Case& k : cases)
    for (Length n : kSizes)
      for (Stride si : kInputStrides)
        for (Stride so : kOutputStrides) {
          // The trace names the kernel, the size and both strides, so a failure points to the
          // exact combination.
          SCOPED_TRACE(std::string(k.name) + " n=" + std::to_string(n) + " in stride=" + std::to_string(si) +
                       " out stride=" + std::to_string(so));
          // The second and third operands take other strides than the first, so a
          // kernel that mixes up whose stride is whose fails.
          Operand<T> a(n, si), b(n, si == 0 ? 1 : -si), m(n, 2), c(n, so);
          a.fill(g);
          b.fill(g);
          m.fill(g);
          k.kernel(a, b, m, c);
          // The reference runs in T on the same stored inputs. ASSERT_EQ stops the test at the
          // first differing element, which keeps the output short.
          for (Length i = 0; i < n; ++i) ASSERT_EQ(c[i], k.reference(a[i], b[i], m[i])) << "element " << i;
          // Only the output's buffer is checked here; the inputs are never written.
          EXPECT_TRUE(c.untouchedOutside());
        }
}

// The output may be one of the inputs exactly.
TYPED_TEST(VectorKernelsTest, InPlaceOnEitherInput) {
  using T = TypeParam;
  for (Stride s : {1, -2}) {
    SCOPED_TRACE(s);
    // a uses either stride 1 or -2, while b always uses stride 1, so aliasing is tried with equal
    // and with differing strides.
    Operand<T> a(5, s), b(5, 1);
    for (Length i = 0; i < 5; ++i) {
      a[i] = T(10 + i);
      b[i] = T(i + 1);
    }
    // The output is the second input, the minuend. With a[i] = 10 + i and b[i] = i + 1, every
    // result is 9.
    platform::vsub(b.p, b.s, a.p, a.s, a.p, a.s, 5);  // a = a - b
    for (Length i = 0; i < 5; ++i) EXPECT_EQ(a[i], T(9));
    // Now the output is the first input, the divisor, so b[i] becomes 9 / (i + 1).
    platform::vdiv(b.p, b.s, a.p, a.s, b.p, b.s, 5);  // b = a / b
    for (Length i = 0; i < 5; ++i) EXPECT_EQ(b[i], T(9) / T(i + 1));
  }
}

// Sums each term in long double and, through scale, the sum of the terms' magnitudes, which bounds
// the rounding error of a T accumulation.
template <class T>
long double referenceSum(Operand<T>& a, const std::function<long double(long double)>& term,
                         long double* scale) {
  long double s = 0;
  *scale = 0;
  for (Length i = 0; i < a.n; ++i) {
    s += term(a[i]);
    *scale += std::fabs(term(a[i]));
  }
  return s;
}

TYPED_TEST(VectorKernelsTest, ReductionsMatchReferenceOverSizesAndStrides) {
  using T = TypeParam;
  using Kernel = void (*)(const T*, Stride, T*, Length);
  struct Case {
    const char* name;
    Kernel kernel;
    std::function<long double(long double)> term;
    bool divide;  // by n
    bool root;
  };
  // The flags shape the reference. meanv divides the sum by n, and rmsqv also takes the square
  // root of the mean square.
  const Case cases[] = {
      {"sve", platform::sve<T>, [](long double x) { return x; }, false, false},
      {"svesq", platform::svesq<T>, [](long double x) { return x * x; }, false, false},
      {"meanv", platform::meanv<T>, [](long double x) { return x; }, true, false},
      {"meamgv", platform::meamgv<T>, [](long double x) { return std::fabs(x); }, true, false},
      {"measqv", platform::measqv<T>, [](long double x) { return x * x; }, true, false},
      {"rmsqv", platform::rmsqv<T>, [](long double x) { return x * x; }, true, true},
  };
  std::mt19937 g(11);
  // The machine epsilon of T, not of long double, because the kernel rounds in T.
  const long double eps = std::numeric_limits<T>::epsilon();
  for (const Case& k : cases)
    for (Length n : kSizes)
      for (Stride s : kInputStrides) {
        if (n == 0) continue;  // empty operands: see EmptyOperands
        SCOPED_TRACE(std::string(k.name) + " n=" + std::to_string(n) + " stride=" + std::to_string(s));
        Operand<T> a(n, s);
        a.fill(g);
        long double scale;
        // For squared terms the scale equals the sum itself. For sve and meanv it exceeds it when
        // signs cancel.
        long double want = referenceSum(a, k.term, &scale);
        if (k.divide) {
          want /= n;
          scale /= n;
        }
        // Taking the root of both keeps the bound proportional. For example, scale 4 before the
        // root becomes 2.
        if (k.root) {
          want = std::sqrt(want);
          scale = std::sqrt(scale);
        }
        // The preset 99 reveals a kernel that leaves its result unwritten.
        T got = T(99);
        k.kernel(a.p, a.s, &got, n);
        // For float with n = 256, the bound is 2 * 257 * 2^-23, about 6.1e-5, times the scale.
        EXPECT_NEAR(static_cast<long double>(got), want, 2 * (n + 1) * eps * scale);
        EXPECT_TRUE(a.untouchedOutside());
      }
}

TYPED_TEST(VectorKernelsTest, DotProductOverSizesAndStrides) {
  using T = TypeParam;
  std::mt19937 g(3);
  const long double eps = std::numeric_limits<T>::epsilon();
  for (Length n : kSizes)
    for (Stride s : kInputStrides) {
      SCOPED_TRACE("n=" + std::to_string(n) + " stride=" + std::to_string(s));
      // b's stride differs from a's: 0 maps to -1 and s to 2s, so -3 gives -6.
      Operand<T> a(n, s), b(n, s == 0 ? -1 : 2 * s);
      a.fill(g);
      b.fill(g);
      // Unlike the reductions test, n = 0 is not skipped here. Both sums are then 0, the tolerance
      // is 0, and the result must be exactly 0.
      long double want = 0, scale = 0;
      for (Length i = 0; i < n; ++i) {
        want += static_cast<long double>(a[i]) * b[i];
        scale += std::fabs(static_cast<long double>(a[i]) * b[i]);
      }
      T got = T(99);
      platform::dotpr(a.p, a.s, b.p, b.s, &got, n);
      EXPECT_NEAR(static_cast<long double>(got), want, 2 * (n + 1) * eps * scale);
    }
}

TYPED_TEST(VectorKernelsTest, MaxAndMinOverSizesAndStrides) {
  using T = TypeParam;
  std::mt19937 g(5);
  for (Length n : kSizes)
    for (Stride s : kInputStrides) {
      if (n == 0) continue;
      SCOPED_TRACE("n=" + std::to_string(n) + " stride=" + std::to_string(s));
      Operand<T> a(n, s);
      a.fill(g);
      // The inputs hold no NaN, and max and min return one of the elements, so the comparison is
      // exact.
      T mx = a[0], mn = a[0];
      for (Length i = 1; i < n; ++i) {
        mx = std::max(mx, a[i]);
        mn = std::min(mn, a[i]);
      }
      T got = 0;
      platform::maxv(a.p, a.s, &got, n);
      EXPECT_EQ(got, mx);
      platform::minv(a.p, a.s, &got, n);
      EXPECT_EQ(got, mn);
    }
}

// The scalar result is written also for an empty operand (the preset 99 never stays).
TYPED_TEST(VectorKernelsTest, EmptyOperands) {
  using T = TypeParam;
  using Kernel = void (*)(const T*, Stride, T*, Length);
  const T inf = std::numeric_limits<T>::infinity();
  struct Case {
    const char* name;
    Kernel kernel;
    T want;  // NaN: expect NaN
  };
  // An empty sum is 0, an empty max is -inf and an empty min is +inf. A mean over zero elements is
  // NaN.
  const Case cases[] = {
      {"sve", platform::sve<T>, T(0)},      {"svesq", platform::svesq<T>, T(0)},
      {"maxv", platform::maxv<T>, -inf},    {"minv", platform::minv<T>, inf},
      {"meanv", platform::meanv<T>, NAN},   {"meamgv", platform::meamgv<T>, NAN},
      {"measqv", platform::measqv<T>, NAN}, {"rmsqv", platform::rmsqv<T>, NAN},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    T got = T(99);
    // A null pointer with count 0 requires that the kernel reads nothing.
    k.kernel(nullptr, 1, &got, 0);
    // NaN never compares equal, so the NaN cases are checked with isnan.
    if (std::isnan(k.want))
      EXPECT_TRUE(std::isnan(got)) << got;
    else
      EXPECT_EQ(got, k.want);
  }
  // dotpr takes two inputs and does not fit the Kernel signature, so it is checked on its own.
  T got = T(99);
  platform::dotpr<T>(nullptr, 1, nullptr, 1, &got, 0);
  EXPECT_EQ(got, T(0));
}

TYPED_TEST(VectorKernelsTest, MaxAndMinSkipNaN) {
  using T = TypeParam;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  struct Case {
    std::vector<T> x;
    T max, min;
  };
  // An all-NaN input gives the same results as an empty one in EmptyOperands.
  const Case cases[] = {
      {{nan, 1, 3, 2}, 3, 1},  // NaN first must not stick as the running value
      {{1, nan, -4}, 1, -4},
      {{nan, nan}, -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::infinity()},  // as empty
  };
  for (const Case& c : cases) {
    T got = 0;
    platform::maxv(c.x.data(), 1, &got, static_cast<Length>(c.x.size()));
    EXPECT_EQ(got, c.max);
    platform::minv(c.x.data(), 1, &got, static_cast<Length>(c.x.size()));
    EXPECT_EQ(got, c.min);
  }
}

TYPED_TEST(VectorKernelsTest, MagnitudeOfSplitComplex) {
  using T = TypeParam;
  using Split = std::conditional_t<std::is_same_v<T, double>, platform::SplitDoubleComplex,
                                   platform::SplitFloatComplex>;
  // big is max / 4. Its square overflows, yet its magnitude times sqrt(2), about 0.35 of max,
  // still fits.
  const T big = std::numeric_limits<T>::max() / 4;
  std::vector<T> re{3, 0, big, 0, -5};
  std::vector<T> im{4, -2, big, 0, 12};
  // Real and imaginary parts sit in separate arrays and share one split stride.
  Split z{re.data(), im.data()};
  // A negative output stride writes out[0] at the highest address, and the guards catch any stray
  // write.
  Operand<T> out(5, -2);
  platform::zvabs(&z, 1, out.p, out.s, 5);
  // The pairs (3, 4), (0, -2) and (-5, 12) have exact magnitudes 5, 2 and 13.
  EXPECT_EQ(out[0], T(5));
  EXPECT_EQ(out[1], T(2));
  // The squares of these would overflow.
  EXPECT_NEAR(out[2], big * std::sqrt(T(2)), 4 * std::numeric_limits<T>::epsilon() * big);
  EXPECT_EQ(out[3], T(0));
  EXPECT_EQ(out[4], T(13));
  EXPECT_TRUE(out.untouchedOutside());

  // A split stride of 2 takes every other element of both arrays.
  T r2[2];
  // Stride 2 reads pairs 0 and 2, that is (3, 4) and (big, big).
  platform::zvabs(&z, 2, r2, 1, 2);
  EXPECT_EQ(r2[0], T(5));
  EXPECT_NEAR(r2[1], big * std::sqrt(T(2)), 4 * std::numeric_limits<T>::epsilon() * big);
}

TYPED_TEST(VectorKernelsTest, PolynomialByHorner) {
  using T = TypeParam;
  // Coefficients run from the highest degree down. At x = 2, Horner gives (2 * 2 + 3) * 2 + 1 =
  // 15.
  const std::vector<T> coefficients{2, 3, 1};  // 2x^2 + 3x + 1
  const std::vector<T> x{0, 1, 2, -1};
  std::vector<T> r(4, T(-1));
  // The arguments are the coefficients and their stride, the points and their stride, the results
  // and their stride, then the count of points and the degree.
  platform::vpoly(coefficients.data(), 1, x.data(), 1, r.data(), 1, 4, 2);
  EXPECT_EQ(r, (std::vector<T>{1, 6, 15, 0}));

  // Degree 0 is the constant; a coefficient stride skips elements.
  const std::vector<T> strided{5, 99, 7};
  // With stride 2, degree 0 reads only the 5, and degree 1 reads 5 and then 7, skipping the 99.
  platform::vpoly(strided.data(), 2, x.data(), 1, r.data(), 1, 4, 0);
  EXPECT_EQ(r, (std::vector<T>(4, T(5))));
  platform::vpoly(strided.data(), 2, x.data(), 1, r.data(), 1, 4, 1);  // 5x + 7
  EXPECT_EQ(r, (std::vector<T>{7, 12, 17, 2}));
  // Points read backwards, results written backwards.
  platform::vpoly(coefficients.data(), 1, x.data() + 3, -1, r.data() + 3, -1, 4, 2);
  // Reading x from index 3 down and writing r from index 3 down pairs each point with its own
  // slot, so r ends as in the forward call.
  EXPECT_EQ(r, (std::vector<T>{1, 6, 15, 0}));
}

TYPED_TEST(VectorKernelsTest, TransposeOfRowMajorMatrix) {
  using T = TypeParam;
  const std::vector<T> a{1, 2, 3, 4, 5, 6};  // 2 x 3
  std::vector<T> c(6, 0);
  // The trailing 3 and 2 are the result's rows and columns. Result element (i, j) is a's (j, i),
  // so row 0 of c is 1, 4.
  platform::mtrans(a.data(), 1, c.data(), 1, 3, 2);  // 3 x 2 result
  EXPECT_EQ(c, (std::vector<T>{1, 4, 2, 5, 3, 6}));
}

TEST(VectorKernelsPreconditions, NegativeCountStops) {
  // While the guard lives, the test expects a failed precondition to throw PreconditionFailure.
  platform::ScopedThrowingPreconditions guard;
  double a[1] = {1}, c[1] = {0};
  EXPECT_THROW(platform::vadd(a, 1, a, 1, c, 1, -1), platform::PreconditionFailure);
  EXPECT_THROW(platform::sve(a, 1, c, -1), platform::PreconditionFailure);
  // vpoly is called with count 1 but degree -1, so a negative degree is refused as well as a
  // negative count.
  EXPECT_THROW(platform::vpoly(a, 1, a, 1, c, 1, 1, -1), platform::PreconditionFailure);
}

}  // namespace
