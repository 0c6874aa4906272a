/*
 * Implements strided vector kernels for float and double: element-wise operations, reductions to
 * one value, polynomial evaluation and transposition. Element-wise kernels go through unary or
 * binary, sums through accumulate, and maxima and minima through extremum. Each stops first on a
 * negative length through checkLength. Element i of an operand sits at i times its stride, counted
 * in elements, so stride 1 reads a packed array. Sums add in index order, starting from zero.
 */
#include "Platform/VectorKernels.hpp"

#include <cmath>
#include <limits>

#include "Platform/Precondition.hpp"

namespace platform {
namespace {

// A negative length stops through ZV_PRECONDITION; zero is allowed and touches no element.
inline void checkLength(Length n) { ZV_PRECONDITION(n >= 0); }

// Applies op element-wise: out[i] = op(in[i]). Reading before writing each element
// keeps exact in-place use correct.
template <class T, class Op>
void unary(const T* a, Stride ia, T* c, Stride ic, Length n, Op op) {
  checkLength(n);
  for (Length i = 0; i < n; ++i) c[i * ic] = op(a[i * ia]);
}

template <class T, class Op>
void binary(const T* a, Stride ia, const T* b, Stride ib, T* c, Stride ic, Length n, Op op) {
  // As in unary, both inputs of element i are read before it is written, so c may be exactly a or
  // b.
  checkLength(n);
  for (Length i = 0; i < n; ++i) c[i * ic] = op(a[i * ia], b[i * ib]);
}

template <class T, class Op>
T accumulate(const T* a, Stride ia, Length n, Op term) {
  checkLength(n);
  // An empty operand sums to zero.
  T s = 0;
  for (Length i = 0; i < n; ++i) s += term(a[i * ia]);
  return s;
}

}  // namespace

template <class T>
void vadd(const T* a, Stride ia, const T* b, Stride ib, T* c, Stride ic, Length n) {
  binary(a, ia, b, ib, c, ic, n, [](T x, T y) { return x + y; });
}

template <class T>
void vsub(const T* b, Stride ib, const T* a, Stride ia, T* c, Stride ic, Length n) {
  // The first operand is subtracted from the second: with b passed first, c[i] = a[i] - b[i], so b
  // 1 and a 5 give 4.
  binary(a, ia, b, ib, c, ic, n, [](T x, T y) { return x - y; });
}

template <class T>
void vmul(const T* a, Stride ia, const T* b, Stride ib, T* c, Stride ic, Length n) {
  binary(a, ia, b, ib, c, ic, n, [](T x, T y) { return x * y; });
}

template <class T>
void vdiv(const T* b, Stride ib, const T* a, Stride ia, T* c, Stride ic, Length n) {
  // Likewise, the second operand is divided by the first: b 2 and a 6 give 3.
  binary(a, ia, b, ib, c, ic, n, [](T x, T y) { return x / y; });
}

template <class T>
void vsadd(const T* a, Stride ia, const T* b, T* c, Stride ic, Length n) {
  // The scalar is read once before the loop, so writing c cannot change it midway.
  const T s = *b;
  unary(a, ia, c, ic, n, [s](T x) { return x + s; });
}

template <class T>
void vsmul(const T* a, Stride ia, const T* b, T* c, Stride ic, Length n) {
  const T s = *b;
  unary(a, ia, c, ic, n, [s](T x) { return x * s; });
}

template <class T>
void vsdiv(const T* a, Stride ia, const T* b, T* c, Stride ic, Length n) {
  const T s = *b;
  unary(a, ia, c, ic, n, [s](T x) { return x / s; });
}

template <class T>
void vsq(const T* a, Stride ia, T* c, Stride ic, Length n) {
  unary(a, ia, c, ic, n, [](T x) { return x * x; });
}

template <class T>
void vsbm(const T* a, Stride ia, const T* b, Stride ib, const T* c, Stride ic, T* d, Stride id, Length n) {
  checkLength(n);
  for (Length i = 0; i < n; ++i) d[i * id] = (a[i * ia] - b[i * ib]) * c[i * ic];
}

namespace {
template <class Split, class T>
void zvabsImpl(const Split* a, Stride ia, T* c, Stride ic, Length n) {
  checkLength(n);
  const T* re = a->realp;
  const T* im = a->imagp;
  // std::hypot avoids the overflow and underflow of squaring each part. ia steps the real and
  // imaginary arrays alike.
  for (Length i = 0; i < n; ++i) c[i * ic] = std::hypot(re[i * ia], im[i * ia]);
}
}  // namespace

void zvabs(const SplitDoubleComplex* a, Stride ia, double* c, Stride ic, Length n) {
  zvabsImpl(a, ia, c, ic, n);
}
void zvabs(const SplitFloatComplex* a, Stride ia, float* c, Stride ic, Length n) {
  zvabsImpl(a, ia, c, ic, n);
}

template <class T>
void sve(const T* a, Stride ia, T* c, Length n) {
  *c = accumulate(a, ia, n, [](T x) { return x; });
}

template <class T>
void svesq(const T* a, Stride ia, T* c, Length n) {
  *c = accumulate(a, ia, n, [](T x) { return x * x; });
}

namespace {
// The element that wins every comparison better(x, best), starting from the value an
// empty operand gives. NaN never wins a comparison, so NaN elements are skipped.
template <class T, class Better>
T extremum(const T* a, Stride ia, Length n, T start, Better better) {
  checkLength(n);
  T best = start;
  for (Length i = 0; i < n; ++i) {
    const T x = a[i * ia];
    if (better(x, best)) best = x;
  }
  return best;
}
}  // namespace

// An empty or all-NaN operand gives -infinity; {NaN, 2, 5} gives 5.
template <class T>
void maxv(const T* a, Stride ia, T* c, Length n) {
  *c = extremum(a, ia, n, -std::numeric_limits<T>::infinity(), [](T x, T m) { return x > m; });
}

// An empty or all-NaN operand gives +infinity.
template <class T>
void minv(const T* a, Stride ia, T* c, Length n) {
  *c = extremum(a, ia, n, std::numeric_limits<T>::infinity(), [](T x, T m) { return x < m; });
}

// Divides the index-order sum by n, so an empty operand gives 0/0, which is NaN.
template <class T>
void meanv(const T* a, Stride ia, T* c, Length n) {
  *c = accumulate(a, ia, n, [](T x) { return x; }) / static_cast<T>(n);
}

// The mean of absolute values: for {-3, 1}, the sum 4 over 2 gives 2.
template <class T>
void meamgv(const T* a, Stride ia, T* c, Length n) {
  *c = accumulate(a, ia, n, [](T x) { return std::fabs(x); }) / static_cast<T>(n);
}

template <class T>
void measqv(const T* a, Stride ia, T* c, Length n) {
  *c = accumulate(a, ia, n, [](T x) { return x * x; }) / static_cast<T>(n);
}

// The square root of the mean square: {3, -4} has mean square 12.5, giving about 3.54.
template <class T>
void rmsqv(const T* a, Stride ia, T* c, Length n) {
  T m;
  measqv(a, ia, &m, n);
  *c = std::sqrt(m);
}

template <class T>
void dotpr(const T* a, Stride ia, const T* b, Stride ib, T* c, Length n) {
  checkLength(n);
  T s = 0;
  for (Length i = 0; i < n; ++i) s += a[i * ia] * b[i * ib];
  *c = s;
}

template <class T>
void vpoly(const T* a, Stride ia, const T* b, Stride ib, T* c, Stride ic, Length n, Length p) {
  checkLength(n);
  ZV_PRECONDITION(p >= 0);
  for (Length i = 0; i < n; ++i) {
    const T x = b[i * ib];
    // Horner's rule with the highest power first, so a[0] is the coefficient of x^p and a[p * ia]
    // is the constant. For p 2, a {2, 3, 4} and x 5: 2, then 2*5+3 = 13, then 13*5+4 = 69. For p 0
    // the result is a[0].
    T r = a[0];
    for (Length k = 1; k <= p; ++k) r = r * x + a[k * ia];
    c[i * ic] = r;
  }
}

template <class T>
void mtrans(const T* a, Stride ia, T* c, Stride ic, Length m, Length n) {
  checkLength(m);
  checkLength(n);
  // a is read as n rows of m and c is written as m rows of n, so c row r, column k takes a row k,
  // column r. For m 2 and n 3, c[0*3+2] takes a[2*2+0].
  for (Length r = 0; r < m; ++r)
    for (Length k = 0; k < n; ++k) c[(r * n + k) * ic] = a[(k * m + r) * ia];
}

// The templates are defined only in this file, so these instantiations produce the float and
// double versions that other files link against.
#define ZV_INSTANTIATE(T)                                                                          \
  template void vadd<T>(const T*, Stride, const T*, Stride, T*, Stride, Length);                   \
  template void vsub<T>(const T*, Stride, const T*, Stride, T*, Stride, Length);                   \
  template void vmul<T>(const T*, Stride, const T*, Stride, T*, Stride, Length);                   \
  template void vdiv<T>(const T*, Stride, const T*, Stride, T*, Stride, Length);                   \
  template void vsadd<T>(const T*, Stride, const T*, T*, Stride, Length);                          \
  template void vsmul<T>(const T*, Stride, const T*, T*, Stride, Length);                          \
  template void vsdiv<T>(const T*, Stride, const T*, T*, Stride, Length);                          \
  template void vsq<T>(const T*, Stride, T*, Stride, Length);                                      \
  template void vsbm<T>(const T*, Stride, const T*, Stride, const T*, Stride, T*, Stride, Length); \
  template void sve<T>(const T*, Stride, T*, Length);                                              \
  template void svesq<T>(const T*, Stride, T*, Length);                                            \
  template void maxv<T>(const T*, Stride, T*, Length);                                             \
  template void minv<T>(const T*, Stride, T*, Length);                                             \
  template void meanv<T>(const T*, Stride, T*, Length);                                            \
  template void meamgv<T>(const T*, Stride, T*, Length);                                           \
  template void measqv<T>(const T*, Stride, T*, Length);                                           \
  template void rmsqv<T>(const T*, Stride, T*, Length);                                            \
  template void dotpr<T>(const T*, Stride, const T*, Stride, T*, Length);                          \
  template void vpoly<T>(const T*, Stride, const T*, Stride, T*, Stride, Length, Length);          \
  template void mtrans<T>(const T*, Stride, T*, Stride, Length, Length);

ZV_INSTANTIATE(float)
ZV_INSTANTIATE(double)
#undef ZV_INSTANTIATE

}  // namespace platform
