#pragma once
// Exponentials and logarithms of whole series (float and double), element by element,
// into a new array of the operand's count. The operand must be contiguous (view
// stride 1) and below 2^31 elements; anything else stops the process. Arguments
// outside the domain give the IEEE results (NaN, infinities) in their elements.

#include "Zolvec/Arithmetic.hpp"

namespace zolvec {

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> exp(const X& x) {
  return detail::mapContiguous(x, platform::vexp<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> exp2(const X& x) {
  return detail::mapContiguous(x, platform::vexp2<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> log(const X& x) {
  return detail::mapContiguous(x, platform::vlog<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> log2(const X& x) {
  return detail::mapContiguous(x, platform::vlog2<MemoryElement<X>>);
}

template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> log10(const X& x) {
  return detail::mapContiguous(x, platform::vlog10<MemoryElement<X>>);
}

// The base-2 exponent of each element as a floating value (logb(8) = 3, logb(0) = -inf).
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> logb(const X& x) {
  return detail::mapContiguous(x, platform::vlogb<MemoryElement<X>>);
}

}  // namespace zolvec
