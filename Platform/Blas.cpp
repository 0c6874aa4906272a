#include "Platform/Blas.hpp"

#include <cblas.h>

#include <cmath>
#include <functional>
#include <vector>

namespace platform {
namespace {

// BLAS addresses a vector with a negative increment from its lowest element, which
// is our element n - 1.
template <class P>
P blasBase(P x, std::int32_t n, std::int32_t inc) {
  return inc < 0 ? x + static_cast<std::ptrdiff_t>(n - 1) * inc : x;
}

// Lowest and one-past-highest address touched by a strided vector.
template <class T>
std::pair<const T*, const T*> extent(const T* x, std::int32_t n, std::int32_t inc) {
  const T* last = x + static_cast<std::ptrdiff_t>(n - 1) * inc;
  return inc < 0 ? std::pair{last, x + 1} : std::pair{x, last + 1};
}

template <class T>
bool overlaps(const T* x, std::int32_t incx, const T* y, std::int32_t incy, std::int32_t n) {
  auto [xlo, xhi] = extent(x, n, incx);
  auto [ylo, yhi] = extent(y, n, incy);
  std::less<const T*> less;
  return less(xlo, yhi) && less(ylo, xhi);
}

void callAxpy(std::int32_t n, double alpha, const double* x, std::int32_t incx, double* y,
              std::int32_t incy) {
  cblas_daxpy(n, alpha, x, incx, y, incy);
}
void callAxpy(std::int32_t n, float alpha, const float* x, std::int32_t incx, float* y, std::int32_t incy) {
  cblas_saxpy(n, alpha, x, incx, y, incy);
}
void callScal(std::int32_t n, double alpha, double* x, std::int32_t incx) { cblas_dscal(n, alpha, x, incx); }
void callScal(std::int32_t n, float alpha, float* x, std::int32_t incx) { cblas_sscal(n, alpha, x, incx); }
double callAsum(std::int32_t n, const double* x, std::int32_t incx) { return cblas_dasum(n, x, incx); }
float callAsum(std::int32_t n, const float* x, std::int32_t incx) { return cblas_sasum(n, x, incx); }

CBLAS_TRANSPOSE blasTranspose(Transpose t) { return t == Transpose::yes ? CblasTrans : CblasNoTrans; }

void callGemm(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, std::int32_t m, std::int32_t n, std::int32_t k,
              double alpha, const double* a, std::int32_t lda, const double* b, std::int32_t ldb, double beta,
              double* c, std::int32_t ldc) {
  cblas_dgemm(CblasRowMajor, ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void callGemm(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, std::int32_t m, std::int32_t n, std::int32_t k,
              float alpha, const float* a, std::int32_t lda, const float* b, std::int32_t ldb, float beta,
              float* c, std::int32_t ldc) {
  cblas_sgemm(CblasRowMajor, ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace

template <class T>
void axpy(std::int32_t n, T alpha, const T* x, std::int32_t incx, T* y, std::int32_t incy) {
  if (n <= 0) return;
  callAxpy(n, alpha, blasBase(x, n, incx), incx, blasBase(y, n, incy), incy);
}

template <class T>
void axpby(std::int32_t n, T alpha, const T* x, std::int32_t incx, T beta, T* y, std::int32_t incy) {
  if (n <= 0) return;
  // Scaling y first and then adding alpha * x gives alpha*x + beta*y with the same
  // two roundings as a joint routine. When x overlaps y, x is read from a copy
  // taken before the scaling.
  std::vector<T> copy;
  if (beta != T(1) && overlaps<T>(x, incx, y, incy, n)) {
    copy.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
      copy[static_cast<std::size_t>(i)] = x[static_cast<std::ptrdiff_t>(i) * incx];
    x = copy.data();
    incx = 1;
  }
  scal(n, beta, y, incy);
  axpy(n, alpha, x, incx, y, incy);
}

template <class T>
void scal(std::int32_t n, T alpha, T* x, std::int32_t incx) {
  if (n <= 0) return;
  if (incx == 0) {
    // The same element n times over, as the definition says (BLAS would skip it).
    for (std::int32_t i = 0; i < n; ++i) *x = alpha * *x;
    return;
  }
  // The order of the elements does not matter here, so a negative increment is
  // handed on as its magnitude from the lowest element.
  callScal(n, alpha, blasBase(x, n, incx), incx < 0 ? -incx : incx);
}

template <class T>
T asum(std::int32_t n, const T* x, std::int32_t incx) {
  if (n <= 0) return T(0);
  if (incx > 0) return callAsum(n, x, incx);
  // BLAS answers 0 for a non-positive increment; sum in our element order instead.
  T s = 0;
  for (std::int32_t i = 0; i < n; ++i) s += std::fabs(x[static_cast<std::ptrdiff_t>(i) * incx]);
  return s;
}

template <class T>
void gemm(Transpose transA, Transpose transB, std::int32_t m, std::int32_t n, std::int32_t k, T alpha,
          const T* a, std::int32_t lda, const T* b, std::int32_t ldb, T beta, T* c, std::int32_t ldc) {
  if (m <= 0 || n <= 0) return;
  if (k <= 0) {
    // An empty inner dimension leaves beta * C; BLAS would refuse the leading
    // dimension 0 that such a product naturally has. beta = 0 clears C, as in BLAS.
    for (std::int32_t r = 0; r < m; ++r)
      for (std::int32_t j = 0; j < n; ++j) {
        T& e = c[static_cast<std::ptrdiff_t>(r) * ldc + j];
        e = beta == T(0) ? T(0) : beta * e;
      }
    return;
  }
  callGemm(blasTranspose(transA), blasTranspose(transB), m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

#define ZV_INSTANTIATE(T)                                                                            \
  template void axpy<T>(std::int32_t, T, const T*, std::int32_t, T*, std::int32_t);                  \
  template void axpby<T>(std::int32_t, T, const T*, std::int32_t, T, T*, std::int32_t);              \
  template void scal<T>(std::int32_t, T, T*, std::int32_t);                                          \
  template T asum<T>(std::int32_t, const T*, std::int32_t);                                          \
  template void gemm<T>(Transpose, Transpose, std::int32_t, std::int32_t, std::int32_t, T, const T*, \
                        std::int32_t, const T*, std::int32_t, T, T*, std::int32_t);

ZV_INSTANTIATE(float)
ZV_INSTANTIATE(double)
#undef ZV_INSTANTIATE

}  // namespace platform
