/*
 * Gives the reference LAPACK LU, inverse and solve routines a 32-bit C++ face. dgetrf/sgetrf and
 * dgetri/sgetri forward to shared templates that take the Fortran routine as a parameter, and
 * dgesv repeats the same steps inline. Those steps are: check the dimensions and leading
 * dimensions, return 0 for an empty problem before any pointer is checked, check the pointers,
 * call the routine with every argument by address, and stop on a negative info.
 */
#include "Platform/Lapack.hpp"

#include <algorithm>
#include <limits>

#include "Platform/Precondition.hpp"

// The Fortran routines of the reference LAPACK (gfortran calling convention: every
// argument by address, no hidden string lengths for these routines).
extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork,
             int* info);
void sgetri_(const int* n, float* a, const int* lda, const int* ipiv, float* work, const int* lwork,
             int* info);
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
            int* info);
}

// The shims hold std::int32_t and pass its address where the prototypes take int*, so this assert
// keeps the two the same width.
static_assert(sizeof(int) == sizeof(std::int32_t), "LAPACK integers are 32 bits here");

namespace platform {

// For example, 3000000000 fails the check and stops the process instead of wrapping to a negative
// dimension.
std::int32_t lapackInt(std::int64_t value) {
  ZV_PRECONDITION(value >= std::numeric_limits<std::int32_t>::min() &&
                  value <= std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(value);
}

namespace {

template <class T, class Routine>
std::int32_t getrf(Routine routine, std::int32_t m, std::int32_t n, T* a, std::int32_t lda,
                   std::int32_t* ipiv) {
  ZV_PRECONDITION(m >= 0 && n >= 0 && lda >= std::max(1, m));
  // The early return comes before the pointer check, so an empty matrix may pass null a and ipiv.
  if (m == 0 || n == 0) return 0;
  ZV_PRECONDITION(a != nullptr && ipiv != nullptr);
  int info = 0;
  routine(&m, &n, a, &lda, ipiv, &info);
  // A negative info names a rejected argument. The checks above are meant to rule that out, so
  // reaching it stops the process.
  ZV_PRECONDITION(info >= 0);
  return info;
}

template <class T, class Routine>
std::int32_t getri(Routine routine, std::int32_t n, T* a, std::int32_t lda, const std::int32_t* ipiv, T* work,
                   std::int32_t lwork) {
  ZV_PRECONDITION(n >= 0 && lda >= std::max(1, n));
  ZV_PRECONDITION(lwork == -1 || lwork >= std::max(1, n));
  // work is required even when n is 0, since a workspace query must still write work[0].
  ZV_PRECONDITION(work != nullptr);
  if (n == 0) {
    // Nothing to invert; a workspace query still gets an answer.
    if (lwork == -1) work[0] = T(1);
    return 0;
  }
  ZV_PRECONDITION(a != nullptr && ipiv != nullptr);
  int info = 0;
  routine(&n, a, &lda, ipiv, work, &lwork, &info);
  ZV_PRECONDITION(info >= 0);
  return info;
}

}  // namespace

std::int32_t dgetrf(std::int32_t m, std::int32_t n, double* a, std::int32_t lda, std::int32_t* ipiv) {
  return getrf(dgetrf_, m, n, a, lda, ipiv);
}

std::int32_t sgetrf(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t* ipiv) {
  return getrf(sgetrf_, m, n, a, lda, ipiv);
}

std::int32_t dgetri(std::int32_t n, double* a, std::int32_t lda, const std::int32_t* ipiv, double* work,
                    std::int32_t lwork) {
  return getri(dgetri_, n, a, lda, ipiv, work, lwork);
}

std::int32_t sgetri(std::int32_t n, float* a, std::int32_t lda, const std::int32_t* ipiv, float* work,
                    std::int32_t lwork) {
  return getri(sgetri_, n, a, lda, ipiv, work, lwork);
}

std::int32_t dgesv(std::int32_t n, std::int32_t nrhs, double* a, std::int32_t lda, std::int32_t* ipiv,
                   double* b, std::int32_t ldb) {
  ZV_PRECONDITION(n >= 0 && nrhs >= 0 && lda >= std::max(1, n) && ldb >= std::max(1, n));
  if (n == 0) return 0;
  // b may be null only when there are no right-hand sides.
  ZV_PRECONDITION(a != nullptr && ipiv != nullptr && (nrhs == 0 || b != nullptr));
  int info = 0;
  dgesv_(&n, &nrhs, a, &lda, ipiv, b, &ldb, &info);
  ZV_PRECONDITION(info >= 0);
  return info;
}

}  // namespace platform
