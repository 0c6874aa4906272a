#pragma once
// Element-wise arithmetic of vectors (float and double).
//
// Operands are any containers that lend memory views (std::vector, std::span, ...),
// read through their views at the views' strides; results are new std::vector
// arrays indexed from 0. Counts that must agree are checked and stop the process
// (no message) when they do not; so does a stride other than 1 where a routine
// needs contiguous data, and a count or stride beyond 32 bits where a BLAS or
// element-function routine takes it. Division by zero is not checked: the IEEE
// results come back as they are.
//
// The element-wise operators of the library are the named functions below:
//   add (.+)  sub (.-)  mul (.*)  div (./)  mod (.%)  dot (the bullet)
//   addInPlace (.+= / +=)  subInPlace (.-= / -=)  mulInPlace (.*= / *=)  divInPlace (./= / /=)
// The in-place forms take either a collection or a scalar as their right operand.
// namespace zolvec::operators offers the operators C++ can spell, as an opt-in:
//   x + y, x - y, x * y, x / y, x % y   element-wise, two collections
//   x + c, x - c, x * c, x / c, x % c   with a scalar on the right
//   x += y ... x /= y, x += c ... x /= c   in place

#include <cmath>
#include <vector>

#include "Platform/Blas.hpp"
#include "Platform/ElementFunctions.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/ArrayUnsafeMemory.hpp"

namespace zolvec {

namespace detail {

// The elements of x in view order, as a new array.
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> copyElements(const X& x) {
  return withUnsafeMemory(x, [](UnsafeMemory<MemoryElement<X>> m) {
    if (m.stride == 1) return std::vector<MemoryElement<X>>(m.pointer, m.pointer + toLength(m.count));
    return std::vector<MemoryElement<X>>(m.begin(), m.end());
  });
}

template <class T>
std::vector<T> zeros(std::int64_t n) {
  return std::vector<T>(static_cast<std::size_t>(toLength(n)), T(0));
}

// One contiguous operand through an element-function kernel kernel(out, in, n32),
// into a new array of the view's count.
template <RealMemoryAccessible X, class Kernel>
std::vector<MemoryElement<X>> mapContiguous(const X& x, Kernel kernel) {
  using T = MemoryElement<X>;
  return withUnsafeMemory(x, [&](UnsafeMemory<T> xm) {
    ZV_PRECONDITION(xm.stride == 1);
    const std::int32_t n = toInt32(xm.count);
    std::vector<T> r = zeros<T>(n);
    kernel(r.data(), xm.pointer, n);
    return r;
  });
}

// Equal counts, r = a copy of y, then the BLAS kernel blas(n, x, incx, r) updates r
// from x's view (n and incx as 32-bit integers).
template <class X, class Y, class Blas>
std::vector<MemoryElement<X>> updateCopyOfY(const X& x, const Y& y, Blas blas) {
  using T = MemoryElement<X>;
  ZV_PRECONDITION(elementCount(x) == elementCount(y));
  std::vector<T> r = copyElements(y);
  withUnsafeMemory(
      x, [&](UnsafeMemory<T> xm) { blas(toInt32(xm.count), xm.pointer, toInt32(xm.stride), r.data()); });
  return r;
}

// Equal counts (tested on the containers), r = n zeros, then kernel(xm, ym, r, n)
// with the views of x and y.
template <class X, class Y, class Kernel>
std::vector<MemoryElement<X>> intoZeros(const X& x, const Y& y, Kernel kernel) {
  using T = MemoryElement<X>;
  const std::int64_t n = elementCount(x);
  ZV_PRECONDITION(elementCount(y) == n);
  std::vector<T> r = zeros<T>(n);
  withUnsafeMemory(x, y, [&](UnsafeMemory<T> xm, UnsafeMemory<T> ym) { kernel(xm, ym, r.data(), n); });
  return r;
}

// As intoZeros, for element-function kernels that need both operands contiguous.
template <class X, class Y, class Kernel>
std::vector<MemoryElement<X>> contiguousBinary(const X& x, const Y& y, Kernel kernel) {
  return intoZeros(x, y, [&](auto xm, auto ym, MemoryElement<X>* r, std::int64_t n) {
    ZV_PRECONDITION(xm.stride == 1 && ym.stride == 1);
    kernel(r, xm.pointer, ym.pointer, toInt32(n));
  });
}

}  // namespace detail

// r[i] = x[i] + y[i].
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> add(const X& x, const Y& y) {
  using T = MemoryElement<X>;
  return detail::updateCopyOfY(x, y, [](std::int32_t n, const T* xp, std::int32_t incx, T* r) {
    platform::axpy<T>(n, T(1), xp, incx, r, 1);
  });
}

// r[i] = x[i] - y[i].
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> sub(const X& x, const Y& y) {
  using T = MemoryElement<X>;
  return detail::updateCopyOfY(x, y, [](std::int32_t n, const T* xp, std::int32_t incx, T* r) {
    platform::axpby<T>(n, T(1), xp, incx, T(-1), r, 1);
  });
}

// r[i] = x[i] * y[i].
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> mul(const X& x, const Y& y) {
  return detail::intoZeros(x, y, [](auto xm, auto ym, MemoryElement<X>* r, std::int64_t n) {
    platform::vmul(xm.pointer, xm.stride, ym.pointer, ym.stride, r, 1, detail::toLength(n));
  });
}

// r[i] = x[i] / y[i].
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> div(const X& x, const Y& y) {
  return detail::intoZeros(x, y, [](auto xm, auto ym, MemoryElement<X>* r, std::int64_t n) {
    platform::vdiv(ym.pointer, ym.stride, xm.pointer, xm.stride, r, 1, detail::toLength(n));
  });
}

// r[i] = fmod(x[i], y[i]), with the sign of x[i]. Both operands contiguous.
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> mod(const X& x, const Y& y) {
  return detail::contiguousBinary(x, y, platform::vfmod<MemoryElement<X>>);
}

// r[i] = IEEE remainder of x[i] / y[i]. Both operands contiguous.
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>> remainder(const X& x, const Y& y) {
  return detail::contiguousBinary(x, y, platform::vremainder<MemoryElement<X>>);
}

// Writes sqrt(x[i]) into the first x.count elements of results (which must have at
// least that many); later elements keep their values. Both contiguous.
template <RealMemoryAccessible X, UnsafeMutableMemoryAccessible R>
requires SameElements<X, R>
void sqrt(const X& x, R& results) {
  using T = MemoryElement<X>;
  withUnsafeMemory(x, [&](UnsafeMemory<T> xm) {
    withUnsafeMutableMemory(results, [&](UnsafeMutableMemory<T> rm) {
      ZV_PRECONDITION(rm.count >= xm.count);
      ZV_PRECONDITION(xm.stride == 1 && rm.stride == 1);
      platform::vsqrt(rm.pointer, xm.pointer, detail::toInt32(xm.count));
    });
  });
}

// r[i] = sqrt(x[i]). x contiguous.
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> sqrt(const X& x) {
  std::vector<MemoryElement<X>> r = detail::zeros<MemoryElement<X>>(elementCount(x));
  sqrt(x, r);
  return r;
}

// Sum of x[i] * y[i].
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> MemoryElement<X> dot(const X& x, const Y& y) {
  using T = MemoryElement<X>;
  return withUnsafeMemory(x, y, [](UnsafeMemory<T> xm, UnsafeMemory<T> ym) {
    ZV_PRECONDITION(xm.count == ym.count);
    T s = 0;
    platform::dotpr(xm.pointer, xm.stride, ym.pointer, ym.stride, &s, detail::toLength(xm.count));
    return s;
  });
}

// Euclidean distance sqrt(sum (x[i] - y[i])^2).
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> MemoryElement<X> dist(const X& x, const Y& y) {
  using T = MemoryElement<X>;
  ZV_PRECONDITION(elementCount(x) == elementCount(y));
  const std::vector<T> d = sub(x, y);
  std::vector<T> q = detail::zeros<T>(elementCount(x));
  platform::vsq(d.data(), 1, q.data(), 1, detail::toLength(elementCount(x)));
  T s = 0;
  platform::sve(q.data(), 1, &s, static_cast<platform::Length>(q.size()));
  return std::sqrt(s);
}

// In place, collection on the right: left[i] = left[i] op right[i] over all of
// left's elements; right is read at its own stride and must have at least as many
// elements (a shorter one stops the process rather than being read past its end).
namespace detail {
template <class L, class R, class Kernel>
void inPlace(L& left, const R& right, Kernel kernel) {
  using T = MemoryElement<L>;
  withUnsafeMutableMemory(left, [&](UnsafeMutableMemory<T> lm) {
    withUnsafeMemory(right, [&](UnsafeMemory<T> rm) {
      ZV_PRECONDITION(rm.count >= lm.count);
      kernel(lm, rm, toLength(lm.count));
    });
  });
}

template <class L, class Kernel>
void inPlaceScalar(L& left, MemoryElement<L> c, Kernel kernel) {
  withUnsafeMutableMemory(left, [&](UnsafeMutableMemory<MemoryElement<L>> lm) {
    kernel(lm.pointer, lm.stride, &c, lm.pointer, lm.stride, toLength(lm.count));
  });
}

template <class C>
concept RealMutableMemoryAccessible = RealMemoryAccessible<C> && UnsafeMutableMemoryAccessible<C>;
}  // namespace detail

template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R>
void addInPlace(L& left, const R& right) {
  detail::inPlace(left, right, [](auto lm, auto rm, platform::Length n) {
    platform::vadd(lm.pointer, lm.stride, rm.pointer, rm.stride, lm.pointer, lm.stride, n);
  });
}

template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R>
void subInPlace(L& left, const R& right) {
  detail::inPlace(left, right, [](auto lm, auto rm, platform::Length n) {
    platform::vsub(rm.pointer, rm.stride, lm.pointer, lm.stride, lm.pointer, lm.stride, n);
  });
}

template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R>
void mulInPlace(L& left, const R& right) {
  detail::inPlace(left, right, [](auto lm, auto rm, platform::Length n) {
    platform::vmul(lm.pointer, lm.stride, rm.pointer, rm.stride, lm.pointer, lm.stride, n);
  });
}

template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R>
void divInPlace(L& left, const R& right) {
  detail::inPlace(left, right, [](auto lm, auto rm, platform::Length n) {
    platform::vdiv(rm.pointer, rm.stride, lm.pointer, lm.stride, lm.pointer, lm.stride, n);
  });
}

// In place, scalar on the right, written back at left's stride.
template <detail::RealMutableMemoryAccessible L>
void addInPlace(L& left, MemoryElement<L> c) {
  detail::inPlaceScalar(left, c, platform::vsadd<MemoryElement<L>>);
}

// left[i] + (-c): the scalar with its sign flipped is added.
template <detail::RealMutableMemoryAccessible L>
void subInPlace(L& left, MemoryElement<L> c) {
  detail::inPlaceScalar(left, -c, platform::vsadd<MemoryElement<L>>);
}

template <detail::RealMutableMemoryAccessible L>
void mulInPlace(L& left, MemoryElement<L> c) {
  detail::inPlaceScalar(left, c, platform::vsmul<MemoryElement<L>>);
}

template <detail::RealMutableMemoryAccessible L>
void divInPlace(L& left, MemoryElement<L> c) {
  detail::inPlaceScalar(left, c, platform::vsdiv<MemoryElement<L>>);
}

namespace operators {

// Element-wise, two collections.
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>>
operator+(const X& x, const Y& y) { return add(x, y); }
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>>
operator-(const X& x, const Y& y) { return sub(x, y); }
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>>
operator*(const X& x, const Y& y) { return mul(x, y); }
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>>
operator/(const X& x, const Y& y) { return div(x, y); }
template <RealMemoryAccessible X, RealMemoryAccessible Y>
requires SameElements<X, Y> std::vector<MemoryElement<X>>
operator%(const X& x, const Y& y) { return mod(x, y); }

// A scalar on the right stands for x.count copies of itself.
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> operator+(const X& x, MemoryElement<X> c) {
  return add(x, std::vector<MemoryElement<X>>(static_cast<std::size_t>(elementCount(x)), c));
}
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> operator-(const X& x, MemoryElement<X> c) {
  return sub(x, std::vector<MemoryElement<X>>(static_cast<std::size_t>(elementCount(x)), c));
}
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> operator*(const X& x, MemoryElement<X> c) {
  return mul(x, std::vector<MemoryElement<X>>(static_cast<std::size_t>(elementCount(x)), c));
}
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> operator/(const X& x, MemoryElement<X> c) {
  return div(x, std::vector<MemoryElement<X>>(static_cast<std::size_t>(elementCount(x)), c));
}
template <RealMemoryAccessible X>
std::vector<MemoryElement<X>> operator%(const X& x, MemoryElement<X> c) {
  return mod(x, std::vector<MemoryElement<X>>(static_cast<std::size_t>(elementCount(x)), c));
}

// In place.
template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R> L& operator+=(L& left, const R& right) {
  addInPlace(left, right);
  return left;
}
template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R> L& operator-=(L& left, const R& right) {
  subInPlace(left, right);
  return left;
}
template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R> L& operator*=(L& left, const R& right) {
  mulInPlace(left, right);
  return left;
}
template <detail::RealMutableMemoryAccessible L, RealMemoryAccessible R>
requires SameElements<L, R> L& operator/=(L& left, const R& right) {
  divInPlace(left, right);
  return left;
}
template <detail::RealMutableMemoryAccessible L>
L& operator+=(L& left, MemoryElement<L> c) {
  addInPlace(left, c);
  return left;
}
template <detail::RealMutableMemoryAccessible L>
L& operator-=(L& left, MemoryElement<L> c) {
  subInPlace(left, c);
  return left;
}
template <detail::RealMutableMemoryAccessible L>
L& operator*=(L& left, MemoryElement<L> c) {
  mulInPlace(left, c);
  return left;
}
template <detail::RealMutableMemoryAccessible L>
L& operator/=(L& left, MemoryElement<L> c) {
  divInPlace(left, c);
  return left;
}

}  // namespace operators

}  // namespace zolvec
