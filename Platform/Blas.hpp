#pragma once
// The BLAS routines the numeric library calls (float and double), over the system's CBLAS.
//
// Conventions:
// - Counts and increments are signed 32-bit integers, as BLAS takes them; the callers
//   convert (and stop on values that do not fit). n <= 0 does nothing (asum gives 0).
// - Vector element i lies at x[i * incx], for every increment including 0 and negative
//   ones. (Plain BLAS would read a negative increment from the far end of the storage
//   and ignores some non-positive increments altogether; these wrappers translate.)
// - Matrices of gemm are row-major.

#include <cstdint>

namespace platform {

// y[i] = alpha * x[i] + y[i].
template <class T>
void axpy(std::int32_t n, T alpha, const T* x, std::int32_t incx, T* y, std::int32_t incy);

// y[i] = alpha * x[i] + beta * y[i]. x and y may overlap.
template <class T>
void axpby(std::int32_t n, T alpha, const T* x, std::int32_t incx, T beta, T* y, std::int32_t incy);

// x[i] = alpha * x[i].
template <class T>
void scal(std::int32_t n, T alpha, T* x, std::int32_t incx);

// Sum of |x[i]|.
template <class T>
T asum(std::int32_t n, const T* x, std::int32_t incx);

enum class Transpose { no, yes };

// C = alpha * op(A) * op(B) + beta * C with op(A) m x k, op(B) k x n, C m x n, all row-major
// with leading dimensions lda, ldb, ldc.
template <class T>
void gemm(Transpose transA, Transpose transB, std::int32_t m, std::int32_t n, std::int32_t k, T alpha,
          const T* a, std::int32_t lda, const T* b, std::int32_t ldb, T beta, T* c, std::int32_t ldc);

}  // namespace platform
