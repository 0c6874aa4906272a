/*
 * Exercises the platform LAPACK wrappers for LU factorisation, inversion and solving, in double
 * and float. It covers empty matrices, an inverse computed from LU factors after a workspace
 * query, singular matrices reported through the returned info, and bad arguments turned into
 * precondition failures. ExitMeansFailure makes a process exit from inside LAPACK count as a
 * failed run rather than a pass.
 */
#include "Platform/Lapack.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

// LAPACK's error handler ends the process with status 0, which a test runner would take
// for a pass. While one of these lives, an exit from anywhere fails the program instead.
bool exitIsFailure = false;
// Marks a scope during which any call to exit is treated as a failure.
class ExitMeansFailure {
 public:
  ExitMeansFailure() {
    // The static local registers the handler once per process, however many guards are made; the
    // handler reads the flag only at exit time.
    static const bool registered = std::atexit([] {
                                     if (exitIsFailure) {
                                       std::fputs("the process was ended from inside LAPACK\n", stderr);
                                       // _Exit ends the process at once with status 1 and runs no
                                       // further atexit handlers.
                                       std::_Exit(1);
                                     }
                                   }) == 0;
    EXPECT_TRUE(registered);
    exitIsFailure = true;
  }
  // Clearing the flag lets the normal end of the test program exit with its own status.
  ~ExitMeansFailure() { exitIsFailure = false; }
};

TEST(Lapack, EmptyMatricesReturnAtOnce) {
  // The wrappers must return 0 without touching the arrays, so null pointers are passed; 1 is the
  // smallest valid leading dimension.
  ExitMeansFailure guard;
  double work = 0.0;
  EXPECT_EQ(platform::dgetrf(0, 0, nullptr, 1, nullptr), 0);
  EXPECT_EQ(platform::sgetrf(0, 3, nullptr, 1, nullptr), 0);
  EXPECT_EQ(platform::dgetri(0, nullptr, 1, nullptr, &work, 1), 0);
  EXPECT_EQ(platform::dgesv(0, 1, nullptr, 1, nullptr, nullptr, 1), 0);
}

TEST(Lapack, InverseThroughTheFactors) {
  // Column-major [[4, 7], [2, 6]]; its inverse is [[0.6, -0.7], [-0.2, 0.4]].
  std::vector<double> a = {4, 2, 7, 6};
  std::vector<std::int32_t> pivots(2);
  ASSERT_EQ(platform::dgetrf(2, 2, a.data(), 2, pivots.data()), 0);
  double size = 0.0;
  // An lwork of -1 is LAPACK's workspace query: dgetri writes the wanted work size into `size` and
  // computes nothing.
  ASSERT_EQ(platform::dgetri(2, a.data(), 2, pivots.data(), &size, -1), 0);
  std::vector<double> work(static_cast<std::size_t>(size));
  ASSERT_EQ(
      platform::dgetri(2, a.data(), 2, pivots.data(), work.data(), static_cast<std::int32_t>(work.size())),
      0);
  const std::vector<double> want = {0.6, -0.2, -0.7, 0.4};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(a[i], want[i], 1e-15) << i;

  std::vector<float> f = {4, 2, 7, 6};
  // The float path reuses the pivot buffer and passes lwork = 4, which is at least n = 2, so no
  // query is needed.
  ASSERT_EQ(platform::sgetrf(2, 2, f.data(), 2, pivots.data()), 0);
  std::vector<float> fwork(4);
  ASSERT_EQ(platform::sgetri(2, f.data(), 2, pivots.data(), fwork.data(), 4), 0);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(f[i], want[i], 1e-6) << i;
}

TEST(Lapack, SingularMatricesReportTheZeroPivot) {
  // The second column is twice the first, so elimination leaves U(2,2) exactly zero and info is 2,
  // the 1-based index of that pivot.
  std::vector<double> a = {1, 2, 2, 4};
  std::vector<std::int32_t> pivots(2);
  EXPECT_EQ(platform::dgetrf(2, 2, a.data(), 2, pivots.data()), 2);
  // A fresh copy is used because dgetrf overwrote `a` with its factors.
  std::vector<double> b = {1, 2, 2, 4};
  std::vector<double> rhs = {1, 1};
  EXPECT_EQ(platform::dgesv(2, 1, b.data(), 2, pivots.data(), rhs.data(), 2), 2);
}

TEST(Lapack, ArgumentsLapackWouldRejectAreCallersMistakes) {
  platform::ScopedThrowingPreconditions guard;
  std::vector<double> a(4);
  std::vector<std::int32_t> pivots(2);
  // The rejected arguments are: lda 1 below m = 2; m = -1; lwork 1 below n = 2; ldb 1 below n = 2.
  EXPECT_THROW(platform::dgetrf(2, 2, a.data(), 1, pivots.data()), platform::PreconditionFailure);
  EXPECT_THROW(platform::dgetrf(-1, 2, a.data(), 1, pivots.data()), platform::PreconditionFailure);
  EXPECT_THROW(platform::dgetri(2, a.data(), 2, pivots.data(), a.data(), 1), platform::PreconditionFailure);
  EXPECT_THROW(platform::dgesv(2, 1, a.data(), 2, pivots.data(), a.data(), 1), platform::PreconditionFailure);
  // 2^31 does not fit a 32-bit LAPACK integer, while -2^31 is exactly INT32_MIN and converts.
  EXPECT_THROW(platform::lapackInt(INT64_C(1) << 31), platform::PreconditionFailure);
  EXPECT_EQ(platform::lapackInt(-(INT64_C(1) << 31)), INT32_MIN);
}

}  // namespace
