/*
 * Computes each output as a dot product of the filter with a window of a that starts k input
 * strides further along, summing in T from zero.
 */
#include "Platform/Convolution.hpp"

#include "Platform/Precondition.hpp"

namespace platform {

template <class T>
void conv(const T* a, std::ptrdiff_t ia, const T* f, std::ptrdiff_t if_, T* c, std::ptrdiff_t ic,
          std::ptrdiff_t n, std::ptrdiff_t p) {
  // p = 0 writes zero to every output.
  ZV_PRECONDITION(n >= 0 && p >= 0);
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    const T* window = a + k * ia;
    T sum = 0;
    // With n = 3, p = 2, ia = 1: c[0] = a0 f0 + a1 f1, c[1] = a1 f0 + a2 f1, c[2] = a2 f0 + a3 f1.
    for (std::ptrdiff_t j = 0; j < p; ++j) sum += window[j * ia] * f[j * if_];
    c[k * ic] = sum;
  }
}

template void conv<float>(const float*, std::ptrdiff_t, const float*, std::ptrdiff_t, float*, std::ptrdiff_t,
                          std::ptrdiff_t, std::ptrdiff_t);
template void conv<double>(const double*, std::ptrdiff_t, const double*, std::ptrdiff_t, double*,
                           std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t);

}  // namespace platform
