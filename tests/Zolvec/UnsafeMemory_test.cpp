/*
 * Checks the strided views UnsafeMemory and UnsafeMutableMemory and their iterators. It also
 * checks how vectors and spans lend storage through withUnsafeMemory and withUnsafeMutableMemory,
 * and the range checks on kernel integers. A view is a pointer, a stride and a count; its
 * iterator's next yields each element as an optional until it runs out, and begin and end yield
 * the same elements. Stops are seen as PreconditionFailure exceptions under
 * ScopedThrowingPreconditions.
 */
#include "Zolvec/UnsafeMemory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/ArrayUnsafeMemory.hpp"
#include "Zolvec/UnsafeMutableMemory.hpp"

namespace {

using zolvec::UnsafeMemory;
using zolvec::UnsafeMutableMemory;

// At compile time: a vector lends writable storage, a span of const elements lends only readable
// storage, and the iterator meets the standard forward-iterator concept.
static_assert(zolvec::UnsafeMutableMemoryAccessible<std::vector<double>>);
static_assert(zolvec::UnsafeMemoryAccessible<std::span<const double>>);
static_assert(!zolvec::UnsafeMutableMemoryAccessible<std::span<const double>>);
static_assert(std::forward_iterator<UnsafeMemory<double>::iterator>);

// Collects each value next yields until the first empty optional; since the iterator is taken by
// value, the caller's position is left untouched.
template <class It>
std::vector<double> drain(It it) {
  std::vector<double> out;
  while (auto v = it.next()) out.push_back(*v);
  return out;
}

TEST(UnsafeMemoryIterator, WalksTheViewAtItsStride) {
  const double a[6] = {0, 1, 2, 3, 4, 5};
  struct Case {
    const char* why;
    UnsafeMemory<double> view;
    std::vector<double> want;
  };
  // Each view is {pointer, stride, count}. From a + 5 with stride -2, the offsets are 0, -2 and
  // -4, giving 5, 3, 1.
  const Case cases[] = {
      {"stride 2 over six elements, count 3", {a, 2, 3}, {0, 2, 4}},
      {"negative stride from the last element", {a + 5, -2, 3}, {5, 3, 1}},
      {"stride 0 repeats element 0", {a + 1, 0, 3}, {1, 1, 1}},
      {"count 0 yields nothing", {a, 1, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(drain(c.view.makeIterator()), c.want);
    EXPECT_EQ(std::vector<double>(c.view.begin(), c.view.end()), c.want);
  }
  // Stride 1 is the default.
  EXPECT_EQ((UnsafeMemory<double>{.pointer = a, .count = 2}.stride), 1);
}

TEST(UnsafeMemoryIterator, PastTheEndKeepsYieldingNothing) {
  const double a[2] = {7, 8};
  auto it = UnsafeMemory<double>{a, 1, 2}.makeIterator();
  EXPECT_EQ(it.next(), 7.0);
  auto copy = it;  // a value: copies its position
  EXPECT_EQ(it.next(), 8.0);
  EXPECT_EQ(it.next(), std::nullopt);
  EXPECT_EQ(it.next(), std::nullopt);
  // Once it has run out, next keeps returning nothing and index stays at 1, the last position
  // yielded.
  EXPECT_EQ(it.index, 1);
  EXPECT_EQ(copy.next(), 8.0);

  double b[2] = {1, 2};
  auto mit = UnsafeMutableMemory<double>{b + 1, -1, 2}.makeIterator();
  EXPECT_EQ(drain(mit), (std::vector<double>{2, 1}));
}

TEST(UnsafeMemoryIterator, IndexOverflowStops) {
  platform::ScopedThrowingPreconditions guard;
  const double a[1] = {0};
  const auto max = std::numeric_limits<std::int64_t>::max();
  // From index max, the next step would pass the int64 range; index 1 with stride max puts the
  // following offset at 2 * max. Both cases stop instead of wrapping.
  zolvec::UnsafeMemoryIterator<double> it{{a, 1, max}, max};
  EXPECT_THROW(it.next(), platform::PreconditionFailure);
  zolvec::UnsafeMemoryIterator<double> far{{a, max, 3}, 1};  // offset 2 * max
  EXPECT_THROW(far.next(), platform::PreconditionFailure);
}

TEST(ArrayUnsafeMemory, VectorLendsItsStorage) {
  std::vector<double> v{1, 2, 3};
  zolvec::withUnsafeMemory(v, [&](UnsafeMemory<double> m) {
    EXPECT_EQ(m.pointer, v.data());
    EXPECT_EQ(m.stride, 1);
    EXPECT_EQ(m.count, 3);
  });
  const int result = zolvec::withUnsafeMutableMemory(v, [](UnsafeMutableMemory<double> m) {
    m.pointer[2] = 30;
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(v, (std::vector<double>{1, 2, 30}));
}

// An empty vector has no storage address at all: it must still lend a view.
TEST(ArrayUnsafeMemory, EmptyVectorLendsCountZeroWithoutStopping) {
  platform::ScopedThrowingPreconditions guard;
  std::vector<double> empty;
  // The test relies on an empty vector reporting a null data pointer, so lending is exercised with
  // no address at all. A null pointer is accepted only with count 0; the next test shows that
  // count 3 stops.
  ASSERT_EQ(empty.data(), nullptr);
  int calls = 0;
  zolvec::withUnsafeMemory(empty, [&](UnsafeMemory<double> m) {
    ++calls;
    EXPECT_EQ(m.count, 0);
  });
  zolvec::withUnsafeMutableMemory(empty, [&](UnsafeMutableMemory<double> m) {
    ++calls;
    EXPECT_EQ(m.count, 0);
  });
  EXPECT_EQ(calls, 2);
}

TEST(ArrayUnsafeMemory, MissingPointerWithElementsStopsWithMessage) {
  platform::ScopedThrowingPreconditions guard;
  try {
    zolvec::detail::lentPointer(static_cast<const double*>(nullptr), 3);
    FAIL() << "no stop";
  } catch (const platform::PreconditionFailure& e) {
    EXPECT_EQ(std::string(e.what()), "Array is missing its pointer");
  }
}

TEST(ArrayUnsafeMemory, SliceViewStartsAtItsFirstElement) {
  const std::vector<double> a{0, 10, 20, 30, 40, 50, 60};
  const std::span<const double> slice(a.begin() + 3, 3);
  zolvec::withUnsafeMemory(slice, [&](UnsafeMemory<double> m) {
    EXPECT_EQ(m.pointer[0], 30);
    EXPECT_EQ(m.stride, 1);
    EXPECT_EQ(m.count, 3);
  });
}

TEST(ArrayUnsafeMemory, WriteAccessLeavesACopyUnchanged) {
  std::vector<double> a{1, 2};
  const std::vector<double> copy = a;
  zolvec::withUnsafeMutableMemory(a, [](UnsafeMutableMemory<double> m) { m.pointer[0] = 9; });
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(copy[0], 1);
}

TEST(FreeFunctions, CallOnceWithViewsInArgumentOrder) {
  std::vector<double> x{1}, y{2, 3}, z{4, 5, 6};
  std::vector<float> f{7};
  int calls = 0;
  zolvec::withUnsafeMemory(x, f, [&](UnsafeMemory<double> a, UnsafeMemory<float> b) {
    ++calls;
    EXPECT_EQ(a.pointer, x.data());
    EXPECT_EQ(b.pointer, f.data());
  });
  zolvec::withUnsafeMutableMemory(x, y, [&](UnsafeMutableMemory<double> a, UnsafeMutableMemory<double> b) {
    ++calls;
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2);
  });
  // The callable's result is passed back out: counts 1, 2 and 3 give 1 * 100 + 2 * 10 + 3 = 123.
  const auto total = zolvec::withUnsafeMutableMemory(
      x, y, z,
      [&](UnsafeMutableMemory<double> a, UnsafeMutableMemory<double> b, UnsafeMutableMemory<double> c) {
        ++calls;
        return a.count * 100 + b.count * 10 + c.count;
      });
  EXPECT_EQ(total, 123);
  EXPECT_EQ(calls, 3);
}

TEST(FreeFunctions, ErrorsOfTheCallablePassThrough) {
  std::vector<double> x{1}, y{2};
  EXPECT_THROW(zolvec::withUnsafeMemory(x, y, [](auto, auto) { throw std::runtime_error("body"); }),
               std::runtime_error);
}

// Counts and strides that a BLAS or element-function routine takes.
TEST(KernelIntegers, Int32RangeIsEnforced) {
  platform::ScopedThrowingPreconditions guard;
  const std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                     hi = std::numeric_limits<std::int32_t>::max();
  // Both ends of the int32 range convert unchanged; one past either end stops, and so does a
  // negative length.
  EXPECT_EQ(zolvec::detail::toInt32(hi), hi);
  EXPECT_EQ(zolvec::detail::toInt32(lo), lo);
  EXPECT_THROW(zolvec::detail::toInt32(hi + 1), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::detail::toInt32(lo - 1), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::detail::toLength(-1), platform::PreconditionFailure);
}

}  // namespace
