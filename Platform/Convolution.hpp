#pragma once
// Strided correlation / convolution kernel (float and double).
//
//   c[k * ic] = sum over j = 0 .. p-1 of a[(k + j) * ia] * f[j * if_],  k = 0 .. n-1
//
// Strides count elements and may be negative: with f at a kernel's last element
// and a negative if_, the sum walks the kernel backwards, which turns the
// correlation into a convolution. The caller supplies an input a long enough for
// every output (n + p - 1 elements); there is no edge handling. Sums are formed in
// index order j. n = 0 writes nothing; a negative n or p stops the process. The
// output must not overlap either input.

#include <cstddef>

namespace platform {

template <class T>
void conv(const T* a, std::ptrdiff_t ia, const T* f, std::ptrdiff_t if_, T* c, std::ptrdiff_t ic,
          std::ptrdiff_t n, std::ptrdiff_t p);

}  // namespace platform
