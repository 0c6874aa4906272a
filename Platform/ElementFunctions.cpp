/*
 * Element-wise functions over float and double arrays. Each public template passes a lambda that
 * calls the matching <cmath> function to one of two loops: `unary` for one input, `binary` for
 * two. Both loops check that n is not negative, then write out[i] from the same index of the
 * inputs. vsincos runs its own loop so that one call yields both results. Explicit instantiation
 * at the end emits every function for float and double, since the definitions live only in this
 * file.
 */
#include "Platform/ElementFunctions.hpp"

#include <cmath>

#include "Platform/Precondition.hpp"

namespace platform {
namespace {

// Reads x[i] before writing out[i], so out equal to x works in place; n of 0 skips the loop.
template <class T, class Op>
void unary(T* out, const T* x, std::int32_t n, Op op) {
  // A negative n stops the process before any element is touched.
  ZV_PRECONDITION(n >= 0);
  for (std::int32_t i = 0; i < n; ++i) out[i] = op(x[i]);
}

template <class T, class Op>
void binary(T* out, const T* a, const T* b, std::int32_t n, Op op) {
  ZV_PRECONDITION(n >= 0);
  for (std::int32_t i = 0; i < n; ++i) out[i] = op(a[i], b[i]);
}

// glibc's joint sine and cosine: the same values as std::sin and std::cos in one call.
inline void sinAndCos(double x, double* s, double* c) { ::sincos(x, s, c); }
// Overloading by argument type makes vsincos<float> call sincosf and stay in float precision.
inline void sinAndCos(float x, float* s, float* c) { ::sincosf(x, s, c); }

}  // namespace

// clang-format off
template <class T> void vexp(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::exp(v); }); }
template <class T> void vexp2(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::exp2(v); }); }
template <class T> void vlog(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::log(v); }); }
template <class T> void vlog2(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::log2(v); }); }
template <class T> void vlog10(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::log10(v); }); }
template <class T> void vlogb(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::logb(v); }); }
template <class T> void vsqrt(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::sqrt(v); }); }
template <class T> void vsin(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::sin(v); }); }
template <class T> void vcos(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::cos(v); }); }
template <class T> void vtan(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::tan(v); }); }
template <class T> void vasin(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::asin(v); }); }
template <class T> void vacos(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::acos(v); }); }
template <class T> void vatan(T* out, const T* x, std::int32_t n) { unary(out, x, n, [](T v) { return std::atan(v); }); }
// clang-format on

template <class T>
void vsincos(T* sinOut, T* cosOut, const T* x, std::int32_t n) {
  ZV_PRECONDITION(n >= 0);
  for (std::int32_t i = 0; i < n; ++i) {
    // Both results land in locals before either store, so sinOut or cosOut may be x itself.
    T s, c;
    sinAndCos(x[i], &s, &c);
    sinOut[i] = s;
    cosOut[i] = c;
  }
}

template <class T>
void vatan2(T* out, const T* y, const T* x, std::int32_t n) {
  binary(out, y, x, n, [](T a, T b) { return std::atan2(a, b); });
}

template <class T>
void vpow(T* out, const T* exponent, const T* base, std::int32_t n) {
  // The parameters come exponent first, so the lambda swaps them for std::pow; exponent 3 and base
  // 2 give 8.
  binary(out, exponent, base, n, [](T e, T b) { return std::pow(b, e); });
}

template <class T>
void vfmod(T* out, const T* x, const T* y, std::int32_t n) {
  // The result takes the sign of x: fmod(-5, 3) is -2.
  binary(out, x, y, n, [](T a, T b) { return std::fmod(a, b); });
}

template <class T>
void vremainder(T* out, const T* x, const T* y, std::int32_t n) {
  // The quotient is rounded to nearest, so remainder(5, 3) is 5 - 2*3 = -1, where fmod gives 2.
  binary(out, x, y, n, [](T a, T b) { return std::remainder(a, b); });
}

// Every function needs a line here; one declared in the header but missing here has no definition
// to link against.
#define ZV_INSTANTIATE(T)                                        \
  template void vexp<T>(T*, const T*, std::int32_t);             \
  template void vexp2<T>(T*, const T*, std::int32_t);            \
  template void vlog<T>(T*, const T*, std::int32_t);             \
  template void vlog2<T>(T*, const T*, std::int32_t);            \
  template void vlog10<T>(T*, const T*, std::int32_t);           \
  template void vlogb<T>(T*, const T*, std::int32_t);            \
  template void vsqrt<T>(T*, const T*, std::int32_t);            \
  template void vsin<T>(T*, const T*, std::int32_t);             \
  template void vcos<T>(T*, const T*, std::int32_t);             \
  template void vtan<T>(T*, const T*, std::int32_t);             \
  template void vasin<T>(T*, const T*, std::int32_t);            \
  template void vacos<T>(T*, const T*, std::int32_t);            \
  template void vatan<T>(T*, const T*, std::int32_t);            \
  template void vsincos<T>(T*, T*, const T*, std::int32_t);      \
  template void vatan2<T>(T*, const T*, const T*, std::int32_t); \
  template void vpow<T>(T*, const T*, const T*, std::int32_t);   \
  template void vfmod<T>(T*, const T*, const T*, std::int32_t);  \
  template void vremainder<T>(T*, const T*, const T*, std::int32_t);

ZV_INSTANTIATE(float)
ZV_INSTANTIATE(double)
#undef ZV_INSTANTIATE

}  // namespace platform
