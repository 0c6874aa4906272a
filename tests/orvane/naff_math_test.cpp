/*
 * Checks the NAFF numerical helpers against plain reference computations: the squared windowed
 * Fourier sum that serves as the search objective, the projection that fits amplitude and phase at
 * a given frequency and subtracts that line, the referral of the phase to the origin, and small
 * helpers (window, half-plane frequency choice, checked integer square, unpadded complex DFT). The
 * helpers wiggle and windowedLine build inputs with known content, so each fitted value can be
 * compared with the value put in. ScopedThrowingPreconditions turns precondition checks into
 * catchable exceptions wherever a test expects one to fire.
 */
#include "orvane/naff_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "Platform/Dft.hpp"
#include "Platform/Precondition.hpp"

namespace {

constexpr double kPi = std::numbers::pi;
// Used as the tolerance for the window values, which are expected within one epsilon of 0.5 and
// 1.0.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Plain reference: sum_i (re_i + i im_i) e^(-i omega t_i), t_i = (i omega) dt.
std::complex<double> fourierSum(const std::vector<double>& re, const std::vector<double>& im, double dt,
                                double omega) {
  // Accumulates the sum of the samples times e^(-i t). An empty im means a real signal, which is
  // how NAFFFunc is checked against NAFFFunc2.
  std::complex<double> s = 0.0;
  for (std::size_t i = 0; i < re.size(); ++i) {
    const double t = (static_cast<double>(i) * omega) * dt;
    s += std::complex<double>(re[i], im.empty() ? 0.0 : im[i]) *
         std::complex<double>(std::cos(t), -std::sin(t));
  }
  return s;
}

std::vector<double> wiggle(std::size_t n, double seed) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = std::sin(seed * static_cast<double>(i * i % 97) + 0.3) + 0.1 * seed;
  return x;
}

TEST(NAFFObjective, MatchesTheSquaredFourierSum) {
  // Sizes 1 and 2 cover the shortest inputs, and 1000 covers a long sum.
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
    SCOPED_TRACE(n);
    const std::vector<double> re = wiggle(n, 1.3);
    const std::vector<double> im = wiggle(n, 0.7);
    for (double omega : {0.0, 0.37, -1.2, 2.9}) {
      // Each sample is at most about 1.13 in size, so the squared sum can reach about 1.28 n^2.
      // The absolute tolerance therefore grows with n^2.
      const double scale = 1.0 + static_cast<double>(n * n);
      EXPECT_NEAR(orvane::NAFFFunc(re, 0.5, omega), std::norm(fourierSum(re, {}, 0.5, omega)), 1e-12 * scale);
      EXPECT_NEAR(orvane::NAFFFunc2(re, im, 0.5, omega), std::norm(fourierSum(re, im, 0.5, omega)),
                  1e-12 * scale);
    }
  }
}

TEST(NAFFObjective, PeaksAtTheLineFrequencyWithItsSign) {
  const std::size_t n = 512;
  const double omega0 = 0.8;
  // The samples are h times e^(i omega0 i), a single complex line at +omega0.
  const std::vector<double> h = orvane::hanning(static_cast<std::int64_t>(n));
  std::vector<double> re(n), im(n);
  for (std::size_t i = 0; i < n; ++i) {
    re[i] = h[i] * std::cos(omega0 * static_cast<double>(i));
    im[i] = h[i] * std::sin(omega0 * static_cast<double>(i));
  }
  const double atLine = orvane::NAFFFunc(re, 1.0, omega0);
  // Offsets of up to 0.02 stay inside the main lobe of a 512-point window, whose half-width is 4
  // pi/512, about 0.0245. The peak must therefore be strictly higher than every offset value.
  for (double off : {-0.02, -0.005, 0.005, 0.02}) EXPECT_GT(atLine, orvane::NAFFFunc(re, 1.0, omega0 + off));
  // e^(+i omega0 t) is seen at +omega0, not at its mirror.
  EXPECT_GT(orvane::NAFFFunc2(re, im, 1.0, omega0), 1e6 * orvane::NAFFFunc2(re, im, 1.0, -omega0));
}

// Only the first re.size() imaginary entries are read: extra entries are ignored, and a shorter
// imaginary part is a precondition failure.
TEST(NAFFObjective, ImaginaryPartLongerThanRealIsReadOverTheRealCount) {
  const std::vector<double> re = wiggle(10, 1.1);
  std::vector<double> im = wiggle(10, 0.4);
  const double exact = orvane::NAFFFunc2(re, im, 1.0, 0.9);
  // The appended 1e6 would change the result if it were read.
  im.push_back(1e6);
  EXPECT_EQ(orvane::NAFFFunc2(re, im, 1.0, 0.9), exact);
  platform::ScopedThrowingPreconditions guard;
  im.resize(9);
  EXPECT_THROW(orvane::NAFFFunc2(re, im, 1.0, 0.9), platform::PreconditionFailure);
}

// Holds the window together with the windowed real and imaginary samples of one line.
struct WindowedLine {
  std::vector<double> h;
  std::vector<double> re;
  std::vector<double> im;
};

// A windowed line a cos(omega t + psi) (and a sin(...) as imaginary part), t = i dt.
WindowedLine windowedLine(std::size_t n, double dt, double omega, double a, double psi) {
  // The window is built first because the loop multiplies every sample by it.
  WindowedLine w{orvane::hanning(static_cast<std::int64_t>(n)), std::vector<double>(n),
                 std::vector<double>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    const double arg = omega * static_cast<double>(i) * dt + psi;
    w.re[i] = w.h[i] * a * std::cos(arg);
    w.im[i] = w.h[i] * a * std::sin(arg);
  }
  return w;
}

TEST(NAFFProjection, RecoversAmplitudePhaseAndRemovesTheLine) {
  const std::size_t n = 4096;
  // 0.1234567 * 4096 is about 505.68, so the line falls between DFT bins and the fit cannot rely
  // on a bin centre.
  const double omega = 2.0 * kPi * 0.1234567;
  const WindowedLine w = windowedLine(n, 1.0, omega, 1.7, -2.2);
  const auto n64 = static_cast<std::int64_t>(n);

  // The arguments after the samples are the count, the spacing dt = 1.0, the frequency and t0 =
  // 0.0.
  const orvane::PhaseAndAmplitude real =
      orvane::CalculatePhaseAndAmplitudeFromFreq(w.h, w.re, n64, 1.0, omega, 0.0);
  EXPECT_NEAR(real.amplitude, 1.7, 1e-8);
  EXPECT_NEAR(real.phase, -2.2, 1e-8);
  // Significance is the share of power left after the line is removed. Here almost none remains;
  // compare the 0.36/3.25, about 0.111, expected when a mirror line stays behind.
  EXPECT_LT(real.significance, 1e-12);
  ASSERT_EQ(real.newData.size(), n);

  const orvane::PhaseAndAmplitudeCplx cplx =
      orvane::CalculatePhaseAndAmplitudeFromFreqCplx(w.h, w.re, w.im, n64, 1.0, omega, 0.0);
  EXPECT_NEAR(cplx.amplitude, 1.7, 1e-8);
  EXPECT_NEAR(cplx.phase, -2.2, 1e-8);
  EXPECT_LT(cplx.significance, 1e-12);

  // Projecting the residual again finds almost nothing.
  const orvane::PhaseAndAmplitude again =
      orvane::CalculatePhaseAndAmplitudeFromFreq(w.h, real.newData, n64, 1.0, omega, 0.0);
  // The residual holds nothing more at omega, so a second fit finds only rounding.
  EXPECT_LT(again.amplitude, 1e-8);
}

TEST(NAFFProjection, AComplexLineLeavesItsMirrorInTheResidual) {
  // 1.7 e^(i(omega t - 2.2)) + 0.6 e^(-i(omega t - 0.4)): the fit at +omega takes out the first
  // exponential alone; the fit of what is left at -omega finds the mirror.
  const std::size_t n = 4096;
  const double omega = 2.0 * kPi * 0.1234567;
  const WindowedLine line = windowedLine(n, 1.0, omega, 1.7, -2.2);
  // With -omega and phase 0.4, the samples are 0.6 e^(-i(omega t - 0.4)), the mirror described
  // above.
  const WindowedLine mirror = windowedLine(n, 1.0, -omega, 0.6, 0.4);
  std::vector<double> re(n), im(n);
  for (std::size_t i = 0; i < n; ++i) {
    re[i] = line.re[i] + mirror.re[i];
    im[i] = line.im[i] + mirror.im[i];
  }
  const auto n64 = static_cast<std::int64_t>(n);
  const orvane::PhaseAndAmplitudeCplx plus =
      orvane::CalculatePhaseAndAmplitudeFromFreqCplx(line.h, re, im, n64, 1.0, omega, 0.0);
  EXPECT_NEAR(plus.amplitude, 1.7, 1e-8);
  EXPECT_NEAR(plus.phase, -2.2, 1e-8);
  // The mirror's power stays: 0.6^2 of 1.7^2 + 0.6^2.
  EXPECT_NEAR(plus.significance, 0.36 / (1.7 * 1.7 + 0.36), 1e-6);
  // The residual of the +omega fit is fitted at -omega. The mirror equals 0.6 e^(i(-omega t +
  // 0.4)), so the expected phase is +0.4.
  const orvane::PhaseAndAmplitudeCplx minus = orvane::CalculatePhaseAndAmplitudeFromFreqCplx(
      line.h, plus.newReal, plus.newImag, n64, 1.0, -omega, 0.0);
  EXPECT_NEAR(minus.amplitude, 0.6, 1e-8);
  EXPECT_NEAR(minus.phase, 0.4, 1e-8);
  EXPECT_LT(minus.significance, 1e-12);
}

TEST(NAFFProjection, PhaseAtZeroT0IsTheWrappedArcTangent) {
  const std::size_t n = 300;
  const double omega = 0.61;
  const WindowedLine w = windowedLine(n, 1.0, omega, 1.0, 0.4);
  // A and B as two separate windowed projections.
  double cd = 0, sd = 0, cc = 0, ss = 0;
  // The window is already in w.re, so cd and sd project the data onto cos and sin. cc and ss are
  // the windowed norms of cos and sin, which makes A and B independent coefficients rather than a
  // joint fit.
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * omega;
    cd += std::cos(t) * w.re[i];
    sd += std::sin(t) * w.re[i];
    cc += w.h[i] * std::cos(t) * std::cos(t);
    ss += w.h[i] * std::sin(t) * std::sin(t);
  }
  // Since cos(t + psi) = cos psi cos t - sin psi sin t, A is about cos psi and B about -sin psi,
  // so atan2(-B, A) gives back psi = 0.4.
  const double A = cd / cc, B = sd / ss;
  const orvane::PhaseAndAmplitude p =
      orvane::CalculatePhaseAndAmplitudeFromFreq(w.h, w.re, static_cast<std::int64_t>(n), 1.0, omega, 0.0);
  EXPECT_NEAR(p.phase, std::atan2(-B, A), 1e-12);
  EXPECT_NEAR(p.amplitude, std::hypot(A, B), 1e-12);
}

TEST(NAFFProjection, PhaseRefersToTheOrigin) {
  // The same line seen from the first sample at abscissa t0: the phase taken
  // back to the origin is the same for every t0, and lies in [-pi, pi].
  const std::size_t n = 2048;
  const double omega = 0.9;
  const double phi = 2.5;
  for (double t0 : {0.0, 1.0, -3.5, 250.25, 1e4}) {
    SCOPED_TRACE(t0);
    // Adding omega*t0 to the phase makes sample i behave as if it sat at abscissa i + t0.
    const WindowedLine w = windowedLine(n, 1.0, omega, 1.0, phi + omega * t0);
    const orvane::PhaseAndAmplitude p =
        orvane::CalculatePhaseAndAmplitudeFromFreq(w.h, w.re, static_cast<std::int64_t>(n), 1.0, omega, t0);
    // remainder wraps the difference into [-pi, pi], so a phase that differs by a whole turn still
    // counts as equal.
    double d = std::remainder(p.phase - phi, 2.0 * kPi);
    EXPECT_NEAR(d, 0.0, 1e-6);
    EXPECT_GE(p.phase, -kPi);
    EXPECT_LE(p.phase, kPi);
  }
}

// The phase as the analysis has always formed it, for the turns that still scale as they are.
double directPhase(double A, double B, double omega, double t0) {
  double p = std::atan2(-B, A) - 2.0 * (((omega / (2.0 * kPi)) * t0) * kPi);
  // fmod keeps the sign of p, so one shift by 2 pi in either direction is enough.
  p = std::fmod(p, 2.0 * kPi);
  if (p < -kPi) p = p + 2.0 * kPi;
  if (p > kPi) p = p - 2.0 * kPi;
  return p;
}

TEST(NAFFPhaseAtOrigin, FewerThan2To52TurnsKeepTheirBits) {
  struct Case {
    double A, B, omega, t0;
  };
  // In the last case, f*t0 = 0.37 * 1.2e16 = 4.44e15, which is still below 2^52, about 4.5036e15.
  const Case cases[] = {
      {1.0, 0.0, 0.0, 0.0},                     // no turns at all
      {0.3, -0.7, 0.61, 0.0},                   // the first sample at the origin
      {0.3, -0.7, 0.61, 1.0},                   // a few turns
      {-1.2, 0.4, 2.0 * kPi * 0.0912, 1749.0},  // yearly samples from 1749
      {0.5, 0.5, -2.9, -3.5e4},                 // a negative frequency before the origin
      {0.8, -0.1, 2.0 * kPi * 1e3, 1.7e9},      // seconds since 1970 at a kilohertz
      {0.2, 0.9, 2.0 * kPi * 0.37, 1.2e16},     // just below 2^52 turns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t0);
    const double p = orvane::phaseAtOrigin(c.A, c.B, c.omega, c.t0);
    // Exact equality: below 2^52 turns, phaseAtOrigin must give the same bits as the direct
    // formula.
    EXPECT_EQ(p, directPhase(c.A, c.B, c.omega, c.t0));
    EXPECT_GE(p, -kPi);
    EXPECT_LE(p, kPi);
  }
}

TEST(NAFFPhaseAtOrigin, WholeTurnsLeaveTheFittedPhase) {
  // From 2^52 turns on f t0 is a whole number, or overflows where 2 pi f t0 used to turn the
  // phase into NaN: the phase is the fitted one, referred to the first sample.
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    const char* why;
    double omega, t0;
  };
  // In the first case f = 2 pi/2 pi = 1 exactly, so f*t0 is exactly 2^52.
  const Case cases[] = {
      {"2^52 turns", 2.0 * kPi, 4503599627370496.0},
      {"an abscissa of 1e308", 2.0 * kPi * 0.33, 1e308},
      {"the largest abscissa, a negative frequency", -2.0 * kPi * 0.2, kMax},
      {"the smallest abscissa", 2.0 * kPi * 0.4, -kMax},
      {"f t0 overflows: a tiny spacing", 2.0 * kPi * 2e299, 1e9},
      {"the largest frequency and abscissa", kMax, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The expected phase is atan2(0.7, 0.3) with no shift, which is the fitted phase itself.
    EXPECT_EQ(orvane::phaseAtOrigin(0.3, -0.7, c.omega, c.t0), std::atan2(0.7, 0.3));
  }
  // 0.33e308 * pi * 2 is about 2.07e308, which exceeds the double maximum. The infinite shift
  // makes fmod return NaN.
  EXPECT_TRUE(std::isnan(directPhase(0.3, -0.7, 2.0 * kPi * 0.33, 1e308)));  // the fault this mends
}

TEST(NAFFProjection, DegenerateInputs) {
  const std::vector<double> h = orvane::hanning(16);
  const std::vector<double> zeros(16, 0.0);
  // All-zero residual: nothing found, nothing removed, significance -1.
  const orvane::PhaseAndAmplitude z = orvane::CalculatePhaseAndAmplitudeFromFreq(h, zeros, 16, 1.0, 0.5, 0.0);
  EXPECT_EQ(z.amplitude, 0.0);
  EXPECT_EQ(z.newData, zeros);
  EXPECT_EQ(z.significance, -1.0);
  const orvane::PhaseAndAmplitudeCplx zc =
      orvane::CalculatePhaseAndAmplitudeFromFreqCplx(h, zeros, zeros, 16, 1.0, 0.5, 0.0);
  EXPECT_EQ(zc.significance, -1.0);

  // Frequency 0: every sine is 0, so the sine coefficient is 0/0.
  const orvane::PhaseAndAmplitude dc =
      orvane::CalculatePhaseAndAmplitudeFromFreq(h, std::vector<double>(16, 1.0), 16, 1.0, 0.0, 0.0);
  EXPECT_TRUE(std::isnan(dc.amplitude));
  EXPECT_TRUE(std::isnan(dc.phase));
  EXPECT_TRUE(std::isnan(dc.significance));

  // No points at all.
  const orvane::PhaseAndAmplitude empty =
      orvane::CalculatePhaseAndAmplitudeFromFreq({}, {}, 0, 1.0, 0.5, 0.0);
  EXPECT_TRUE(empty.newData.empty());
  EXPECT_EQ(empty.significance, -1.0);

  platform::ScopedThrowingPreconditions guard;
  // A count of 15 with 16-element inputs breaks the length precondition. The next call does the
  // same with an imaginary part of 15.
  EXPECT_THROW(orvane::CalculatePhaseAndAmplitudeFromFreq(h, zeros, 15, 1.0, 0.5, 0.0),
               platform::PreconditionFailure);
  EXPECT_THROW(
      orvane::CalculatePhaseAndAmplitudeFromFreqCplx(h, zeros, std::vector<double>(15), 16, 1.0, 0.5, 0.0),
      platform::PreconditionFailure);
}

TEST(NAFFSmallHelpers, Hanning) {
  EXPECT_TRUE(orvane::hanning(0).empty());
  // For n = 4, the values are 0.5(1 - cos(2 pi i/4)), that is 0, 0.5, 1, 0.5.
  const std::vector<double> w = orvane::hanning(4);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0], 0.0);
  EXPECT_NEAR(w[1], 0.5, kEps);
  EXPECT_NEAR(w[2], 1.0, kEps);
  EXPECT_NEAR(w[3], 0.5, kEps);
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(orvane::hanning(-1), platform::PreconditionFailure);
}

TEST(NAFFSmallHelpers, AdjustFrequencyHalfPlane) {
  struct Case {
    const char* why;
    double f, p0, p1, dt;
    double expected;
  };
  // Folding gives 1/dt - f: with dt = 0.5 this is 2 - 0.1 = 1.9, and with dt = 1 it is 0.9. A
  // phase of -3 is first raised by 2 pi, to about 3.28, before being compared with 3.
  const Case cases[] = {
      {"p1 ahead: unchanged", 0.1, 1.0, 2.0, 0.5, 0.1},
      {"p1 behind: folded about the sampling frequency", 0.1, 2.0, 1.0, 0.5, 1.9},
      {"equal phases fold", 0.1, 1.0, 1.0, 1.0, 0.9},
      {"3 and -3: -3 raised above 3, unchanged", 0.1, 3.0, -3.0, 1.0, 0.1},
      {"-3 and 3: -3 raised above 3, folded", 0.1, -3.0, 3.0, 1.0, 0.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_DOUBLE_EQ(orvane::adjustFrequencyHalfPlane(c.f, c.p0, c.p1, c.dt), c.expected);
  }
}

TEST(NAFFSmallHelpers, SqrInteger) {
  EXPECT_EQ(orvane::sqrInteger(0), 0);
  EXPECT_EQ(orvane::sqrInteger(-7), 49);
  // 3037000499^2 = 9223372030926249001 is below the int64 maximum of 9223372036854775807, while
  // 3037000500^2 exceeds it.
  EXPECT_EQ(orvane::sqrInteger(3037000499), 9223372030926249001);
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(orvane::sqrInteger(3037000500), platform::PreconditionFailure);
  // The square of the int64 minimum also overflows, so it must fail.
  EXPECT_THROW(orvane::sqrInteger(std::numeric_limits<std::int64_t>::min()), platform::PreconditionFailure);
}

TEST(NAFFComplexSpectrum, AllBinsUnscaled) {
  struct Case {
    const char* why;
    std::size_t n;
    int m;  // 0: constant (1 - 2i); otherwise e^(2 pi i m j / n)
    std::size_t bin;
    double power;
  };
  // A constant 1 - 2i over 8 points sums to 8(1 - 2i), which has power 64 * 5 = 320. e^(2 pi i m
  // j/n) sums to n in bin m, which gives power n^2.
  const Case cases[] = {
      {"constant: all power at bin 0", 8, 0, 0, 64.0 * 5.0},
      {"positive frequency", 16, 3, 3, 256.0},
      {"negative frequency lands in bin n - m", 16, -3, 13, 256.0},
      {"odd length, no padding", 15, 2, 2, 225.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<double> re(c.n), im(c.n);
    for (std::size_t j = 0; j < c.n; ++j) {
      const double arg = 2.0 * kPi * c.m * static_cast<double>(j) / static_cast<double>(c.n);
      re[j] = c.m == 0 ? 1.0 : std::cos(arg);
      im[j] = c.m == 0 ? -2.0 : std::sin(arg);
    }
    const std::vector<double> p = orvane::cplxfftmagnopad(re, im);
    ASSERT_EQ(p.size(), c.n);
    for (std::size_t k = 0; k < c.n; ++k) {
      // The power is unscaled, so the tolerance is taken relative to the expected power.
      EXPECT_NEAR(p[k], k == c.bin ? c.power : 0.0, 1e-10 * c.power);
    }
    const std::vector<platform::DoubleComplex> X = orvane::cplxfftnopad(re, im);
    ASSERT_EQ(X.size(), c.n);
    // The complex bins are checked against the same power, computed from their real and imag
    // parts.
    EXPECT_NEAR(X[c.bin].real * X[c.bin].real + X[c.bin].imag * X[c.bin].imag, c.power, 1e-10 * c.power);
  }
  EXPECT_TRUE(orvane::cplxfftmagnopad({}, {}).empty());
}

TEST(NAFFComplexSpectrum, PassedSetupIsUsedAndSurvives) {
  const std::vector<double> re = wiggle(12, 0.9);
  const std::vector<double> im = wiggle(12, 1.7);
  // A 12-point forward setup is passed in twice. Equal results show that the setup is used and is
  // not used up.
  platform::UniqueDftSetup setup(
      platform::createComplexDftSetup(nullptr, 12, platform::DftDirection::forward));
  ASSERT_TRUE(setup);
  const std::vector<double> own = orvane::cplxfftmagnopad(re, im);
  EXPECT_EQ(orvane::cplxfftmagnopad(re, im, setup.get()), own);
  EXPECT_EQ(orvane::cplxfftmagnopad(re, im, setup.get()), own);

  platform::ScopedThrowingPreconditions guard;
  platform::UniqueDftSetup wrong(
      platform::createComplexDftSetup(nullptr, 16, platform::DftDirection::forward));
  // A 16-point setup does not fit 12 samples and is expected to break a precondition.
  EXPECT_THROW(orvane::cplxfftmagnopad(re, im, wrong.get()), platform::PreconditionFailure);
  // Without a setup of its own there is no spectrum: the run stops.
  platform::setDftRefusalHook([](platform::DftKind, std::ptrdiff_t) { return true; });
  EXPECT_THROW(orvane::cplxfftmagnopad(re, im), platform::PreconditionFailure);
  // Clears the hook so that later tests can create setups again.
  platform::setDftRefusalHook({});
}

}  // namespace
