/*
 * Tests the signal-processing helpers: bandpassTaper windows, frequency-domain bandpass filtering,
 * BiQuadFilter coefficients and filtering, and gaussian_filter. The bandpass tests check that the
 * full band returns the input, that the kept bins follow the rounding of fLow * n up and fHigh * n
 * down, how the mean is removed and added back, the verbose trend line, and which bands stop. The
 * BiQuad tests compare coefficients with hand values at fc = 1/4 and q = 1/2, then check DC gain,
 * parameter limits, and that process keeps no state between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Zolvec/Ext/Fitting.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"

namespace {

using zolvec::bandpassPreprocess;
using zolvec::bandpassWindow;
using zolvec::BiQuadFilter;
using zolvec::BiQuadFilterType;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  // The ASSERT on size returns from this helper only, so elements are not compared after a size
  // mismatch.
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

// This is the Tukey ramp value for the 0.4-of-10 case: (1 - cos(2 pi i / 5)) / 2. r3 and r4 below
// have the same form with 9 in place of 5.
double ramp(double i) { return (1.0 - std::cos(i * 2.0 * kPi / 5.0)) * 0.5; }

TEST(BandpassTaper, WindowTable) {
  struct Case {
    const char* why;
    std::int64_t n;
    bandpassWindow window;
    std::vector<double> want;
  };
  const double r3 = (1.0 - std::cos(6.0 * kPi / 9.0)) * 0.5, r4 = (1.0 - std::cos(8.0 * kPi / 9.0)) * 0.5;
  // The Gaussian rows agree with exp(-0.5 * (p * (i - (n - 1) / 2) / (n / 2))^2). For example, n =
  // 3 and p = 3 give 2 * (0 - 1) = -2, and so exp(-0.5 * 4) at both ends.
  const Case cases[] = {
      {"empty boxcar", 0, bandpassWindow::Boxcar{}, {}},
      {"empty tukey", 0, bandpassWindow::Tukey{0.4}, {}},
      {"empty gaussian", 0, bandpassWindow::Gaussian{2.0}, {}},
      {"boxcar is ones", 3, bandpassWindow::Boxcar{}, {1, 1, 1}},
      {"tukey without ramps is ones", 5, bandpassWindow::Tukey{0.0}, {1, 1, 1, 1, 1}},
      {"tukey ramp shorter than one sample", 5, bandpassWindow::Tukey{0.3}, {1, 1, 1, 1, 1}},
      {"tukey 0.4 of 10: two ramp values each side",
       10,
       bandpassWindow::Tukey{0.4},
       {ramp(1), ramp(2), 1, 1, 1, 1, 1, 1, ramp(2), ramp(1)}},
      // c = 8, e = 4: the ramps overlap, the writes for i = 3 and 4 replace those for 2 and 1.
      {"overlapping tukey ramps: later writes win", 4, bandpassWindow::Tukey{2.0}, {r4, r3, r3, r4}},
      {"gaussian of 4 is centred at 1.5",
       4,
       bandpassWindow::Gaussian{2.0},
       {std::exp(-0.5 * 2.25), std::exp(-0.5 * 0.25), std::exp(-0.5 * 0.25), std::exp(-0.5 * 2.25)}},
      {"gaussian of odd length peaks at 1 in the middle",
       3,
       bandpassWindow::Gaussian{3.0},
       {std::exp(-0.5 * 4.0), 1.0, std::exp(-0.5 * 4.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    expectNear(zolvec::bandpassTaper(c.n, c.window), c.want, 1e-15);
  }
}

TEST(BandpassTaper, ImpossibleArgumentsStop) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(zolvec::bandpassTaper(-1, bandpassWindow::Boxcar{}), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::bandpassTaper(10, bandpassWindow::Tukey{-0.5}), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::bandpassTaper(10, bandpassWindow::Tukey{kNaN}), platform::PreconditionFailure);
  // A negative, NaN or above-2 Tukey fraction stops, while 2.0 is accepted in the table.
  EXPECT_THROW(zolvec::bandpassTaper(10, bandpassWindow::Tukey{2.5}), platform::PreconditionFailure);
}

// The series has a mean near 3 and no exact periodicity, so the mean, trend and band handling all
// affect the result.
std::vector<double> series(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = 3.0 + std::sin(0.9 * static_cast<double>(i)) + 0.02 * static_cast<double>(i * i % 7);
  return x;
}

TEST(Bandpass, FullBandReturnsTheInput) {
  // 64 fills the transform; 37 and 100 are padded with the data centred (an offset
  // error would shift the result).
  for (std::size_t n : {64u, 37u, 100u}) {
    SCOPED_TRACE(::testing::Message() << "n = " << n);
    const std::vector<double> x = series(n);
    // The arguments after the window are the preprocessing, whether to add the mean back, and
    // whether to print. With dt = 1 the band 0 to 0.5 reaches Nyquist, so every bin is kept.
    expectNear(
        zolvec::bandpass(x, 1.0, 0.0, 0.5, bandpassWindow::Boxcar{}, bandpassPreprocess::None, false, false),
        x, 1e-13);
    expectNear(
        zolvec::bandpass(x, 1.0, 0.0, 0.5, bandpassWindow::Boxcar{}, bandpassPreprocess::Demean, true, false),
        x, 1e-13);
    // Spacing 0.25: the Nyquist frequency is 2.
    expectNear(
        zolvec::bandpass(x, 0.25, 0.0, 2.0, bandpassWindow::Boxcar{}, bandpassPreprocess::None, false, false),
        x, 1e-13);
  }
}

TEST(Bandpass, KeepsOnlyTheBinsOfTheBand) {
  const std::size_t n = 64;
  std::vector<double> x(n), inBand(n);
  for (std::size_t i = 0; i < n; ++i) {
    inBand[i] = 1.5 * std::cos(2.0 * kPi * 5.0 * static_cast<double>(i) / 64.0 + 0.3);
    x[i] = 2.0 + inBand[i] + 0.8 * std::sin(2.0 * kPi * 20.0 * static_cast<double>(i) / 64.0);
  }
  // Bins 4 to 6 (0.05 * 64 = 3.2 rounds up, 0.1 * 64 = 6.4 rounds down).
  expectNear(
      zolvec::bandpass(x, 1.0, 0.05, 0.1, bandpassWindow::Boxcar{}, bandpassPreprocess::None, false, false),
      inBand, 1e-13);
  // With the mean taken out and put back.
  std::vector<double> shifted(inBand);
  for (double& v : shifted) v += 2.0;
  // Demean takes out the 2.0 and adding the mean puts it back on top of the band.
  expectNear(
      zolvec::bandpass(x, 1.0, 0.05, 0.1, bandpassWindow::Boxcar{}, bandpassPreprocess::Demean, true, false),
      shifted, 1e-13);
}

TEST(Bandpass, AddMeanWithoutPreprocessingAddsTheMean) {
  // 5 + cos(2 pi 2i / 8): the mean 5 is in bin 0, the cosine in bin 2.
  std::vector<double> x(8);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = 5.0 + std::cos(2.0 * kPi * 2.0 * static_cast<double>(i) / 8.0);
  struct Case {
    const char* why;
    double fLow, fHigh;
    std::vector<double> want;
  };
  const Case cases[] = {
      // The usual use: the band leaves out 0 Hz, and the mean comes back on top of the band.
      {"band without bin 0", 0.2, 0.5, {6.0, 5.0, 4.0, 5.0, 6.0, 5.0, 4.0, 5.0}},
      // Bin 0 kept as well: the series' own mean and the added one.
      {"band with bin 0", 0.0, 0.5, {11.0, 10.0, 9.0, 10.0, 11.0, 10.0, 9.0, 10.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    expectNear(zolvec::bandpass(x, 1.0, c.fLow, c.fHigh, bandpassWindow::Boxcar{}, bandpassPreprocess::None,
                                true, false),
               c.want, 1e-13);
  }
}

TEST(Bandpass, VerboseTrendLine) {
  const std::vector<double> x = series(30);
  // coefficients[0] is printed as the slope m and coefficients[1] as the intercept.
  const std::optional<zolvec::Detrended> fit = zolvec::detrend(x, 1);
  ASSERT_TRUE(fit.has_value());
  const std::string want =
      "function bandpass: Linear trend removed. m= " + platform::plainNumberText(fit->coefficients[0]) +
      ", intercept= " + platform::plainNumberText(fit->coefficients[1]) + "\n";

  ::testing::internal::CaptureStdout();
  // The four-argument call prints the trend line.
  const std::vector<double> loud = zolvec::bandpass(x, 1.0, 0.05, 0.3);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), want);

  ::testing::internal::CaptureStdout();
  const std::vector<double> quiet = zolvec::bandpass(x, 1.0, 0.05, 0.3, bandpassWindow::Tukey{0.4},
                                                     bandpassPreprocess::RemoveLinearTrend, true, false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // The explicit Tukey 0.4, trend-removing, mean-adding call gives bit-identical output and
  // differs only in staying quiet.
  EXPECT_EQ(loud, quiet);
}

TEST(Bandpass, BandOutsideTheTransformOrUndefinedStops) {
  struct Case {
    const char* why;
    double dt, fLow, fHigh;
  };
  // For 64 samples at dt = 1: -0.1 maps to bin -6, 0.6 to bin 38 beyond Nyquist bin 32, and 0.3001
  // to 0.3002 to bins 20 and 19, an empty band.
  const Case cases[] = {
      {"zero spacing", 0.0, 0.0, 0.5},
      {"negative spacing", -1.0, 0.0, 0.5},
      {"NaN spacing", kNaN, 0.0, 0.5},
      {"NaN lower frequency", 1.0, kNaN, 0.5},
      {"NaN upper frequency", 1.0, 0.0, kNaN},
      {"negative lower bin", 1.0, -0.1, 0.5},
      {"upper bin beyond Nyquist", 1.0, 0.0, 0.6},
      {"infinite upper frequency", 1.0, 0.0, INFINITY},
      {"empty band", 1.0, 0.3, 0.2},
      {"band between two bins", 1.0, 0.3001, 0.3002},
  };
  platform::ScopedThrowingPreconditions guard;
  const std::vector<double> x = series(64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_THROW(zolvec::bandpass(x, c.dt, c.fLow, c.fHigh, bandpassWindow::Boxcar{},
                                  bandpassPreprocess::Demean, true, false),
                 platform::PreconditionFailure);
  }
}

TEST(BiQuad, CoefficientTableByHand) {
  // fc = 1/4 makes K = tan(pi/4) = 1; q = 1/2 makes K/Q = 2. A gain of 20 dB makes
  // V = 10; 20 log10(2) dB makes V = 2 and sqrt(2V) = 2.
  const double r2 = std::sqrt(2.0);
  const double shelfGain = 20.0 * std::log10(2.0);
  struct Case {
    const char* why;
    BiQuadFilterType type;
    double gain;
    zolvec::BiQuadCoefficients want;
  };
  // a0..a2 are the feed-forward terms and b1, b2 the feedback terms, as the recursion in
  // ProcessFromRestOnEveryCall shows.
  const Case cases[] = {
      {"low pass", BiQuadFilterType::LowPass, 0.0, {0.25, 0.5, 0.25, 0.0, 0.0}},
      {"high pass", BiQuadFilterType::HighPass, 0.0, {0.25, -0.5, 0.25, 0.0, 0.0}},
      {"band pass", BiQuadFilterType::BandPass, 0.0, {0.5, 0.0, -0.5, 0.0, 0.0}},
      {"notch", BiQuadFilterType::Notch, 0.0, {0.5, 0.0, 0.5, 0.0, 0.0}},
      {"peak boost", BiQuadFilterType::Peak, 20.0, {5.5, 0.0, -4.5, 0.0, 0.0}},
      {"peak cut", BiQuadFilterType::Peak, -20.0, {4.0 / 22.0, 0.0, 0.0, 0.0, -18.0 / 22.0}},
      {"low shelf boost",
       BiQuadFilterType::LowShelf,
       shelfGain,
       {5.0 / (2.0 + r2), 2.0 / (2.0 + r2), 1.0 / (2.0 + r2), 0.0, (2.0 - r2) / (2.0 + r2)}},
      {"low shelf cut",
       BiQuadFilterType::LowShelf,
       -shelfGain,
       {(2.0 + r2) * 0.2, 0.0, (2.0 - r2) * 0.2, 0.4, 0.2}},
      {"high shelf boost",
       BiQuadFilterType::HighShelf,
       shelfGain,
       {5.0 / (2.0 + r2), -2.0 / (2.0 + r2), 1.0 / (2.0 + r2), 0.0, (2.0 - r2) / (2.0 + r2)}},
      {"high shelf cut",
       BiQuadFilterType::HighShelf,
       -shelfGain,
       {(2.0 + r2) * 0.2, 0.0, (2.0 - r2) * 0.2, -0.4, 0.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The arguments are type, q, fc and gain.
    const BiQuadFilter filter(c.type, 0.5, 0.25, c.gain);
    const zolvec::BiQuadCoefficients got = filter.calcBiQuad();
    EXPECT_NEAR(got.a0, c.want.a0, 1e-14);
    EXPECT_NEAR(got.a1, c.want.a1, 1e-14);
    EXPECT_NEAR(got.a2, c.want.a2, 1e-14);
    EXPECT_NEAR(got.b1, c.want.b1, 1e-14);
    EXPECT_NEAR(got.b2, c.want.b2, 1e-14);
    // The initialiser stores exactly what calcBiQuad computes.
    EXPECT_EQ((zolvec::BiQuadCoefficients{filter.a0, filter.a1, filter.a2, filter.b1, filter.b2}), got);
    // Filter state starts at zero.
    EXPECT_EQ(filter.z1, 0.0);
    EXPECT_EQ(filter.z2, 0.0);
  }
}

TEST(BiQuad, ZeroFrequencyGain) {
  for (double fc : {0.01, 0.1, 0.3, 0.49}) {
    for (double q : {0.3, 0.7071, 4.0}) {
      SCOPED_TRACE(::testing::Message() << "fc " << fc << " q " << q);
      const BiQuadFilter low(BiQuadFilterType::LowPass, q, fc, 0.0);
      // Since y = a0 x + a1 x1 + a2 x2 - b1 y1 - b2 y2, the gain at DC is (a0 + a1 + a2) / (1 + b1
      // + b2): 1 for the low pass and 0 for the high pass.
      EXPECT_NEAR(low.a0 + low.a1 + low.a2, 1.0 + low.b1 + low.b2, 1e-14);
      const BiQuadFilter high(BiQuadFilterType::HighPass, q, fc, 0.0);
      EXPECT_NEAR(high.a0 + high.a1 + high.a2, 0.0, 1e-15);
    }
  }
}

TEST(BiQuad, ImpossibleParametersStop) {
  platform::ScopedThrowingPreconditions guard;
  // q must be positive and not NaN. fc must lie strictly between 0 and 0.5.
  for (double q : {0.0, -1.0, kNaN}) {
    EXPECT_THROW(BiQuadFilter(BiQuadFilterType::LowPass, q, 0.1, 0.0), platform::PreconditionFailure) << q;
  }
  for (double fc : {0.0, 0.5, 0.7, -0.1, kNaN}) {
    EXPECT_THROW(BiQuadFilter(BiQuadFilterType::Peak, 1.0, fc, 3.0), platform::PreconditionFailure) << fc;
  }
  for (BiQuadFilterType type :
       {BiQuadFilterType::Peak, BiQuadFilterType::LowShelf, BiQuadFilterType::HighShelf}) {
    // Kinds that use a gain need a finite one.
    for (double gain : {kNaN, kInf, -kInf}) {
      EXPECT_THROW(BiQuadFilter(type, 1.0, 0.1, gain), platform::PreconditionFailure)
          << static_cast<int>(type) << " gain " << gain;
    }
  }
  // The kinds without a gain do not read it.
  EXPECT_EQ(BiQuadFilter(BiQuadFilterType::LowPass, 0.7, 0.1, kNaN).calcBiQuad(),
            BiQuadFilter(BiQuadFilterType::LowPass, 0.7, 0.1, 0.0).calcBiQuad());
}

TEST(BiQuad, ShelvesDoNotDependOnQ) {
  // The shelf formulas have no Q: any q, even 0 or NaN, gives the same finite filter.
  platform::ScopedThrowingPreconditions guard;
  for (BiQuadFilterType type : {BiQuadFilterType::LowShelf, BiQuadFilterType::HighShelf}) {
    for (double gain : {6.0, -6.0}) {
      const zolvec::BiQuadCoefficients reference = BiQuadFilter(type, 0.7, 0.1, gain).calcBiQuad();
      for (double q : {0.0, -1.0, kNaN}) {
        SCOPED_TRACE(::testing::Message() << "gain " << gain << " q " << q);
        EXPECT_EQ(BiQuadFilter(type, q, 0.1, gain).calcBiQuad(), reference);
      }
    }
  }
}

TEST(BiQuad, ProcessFromRestOnEveryCall) {
  const BiQuadFilter filter(BiQuadFilterType::LowPass, 0.7, 0.1, 0.0);
  // process is const and returns one output per input; empty gives empty.
  EXPECT_TRUE(filter.process({}).empty());

  const std::vector<double> impulse = {1, 0, 0, 0, 0, 0};
  const std::vector<double> y = filter.process(impulse);
  ASSERT_EQ(y.size(), impulse.size());
  EXPECT_EQ(y[0], filter.a0);
  // After the impulse, y[1] = a1 * 1 - b1 * y[0].
  EXPECT_EQ(y[1], filter.a1 - filter.b1 * filter.a0);
  // The recursion, by hand, for the rest.
  double y1 = y[1], y2 = y[0];
  for (std::size_t i = 2; i < y.size(); ++i) {
    // Only x[2] = 0 contributes through a2 at i = 2. After that the output is pure feedback.
    const double want = (i == 2 ? filter.a2 : 0.0) - filter.b1 * y1 - filter.b2 * y2;
    EXPECT_DOUBLE_EQ(y[i], want) << "sample " << i;
    y2 = y1;
    y1 = y[i];
  }
  // A second call starts from rest again.
  EXPECT_EQ(filter.process(impulse), y);
}

TEST(GaussianFilter, AlwaysEmpty) {
  // Every call shown here returns an empty vector, whatever its input or flags.
  EXPECT_TRUE(zolvec::gaussian_filter({1, 2, 3}, 0.1, 0.05, true).empty());
  EXPECT_TRUE(zolvec::gaussian_filter({}, 0.0, 0.0, false).empty());
}

}  // namespace
