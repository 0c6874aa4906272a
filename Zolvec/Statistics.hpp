#pragma once
// Reductions and statistics of one series (float and double).
//
// Each reads its operand in place through the operand's view, at the view's stride,
// and returns one value of the element type. Empty operands: sum, asum and sumsq
// give 0; mean, meamg, measq, rmsq, std and linregress give NaN; max gives -inf and
// min +inf. NaN elements are skipped by max and min (an all-NaN operand behaves as
// an empty one); every other reduction lets NaN through.

#include <cmath>
#include <vector>

#include "Zolvec/Arithmetic.hpp"

namespace zolvec {

namespace detail {
// kernel(pointer, stride, &result, count) over x's view; the result starts at 0.
template <RealMemoryAccessible X, class Kernel>
MemoryElement<X> reduce(const X& x, Kernel kernel) {
  using T = MemoryElement<X>;
  T result = 0;
  withUnsafeMemory(x, [&](UnsafeMemory<T> m) { kernel(m.pointer, m.stride, &result, toLength(m.count)); });
  return result;
}
}  // namespace detail

// Sum of x[i].
template <RealMemoryAccessible X>
MemoryElement<X> sum(const X& x) {
  return detail::reduce(x, platform::sve<MemoryElement<X>>);
}

// Sum of |x[i]|.
template <RealMemoryAccessible X>
MemoryElement<X> asum(const X& x) {
  using T = MemoryElement<X>;
  return withUnsafeMemory(x, [](UnsafeMemory<T> m) {
    return platform::asum<T>(detail::toInt32(m.count), m.pointer, detail::toInt32(m.stride));
  });
}

// Sum of x[i]^2.
template <RealMemoryAccessible X>
MemoryElement<X> sumsq(const X& x) {
  return detail::reduce(x, platform::svesq<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
MemoryElement<X> max(const X& x) {
  return detail::reduce(x, platform::maxv<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
MemoryElement<X> min(const X& x) {
  return detail::reduce(x, platform::minv<MemoryElement<X>>);
}

// Sum of x[i] / n.
template <RealMemoryAccessible X>
MemoryElement<X> mean(const X& x) {
  return detail::reduce(x, platform::meanv<MemoryElement<X>>);
}

// Sum of |x[i]| / n.
template <RealMemoryAccessible X>
MemoryElement<X> meamg(const X& x) {
  return detail::reduce(x, platform::meamgv<MemoryElement<X>>);
}

// Sum of x[i]^2 / n.
template <RealMemoryAccessible X>
MemoryElement<X> measq(const X& x) {
  return detail::reduce(x, platform::measqv<MemoryElement<X>>);
}

// sqrt(sum of x[i]^2 / n).
template <RealMemoryAccessible X>
MemoryElement<X> rmsq(const X& x) {
  return detail::reduce(x, platform::rmsqv<MemoryElement<X>>);
}

// Population standard deviation (divisor n): the root mean square of x - mean(x).
template <RealMemoryAccessible X>
MemoryElement<X> std(const X& x) {
  using T = MemoryElement<X>;
  using operators::operator-;
  const std::vector<T> d = x - mean(x);
  T s = 0;
  platform::measqv(d.data(), 1, &s, static_cast<platform::Length>(d.size()));
  return std::sqrt(s);
}

template <class T>
struct LinearRegression {
  T slope;
  T intercept;
};

// Least-squares line through the points (x[i], y[i]), from the means of x, y, x*y
// and x^2. All x equal give a slope (and intercept) that is NaN or infinite.
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> LinearRegression<MemoryElement<X>> linregress(const X& x, const Y& y) {
  using T = MemoryElement<X>;
  ZV_PRECONDITION(elementCount(x) == elementCount(y));
  const T mx = mean(x);
  const T my = mean(y);
  const std::vector<T> p = mul(x, y);
  T mxy = 0;
  platform::meanv(p.data(), 1, &mxy, static_cast<platform::Length>(p.size()));
  const T num = mx * my - mxy;
  const T sxx = measq(x);
  const T den = mx * mx - sxx;
  const T slope = num / den;
  const T intercept = my - mx * slope;
  return {slope, intercept};
}

}  // namespace zolvec
