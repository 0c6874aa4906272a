#pragma once
// Thin shims over the reference LAPACK routines we use. This file's .cpp is the only
// place that declares the Fortran entry points.
//
// Conventions:
// - Matrices are column-major, as LAPACK sees them; a row-major grid handed over as
//   it is arrives transposed.
// - Dimensions are 32-bit, as the Fortran routines take them; convert wider counts
//   with lapackInt(), which stops the process when the value does not fit.
// - Every shim returns LAPACK's `info`: 0 on success, i > 0 when the i-th pivot
//   (1-based) is exactly zero. Arguments that LAPACK would reject (info < 0) are
//   checked here first and stop the process as violated preconditions: the reference
//   error handler prints and ends the process with status 0, which would pass a
//   failure off as success.
// - A dimension of 0 returns 0 at once without calling LAPACK: the reference routines
//   reject a leading dimension of 0, which is what an empty matrix naturally has.

#include <cstdint>

namespace platform {

// The value as a LAPACK integer; stops the process when it is outside the 32-bit range.
std::int32_t lapackInt(std::int64_t value);

// LU factorisation with partial pivoting of the m x n matrix a (leading dimension lda
// >= max(1, m)); ipiv receives min(m, n) 1-based pivot rows.
std::int32_t dgetrf(std::int32_t m, std::int32_t n, double* a, std::int32_t lda, std::int32_t* ipiv);
std::int32_t sgetrf(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t* ipiv);

// Inverse from the factors of dgetrf/sgetrf. lwork >= max(1, n), or -1 for a workspace
// query that writes the best size into work[0].
std::int32_t dgetri(std::int32_t n, double* a, std::int32_t lda, const std::int32_t* ipiv, double* work,
                    std::int32_t lwork);
std::int32_t sgetri(std::int32_t n, float* a, std::int32_t lda, const std::int32_t* ipiv, float* work,
                    std::int32_t lwork);

// Solves a * x = b for the n x n matrix a and the n x nrhs right-hand sides b; on
// return a holds the LU factors and b the solution (when info is 0).
std::int32_t dgesv(std::int32_t n, std::int32_t nrhs, double* a, std::int32_t lda, std::int32_t* ipiv,
                   double* b, std::int32_t ldb);

}  // namespace platform
