#pragma once
// Full linear convolution, cross-correlation and autocorrelation (float and double).
//
// Every result has one element per shift at which the operands overlap, in order
// of increasing shift; elements outside an operand count as zeros.
//   conv(x, k)   N + M - 1 elements: r[n] = sum_j x[j] * k[n - j]   (N >= M >= 1)
//   xcorr(x, y)  2N - 1 elements: r[n] = sum_p x[p + l] * y[p], lag l = n - (N - 1);
//                y may be shorter than x (N >= 1), never longer
//   xcorr(x)     2N - 1 elements, symmetric about r[N - 1] = sum_p x[p]^2   (N >= 1)
// Operands are read through their views at the views' strides. A violated count
// (kernel longer than the series, an empty operand) stops the process.
//
// All three run one correlation kernel over the first operand extended by zeros on
// both sides, so that every output is a full-length dot product. Convolution reads
// the kernel backwards: from its last element with the view's stride negated.

#include <cstdint>
#include <vector>

#include "Platform/Convolution.hpp"
#include "Zolvec/ArrayUnsafeMemory.hpp"

namespace zolvec {

namespace detail {

// extension zeros, the elements of x in view order, extension zeros.
template <RealElement T>
std::vector<T> zeroExtended(UnsafeMemory<T> x, std::int64_t extension);

}  // namespace detail

template <RealMemoryAccessible X, RealMemoryAccessible K>
requires SameElements<X, K> std::vector<MemoryElement<X>> conv(const X& x, const K& k) {
  using T = MemoryElement<X>;
  const std::int64_t n = elementCount(x);
  const std::int64_t m = elementCount(k);
  ZV_PRECONDITION(n >= m);
  std::vector<T> result(static_cast<std::size_t>(n + m - 1 < 0 ? 0 : n + m - 1), T(0));
  withUnsafeMemory(k, [&](UnsafeMemory<T> kernel) {
    ZV_PRECONDITION(kernel.count >= 1);
    const std::vector<T> extended = withUnsafeMemory(
        x, [&](UnsafeMemory<T> series) { return detail::zeroExtended(series, kernel.count - 1); });
    const T* last = kernel.pointer + detail::checkedOffset(kernel.count - 1, kernel.stride);
    platform::conv<T>(extended.data(), 1, last, -kernel.stride, result.data(), 1,
                      static_cast<std::ptrdiff_t>(result.size()), detail::toLength(kernel.count));
  });
  return result;
}

template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> xcorr(const X& x, const Y& y) {
  using T = MemoryElement<X>;
  const std::int64_t n = elementCount(x);
  ZV_PRECONDITION(elementCount(y) <= n);
  std::vector<T> kernel =
      withUnsafeMemory(y, [](UnsafeMemory<T> m) { return std::vector<T>(m.begin(), m.end()); });
  kernel.resize(static_cast<std::size_t>(n), T(0));
  ZV_PRECONDITION(n >= 1);
  std::vector<T> result(static_cast<std::size_t>(2 * n - 1), T(0));
  const std::vector<T> extended =
      withUnsafeMemory(x, [&](UnsafeMemory<T> series) { return detail::zeroExtended(series, n - 1); });
  platform::conv<T>(extended.data(), 1, kernel.data(), 1, result.data(), 1,
                    static_cast<std::ptrdiff_t>(result.size()), static_cast<std::ptrdiff_t>(n));
  return result;
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> xcorr(const X& x) {
  using T = MemoryElement<X>;
  const std::int64_t n = elementCount(x);
  ZV_PRECONDITION(n >= 1);
  std::vector<T> result(static_cast<std::size_t>(2 * n - 1), T(0));
  withUnsafeMemory(x, [&](UnsafeMemory<T> series) {
    const std::vector<T> extended = detail::zeroExtended(series, series.count - 1);
    platform::conv<T>(extended.data(), 1, series.pointer, series.stride, result.data(), 1,
                      static_cast<std::ptrdiff_t>(result.size()), detail::toLength(series.count));
  });
  return result;
}

}  // namespace zolvec
