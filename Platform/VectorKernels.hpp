#pragma once
// Strided vector kernels (float and double).
//
// Conventions, for every kernel here:
// - An operand is (pointer p, stride s): its element i is p[i * s]. Strides count
//   elements, not bytes, and may be 0 (one element used n times) or negative
//   (p is element 0 and the elements go down in memory).
// - n is the element count; a negative n is a caller's mistake and stops the process.
//   n = 0 touches no vector element.
// - A kernel with a scalar result always writes it, also for n = 0.
// - An output may be exactly one of the inputs (same pointer and stride): each
//   element is read before it is written. Partial overlaps are not supported.
// - Where two inputs have a fixed order the divisor / subtrahend comes first,
//   as the names say (vsub, vdiv).
// - Sums are formed in index order, so results do not depend on the machine.
//
// Empty operands: sve, svesq and dotpr give 0; meanv, meamgv, measqv and rmsqv give
// NaN (0 / 0); maxv gives -inf and minv +inf. NaN elements are skipped by maxv and
// minv, so an all-NaN operand behaves as an empty one.

#include <cstddef>

#include "Platform/Complex.hpp"

namespace platform {

using Stride = std::ptrdiff_t;
using Length = std::ptrdiff_t;

// Element-wise, two operands. c[i] = a[i] + b[i].
template <class T>
void vadd(const T* a, Stride ia, const T* b, Stride ib, T* c, Stride ic, Length n);
// c[i] = a[i] - b[i]: the subtrahend b comes first.
template <class T>
void vsub(const T* b, Stride ib, const T* a, Stride ia, T* c, Stride ic, Length n);
// c[i] = a[i] * b[i].
template <class T>
void vmul(const T* a, Stride ia, const T* b, Stride ib, T* c, Stride ic, Length n);
// c[i] = a[i] / b[i]: the divisor b comes first.
template <class T>
void vdiv(const T* b, Stride ib, const T* a, Stride ia, T* c, Stride ic, Length n);

// Element-wise with a scalar read through *b.
template <class T>
void vsadd(const T* a, Stride ia, const T* b, T* c, Stride ic, Length n);  // a[i] + *b
template <class T>
void vsmul(const T* a, Stride ia, const T* b, T* c, Stride ic, Length n);  // a[i] * *b
template <class T>
void vsdiv(const T* a, Stride ia, const T* b, T* c, Stride ic, Length n);  // a[i] / *b

// c[i] = a[i]^2.
template <class T>
void vsq(const T* a, Stride ia, T* c, Stride ic, Length n);
// d[i] = (a[i] - b[i]) * c[i].
template <class T>
void vsbm(const T* a, Stride ia, const T* b, Stride ib, const T* c, Stride ic, T* d, Stride id, Length n);

// c[i] = |re[i] + i im[i]|, formed without overflow or underflow of the squares.
// The split operand's stride applies to both of its arrays.
void zvabs(const SplitDoubleComplex* a, Stride ia, double* c, Stride ic, Length n);
void zvabs(const SplitFloatComplex* a, Stride ia, float* c, Stride ic, Length n);

// Reductions; the result goes to *c.
template <class T>
void sve(const T* a, Stride ia, T* c, Length n);  // sum
template <class T>
void svesq(const T* a, Stride ia, T* c, Length n);  // sum of squares
template <class T>
void maxv(const T* a, Stride ia, T* c, Length n);
template <class T>
void minv(const T* a, Stride ia, T* c, Length n);
template <class T>
void meanv(const T* a, Stride ia, T* c, Length n);  // sum / n
template <class T>
void meamgv(const T* a, Stride ia, T* c, Length n);  // sum of magnitudes / n
template <class T>
void measqv(const T* a, Stride ia, T* c, Length n);  // sum of squares / n
template <class T>
void rmsqv(const T* a, Stride ia, T* c, Length n);  // sqrt(sum of squares / n)
template <class T>
void dotpr(const T* a, Stride ia, const T* b, Stride ib, T* c, Length n);  // sum of a[i] * b[i]

// Polynomial of degree p with coefficients a[0] (highest power) .. a[p], evaluated by
// Horner's rule at the n points b: c[i] = (..(a[0] b[i] + a[1]) b[i] + ..) + a[p].
template <class T>
void vpoly(const T* a, Stride ia, const T* b, Stride ib, T* c, Stride ic, Length n, Length p);

// Transpose: a holds an n x m row-major matrix, c receives the m x n transpose,
// c[(r * n + k) * ic] = a[(k * m + r) * ia]. c must not overlap a.
template <class T>
void mtrans(const T* a, Stride ia, T* c, Stride ic, Length m, Length n);

}  // namespace platform
