#pragma once
// Powers of whole series (float and double). Operands must be contiguous (view
// stride 1) and below 2^31 elements; anything else stops the process.

#include "Zolvec/Arithmetic.hpp"

namespace zolvec {

// Element i is y[i] raised to the power x[i]: the EXPONENTS come first. y must have
// at least x's count of elements (a shorter y stops the process); x's count decides
// the result's length.
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> pow(const X& x, const Y& y) {
  using T = MemoryElement<X>;
  return withUnsafeMemory(x, y, [](UnsafeMemory<T> xm, UnsafeMemory<T> ym) {
    ZV_PRECONDITION(xm.stride == 1 && ym.stride == 1);
    ZV_PRECONDITION(ym.count >= xm.count);
    const std::int32_t n = detail::toInt32(xm.count);
    std::vector<T> r = detail::zeros<T>(n);
    platform::vpow(r.data(), xm.pointer, ym.pointer, n);
    return r;
  });
}

// Element i is x[i] raised to the power y.
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> pow(const X& x, MemoryElement<X> y) {
  using T = MemoryElement<X>;
  const std::vector<T> exponents(static_cast<std::size_t>(elementCount(x)), y);
  return pow(exponents, x);
}

}  // namespace zolvec
