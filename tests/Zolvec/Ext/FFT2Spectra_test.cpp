/*
 * Checks the spectrum helpers paddedData, matlabrealfft, simplefft2 and cfft against a plain DFT
 * computed in double, or against layouts written out by hand. Each test builds its input from
 * sample or a closed-form cosine, calls one helper and compares bin by bin, with tolerances from
 * 1e-12 down to 1e-15. For padded lengths the reference input is dftPad's centred series, which
 * ties matlabrealfft to that padding rule. The last test makes precondition failures throw and
 * checks that empty or mismatched input stops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "Platform/Precondition.hpp"
#include "ReferenceDft.hpp"
#include "Zolvec/Ext/FFT2.hpp"

namespace {

constexpr double kPi = std::numbers::pi;

// The reference transform, in double like the values it is compared with.
std::vector<std::complex<double>> naiveDft(const std::vector<std::complex<double>>& x) {
  // plainDft takes and returns vectors of testref::Cplx, so the series is converted into that type
  // and the result is converted back to std::complex<double>.
  const std::vector<testref::Cplx> X = testref::plainDft(std::vector<testref::Cplx>(x.begin(), x.end()));
  return std::vector<std::complex<double>>(X.begin(), X.end());
}

// A fixed series, so any failure reproduces. The i % 4 term adds a component of period 4 on top of
// the cosine. n = 0 gives an empty vector.
std::vector<double> sample(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = std::cos(1.1 * static_cast<double>(i) + 0.2) + 0.1 * static_cast<double>(i % 4);
  return x;
}

TEST(PaddedData, WrapAroundLayout) {
  struct Case {
    const char* why;
    std::vector<double> in, out;
  };
  // In every row, the first ceil(n/2) values end the output and the last floor(n/2) values start
  // it, with zeros between. For example, n = 5 and M = 8 put 4 and 5 at 0..1, zeros at 2..4, and
  // 1, 2, 3 at 5..7.
  const Case cases[] = {
      {"three values, M = 4", {1, 2, 3}, {3, 0, 1, 2}},
      {"five values, M = 8: the odd middle goes to the end", {1, 2, 3, 4, 5}, {4, 5, 0, 0, 0, 1, 2, 3}},
      {"one value, M = 2", {7}, {0, 7}},
      {"sixteen values fill the transform: halves swapped",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(zolvec::paddedData(c.in), c.out);
  }
}

TEST(Matlabrealfft, AllBinsOfTheCentredPaddedSeries) {
  // 16 fills the transform, 5 and 37 are padded (centred), 1 and 2 run at M = 2.
  for (std::size_t n : {16u, 5u, 37u, 1u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "n = " << n);
    const std::vector<double> x = sample(n);
    // The reference is the DFT of dftPad's centred series, so matlabrealfft has to transform the
    // same layout and not the wrap-around one.
    const zolvec::DFTPaddedData<double> padded = zolvec::dftPad(x);
    const std::vector<std::complex<double>> want =
        naiveDft(std::vector<std::complex<double>>(padded.data.begin(), padded.data.end()));
    const std::vector<double> got = zolvec::matlabrealfft(x);
    // The output interleaves real and imaginary parts bin by bin, so it holds 2M values for an
    // M-point transform.
    ASSERT_EQ(got.size(), 2 * want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(got[2 * k], want[k].real(), 1e-12) << "bin " << k;
      EXPECT_NEAR(got[2 * k + 1], want[k].imag(), 1e-12) << "bin " << k;
    }
    // DC and Nyquist are real; the upper half mirrors the lower one exactly.
    const std::size_t m = want.size();
    // got[1] is the imaginary part of bin 0, and got[m + 1] is that of bin m/2. For m = 2 this is
    // got[3], the imaginary part of bin 1.
    EXPECT_EQ(got[1], 0.0);
    EXPECT_EQ(got[m + 1], 0.0);
    // These are exact equalities, not tolerances, so the upper half must match the conjugate of
    // the lower half bit for bit.
    for (std::size_t k = 1; k < m / 2; ++k) {
      EXPECT_EQ(got[2 * (m - k)], got[2 * k]);
      EXPECT_EQ(got[2 * (m - k) + 1], -got[2 * k + 1]);
    }
  }
}

TEST(Matlabrealfft, OnesGiveOnlyTheDcBin) {
  std::vector<double> want(32, 0.0);
  // The DC bin of sixteen ones is their sum, 16. Every other bin, and every imaginary part, is 0.
  want[0] = 16.0;
  const std::vector<double> got = zolvec::matlabrealfft(std::vector<double>(16, 1.0));
  ASSERT_EQ(got.size(), 32u);
  for (std::size_t i = 0; i < 32; ++i) EXPECT_NEAR(got[i], want[i], 1e-13) << "value " << i;
}

TEST(Simplefft2, AmplitudeSpectrum) {
  std::vector<double> x(64);
  // A cosine of amplitude 3 at bin 5 of 64 gives |X| = 3 * 64 / 2 = 96 at bins 5 and 59. The 2/n
  // scale brings this back to 3.
  for (int j = 0; j < 64; ++j) x[j] = 3.0 * std::cos(2.0 * kPi * 5.0 * j / 64.0);
  const std::vector<double> got = zolvec::simplefft2(x);
  ASSERT_EQ(got.size(), 64u);
  for (int k = 0; k < 64; ++k) EXPECT_NEAR(got[k], (k == 5 || k == 59) ? 3.0 : 0.0, 1e-13) << "bin " << k;

  const std::vector<double> y = sample(16);
  const std::vector<std::complex<double>> want =
      naiveDft(std::vector<std::complex<double>>(y.begin(), y.end()));
  const std::vector<double> mags = zolvec::simplefft2(y);
  // Each bin is |X[k]| scaled by 2/n, here 2/16.
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(mags[k], std::abs(want[k]) * 2.0 / 16.0, 1e-14) << "bin " << k;
}

TEST(Simplefft2, LengthNotAPowerOfTwoTransformsTheLeadingPowerOfTwo) {
  // n = 10: the first 8 values are transformed, the last two bins keep |x| scaled by 2/n.
  const std::vector<double> x = sample(10);
  const std::vector<std::complex<double>> head =
      naiveDft(std::vector<std::complex<double>>(x.begin(), x.begin() + 8));
  const std::vector<double> got = zolvec::simplefft2(x);
  ASSERT_EQ(got.size(), 10u);
  // The scale is 2/10 = 0.2 even though only 8 values are transformed.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(got[k], std::abs(head[k]) * 0.2, 1e-14) << "bin " << k;
  EXPECT_NEAR(got[8], std::abs(x[8]) * 0.2, 1e-15);
  EXPECT_NEAR(got[9], std::abs(x[9]) * 0.2, 1e-15);
}

TEST(Simplefft2, LengthJustBelowAPowerOfTwoStaysInsideTheArrays) {
  // A single-precision log2 of 2^21 - 1 rounds to 21; the transform must use 20.
  const std::size_t n = (std::size_t{1} << 21) - 1;
  std::vector<double> x(n, 0.0);
  // An impulse at 0 has a flat transform of 1. Every covered bin is therefore exactly 2/n, and the
  // tail bins copy |x[k]|, which is 0.
  x[0] = 1.0;
  const std::vector<double> got = zolvec::simplefft2(x);
  ASSERT_EQ(got.size(), n);
  const double scale = 2.0 / static_cast<double>(n);
  const std::size_t covered = std::size_t{1} << 20;
  for (std::size_t k : {std::size_t{0}, std::size_t{1}, covered / 2, covered - 1})
    EXPECT_EQ(got[k], scale) << k;
  for (std::size_t k : {covered, covered + 1, n - 1}) EXPECT_EQ(got[k], 0.0) << k;
}

TEST(Cfft, UnscaledMagnitudes) {
  // cfft does not scale: an impulse gives magnitude 1 in all four bins.
  EXPECT_EQ(zolvec::cfft({1, 0, 0, 0}, {0, 0, 0, 0}), (std::vector<double>{1, 1, 1, 1}));

  const std::vector<double> re = sample(32), im = sample(35);
  std::vector<std::complex<double>> z(32);
  // The imaginary part is taken from im[j + 3], so it differs from the real part and exercises the
  // cross terms.
  for (std::size_t j = 0; j < 32; ++j) z[j] = {re[j], im[j + 3]};
  const std::vector<double> imShifted(im.begin() + 3, im.end());
  const std::vector<std::complex<double>> want = naiveDft(z);
  const std::vector<double> got = zolvec::cfft(re, imShifted);
  for (std::size_t k = 0; k < 32; ++k) EXPECT_NEAR(got[k], std::abs(want[k]), 1e-12) << "bin " << k;

  // Extra imaginary values are not read.
  std::vector<double> longer(imShifted);
  longer.push_back(1e9);
  EXPECT_EQ(zolvec::cfft(re, longer), got);
}

// While guard lives, failed preconditions are expected to throw PreconditionFailure, which
// EXPECT_THROW catches.
TEST(FurtherSpectra, EmptyOrShortInputStops) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(zolvec::paddedData({}), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::matlabrealfft({}), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::simplefft2({}), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::cfft({}, {}), platform::PreconditionFailure);
  // An imaginary array shorter than the real one stops, whereas a longer one is accepted above.
  EXPECT_THROW(zolvec::cfft({1, 2, 3, 4}, {0, 0, 0}), platform::PreconditionFailure);
}

}  // namespace
