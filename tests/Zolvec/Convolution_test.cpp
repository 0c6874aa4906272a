#include "Zolvec/Convolution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

// Containers that lend strided views, to show that the routines follow the view's
// stride (and, for the kernel of conv, walk it backwards from the right address).
struct EveryOther {  // elements 0, 2, 4, ... of the storage
  std::vector<double> storage;
  std::size_t size() const { return (storage.size() + 1) / 2; }
};
struct Backwards {  // the storage from its last element down
  std::vector<double> storage;
  std::size_t size() const { return storage.size(); }
};

}  // namespace

template <>
struct zolvec::UnsafeMemoryLending<EveryOther> {
  using Element = double;
  template <class F>
  static decltype(auto) withUnsafeMemory(const EveryOther& x, F&& body) {
    return body(UnsafeMemory<double>{x.storage.data(), 2, static_cast<std::int64_t>(x.size())});
  }
};

template <>
struct zolvec::UnsafeMemoryLending<Backwards> {
  using Element = double;
  template <class F>
  static decltype(auto) withUnsafeMemory(const Backwards& x, F&& body) {
    return body(UnsafeMemory<double>{x.storage.data() + x.storage.size() - 1, -1,
                                     static_cast<std::int64_t>(x.size())});
  }
};

namespace {

using platform::PreconditionFailure;
using platform::ScopedThrowingPreconditions;
using zolvec::conv;
using zolvec::xcorr;

template <class T>
std::vector<T> series(std::size_t n, double seed) {
  std::vector<T> x;
  for (std::size_t i = 0; i < n; ++i) x.push_back(static_cast<T>(std::sin(seed + 0.9 * i * i + 0.3 * i)));
  return x;
}

// Plain definitions, element by element, with the zero extension written out.
template <class T>
std::vector<T> referenceConv(const std::vector<T>& x, const std::vector<T>& k) {
  std::vector<T> r(x.size() + k.size() - 1, T(0));
  for (std::size_t n = 0; n < r.size(); ++n)
    for (std::size_t j = 0; j < x.size(); ++j)
      if (n >= j && n - j < k.size()) r[n] += x[j] * k[n - j];
  return r;
}

template <class T>
std::vector<T> referenceXcorr(const std::vector<T>& x, const std::vector<T>& y) {
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  std::vector<T> r(2 * x.size() - 1, T(0));
  for (std::ptrdiff_t i = 0; i < 2 * n - 1; ++i) {
    const std::ptrdiff_t lag = i - (n - 1);
    for (std::ptrdiff_t p = 0; p < static_cast<std::ptrdiff_t>(y.size()); ++p)
      if (p + lag >= 0 && p + lag < n) r[i] += x[p + lag] * y[p];
  }
  return r;
}

template <class T>
void expectNear(const std::vector<T>& actual, const std::vector<T>& expected, std::size_t terms) {
  ASSERT_EQ(actual.size(), expected.size());
  const double tolerance = 4.0 * static_cast<double>(terms) * std::numeric_limits<T>::epsilon();
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(Convolution, SmallCasesShowKernelReversalAndLagSign) {
  using V = std::vector<double>;
  EXPECT_EQ(conv(V{1, 2, 3}, V{1, 1}), (V{1, 3, 5, 3}));
  EXPECT_EQ(conv(V{1, 2, 3}, V{0, 1}), (V{0, 1, 2, 3}));  // a correlation would give 1, 2, 3, 0
  EXPECT_EQ(conv(V{1, -2, 3}, V{2.5}), (V{2.5, -5, 7.5}));
  EXPECT_EQ(conv(V{1, 2}, V{3, 4}), (V{3, 10, 8}));        // equal lengths
  EXPECT_EQ(xcorr(V{1, 2, 3}, V{1}), (V{0, 0, 1, 2, 3}));  // short y is extended by zeros
  EXPECT_EQ(xcorr(V{1, 2, 3}, V{0, 1}), (V{0, 1, 2, 3, 0}));
  EXPECT_EQ(xcorr(V{1, 2, 3}), (V{3, 8, 14, 8, 3}));
  EXPECT_EQ(xcorr(V{5}), (V{25}));
}

template <class T>
class ConvolutionTyped : public ::testing::Test {};
using Scalars = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ConvolutionTyped, Scalars);

TYPED_TEST(ConvolutionTyped, MatchReferenceLoops) {
  using T = TypeParam;
  struct Case {
    std::size_t n, m;
  };
  // Around the edges: single elements, equal lengths, odd and power-of-two +-1 sizes.
  const Case kCases[] = {{1, 1}, {2, 1}, {2, 2}, {7, 3}, {16, 15}, {16, 16}, {17, 5}, {33, 32}, {100, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "N = " << c.n << ", M = " << c.m);
    const auto x = series<T>(c.n, 0.1);
    const auto k = series<T>(c.m, 2.3);
    expectNear(conv(x, k), referenceConv(x, k), c.m);
    expectNear(xcorr(x, k), referenceXcorr(x, k), c.n);
    expectNear(xcorr(x), referenceXcorr(x, x), c.n);
  }
}

TEST(Convolution, StridedViewsAreFollowed) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  const std::vector<double> k = {0.5, -1, 2};
  const EveryOther spreadKernel{{0.5, 99, -1, 99, 2}};
  const Backwards reversedKernel{{2, -1, 0.5}};
  const EveryOther spreadSeries{{1, 99, 2, 99, 3, 99, 4, 99, 5}};
  EXPECT_EQ(conv(x, spreadKernel), conv(x, k));
  EXPECT_EQ(conv(x, reversedKernel), conv(x, k));
  EXPECT_EQ(conv(spreadSeries, k), conv(x, k));
  EXPECT_EQ(xcorr(spreadSeries), xcorr(x));
  EXPECT_EQ(xcorr(Backwards{{5, 4, 3, 2, 1}}), xcorr(x));
  EXPECT_EQ(xcorr(spreadSeries, reversedKernel), xcorr(x, k));

  // A stretch of an array is read from its first element.
  const std::vector<double> longer = {9, 1, 2, 3, 9};
  EXPECT_EQ(conv(std::span<const double>(longer).subspan(1, 3), std::vector<double>{1, 1}),
            (std::vector<double>{1, 3, 5, 3}));
}

TEST(Convolution, ViolatedCountsStop) {
  ScopedThrowingPreconditions guard;
  using V = std::vector<double>;
  EXPECT_THROW(conv(V{1}, V{1, 1}), PreconditionFailure);  // kernel longer than the series
  EXPECT_THROW(conv(V{1, 2}, V{}), PreconditionFailure);   // empty kernel
  EXPECT_THROW(conv(V{}, V{}), PreconditionFailure);
  EXPECT_THROW(xcorr(V{1, 2}, V{1, 2, 3}), PreconditionFailure);  // second series longer
  EXPECT_THROW(xcorr(V{}, V{}), PreconditionFailure);
  EXPECT_THROW(xcorr(V{}), PreconditionFailure);
}

TEST(ConvolutionKernel, NegativeAndLargeStrides) {
  // c[k * ic] = sum_j a[(k + j) * ia] * f[j * if]: input stride 2, the filter read
  // backwards at stride -3, output stride 2 (the gaps stay untouched).
  const double a[] = {1, 0, 2, 0, 3, 0, 4, 0, 5};
  const double f[] = {10, 0, 0, 20, 0, 0, 30};  // filter elements 30, 20, 10 going backwards
  double c[5] = {-1, -1, -1, -1, -1};
  platform::conv<double>(a, 2, f + 6, -3, c, 2, 3, 3);
  EXPECT_EQ(c[0], 1 * 30 + 2 * 20 + 3 * 10.0);
  EXPECT_EQ(c[1], -1);
  EXPECT_EQ(c[2], 2 * 30 + 3 * 20 + 4 * 10.0);
  EXPECT_EQ(c[3], -1);
  EXPECT_EQ(c[4], 3 * 30 + 4 * 20 + 5 * 10.0);

  float cf = -1;
  platform::conv<float>(nullptr, 1, nullptr, 1, &cf, 1, 0, 3);  // no outputs: nothing is read or written
  EXPECT_EQ(cf, -1);

  ScopedThrowingPreconditions guard;
  EXPECT_THROW(platform::conv<double>(a, 1, f, 1, c, 1, -1, 1), PreconditionFailure);
  EXPECT_THROW(platform::conv<double>(a, 1, f, 1, c, 1, 1, -1), PreconditionFailure);
}

}  // namespace
