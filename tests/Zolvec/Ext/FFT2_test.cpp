/*
 * Covers the FFT2 helpers: the length rule nextDFTn, centring with dftPad and dftUnpad, the
 * one-sided real spectra from realfft and realfftmag, the complex transforms, and caller-made
 * platform DFT setups. References come from testref::plainDft applied to paddedByHand, which
 * rebuilds the centred padded series without the library's padding code. Tolerances grow with n
 * from double epsilon. Misuse tests turn preconditions into exceptions, and one test installs a
 * refusal hook for a single transform length and clears it with an empty hook before it ends.
 */
#include "Zolvec/Ext/FFT2.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "ReferenceDft.hpp"

namespace {

using platform::DftDirection;
using platform::DoubleComplex;
using platform::UniqueDftSetup;
using zolvec::nextDFTn;
using Cplx = std::complex<long double>;

// This is the base of the tolerances below, such as 16 * kEps * n for the transforms.
constexpr double kEps = std::numeric_limits<double>::epsilon();

using testref::plainDft;
using testref::randomSeries;

// The series centred in M slots, written out by hand from the padding rule.
std::vector<Cplx> paddedByHand(const std::vector<double>& re, const std::vector<double>& im, std::size_t m) {
  const std::size_t n = re.size();
  // With an odd amount of padding, the extra zero goes in front. For n = 5 and m = 8, front = (8 -
  // 5 + 1) / 2 = 2, which gives 0, 0, x0..x4, 0.
  const std::size_t front = (m - n + 1) / 2;
  std::vector<Cplx> x(m, 0);
  // An empty im means a real series.
  for (std::size_t j = 0; j < n; ++j) x[front + j] = Cplx(re[j], im.empty() ? 0.0 : im[j]);
  return x;
}

// ---------------------------------------------------------------------------
// Length rule

TEST(NextDFTn, Table) {
  struct Case {
    std::int64_t n, m;
    const char* why;
  };
  // The rule's set is 2, 4, 8 and 16, then f * 2^k for f in {1, 3, 5, 15} with k >= 5. So 33 goes
  // to 64 because 3 * 2^4 = 48 is not a member, and 65 goes to 96 = 3 * 2^5.
  const Case cases[] = {
      {1, 2, "smallest length"},
      {2, 2, "a length itself"},
      {3, 4, ""},
      {5, 8, ""},
      {9, 16, ""},
      {16, 16, "last of the small powers"},
      {17, 32, "first of the f*2^k family"},
      {33, 64, "48 is not a candidate"},
      {65, 96, "3*2^5"},
      {96, 96, "exactly a candidate"},
      {100, 128, ""},
      {129, 160, "5*2^5"},
      {161, 192, ""},
      {257, 320, ""},
      {385, 480, "15*2^5"},
      {480, 480, "exactly a candidate"},
      {1000, 1024, ""},
      {1025, 1280, ""},
      {1500, 1536, ""},
      {1537, 1920, ""},
      {3000, 3072, ""},
      {std::int64_t{1} << 20, std::int64_t{1} << 20, "large power of two"},
      {(std::int64_t{1} << 20) + 1, 5 * (std::int64_t{1} << 18), ""},
      {(std::int64_t{1} << 59) + 1, 5 * (std::int64_t{1} << 57), "log2 rounds to 59 in double"},
      {15 * (std::int64_t{1} << 59), 15 * (std::int64_t{1} << 59), "largest candidate in 64 bits"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextDFTn(c.n), c.m) << "n = " << c.n << " " << c.why;
  }
}

// Independent of how the rule is computed: the smallest member of the set that is >= n.
TEST(NextDFTn, IsSmallestMemberNotBelowN) {
  // The members are built directly from that definition. The largest, 15 << 16 = 983040, lies far
  // above 20000, so every n here has an answer.
  std::vector<std::int64_t> members = {2, 4, 8, 16};
  for (int k = 5; k <= 16; ++k) {
    for (std::int64_t f : {1, 3, 5, 15}) members.push_back(f << k);
  }
  for (std::int64_t n = 1; n <= 20000; ++n) {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t m : members) {
      if (m >= n && m < best) best = m;
    }
    // ASSERT stops at the first wrong n instead of reporting thousands of failures.
    ASSERT_EQ(nextDFTn(n), best) << "n = " << n;
  }
}

TEST(NextDFTn, OutsideTheDomainStops) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(nextDFTn(0), platform::PreconditionFailure);
  EXPECT_THROW(nextDFTn(-3), platform::PreconditionFailure);
  // 15 * 2^59 is the largest candidate in 64 bits, so one more has no answer.
  EXPECT_THROW(nextDFTn(15 * (std::int64_t{1} << 59) + 1), platform::PreconditionFailure);
}

// ---------------------------------------------------------------------------
// Padding

TEST(DftPad, CentresWithExtraZeroInFront) {
  // Five values in eight slots get two zeros in front and one behind. paddingcenteridx is 2, the
  // index of the first data value.
  const auto padded = zolvec::dftPad(std::vector<double>{1, 2, 3, 4, 5});
  EXPECT_EQ(padded.data, (std::vector<double>{0, 0, 1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(padded.originalLength, 5);
  EXPECT_EQ(padded.paddingcenteridx, 2);
  EXPECT_EQ(zolvec::dftUnpad(padded.data, padded.originalLength), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(DftPad, GivenLengthAndOtherElementTypes) {
  // With an explicit length, the same front rule applies: (6 - 3 + 1) / 2 = 2 leading zeros.
  const auto ints = zolvec::dftPad(std::vector<int>{7, 8, 9}, 6);
  EXPECT_EQ(ints.data, (std::vector<int>{0, 0, 7, 8, 9, 0}));
  EXPECT_EQ(ints.paddingcenteridx, 2);
  EXPECT_EQ(zolvec::dftUnpad(ints.data, 3), (std::vector<int>{7, 8, 9}));

  const auto even = zolvec::dftPad(std::vector<float>{1, 2}, 6);
  EXPECT_EQ(even.data, (std::vector<float>{0, 0, 1, 2, 0, 0}));
  EXPECT_EQ(even.paddingcenteridx, 2);

  // An empty input is accepted when a length is given, and paddingcenteridx is (3 - 0 + 1) / 2 =
  // 2. Without a length, an empty input stops.
  const auto empty = zolvec::dftPad(std::vector<double>{}, 3);
  EXPECT_EQ(empty.data, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(empty.paddingcenteridx, 2);
}

TEST(DftPad, FullLengthIsLeftAlone) {
  std::vector<double> x(16);
  for (int i = 0; i < 16; ++i) x[i] = i + 1;
  const auto padded = zolvec::dftPad(x);
  EXPECT_EQ(padded.data, x);
  EXPECT_EQ(padded.originalLength, 16);
  EXPECT_EQ(padded.paddingcenteridx, 0);
  EXPECT_EQ(zolvec::dftUnpad(x, 16), x);
}

TEST(DftPad, BadLengthsStop) {
  platform::ScopedThrowingPreconditions guard;
  // A target length shorter than the input stops, as do an empty input with no length, an unpad
  // length above the data's size, and a negative length.
  EXPECT_THROW(zolvec::dftPad(std::vector<double>{1, 2, 3}, 2), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::dftPad(std::vector<double>{}), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::dftUnpad(std::vector<double>{1, 2}, 3), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::dftUnpad(std::vector<double>{1, 2}, -1), platform::PreconditionFailure);
}

// ---------------------------------------------------------------------------
// Real transform and its power spectrum

TEST(Realfft, ConstantAndAlternatingSeries) {
  const std::vector<double> ones(16, 1.0);
  // realfft returns all m bins. Bin 0 of sixteen ones is their sum, 16, with an exactly zero
  // imaginary part.
  const auto constant = zolvec::realfft(ones);
  ASSERT_EQ(constant.size(), 16u);
  EXPECT_EQ(constant[0], (DoubleComplex{16, 0}));
  for (std::size_t k = 1; k < 16; ++k) {
    EXPECT_NEAR(constant[k].real, 0, 1e-14) << k;
    EXPECT_NEAR(constant[k].imag, 0, 1e-14) << k;
  }
  const auto mag = zolvec::realfftmag(ones);
  // realfftmag keeps bins 0..m/2, nine for m = 16. Bin 0 is (16 / 16)^2 = 1, and the others are
  // squares of roundoff, hence 1e-28.
  ASSERT_EQ(mag.size(), 9u);
  EXPECT_DOUBLE_EQ(mag[0], 1.0);
  for (std::size_t k = 1; k < 9; ++k) EXPECT_NEAR(mag[k], 0, 1e-28) << k;

  std::vector<double> alternating(16);
  for (int j = 0; j < 16; ++j) alternating[j] = j % 2 == 0 ? 1.0 : -1.0;
  const auto nyquist = zolvec::realfft(alternating);
  // An alternating series puts everything in the Nyquist bin, which is not doubled: 16, and 1
  // after dividing by m and squaring.
  EXPECT_DOUBLE_EQ(nyquist[8].real, 16.0);
  EXPECT_EQ(nyquist[8].imag, 0.0);
  EXPECT_NEAR(nyquist[0].real, 0.0, 1e-14);
  EXPECT_EQ(nyquist[0].imag, 0.0);
  EXPECT_DOUBLE_EQ(zolvec::realfftmag(alternating)[8], 1.0);
}

// Padded lengths included: the spectrum is that of the centred padded series.
TEST(Realfft, OneSidedSpectrumOfPaddedSeries) {
  for (const std::size_t n : {1u, 2u, 5u, 16u, 33u, 100u, 385u}) {
    SCOPED_TRACE(testing::Message() << "n = " << n);
    const std::vector<double> x = randomSeries(n, 11u + n);
    const auto m = static_cast<std::size_t>(nextDFTn(n));
    const auto got = zolvec::realfft(x);
    // For example, n = 5 gives m = 8, h = 4, and bins 5..7 must be zero.
    ASSERT_EQ(got.size(), m);

    const std::vector<Cplx> X = plainDft(paddedByHand(x, {}, m));
    const double tol = 16 * kEps * static_cast<double>(n);
    const std::size_t h = m / 2;
    for (std::size_t k = 0; k <= h; ++k) {
      // This is the one-sided form: bins strictly between DC and Nyquist carry twice the DFT
      // value.
      const long double factor = (k == 0 || k == h) ? 1 : 2;
      EXPECT_NEAR(got[k].real, static_cast<double>(factor * X[k].real()), tol) << "bin " << k;
      EXPECT_NEAR(got[k].imag, static_cast<double>(factor * X[k].imag()), tol) << "bin " << k;
    }
    EXPECT_EQ(got[0].imag, 0.0);
    EXPECT_EQ(got[h].imag, 0.0);
    for (std::size_t k = h + 1; k < m; ++k) EXPECT_EQ(got[k], (DoubleComplex{0, 0})) << "bin " << k;

    const auto mag = zolvec::realfftmag(x);
    ASSERT_EQ(mag.size(), h + 1);
    for (std::size_t k = 0; k <= h; ++k) {
      const double re = got[k].real / static_cast<double>(m);
      const double im = got[k].imag / static_cast<double>(m);
      // realfftmag is the squared modulus of realfft's bin divided by m, so the doubled bins keep
      // their doubling. The 1e-300 term lets bins that are exactly zero pass.
      EXPECT_NEAR(mag[k], re * re + im * im, 4 * kEps * (re * re + im * im) + 1e-300) << "bin " << k;
    }
  }
}

TEST(Realfftmag, SinusoidOnABinShowsSquaredAmplitude) {
  const int m = 96;
  const int bin = 7;
  const double amplitude = 2.5;
  std::vector<double> x(m);
  // 96 is itself a transform length, so nothing is padded. The bin is 2.5 * 96 / 2 doubled to 2.5
  // * 96; after dividing by 96 and squaring, it is 6.25 whatever the phase 0.3.
  for (int j = 0; j < m; ++j) x[j] = amplitude * std::cos(2 * std::numbers::pi * bin * j / m + 0.3);
  const auto mag = zolvec::realfftmag(x);
  ASSERT_EQ(mag.size(), 49u);
  for (int k = 0; k <= m / 2; ++k) {
    EXPECT_NEAR(mag[k], k == bin ? amplitude * amplitude : 0.0, 1e-13) << "bin " << k;
  }
}

// ---------------------------------------------------------------------------
// Complex transforms

TEST(Cplxfft, MatchesPlainDftOfPaddedSeries) {
  for (const std::size_t n : {1u, 3u, 16u, 65u, 160u}) {
    SCOPED_TRACE(testing::Message() << "n = " << n);
    const std::vector<double> re = randomSeries(n, 21u + n), im = randomSeries(n, 31u + n);
    // The lengths map to m = 2, 4, 16, 96 and 160, covering both padded and unpadded cases.
    const auto m = static_cast<std::size_t>(nextDFTn(n));
    const auto got = zolvec::cplxfft(re, im);
    ASSERT_EQ(got.size(), m);
    const std::vector<Cplx> X = plainDft(paddedByHand(re, im, m));
    const double tol = 16 * kEps * static_cast<double>(n);
    for (std::size_t k = 0; k < m; ++k) {
      EXPECT_NEAR(got[k].real, static_cast<double>(X[k].real()), tol) << "bin " << k;
      EXPECT_NEAR(got[k].imag, static_cast<double>(X[k].imag()), tol) << "bin " << k;
    }

    const auto mag = zolvec::cplxfftmag(re, im);
    ASSERT_EQ(mag.size(), m / 2 + 1);
    for (std::size_t k = 0; k <= m / 2; ++k) {
      // Unlike realfftmag, no bin is doubled: each is |X[k]|^2 / m^2, and only bins 0..m/2 are
      // returned.
      const long double expected = std::norm(X[k]) / (static_cast<long double>(m) * m);
      EXPECT_NEAR(mag[k], static_cast<double>(expected), 1e-14) << "bin " << k;
    }
  }
}

TEST(Cplxfftmag, PositiveFrequenciesOnly) {
  // e^(-2 pi i 3j/16) lies at bin 13, outside the returned half.
  const int m = 16;
  std::vector<double> re(m), im(m);
  for (int j = 0; j < m; ++j) {
    re[j] = std::cos(2 * std::numbers::pi * 3 * j / m);
    im[j] = -std::sin(2 * std::numbers::pi * 3 * j / m);
  }
  const auto mag = zolvec::cplxfftmag(re, im);
  ASSERT_EQ(mag.size(), 9u);
  for (double v : mag) EXPECT_NEAR(v, 0.0, 1e-28);

  for (int j = 0; j < m; ++j) im[j] = -im[j];  // now at bin 3
  // At bin 3 the DFT is 16, so (16 / 16)^2 = 1.
  EXPECT_NEAR(zolvec::cplxfftmag(re, im)[3], 1.0, 1e-14);
}

TEST(Complexfft, ForwardThenInverseGivesSeriesBack) {
  const std::size_t n = 480;  // already a transform length: nothing is padded
  const std::vector<double> re = randomSeries(n, 41), im = randomSeries(n, 42);
  std::vector<DoubleComplex> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = DoubleComplex{re[j], im[j]};

  const auto spectrum = zolvec::complexfft(x);
  // Getting the series back means the inverse divides by m, here 480.
  const auto back = zolvec::complexfft(spectrum, nullptr, DftDirection::inverse);
  ASSERT_EQ(back.size(), n);
  for (std::size_t j = 0; j < n; ++j) {
    EXPECT_NEAR(back[j].real, re[j], 64 * kEps) << j;
    EXPECT_NEAR(back[j].imag, im[j], 64 * kEps) << j;
  }

  // The split-array form must give bit-identical bins to the DoubleComplex form.
  const auto split = zolvec::complexfft(re, im);
  ASSERT_EQ(split.real.size(), n);
  ASSERT_EQ(split.imag.size(), n);
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_EQ(split.real[k], spectrum[k].real);
    EXPECT_EQ(split.imag[k], spectrum[k].imag);
  }
}

TEST(Complexfft, PadsAndDividesInverseByM) {
  // A unit impulse at padded index 0 transforms to all ones; inverse of three
  // ones (padded to 4 as 0, 1, 1, 1) is known in closed form.
  const auto inverse =
      zolvec::complexfft(std::vector<DoubleComplex>{{1, 0}, {1, 0}, {1, 0}}, nullptr, DftDirection::inverse);
  ASSERT_EQ(inverse.size(), 4u);
  // (1/4) sum_{j=1..3} e^(+2 pi i jk/4)
  const DoubleComplex expected[] = {{0.75, 0}, {-0.25, 0}, {-0.25, 0}, {-0.25, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(inverse[k].real, expected[k].real, 4 * kEps) << k;
    EXPECT_NEAR(inverse[k].imag, expected[k].imag, 4 * kEps) << k;
  }

  // The split form pairs up to the shorter array.
  const auto split = zolvec::complexfft(std::vector<double>{1, 2, 3, 4, 5}, std::vector<double>{0, 0, 0});
  EXPECT_EQ(split.real.size(), 4u);
  EXPECT_NEAR(split.real[0], 6.0, 4 * kEps);
}

// ---------------------------------------------------------------------------
// Caller-made setups

TEST(DftHelpers, PassedSetupIsReusableAndGivesSameResult) {
  const std::vector<double> x = randomSeries(100, 51);
  const std::vector<double> y = randomSeries(100, 52);
  // 128 is nextDFTn(100), the length these 100-point inputs need.
  UniqueDftSetup real(platform::createRealDftSetup(nullptr, 128, DftDirection::forward));
  UniqueDftSetup complex(platform::createComplexDftSetup(nullptr, 128, DftDirection::forward));
  ASSERT_NE(real, nullptr);
  ASSERT_NE(complex, nullptr);

  const auto own = zolvec::realfftmag(x);
  EXPECT_EQ(zolvec::realfftmag(x, real.get()), own);
  EXPECT_EQ(zolvec::realfftmag(y, real.get()), zolvec::realfftmag(y));
  // Reusing the setup on other data, and then again on the first series, must still match, so a
  // passed setup is not used up by a call.
  EXPECT_EQ(zolvec::realfftmag(x, real.get()), own);

  const auto ownComplex = zolvec::cplxfftmag(x, y);
  EXPECT_EQ(zolvec::cplxfftmag(x, y, complex.get()), ownComplex);
  EXPECT_EQ(zolvec::cplxfftmag(x, y, complex.get()), ownComplex);
  // Setups are still the caller's: the UniqueDftSetup destroys them here.
}

TEST(DftHelpers, MisuseStops) {
  platform::ScopedThrowingPreconditions guard;
  const std::vector<double> x(100, 1.0);
  UniqueDftSetup real128(platform::createRealDftSetup(nullptr, 128, DftDirection::forward));
  UniqueDftSetup real96(platform::createRealDftSetup(nullptr, 96, DftDirection::forward));
  UniqueDftSetup realInverse(platform::createRealDftSetup(nullptr, 128, DftDirection::inverse));
  UniqueDftSetup complex128(platform::createComplexDftSetup(nullptr, 128, DftDirection::forward));

  // Each call breaks one rule: 96 is not nextDFTn(100), a complex setup is given to the real
  // transform, the setup runs in the inverse direction, and a real setup is given to cplxfft.
  // cplxfft also stops on 100 against 99 values, unlike complexfft's split form, which pairs up to
  // the shorter array.
  EXPECT_THROW(zolvec::realfft(x, real96.get()), platform::PreconditionFailure) << "wrong length";
  EXPECT_THROW(zolvec::realfft(x, complex128.get()), platform::PreconditionFailure) << "wrong kind";
  EXPECT_THROW(zolvec::realfft(x, realInverse.get()), platform::PreconditionFailure) << "wrong direction";
  EXPECT_THROW(zolvec::cplxfft(x, x, real128.get()), platform::PreconditionFailure) << "wrong kind";
  EXPECT_THROW(zolvec::cplxfft(x, std::vector<double>(99)), platform::PreconditionFailure) << "counts";
  EXPECT_THROW(zolvec::realfft({}), platform::PreconditionFailure) << "empty";
  EXPECT_THROW(zolvec::complexfft(std::vector<DoubleComplex>(4), nullptr, static_cast<DftDirection>(2)),
               platform::PreconditionFailure)
      << "direction";
}

TEST(DftHelpers, LengthWithoutSetupStops) {
  platform::ScopedThrowingPreconditions guard;
  // The hook refuses length 8, which is where 5 values are padded. Nine values use 16 and so stay
  // unaffected.
  platform::setDftRefusalHook([](platform::DftKind, std::ptrdiff_t length) { return length == 8; });
  EXPECT_THROW(zolvec::realfftmag(std::vector<double>(5, 1.0)), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::cplxfft(std::vector<double>(5), std::vector<double>(5)),
               platform::PreconditionFailure);
  EXPECT_EQ(zolvec::realfftmag(std::vector<double>(9, 1.0)).size(), 9u) << "other lengths unaffected";
  // An empty hook clears the refusal, and length 8 works again, as the next line checks.
  platform::setDftRefusalHook({});
  EXPECT_EQ(zolvec::realfftmag(std::vector<double>(5, 1.0)).size(), 5u);
}

}  // namespace
