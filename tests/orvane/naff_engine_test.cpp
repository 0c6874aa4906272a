#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dft.hpp"
#include "Platform/Parallel.hpp"
#include "Platform/Precondition.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "orvane/naff_math.hpp"

namespace {

using orvane::NAFFResult;
using orvane::performNAFF;

constexpr double kPi = std::numbers::pi;

struct Line {
  double frequency;  // cycles per abscissa unit; negative for e^(-i...) in a complex series
  double amplitude;
  double phase;
};

struct Series {
  std::vector<double> re;
  std::vector<double> im;
};

// Sum of lines a cos(2 pi f T + phi) (real part) and a sin(2 pi f T + phi)
// (imaginary part) at T = t0 + i dt, plus a constant.
Series makeSeries(const std::vector<Line>& lines, std::size_t n, double dt, double t0, double offset = 0.0) {
  Series s{std::vector<double>(n, offset), std::vector<double>(n, 0.0)};
  for (std::size_t i = 0; i < n; ++i) {
    const double t = t0 + static_cast<double>(i) * dt;
    for (const Line& l : lines) {
      const double arg = 2.0 * kPi * l.frequency * t + l.phase;
      s.re[i] += l.amplitude * std::cos(arg);
      s.im[i] += l.amplitude * std::sin(arg);
    }
  }
  return s;
}

// Angle difference brought into (-pi, pi].
double phaseDistance(double a, double b) {
  double d = std::fmod(a - b, 2.0 * kPi);
  if (d > kPi) d -= 2.0 * kPi;
  if (d <= -kPi) d += 2.0 * kPi;
  return std::fabs(d);
}

struct Settings {
  std::int64_t maxFrequencies = 30;
  double fracRMSChangeLimit = 2e-6;
  std::int64_t freqCycleLimit = 100;
  double fracFreqAccuracyLimit = 1e-8;
  double lowerFreqLimit = 0.0;
  double upperFreqLimit = 0.5;
};

orvane::NAFFParameters parametersOf(double dt, double t0, const Settings& s,
                                    const platform::DftSetup* weights = nullptr) {
  orvane::NAFFParameters p;
  p.dt = dt;
  p.t0 = t0;
  p.maxFrequencies = s.maxFrequencies;
  p.fracRMSChangeLimit = s.fracRMSChangeLimit;
  p.freqCycleLimit = s.freqCycleLimit;
  p.fracFreqAccuracyLimit = s.fracFreqAccuracyLimit;
  p.lowerFreqLimit = s.lowerFreqLimit;
  p.upperFreqLimit = s.upperFreqLimit;
  p.weights = weights;
  return p;
}

NAFFResult analyseReal(const std::vector<double>& data, double dt, double t0, const Settings& s,
                       const platform::DftSetup* weights = nullptr) {
  return performNAFF(data, parametersOf(dt, t0, s, weights));
}

NAFFResult analyseComplex(const Series& series, double dt, double t0, const Settings& s,
                          const platform::DftSetup* weights = nullptr) {
  return performNAFF(series.re, series.im, parametersOf(dt, t0, s, weights));
}

double meanOf(const std::vector<double>& x) {
  double sum = 0.0;
  for (double v : x) sum += v;
  return sum / static_cast<double>(x.size());
}

void expectConstantOnly(const NAFFResult& r, double mean) {
  ASSERT_EQ(r.frequencies.size(), 1u);
  ASSERT_EQ(r.amplitudes.size(), 1u);
  ASSERT_EQ(r.phases.size(), 1u);
  ASSERT_EQ(r.significances.size(), 1u);
  EXPECT_EQ(r.frequencies[0], 0.0);
  EXPECT_DOUBLE_EQ(r.amplitudes[0], mean);
  EXPECT_EQ(r.phases[0], 0.0);
  EXPECT_EQ(r.significances[0], 0.0);
}

// Every expected line is found (in order of amplitude), to the given accuracies.
void expectLines(const NAFFResult& r, const std::vector<Line>& expected, double fTol, double aTol,
                 double pTol) {
  ASSERT_EQ(r.frequencies.size(), expected.size() + 1);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(r.frequencies[k + 1], expected[k].frequency, fTol);
    EXPECT_NEAR(r.amplitudes[k + 1], expected[k].amplitude, aTol);
    EXPECT_LT(phaseDistance(r.phases[k + 1], expected[k].phase), pTol);
    EXPECT_GE(r.significances[k + 1], 0.0);
    EXPECT_LE(r.significances[k + 1], 1.0);
  }
}

const std::vector<Line> kThreeLines = {{0.1234567, 1.0, 0.7}, {0.2345678, 0.5, -2.1}, {0.0456789, 0.25, 2.9}};

TEST(PerformNAFF, RecoversThreeRealLines) {
  Settings s;
  s.maxFrequencies = 3;
  s.fracRMSChangeLimit = 0.0;
  for (std::size_t n : {std::size_t{4096}, std::size_t{5000}}) {  // without and with padding
    SCOPED_TRACE(n);
    const Series series = makeSeries(kThreeLines, n, 1.0, 0.0);
    const NAFFResult r = analyseReal(series.re, 1.0, 0.0, s);
    expectLines(r, kThreeLines, 1e-10, 1e-8, 1e-5);
  }
}

TEST(PerformNAFF, RecoversComplexLinesWithANegativeFrequency) {
  const std::vector<Line> lines = {{0.1234567, 1.0, 0.7}, {-0.2345678, 0.5, -2.1}, {0.0456789, 0.25, 2.9}};
  Settings s;
  s.maxFrequencies = 3;
  s.fracRMSChangeLimit = 0.0;
  for (std::size_t n : {std::size_t{4096}, std::size_t{5000}}) {
    SCOPED_TRACE(n);
    const NAFFResult r = analyseComplex(makeSeries(lines, n, 1.0, 0.0), 1.0, 0.0, s);
    expectLines(r, lines, 1e-10, 1e-8, 1e-5);
  }
}

TEST(PerformNAFF, AComplexLineIsOneExponentialAtItsSignedFrequency) {
  // A line and its mirror at minus its frequency are two lines: each keeps its own amplitude and
  // phase, and the mirror is found on its own. Without a mirror the line is as it was.
  struct Case {
    const char* why;
    std::vector<Line> lines;  // in order of amplitude
  };
  const Case cases[] = {
      {"a line with its mirror", {{0.1, 1.0, 0.3}, {-0.1, 0.5, 0.0}, {0.0377, 0.2, -1.0}}},
      {"a weak mirror", {{0.1234567, 1.0, 0.7}, {-0.1234567, 0.01, 2.0}, {0.0456789, 0.005, -2.9}}},
      {"no mirror", {{-0.2345678, 1.0, -2.1}, {0.1234567, 0.5, 0.7}, {0.0456789, 0.25, 2.9}}},
  };
  // Spacings and first abscissae as chunks of a longer record have them: the phases, referred to
  // abscissa 0, stay those of the lines at either sign of the frequency.
  struct Grid {
    double dt, t0;
  };
  const Grid grids[] = {{1.0, 0.0}, {0.5, -41.5}, {2.0, 1234.0}};
  Settings s;
  s.maxFrequencies = 3;
  s.fracRMSChangeLimit = 0.0;
  for (const Case& c : cases) {
    for (const Grid& g : grids) {
      for (std::size_t n : {std::size_t{4000}, std::size_t{4096}}) {  // with and without padding
        SCOPED_TRACE(std::string(c.why) + ", n = " + std::to_string(n) + ", dt = " + std::to_string(g.dt) +
                     ", t0 = " + std::to_string(g.t0));
        expectLines(analyseComplex(makeSeries(c.lines, n, g.dt, g.t0), g.dt, g.t0, s), c.lines, 1e-7, 1e-6,
                    1e-5);
      }
    }
  }
}

TEST(PerformNAFF, TheSameLinesInEveryUnitOfTheAbscissa) {
  // cos(2 pi 30 t) + 0.7 cos(2 pi 1.23 t + 0.5) sampled every 0.01 s: the line at 30 Hz falls on
  // a bin, where the first refinement finds no downhill direction. In seconds that used to end
  // the analysis; every unit finds both lines, the frequencies scaled by the unit.
  const std::vector<Line> perSecond = {{30.0, 1.0, 0.0}, {1.23, 0.7, 0.5}};
  Settings s;
  s.maxFrequencies = 2;
  for (const double secondsPerUnit : {1.0, 0.001, 100.0, 1.0 / 3600.0}) {
    SCOPED_TRACE(secondsPerUnit);
    const double dt = 0.01 / secondsPerUnit;
    std::vector<Line> lines = perSecond;
    for (Line& l : lines) l.frequency *= secondsPerUnit;
    s.upperFreqLimit = 0.5 / dt;
    const NAFFResult r = analyseReal(makeSeries(lines, 20000, dt, 0.0).re, dt, 0.0, s);
    ASSERT_EQ(r.frequencies.size(), 3u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(r.frequencies[k + 1] / secondsPerUnit, perSecond[k].frequency, 1e-7);
      EXPECT_NEAR(r.amplitudes[k + 1], perSecond[k].amplitude, 1e-6);
      EXPECT_LT(phaseDistance(r.phases[k + 1], perSecond[k].phase), 1e-5);
    }
  }
}

TEST(PerformNAFF, WhatIsLeftOfTheMeanEndsNoSearch) {
  // A strong slow line with a partial last cycle moves the mean; the windowed residual keeps a
  // constant whose lobe around zero outweighs the weak lines. It is taken out, and the weak lines
  // are found, with the zero bin in the search or kept out of it by a lower limit.
  const std::vector<Line> lines = {{0.00123, 1000.0, 0.4}, {0.2345, 0.01, 0.0}, {0.3456, 0.005, 1.0}};
  const std::vector<double> data = makeSeries(lines, 30000, 1.0, 0.0).re;
  Settings s;
  s.maxFrequencies = 3;
  s.fracRMSChangeLimit = 0.0;
  for (const double lower : {0.0, 1e-6}) {
    SCOPED_TRACE(lower);
    s.lowerFreqLimit = lower;
    const NAFFResult r = analyseReal(data, 1.0, 0.0, s);
    ASSERT_EQ(r.frequencies.size(), 4u);
    EXPECT_EQ(r.end, orvane::NAFFEnd::allFound);
    // The constant taken out is no line: row 0 still holds the mean.
    EXPECT_DOUBLE_EQ(r.amplitudes[0], meanOf(data));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(r.frequencies[k + 1], lines[k].frequency, 1e-7);
      EXPECT_NEAR(r.amplitudes[k + 1], lines[k].amplitude, k == 0 ? 1e-3 : 1e-6);
      EXPECT_LT(phaseDistance(r.phases[k + 1], lines[k].phase), 1e-5);
    }
  }
}

TEST(PerformNAFF, PhaseRefersToTheAbscissaOrigin) {
  // A steady line analysed from different start abscissae, spacings and
  // lengths (chunks of one long record) keeps its phase. The frequency is
  // refined tightly so that its error, carried back over t0, stays small.
  const Line line{0.1234, 2.0, 1.1};
  Settings s;
  s.maxFrequencies = 1;
  s.fracFreqAccuracyLimit = 1e-13;
  struct Case {
    std::size_t n;
    double dt;
    double t0;
  };
  const Case cases[] = {
      {4096, 1.0, 0.0}, {4096, 1.0, 17.0}, {5000, 1.0, 333.0}, {3000, 0.5, -41.5}, {3000, 2.0, 1234.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t0);
    const NAFFResult r = analyseReal(makeSeries({line}, c.n, c.dt, c.t0).re, c.dt, c.t0, s);
    ASSERT_EQ(r.frequencies.size(), 2u);
    // The refinement stops where the objective's top is flat to rounding: the
    // frequency is found to a few 1e-11 whatever the evaluation, well below what
    // the 1e-6 phase check needs after carrying it over t0.
    EXPECT_NEAR(r.frequencies[1], line.frequency, 3e-11);
    EXPECT_LT(phaseDistance(r.phases[1], line.phase), 1e-6);
  }
}

TEST(PerformNAFF, PhaseCorrectionForPaddingStaysInItsRange) {
  // Unpadded phases lie in [-pi, pi]; padded ones, after the shift for the
  // zeros in front, in [-pi, 2 pi).
  Settings s;
  s.maxFrequencies = 3;
  s.fracRMSChangeLimit = 0.0;
  for (std::size_t n : {std::size_t{4096}, std::size_t{5000}}) {
    const NAFFResult r = analyseReal(makeSeries(kThreeLines, n, 1.0, 0.0).re, 1.0, 0.0, s);
    const double upper = n == 4096 ? kPi : 2.0 * kPi;
    for (double p : r.phases) {
      EXPECT_GE(p, -kPi);
      EXPECT_LE(p, upper);
    }
  }
}

TEST(PerformNAFF, EndsWithOnlyTheConstantTerm) {
  const std::vector<double> sinusoid = makeSeries({{0.1, 1.0, 0.3}}, 256, 1.0, 0.0, 4.0).re;
  Settings zeroLines;
  zeroLines.maxFrequencies = 0;
  Settings belowFirstBin;
  belowFirstBin.upperFreqLimit = 0.5 / 256;
  Settings lowerAboveNyquist;
  lowerAboveNyquist.lowerFreqLimit = 0.6;
  lowerAboveNyquist.upperFreqLimit = 1.0;

  // A bin of 1000 samples 1e14 apart is 6e-17 in angular frequency, below epsilon: the
  // refinement cannot search, and a line fitted at the bare bin would be off in amplitude.
  const double wide = 1e14;
  Settings wideUnit;
  wideUnit.upperFreqLimit = 0.5 / wide;
  // A slow line of 0.3 bins fills the window's main lobe around zero; the weak line beside it
  // is never the strongest. The refinement runs into zero before and after the constant is
  // taken out.
  const std::vector<double> slow = makeSeries({{0.3 / 256, 1.0, 1.0}, {0.2, 0.1, 0.0}}, 256, 1.0, 0.0).re;

  struct Case {
    const char* why;
    std::vector<double> data;
    Settings settings;
    orvane::NAFFEnd end;
    double dt = 1.0;
  };
  std::vector<double> alternating(64);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = (i % 2 == 0) ? 1.0 : -1.0;
  const Case cases[] = {
      {"no lines asked for", sinusoid, zeroLines, orvane::NAFFEnd::allFound},
      {"constant series: nothing but zeros after the mean", std::vector<double>(100, 2.5), Settings{},
       orvane::NAFFEnd::noPeak},
      // Only the zero bin is left inside the limits; taking the constant out leaves it the strongest.
      {"upper limit below the first bin", sinusoid, belowFirstBin, orvane::NAFFEnd::zeroFrequency},
      {"limits above the Nyquist frequency", sinusoid, lowerAboveNyquist, orvane::NAFFEnd::noPeak},
      // The first trial of the refinement lies above pi/dt and fails.
      {"strongest bin at the Nyquist frequency", alternating, Settings{}, orvane::NAFFEnd::boundReached},
      {"a single sample", {7.0}, Settings{}, orvane::NAFFEnd::noPeak},
      {"a bin below epsilon in angular frequency",
       makeSeries({{0.1234 / wide, 1.0, 0.3}}, 1000, wide, 0.0).re, wideUnit, orvane::NAFFEnd::binTooNarrow,
       wide},
      {"a line slower than the window resolves", slow, Settings{}, orvane::NAFFEnd::zeroFrequency},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const NAFFResult r = analyseReal(c.data, c.dt, 0.0, c.settings);
    expectConstantOnly(r, meanOf(c.data));
    EXPECT_EQ(r.end, c.end);
  }
}

TEST(PerformNAFF, FrequencyLimitsSteerThePeakSearch) {
  // The stronger line at 0.2, the weaker at 0.05 (cycles per sample).
  const std::vector<double> data = makeSeries({{0.2, 1.0, 0.0}, {0.05, 0.5, 0.0}}, 1024, 1.0, 0.0).re;
  struct Case {
    const char* why;
    double lower, upper;
    double expected;
  };
  const Case cases[] = {
      {"both limits open", 0.0, 0.5, 0.2},
      {"upper limit excludes the stronger line", 0.0, 0.1, 0.05},
      {"lower limit excludes the weaker line", 0.1, 0.5, 0.2},
      {"lower above upper: the lower limit is ignored", 0.3, 0.1, 0.05},
      {"a limit exactly at the stronger line's bin passes it", 0.0, 0.2, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Settings s;
    s.maxFrequencies = 1;
    s.lowerFreqLimit = c.lower;
    s.upperFreqLimit = c.upper;
    const NAFFResult r = analyseReal(data, 1.0, 0.0, s);
    ASSERT_EQ(r.frequencies.size(), 2u);
    EXPECT_NEAR(r.frequencies[1], c.expected, 1e-9);
  }
}

TEST(PerformNAFF, StopRuleAndLineCount) {
  std::vector<Line> lines = kThreeLines;
  lines.insert(lines.end(), {{0.31, 0.1, 0.0}, {0.37, 0.05, 1.0}, {0.41, 0.02, 2.0}, {0.45, 0.01, 3.0}});
  const std::vector<double> data = makeSeries(lines, 2048, 1.0, 0.0).re;
  Settings s;
  s.fracRMSChangeLimit = 0.0;  // rule off: exactly maxFrequencies lines
  s.maxFrequencies = 5;
  EXPECT_EQ(analyseReal(data, 1.0, 0.0, s).frequencies.size(), 6u);
  s.maxFrequencies = 2;
  EXPECT_EQ(analyseReal(data, 1.0, 0.0, s).frequencies.size(), 3u);

  // Removing the first line takes about half the RMS, the second much less.
  s.maxFrequencies = 30;
  s.fracRMSChangeLimit = 0.4;
  const NAFFResult ruled = analyseReal(data, 1.0, 0.0, s);
  EXPECT_EQ(ruled.frequencies.size(), 3u);
  EXPECT_EQ(ruled.end, orvane::NAFFEnd::rmsChange);
  s.fracRMSChangeLimit = 0.9;
  EXPECT_EQ(analyseReal(data, 1.0, 0.0, s).frequencies.size(), 2u);
}

TEST(PerformNAFF, PassedSetupGivesTheSameResultAndStaysUsable) {
  const Series series = makeSeries(kThreeLines, 1000, 1.0, 0.0);
  const std::int64_t N = zolvec::nextDFTn(1000);
  Settings s;
  s.maxFrequencies = 3;
  {
    platform::UniqueDftSetup setup(platform::createRealDftSetup(nullptr, N, platform::DftDirection::forward));
    ASSERT_TRUE(setup);
    const NAFFResult own = analyseReal(series.re, 1.0, 0.0, s);
    const NAFFResult passed1 = analyseReal(series.re, 1.0, 0.0, s, setup.get());
    const NAFFResult passed2 = analyseReal(series.re, 1.0, 0.0, s, setup.get());
    EXPECT_EQ(own.frequencies, passed1.frequencies);
    EXPECT_EQ(own.amplitudes, passed1.amplitudes);
    EXPECT_EQ(passed1.phases, passed2.phases);
  }
  {
    platform::UniqueDftSetup setup(
        platform::createComplexDftSetup(nullptr, N, platform::DftDirection::forward));
    ASSERT_TRUE(setup);
    EXPECT_EQ(analyseComplex(series, 1.0, 0.0, s).frequencies,
              analyseComplex(series, 1.0, 0.0, s, setup.get()).frequencies);
  }
}

TEST(PerformNAFF, WithoutAnySetupOnlyTheConstantTermIsReturned) {
  platform::setDftRefusalHook([](platform::DftKind, std::ptrdiff_t) { return true; });
  const Series series = makeSeries(kThreeLines, 300, 1.0, 0.0, 1.5);
  const NAFFResult real = analyseReal(series.re, 1.0, 0.0, Settings{});
  const NAFFResult cplx = analyseComplex(series, 1.0, 0.0, Settings{});
  platform::setDftRefusalHook({});
  expectConstantOnly(real, meanOf(series.re));
  EXPECT_EQ(real.end, orvane::NAFFEnd::noTransform);
  // The constant term of a complex series is the complex mean: its modulus and argument.
  ASSERT_EQ(cplx.frequencies.size(), 1u);
  EXPECT_DOUBLE_EQ(cplx.amplitudes[0], std::hypot(meanOf(series.re), meanOf(series.im)));
  EXPECT_DOUBLE_EQ(cplx.phases[0], std::atan2(meanOf(series.im), meanOf(series.re)));
  EXPECT_EQ(cplx.end, orvane::NAFFEnd::noTransform);
}

TEST(PerformNAFF, BrokenPreconditionsStop) {
  platform::ScopedThrowingPreconditions guard;
  const std::vector<double> data(100, 1.0);
  const std::vector<double> shortImag(99, 1.0);
  platform::UniqueDftSetup wrongLength(
      platform::createRealDftSetup(nullptr, 64, platform::DftDirection::forward));
  platform::UniqueDftSetup wrongKind(
      platform::createComplexDftSetup(nullptr, 128, platform::DftDirection::forward));
  Settings s;
  s.maxFrequencies = 3;
  EXPECT_THROW(analyseReal({}, 1.0, 0.0, s), platform::PreconditionFailure);
  EXPECT_THROW(analyseComplex(Series{data, shortImag}, 1.0, 0.0, s), platform::PreconditionFailure);
  Settings negative = s;
  negative.maxFrequencies = -1;
  EXPECT_THROW(analyseReal(data, 1.0, 0.0, negative), platform::PreconditionFailure);
  negative = s;
  negative.freqCycleLimit = -1;
  EXPECT_THROW(analyseReal(data, 1.0, 0.0, negative), platform::PreconditionFailure);
  EXPECT_THROW(analyseReal(data, 1.0, 0.0, s, wrongLength.get()), platform::PreconditionFailure);
  EXPECT_THROW(analyseReal(data, 1.0, 0.0, s, wrongKind.get()), platform::PreconditionFailure);
}

TEST(PerformNAFF, EndsOnInputThatUsedToHangOrCrash) {
  const std::vector<double> data = makeSeries(kThreeLines, 500, 1.0, 0.0).re;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> huge(500);
  for (std::size_t i = 0; i < huge.size(); ++i) huge[i] = data[i] * 1e154;

  struct Case {
    const char* why;
    std::vector<double> data;
    double dt;
    Settings settings;
  };
  Settings openUpper;
  openUpper.upperFreqLimit = inf;
  Settings noWidthLimit;
  noWidthLimit.fracFreqAccuracyLimit = 0.0;
  noWidthLimit.freqCycleLimit = 1000000000000;
  noWidthLimit.maxFrequencies = 3;
  Settings hugeCounts;
  hugeCounts.maxFrequencies = std::numeric_limits<std::int64_t>::max();
  hugeCounts.freqCycleLimit = std::numeric_limits<std::int64_t>::max();
  Settings manyLines;
  manyLines.maxFrequencies = 100000000000;
  const Case cases[] = {
      {"NaN spacing", data, nan, Settings{}},
      {"zero spacing with an open upper limit", data, 0.0, openUpper},
      {"values whose objective overflows", huge, 1.0, Settings{}},
      {"no width limit and a huge cycle limit", data, 1.0, noWidthLimit},
      {"largest line and cycle counts", data, 1.0, hugeCounts},
      {"1e11 lines asked for", data, 1.0, manyLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const NAFFResult r = analyseReal(c.data, c.dt, 0.0, c.settings);
    ASSERT_GE(r.frequencies.size(), 1u);
    EXPECT_EQ(r.amplitudes.size(), r.frequencies.size());
    for (std::size_t k = 1; k < r.amplitudes.size(); ++k) {
      EXPECT_TRUE(std::isfinite(r.amplitudes[k]));
      EXPECT_FALSE(r.significances[k] > 1.0);
    }
  }
}

TEST(PerformNAFF, StopsBeforeALineThatWouldCorruptTheResidual) {
  // A complex bump whose spectrum peaks at frequency 0: with the zero bin
  // excluded the refinement from the first bin lands next to 0, where the sine
  // projection divides by almost nothing. That line (amplitude in the
  // millions, more residual power than before) must not be reported.
  const std::size_t n = 64;
  Series bump{std::vector<double>(n), std::vector<double>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    const double u = (static_cast<double>(i) - 32.0) / 8.0;
    bump.re[i] = std::exp(-u * u);
    bump.im[i] = 0.5 * bump.re[i];
  }
  Settings s;
  s.maxFrequencies = 3;
  s.fracRMSChangeLimit = 0.0;
  s.lowerFreqLimit = 1e-9;
  const NAFFResult r = analyseComplex(bump, 1.0, 0.0, s);
  ASSERT_GE(r.frequencies.size(), 3u);
  for (std::size_t k = 1; k < r.frequencies.size(); ++k) {
    EXPECT_LT(r.amplitudes[k], 1.0);
    EXPECT_LE(r.significances[k], 1.0);
    EXPECT_GT(std::fabs(r.frequencies[k]), 1e-3);
  }
}

TEST(PerformNAFF, SecondRefinementWithoutADownhillDirectionKeepsTheFirstResult) {
  // Two lines at 2.5 and 1.3 rad per sample, dt = 0.1. The first refinement of
  // the stronger line stops on the top of the objective, flat to rounding; the
  // second finds no downhill point and fails with -1. The first result stands and
  // the analysis goes on to the weaker line.
  std::vector<double> twoLines(300);
  for (std::size_t i = 0; i < twoLines.size(); ++i) {
    const double k = static_cast<double>(i);
    twoLines[i] = std::cos(2.5 * k + 0.3) + 0.5 * std::cos(1.3 * k - 1.0);
  }
  Settings s;
  s.maxFrequencies = 2;
  s.fracRMSChangeLimit = 0.0;
  s.upperFreqLimit = 5.0;
  const double dt = 0.1;
  expectLines(analyseReal(twoLines, dt, 0.0, s),
              {{2.5 / (2.0 * kPi * dt), 1.0, 0.3}, {1.3 / (2.0 * kPi * dt), 0.5, -1.0}}, 1e-6, 1e-5, 1e-5);

  // A line just below the Nyquist frequency: the second refinement starts so
  // close to pi/dt that its first trial leaves the bounds (-2). That failure
  // still ends the analysis before the line.
  std::vector<double> nearNyquist(1024);
  for (std::size_t i = 0; i < nearNyquist.size(); ++i)
    nearNyquist[i] = std::cos(2.0 * kPi * 0.4992 * static_cast<double>(i) + 0.3);
  expectConstantOnly(analyseReal(nearNyquist, 1.0, 0.0, Settings{}), meanOf(nearNyquist));
}

// A long series is analysed with its objective, projections, spectra and peak search spread
// over the CPUs; the result must have the bits of the analysis on one thread (a parallelFor
// called from inside another runs on its caller's thread alone). The cases meet the frequency
// limits in the peak search, and equal powers at +f and -f (a complex series with no imaginary
// part), where the first bin must win however the bins are split.
TEST(PerformNAFF, LongSeriesGiveTheSameResultOnOneThreadAndOnAll) {
  const std::vector<Line> lines = {
      {0.1234567, 1.0, 0.7}, {0.2345678, 0.5, -2.1}, {0.0456789, 0.25, 2.9}, {0.3111111, 0.1, 1.0}};
  const std::size_t n = 150001;
  Series s = makeSeries(lines, n, 1.0, 3.5, 0.2);
  Series realOnly{s.re, std::vector<double>(n, 0.0)};
  Settings all;
  all.maxFrequencies = 5;
  Settings limited = all;
  limited.lowerFreqLimit = 0.05;
  limited.upperFreqLimit = 0.3;
  const auto oneThread = [](const auto& f) {
    std::optional<NAFFResult> r;
    platform::parallelFor(2, [&](std::size_t i) {
      if (i == 0) r.emplace(f());
    });
    return *r;
  };
  const auto expectSame = [](const NAFFResult& a, const NAFFResult& b) {
    EXPECT_EQ(a.frequencies, b.frequencies);
    EXPECT_EQ(a.amplitudes, b.amplitudes);
    EXPECT_EQ(a.phases, b.phases);
    EXPECT_EQ(a.significances, b.significances);
  };
  for (const Settings* settings : {&all, &limited}) {
    SCOPED_TRACE(settings == &all ? "whole band" : "limited band");
    const NAFFResult real = analyseReal(s.re, 1.0, 3.5, *settings);
    EXPECT_GE(real.frequencies.size(), 3u);
    expectSame(real, oneThread([&] { return analyseReal(s.re, 1.0, 3.5, *settings); }));
    expectSame(analyseComplex(s, 1.0, 3.5, *settings),
               oneThread([&] { return analyseComplex(s, 1.0, 3.5, *settings); }));
    const NAFFResult mirrored = analyseComplex(realOnly, 1.0, 3.5, *settings);
    ASSERT_GE(mirrored.frequencies.size(), 2u);
    EXPECT_GT(mirrored.frequencies[1], 0.0) << "of +f and -f at equal power, the first bin wins";
    expectSame(mirrored, oneThread([&] { return analyseComplex(realOnly, 1.0, 3.5, *settings); }));
  }
}

}  // namespace
