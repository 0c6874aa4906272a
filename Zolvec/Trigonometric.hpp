#pragma once
// Trigonometric functions of whole series (float and double), in radians, element by
// element into new arrays of the operand's count. Operands must be contiguous (view
// stride 1) and below 2^31 elements; anything else stops the process.

#include "Zolvec/Arithmetic.hpp"

namespace zolvec {

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> sin(const X& x) {
  return detail::mapContiguous(x, platform::vsin<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> cos(const X& x) {
  return detail::mapContiguous(x, platform::vcos<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> tan(const X& x) {
  return detail::mapContiguous(x, platform::vtan<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> asin(const X& x) {
  return detail::mapContiguous(x, platform::vasin<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> acos(const X& x) {
  return detail::mapContiguous(x, platform::vacos<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> atan(const X& x) {
  return detail::mapContiguous(x, platform::vatan<MemoryElement<X>>);
}

template <class T>
struct SinCos {
  std::vector<T> sin;
  std::vector<T> cos;
};

// Sines and cosines in one pass.
template <RealMemoryAccessible X>
SinCos<MemoryElement<X>> sincos(const X& x) {
  using T = MemoryElement<X>;
  return withUnsafeMemory(x, [](UnsafeMemory<T> xm) {
    ZV_PRECONDITION(xm.stride == 1);
    const std::int32_t n = detail::toInt32(xm.count);
    SinCos<T> r{detail::zeros<T>(n), detail::zeros<T>(n)};
    platform::vsincos(r.sin.data(), r.cos.data(), xm.pointer, n);
    return r;
  });
}

// Element i is atan2(y[i], x[i]), the angle of the point (x[i], y[i]) in -pi .. pi.
// y and x must have equal counts.
template <RealMemoryAccessible Y, RealMemoryAccessible X>
requires SameElements<Y, X> std::vector<MemoryElement<X>> atan2(const Y& y, const X& x) {
  using T = MemoryElement<X>;
  ZV_PRECONDITION(elementCount(y) == elementCount(x));
  return withUnsafeMemory(x, y, [](UnsafeMemory<T> xm, UnsafeMemory<T> ym) {
    ZV_PRECONDITION(xm.stride == 1 && ym.stride == 1);
    const std::int32_t n = detail::toInt32(xm.count);
    std::vector<T> r = detail::zeros<T>(n);
    platform::vatan2(r.data(), ym.pointer, xm.pointer, n);
    return r;
  });
}

}  // namespace zolvec
