#pragma once
// Small contiguous vector helpers over whole arrays (float and double): scalar shift
// and scale, squares and their sum, magnitudes of split complex numbers, and
// subtract-and-multiply. Each is one kernel call at stride 1 and returns a new array
// (or a scalar) sized by its first argument; empty arguments give empty results
// and svesq of an empty array is 0.
//
// Where a later argument is read over the first one's length (amp, submul), a
// shorter later argument stops the process instead of being read past its end.

#include <type_traits>
#include <vector>

#include "Zolvec/UnsafeMemory.hpp"

namespace zolvec {

// x[i] + c.
template <RealElement T>
std::vector<T> vsadd(const std::vector<T>& x, std::type_identity_t<T> c);
// x[i] * c.
template <RealElement T>
std::vector<T> vsmul(const std::vector<T>& x, std::type_identity_t<T> c);
// Sum of x[i]^2.
template <RealElement T>
T svesq(const std::vector<T>& x);
// x[i]^2.
template <RealElement T>
std::vector<T> sqr(const std::vector<T>& x);
// sqrt(real[i]^2 + imag[i]^2) over real's length, without overflow of the squares.
template <RealElement T>
std::vector<T> amp(const std::vector<T>& real, const std::vector<T>& imag);
// (a[i] - b[i]) * c[i] over a's length.
template <RealElement T>
std::vector<T> submul(const std::vector<T>& a, const std::vector<T>& b, const std::vector<T>& c);

}  // namespace zolvec
