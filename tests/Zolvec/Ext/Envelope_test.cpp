/*
 * Tests the kestrin band-pass envelope routine on synthetic series: output lengths, the frequency
 * axis, the normalised filter, tones inside and outside the band, and the errors it reports.
 * kestrin returns a variant of KestrinResult or ZolvecError, and resultOf unwraps it so that most
 * tests can read the result fields directly. Calls pass the series, the sample spacing and the
 * lower and upper band limits, then optionally a value given as 1e10 and two flags that the tests
 * tie to removing and restoring the mean. Failure tests use either a precondition guard or a
 * transform refusal hook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <variant>
#include <vector>

#include "Platform/Dft.hpp"
#include "Platform/Precondition.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"

namespace {

constexpr double kPi = std::numbers::pi;

// On an error it records a non-fatal failure with the code and description and returns an empty
// result. The test then goes on, and its own checks fail instead of std::get throwing.
zolvec::KestrinResult resultOf(zolvec::KestrinOutcome outcome) {
  if (const auto* err = std::get_if<zolvec::ZolvecError>(&outcome)) {
    ADD_FAILURE() << "unexpected error " << err->code << ": " << err->description;
    return {};
  }
  return std::get<zolvec::KestrinResult>(std::move(outcome));
}

// A sine plus a slow slope plus 4, so the series has a nonzero mean.
std::vector<double> ramp(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = std::sin(0.3 * static_cast<double>(i)) + 0.01 * static_cast<double>(i) + 4.0;
  return x;
}

TEST(Envelope, LengthsForAPaddedSeries) {
  // N = 100 runs at M = 128 with 14 zeros on each side.
  const zolvec::KestrinResult r = resultOf(zolvec::kestrin(ramp(100), 1.0, 0.05, 0.2));
  // instFreq has one element more than the series. Its end values repeat their neighbours, and
  // instPhase is the arctangent of hilbPhase, compared exactly.
  EXPECT_EQ(r.filteredData.size(), 100u);
  EXPECT_EQ(r.tanerFilter.size(), 128u);
  EXPECT_EQ(r.freq.size(), 128u);
  EXPECT_EQ(r.hilbAmp.size(), 100u);
  EXPECT_EQ(r.hilbPhase.size(), 100u);
  EXPECT_EQ(r.instPhase.size(), 100u);
  EXPECT_EQ(r.instFreq.size(), 101u);
  EXPECT_EQ(r.unwrapped.size(), 100u);
  // The first and last instantaneous frequencies repeat their neighbours.
  EXPECT_EQ(r.instFreq[0], r.instFreq[1]);
  EXPECT_EQ(r.instFreq[100], r.instFreq[99]);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(r.instPhase[i], std::atan(r.hilbPhase[i]));
}

TEST(Envelope, EqualBandEdgesPassEverythingAndShowThePaddingOffset) {
  // fl = fh gives every bin the same filter value, so after normalisation the filter
  // is 1 over bins 0 .. M/2 (the ones the filtering uses) and the filtered series is
  // the centred input: a wrong offset into the padded series would show here. The
  // negative half keeps its plain value, since its maximum is taken after bin M/2
  // was divided.
  for (std::size_t n : {100u, 17u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "N = " << n);
    const std::vector<double> x = ramp(n);
    double mean = 0.0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(n);
    const zolvec::KestrinResult r = resultOf(zolvec::kestrin(x, 1.0, 0.1, 0.1));
    // h = M/2 is the Nyquist bin; for N = 100 the filter has 128 bins, so h = 64.
    const std::size_t h = r.tanerFilter.size() / 2;
    for (std::size_t k = 0; k <= h; ++k) EXPECT_DOUBLE_EQ(r.tanerFilter[k], 1.0) << "bin " << k;
    // Every bin above M/2 must hold the one fixed value written here.
    for (std::size_t k = h + 1; k < r.tanerFilter.size(); ++k) {
      EXPECT_DOUBLE_EQ(r.tanerFilter[k], std::exp(-1.0) * 0.7071067811865475) << "bin " << k;
    }
    // With the default flags, the filtered series is the input minus its mean. In the call with
    // the sixth argument false, it is the input itself.
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(r.filteredData[i], x[i] - mean, 1e-12) << "sample " << i;
    const zolvec::KestrinResult kept = resultOf(zolvec::kestrin(x, 1.0, 0.1, 0.1, 1e10, false, false));
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(kept.filteredData[i], x[i], 1e-12) << "sample " << i;
  }
}

TEST(Envelope, FrequencyAxisAndNormalisedHalves) {
  // With M = 16 and dt = 1, the bins are 1/16 apart in transform order: bins 0..7 hold 0..7/16,
  // bin 8 holds -0.5, and bins 9..15 hold -7/16..-1/16. Each half, bins 0..8 and bins 8..15, is
  // normalised to a maximum of 1.
  const zolvec::KestrinResult r = resultOf(zolvec::kestrin(ramp(16), 1.0, 0.1, 0.3));
  const double want[16] = {0,    1 / 16.,  2 / 16.,  3 / 16.,  4 / 16.,  5 / 16.,  6 / 16.,  7 / 16.,
                           -0.5, -7 / 16., -6 / 16., -5 / 16., -4 / 16., -3 / 16., -2 / 16., -1 / 16.};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(r.freq[i], want[i], 1e-15) << "bin " << i;
  double max1 = 0, max2 = 0;
  for (int i = 0; i <= 8; ++i) max1 = std::max(max1, r.tanerFilter[i]);
  for (int i = 8; i < 16; ++i) max2 = std::max(max2, r.tanerFilter[i]);
  EXPECT_DOUBLE_EQ(max1, 1.0);
  EXPECT_DOUBLE_EQ(max2, 1.0);
  // Symmetric in frequency.
  for (int k = 1; k < 8; ++k) EXPECT_DOUBLE_EQ(r.tanerFilter[k], r.tanerFilter[16 - k]) << "bin " << k;
}

TEST(Envelope, ConstantSeries) {
  const std::vector<double> x(50, 3.25);
  // Once its mean is removed, a constant series leaves filtered data of 0. With both flags true,
  // the mean 3.25 is added back.
  const zolvec::KestrinResult centred = resultOf(zolvec::kestrin(x, 1.0, 0.0, 0.2));
  for (double v : centred.filteredData) EXPECT_NEAR(v, 0.0, 1e-13);
  const zolvec::KestrinResult restored = resultOf(zolvec::kestrin(x, 1.0, 0.0, 0.2, 1e10, true, true));
  for (double v : restored.filteredData) EXPECT_NEAR(v, 3.25, 1e-13);
}

TEST(Envelope, BandCentreSinusoidPassesWithItsAmplitudeAndFrequency) {
  // 128 samples (no padding), 10 whole periods, sampled at dt = 0.5: frequency 10 / 64.
  const std::size_t n = 128;
  const double dt = 0.5, f = 10.0 / 64.0, amplitude = 2.5;
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = amplitude * std::cos(2.0 * kPi * f * dt * static_cast<double>(i) + 0.4);
  // The band is f ± 0.05 around the tone, so the filtered series is the tone itself and the
  // Hilbert amplitude is the constant 2.5. The phase is the cosine's argument, wrapped into [-pi,
  // pi] by std::remainder.
  const zolvec::KestrinResult r = resultOf(zolvec::kestrin(x, dt, f - 0.05, f + 0.05));
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(r.filteredData[i], x[i], 1e-12) << "sample " << i;
    EXPECT_NEAR(r.hilbAmp[i], amplitude, 1e-12) << "sample " << i;
    EXPECT_NEAR(r.hilbPhase[i], std::remainder(2.0 * kPi * f * dt * static_cast<double>(i) + 0.4, 2.0 * kPi),
                1e-12);
  }
  // Every instantaneous frequency equals f, including the two repeated ends.
  for (double v : r.instFreq) EXPECT_NEAR(v, f, 1e-12);
  // Unwrapped, the phase grows by 2 pi f dt per sample.
  EXPECT_NEAR(r.unwrapped[n - 1] - r.unwrapped[0], 2.0 * kPi * f * dt * static_cast<double>(n - 1), 1e-10);
}

// Over 256 samples, the tone at 20/256 lies inside the band 15/256..25/256 and the one at 90/256
// lies outside, so only the in-band sine should remain.
TEST(Envelope, ToneOutsideTheBandIsRemoved) {
  const std::size_t n = 256;
  std::vector<double> inBand(n), x(n);
  for (std::size_t i = 0; i < n; ++i) {
    inBand[i] = std::sin(2.0 * kPi * 20.0 * static_cast<double>(i) / 256.0);
    x[i] = inBand[i] + 0.7 * std::cos(2.0 * kPi * 90.0 * static_cast<double>(i) / 256.0);
  }
  const zolvec::KestrinResult r = resultOf(zolvec::kestrin(x, 1.0, 15.0 / 256.0, 25.0 / 256.0));
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(r.filteredData[i], inBand[i], 1e-10) << "sample " << i;
}

// With bins 1/128 apart, 0.3 and 0.3001 fall at 38.4 and 38.41 bins, with no whole bin between
// them, and 10..11 lies above every bin. Both give kEmptyBandErrorCode, with the limits and the
// length in the description.
TEST(Envelope, BandWithoutBinsIsReportedInsteadOfNaN) {
  struct Case {
    const char* why;
    double fl, fh;
    const char* description;
  };
  const Case cases[] = {
      {"narrower than the bin spacing, between two bins", 0.3, 0.3001,
       "No frequency bin lies in the band from 0.3 to 0.3001 for the transform length 128"},
      {"far above the Nyquist frequency", 10.0, 11.0,
       "No frequency bin lies in the band from 10.0 to 11.0 for the transform length 128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const zolvec::KestrinOutcome outcome = zolvec::kestrin(ramp(100), 1.0, c.fl, c.fh);
    const auto* err = std::get_if<zolvec::ZolvecError>(&outcome);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->domain, "Accelerate");
    EXPECT_EQ(err->code, zolvec::kEmptyBandErrorCode);
    EXPECT_EQ(err->description, c.description);
  }
}

TEST(Envelope, BandHoldingOnlyBinZeroKeepsTheOtherHalfFinite) {
  // Only bin 0 lies in the band, so the filter is 1 there and exactly 0 everywhere else. The other
  // half has no nonzero filter value, and the test checks that the filtered data still stays
  // finite.
  const zolvec::KestrinResult r = resultOf(zolvec::kestrin(ramp(100), 1.0, 0.0, 0.0001, 1e10, false, false));
  EXPECT_DOUBLE_EQ(r.tanerFilter[0], 1.0);
  for (std::size_t i = 1; i < r.tanerFilter.size(); ++i) EXPECT_EQ(r.tanerFilter[i], 0.0) << "bin " << i;
  for (double v : r.filteredData) EXPECT_TRUE(std::isfinite(v));
}

TEST(Envelope, NyquistTermTakesTheFilterValueAtTheNyquistFrequency) {
  // 64 samples (no padding) of +1, -1, ... on top of a constant: all the varying
  // power sits in the Nyquist term, which shares a packed slot with bin 0.
  struct Case {
    const char* why;
    double fl, fh;
    bool removeMean;
    // The filtered value expected at even samples is constant + tone, at odd ones constant - tone.
    double constant;
    double tone;
  };
  const Case cases[] = {
      // The filter is e^-1 at 0 Hz and nothing at the Nyquist frequency.
      {"a low-pass removes the tone", 0.0, 0.1, true, 0.0, 0.0},
      {"a band of bin 0 alone keeps only the constant", 0.0, 0.0001, false, 3.0, 0.0},
      // Centred on the Nyquist frequency: weight 1 there, nothing at 0 Hz.
      {"a band around the Nyquist frequency passes the tone whole", 0.45, 0.55, false, 0.0, 1.0},
  };
  std::vector<double> x(64);
  // The series is 3 + 1 at even samples and 3 - 1 at odd ones: the constant sits in bin 0 and the
  // alternation sits at the Nyquist frequency.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 3.0 + ((i % 2 == 0) ? 1.0 : -1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // removeMean comes from the case and the last flag is false, so the mean is never added back.
    const zolvec::KestrinResult r = resultOf(zolvec::kestrin(x, 1.0, c.fl, c.fh, 1e10, c.removeMean, false));
    ASSERT_EQ(r.filteredData.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double want = c.constant + ((i % 2 == 0) ? c.tone : -c.tone);
      EXPECT_NEAR(r.filteredData[i], want, 1e-12) << "sample " << i;
    }
  }
}

TEST(Envelope, LimitsThatMakeNoBandAreReported) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    double fl, fh;
    const char* description;
  };
  const Case cases[] = {
      {"upper limit below the lower one", 0.3, 0.1,
       "The band from 0.3 to 0.1 is not a band: both limits must be finite and the upper one must not lie "
       "below the lower one"},
      {"lower limit not a number", nan, 0.1, nullptr},
      {"upper limit not a number", 0.1, nan, nullptr},
      {"upper limit infinite", 0.1, inf, nullptr},
      {"lower limit minus infinity", -inf, 0.1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const zolvec::KestrinOutcome outcome = zolvec::kestrin(ramp(100), 1.0, c.fl, c.fh);
    const auto* err = std::get_if<zolvec::ZolvecError>(&outcome);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->domain, "Accelerate");
    EXPECT_EQ(err->code, zolvec::kInvalidBandErrorCode);
    // Only the reversed band checks the full description; the NaN and infinite limits check the
    // domain and code alone.
    if (c.description != nullptr) {
      EXPECT_EQ(err->description, c.description);
    }
  }
}

TEST(Envelope, RefusedSetupIsReportedWithTheLength) {
  // The hook refuses only the real-to-complex setup of length 128, the transform length for 100
  // samples. It is cleared right after the call and before any ASSERT can return early, so later
  // tests see no refusal.
  platform::setDftRefusalHook([](platform::DftKind kind, std::ptrdiff_t length) {
    return kind == platform::DftKind::realToComplex && length == 128;
  });
  const zolvec::KestrinOutcome outcome = zolvec::kestrin(ramp(100), 1.0, 0.05, 0.2);
  platform::setDftRefusalHook({});
  const auto* err = std::get_if<zolvec::ZolvecError>(&outcome);
  ASSERT_NE(err, nullptr);
  // The whole error is compared, including the code -2 and the length in the description.
  EXPECT_EQ(*err, (zolvec::ZolvecError{"Accelerate", -2, "Cannot create vDSP_DFT_SetupD for length 128"}));
}

TEST(Envelope, FewerThanTwoSamplesStop) {
  platform::ScopedThrowingPreconditions guard;
  // A single sample is fewer than the two kestrin needs, so the call throws under the guard.
  EXPECT_THROW(zolvec::kestrin({1.0}, 1.0, 0.1, 0.2), platform::PreconditionFailure);
}

}  // namespace
