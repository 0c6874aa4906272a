/*
 * Checks the radix-2 FFT, which works on split real and imaginary arrays. One setup made for a
 * largest size of 2^log2n serves every shorter size. fftZip transforms in place with a stride
 * between elements, and its results are compared with a plain DFT in both directions. Strided
 * input, squared magnitudes, and the radices and sizes that createFftSetup refuses by returning
 * null are also covered.
 */
#include "Platform/Radix2Fft.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ReferenceDft.hpp"

namespace {

struct Spectrum {
  std::vector<double> re, im;
};

// The reference transform with the given exponent sign, as split arrays.
Spectrum naiveDft(const std::vector<double>& re, const std::vector<double>& im, double sign) {
  std::vector<testref::Cplx> x(re.size());
  for (std::size_t j = 0; j < re.size(); ++j) x[j] = testref::Cplx(re[j], im[j]);
  // A negative sign selects the forward exponent; 625 passes -1 for forward and +1 for inverse.
  const std::vector<testref::Cplx> X = testref::plainDft(x, sign < 0 ? -1 : 1);
  Spectrum out{std::vector<double>(X.size()), std::vector<double>(X.size())};
  for (std::size_t k = 0; k < X.size(); ++k) {
    out.re[k] = static_cast<double>(X[k].real());
    out.im[k] = static_cast<double>(X[k].imag());
  }
  return out;
}

TEST(Radix2Fft, MatchesPlainDftBothDirectionsAndSizes) {
  platform::UniqueRadix2FftSetup setup(platform::createFftSetup(6, platform::FftRadix::radix2));
  ASSERT_NE(setup, nullptr);
  // A setup for 2^6 also serves the shorter transforms.
  for (std::ptrdiff_t log2n : {0, 1, 2, 3, 5, 6}) {
    for (auto direction : {platform::FftDirection::forward, platform::FftDirection::inverse}) {
      SCOPED_TRACE(::testing::Message() << "log2n " << log2n << " direction " << static_cast<int>(direction));
      const std::size_t n = std::size_t{1} << log2n;
      std::vector<double> re(n), im(n);
      for (std::size_t j = 0; j < n; ++j) {
        // The inputs mix sines and a j % 3 step, so the bins are not trivially zero.
        re[j] = std::sin(0.7 * static_cast<double>(j) + 0.1) + 0.25 * static_cast<double>(j % 3);
        im[j] = std::cos(1.3 * static_cast<double>(j)) - 0.5;
      }
      const Spectrum want = naiveDft(re, im, direction == platform::FftDirection::forward ? -1.0 : 1.0);
      // Stride 1 and in place: re and im are overwritten with the spectrum.
      platform::fftZip(*setup, {re.data(), im.data()}, 1, log2n, direction);
      for (std::size_t k = 0; k < n; ++k) {
        // The tolerance grows with the size; for n = 64 it is 6.4e-12.
        EXPECT_NEAR(re[k], want.re[k], 1e-13 * static_cast<double>(n)) << "bin " << k;
        EXPECT_NEAR(im[k], want.im[k], 1e-13 * static_cast<double>(n)) << "bin " << k;
      }
    }
  }
}

TEST(Radix2Fft, StridedDataAndSquaredMagnitudes) {
  platform::UniqueRadix2FftSetup setup(platform::createFftSetup(2, platform::FftRadix::radix2));
  // Impulse at 0 in every other element: all four bins are 1; the gaps stay untouched.
  std::vector<double> re = {1, 9, 0, 9, 0, 9, 0, 9}, im(8, 0.0);
  // Stride 2 with log2n 2 transforms elements 0, 2, 4 and 6. The DFT of an impulse is 1 in every
  // bin, and the 9s at odd positions stay untouched.
  platform::fftZip(*setup, {re.data(), im.data()}, 2, 2, platform::FftDirection::forward);
  EXPECT_EQ(re, (std::vector<double>{1, 9, 1, 9, 1, 9, 1, 9}));
  std::vector<double> mags(2);
  std::vector<double> a = {3, 1}, b = {4, -2};
  // Two values with stride 1 on both sides: 3² + 4² = 25 and 1² + (-2)² = 5.
  platform::squaredMagnitudes({a.data(), b.data()}, 1, mags.data(), 1, 2);
  EXPECT_EQ(mags, (std::vector<double>{25, 5}));
}

TEST(Radix2Fft, RefusesOtherRadicesAndSizes) {
  EXPECT_EQ(platform::createFftSetup(4, platform::FftRadix::radix3), nullptr);
  EXPECT_EQ(platform::createFftSetup(-1, platform::FftRadix::radix2), nullptr);
  // One past the largest supported log2 size, just as -1 is below the smallest.
  EXPECT_EQ(platform::createFftSetup(platform::kMaxRadix2Log2n + 1, platform::FftRadix::radix2), nullptr);
}

}  // namespace
