#pragma once
// Elementary functions over whole contiguous arrays (float and double).
//
// Conventions, for every function here:
// - Operands are contiguous (stride 1); n is the element count as a signed 32-bit
//   integer, as the callers hand it on from their views. A negative n is a caller's
//   mistake and stops the process; n = 0 touches nothing.
// - The output comes first, then the inputs. An output may be exactly one of the
//   inputs (in-place use); partial overlaps are not supported.
// - Each element is the C library's function of the element(s), so the accuracy is
//   that of <cmath>; domain errors give its IEEE results (NaN, infinities).

#include <cstdint>

namespace platform {

template <class T>
void vexp(T* out, const T* x, std::int32_t n);
template <class T>
void vexp2(T* out, const T* x, std::int32_t n);
template <class T>
void vlog(T* out, const T* x, std::int32_t n);
template <class T>
void vlog2(T* out, const T* x, std::int32_t n);
template <class T>
void vlog10(T* out, const T* x, std::int32_t n);
template <class T>
void vlogb(T* out, const T* x, std::int32_t n);  // exponent in base 2, as a floating value
template <class T>
void vsqrt(T* out, const T* x, std::int32_t n);
template <class T>
void vsin(T* out, const T* x, std::int32_t n);
template <class T>
void vcos(T* out, const T* x, std::int32_t n);
template <class T>
void vtan(T* out, const T* x, std::int32_t n);
template <class T>
void vasin(T* out, const T* x, std::int32_t n);
template <class T>
void vacos(T* out, const T* x, std::int32_t n);
template <class T>
void vatan(T* out, const T* x, std::int32_t n);

// Sines into sinOut, cosines into cosOut.
template <class T>
void vsincos(T* sinOut, T* cosOut, const T* x, std::int32_t n);
// out[i] = atan2(y[i], x[i]): ordinates first, as in atan2(y, x).
template <class T>
void vatan2(T* out, const T* y, const T* x, std::int32_t n);
// out[i] = pow(base[i], exponent[i]): the exponents come first.
template <class T>
void vpow(T* out, const T* exponent, const T* base, std::int32_t n);
// out[i] = fmod(x[i], y[i]) (sign of x).
template <class T>
void vfmod(T* out, const T* x, const T* y, std::int32_t n);
// out[i] = remainder(x[i], y[i]) (IEEE remainder, quotient rounded to even).
template <class T>
void vremainder(T* out, const T* x, const T* y, std::int32_t n);

}  // namespace platform
