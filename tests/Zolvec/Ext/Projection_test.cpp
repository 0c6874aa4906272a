#include "Zolvec/Ext/Projection.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Platform/Parallel.hpp"
#include "Platform/Precondition.hpp"

namespace {

using Vec = std::vector<double>;
constexpr double kPi = std::numbers::pi;

// The plain evaluation the kernel must reproduce: t_i = (i * omega) * dt, then std::cos
// and std::sin; the sums are kept in long double so the reference itself adds no error
// worth counting. `scale` collects the sums of |terms|, the yardstick of rounding.
struct Reference {
  long double cosRe = 0, sinRe = 0, cosIm = 0, sinIm = 0, cosSqWindow = 0, sinSqWindow = 0;
  long double scaleRe = 0, scaleIm = 0, scaleWindow = 0;
};

Reference direct(const Vec& re, const Vec* im, const Vec* window, double omega, double dt) {
  Reference r;
  for (std::size_t i = 0; i < re.size(); ++i) {
    const double t = (static_cast<double>(i) * omega) * dt;
    const long double c = std::cos(t);
    const long double s = std::sin(t);
    r.cosRe += re[i] * c;
    r.sinRe += re[i] * s;
    r.scaleRe += std::fabs(re[i]);
    if (im != nullptr) {
      r.cosIm += (*im)[i] * c;
      r.sinIm += (*im)[i] * s;
      r.scaleIm += std::fabs((*im)[i]);
    }
    if (window != nullptr) {
      r.cosSqWindow += (*window)[i] * c * c;
      r.sinSqWindow += (*window)[i] * s * s;
      r.scaleWindow += std::fabs((*window)[i]);
    }
  }
  return r;
}

// NAFFFunc and NAFFFunc2 are formed from the sums like this.
double realObjective(double cosRe, double sinRe) { return sinRe * sinRe + cosRe * cosRe; }
double complexObjective(double cosRe, double sinRe, double cosIm, double sinIm) {
  const double first = cosIm - sinRe;
  const double second = sinIm + cosRe;
  return first * first + second * second;
}

// Noise (no peak anywhere: the objective is as small as it gets, so the relative test is
// hardest) plus, optionally, a windowed line at lineOmega (the objective near its peak).
Vec series(std::size_t n, unsigned seed, double lineOmega, double dt) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  Vec x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double window = 0.5 * (1.0 - std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n)));
    x[i] = noise(gen) +
           (lineOmega != 0.0 ? 5.0 * window * std::cos(lineOmega * dt * static_cast<double>(i) + 0.3) : 0.0);
  }
  return x;
}

Vec hannWindow(std::size_t n) {
  Vec h(n);
  for (std::size_t i = 0; i < n; ++i) {
    h[i] = 0.5 * (1.0 - std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n)));
  }
  return h;
}

void expectClose(double actual, long double expected, long double scale, const char* what) {
  // A few rounding steps per term, spread over the sum.
  const long double tolerance = 64 * std::numeric_limits<double>::epsilon() * (scale + 1);
  EXPECT_LE(std::fabs(static_cast<long double>(actual) - expected), tolerance)
      << what << ": " << actual << " vs " << static_cast<double>(expected);
}

void expectRelative(double actual, double expected, double relative, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), relative * std::fabs(expected))
      << what << ": " << actual << " vs " << expected << " (rel "
      << std::fabs(actual - expected) / std::fabs(expected) << ")";
}

struct Case {
  std::size_t n;
  double omegaTimesDt;  // omega * dt, the phase step; omega = omegaTimesDt / dt
  double dt;
  bool line;  // add a line at omega (objective at its peak) or pure noise
  const char* why;
};

const Case kCases[] = {
    {0, 1.0, 1.0, false, "empty series"},
    {1, 1.0, 1.0, false, "one sample at phase 0"},
    {3, 2.0, 0.5, false, "shorter than one vector"},
    {5, 0.7, 1.0, false, "one vector and a tail"},
    {31, 1.3, 0.1, false, "shorter than a table row"},
    {33, 1.3, 0.1, false, "one row and a bit"},
    {1023, 0.01, 1.0, false, "one block less one"},
    {1025, 3.0, 2.5, false, "one block and one sample"},
    {4097, -2.2, 1.0, false, "negative frequency (complex spectra)"},
    {10000, 0.0, 1.0, false, "omega 0: every sine 0"},
    {10000, 1e-9, 1.0, false, "tiny phase step"},
    {10000, kPi, 1.0, false, "Nyquist: omega = pi / dt"},
    {10000, 0.123456789, 1.0 / 3.0, true, "dt that is not a binary fraction, at the peak"},
    {65537, 2.9, 1e-3, true, "small dt, line near the top of the band"},
    {100000, 0.0123, 37.5, false, "large dt"},
    {1000000, kPi, 1.0, false, "largest phases: 1e6 samples at Nyquist"},
    {1000000, -kPi * 0.999, 0.01, true, "1e6 samples, negative, at the peak"},
    {1000000, 0.00567, 1.0, true, "1e6 samples, low frequency line"},
};

TEST(Projection, FourierSumsAgreeWithTheDirectFormulas) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.why) + ", n = " + std::to_string(c.n));
    const double omega = c.omegaTimesDt / c.dt;
    const Vec re = series(c.n, 1, c.line ? omega : 0.0, c.dt);
    const Vec im = series(c.n, 2, c.line ? omega : 0.0, c.dt);

    const Reference ref = direct(re, &im, nullptr, omega, c.dt);
    const zolvec::FourierSums realSums = zolvec::fourierSums(re, omega, c.dt);
    const zolvec::FourierSums cplxSums = zolvec::fourierSums(re, im, omega, c.dt);

    expectClose(realSums.cosRe, ref.cosRe, ref.scaleRe, "real cosRe");
    expectClose(realSums.sinRe, ref.sinRe, ref.scaleRe, "real sinRe");
    EXPECT_EQ(realSums.cosIm, 0.0);
    EXPECT_EQ(realSums.sinIm, 0.0);
    expectClose(cplxSums.cosRe, ref.cosRe, ref.scaleRe, "cosRe");
    expectClose(cplxSums.sinRe, ref.sinRe, ref.scaleRe, "sinRe");
    expectClose(cplxSums.cosIm, ref.cosIm, ref.scaleIm, "cosIm");
    expectClose(cplxSums.sinIm, ref.sinIm, ref.scaleIm, "sinIm");

    if (c.n < 2) continue;  // one sample has an exact objective; nothing relative to say
    const double refReal = realObjective(static_cast<double>(ref.cosRe), static_cast<double>(ref.sinRe));
    const double refCplx = complexObjective(static_cast<double>(ref.cosRe), static_cast<double>(ref.sinRe),
                                            static_cast<double>(ref.cosIm), static_cast<double>(ref.sinIm));
    expectRelative(realObjective(realSums.cosRe, realSums.sinRe), refReal, 1e-12, "real objective");
    expectRelative(complexObjective(cplxSums.cosRe, cplxSums.sinRe, cplxSums.cosIm, cplxSums.sinIm), refCplx,
                   1e-12, "complex objective");
  }
}

TEST(Projection, ProjectionSumsAndSubtractionAgreeWithTheDirectFormulas) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.why) + ", n = " + std::to_string(c.n));
    const double omega = c.omegaTimesDt / c.dt;
    const Vec h = hannWindow(c.n);
    const Vec re = series(c.n, 3, c.line ? omega : 0.0, c.dt);
    const Vec im = series(c.n, 4, c.line ? omega : 0.0, c.dt);

    const Reference ref = direct(re, &im, &h, omega, c.dt);
    const zolvec::ProjectionSums realSums = zolvec::projectionSums(h, re, omega, c.dt);
    const zolvec::ProjectionSums cplxSums = zolvec::projectionSums(h, re, im, omega, c.dt);
    for (const zolvec::ProjectionSums* sums : {&realSums, &cplxSums}) {
      expectClose(sums->cosSqWindow, ref.cosSqWindow, ref.scaleWindow, "cosSqWindow");
      expectClose(sums->sinSqWindow, ref.sinSqWindow, ref.scaleWindow, "sinSqWindow");
      expectClose(sums->data.cosRe, ref.cosRe, ref.scaleRe, "cosRe");
      expectClose(sums->data.sinRe, ref.sinRe, ref.scaleRe, "sinRe");
    }
    EXPECT_EQ(realSums.data.cosIm, 0.0);
    EXPECT_EQ(realSums.data.sinIm, 0.0);
    expectClose(cplxSums.data.cosIm, ref.cosIm, ref.scaleIm, "cosIm");
    expectClose(cplxSums.data.sinIm, ref.sinIm, ref.scaleIm, "sinIm");

    const double a = 0.75;
    const double b = -1.25;
    const Vec out = zolvec::subtractWindowedLine(h, re, omega, c.dt, a, b);
    ASSERT_EQ(out.size(), re.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < re.size(); ++i) {
      const double t = (static_cast<double>(i) * omega) * c.dt;
      const double expected = re[i] - h[i] * (a * std::cos(t) + b * std::sin(t));
      worst = std::max(worst, std::fabs(out[i] - expected));
    }
    EXPECT_LE(worst, 1e-14) << "largest difference of the residual";

    // The engine updates its residual in place: the same bits as a fresh array.
    Vec inPlace = re;
    zolvec::subtractWindowedLine(h, inPlace, omega, c.dt, a, b, inPlace);
    EXPECT_EQ(inPlace, out);
  }
}

// f() on the calling thread alone: a parallelFor called from inside another runs there.
template <class F>
auto onOneThread(const F& f) {
  std::optional<decltype(f())> result;
  platform::parallelFor(2, [&](std::size_t i) {
    if (i == 0) result.emplace(f());
  });
  return *result;
}

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

void expectSameBits(const zolvec::FourierSums& a, const zolvec::FourierSums& b) {
  EXPECT_EQ(bitsOf(a.cosRe), bitsOf(b.cosRe));
  EXPECT_EQ(bitsOf(a.sinRe), bitsOf(b.sinRe));
  EXPECT_EQ(bitsOf(a.cosIm), bitsOf(b.cosIm));
  EXPECT_EQ(bitsOf(a.sinIm), bitsOf(b.sinIm));
}

// Long series are swept in runs of blocks on several threads; the parts must add up to the bits
// of the sweep on one thread, for every length and kind of phase. (On a machine with one CPU
// both sides take the one-thread path.)
TEST(Projection, LongSeriesGiveTheSameBitsOnOneThreadAndOnAll) {
  struct Long {
    std::size_t n;
    double omega;
    double dt;
    const char* why;
  };
  const Long cases[] = {
      {(std::size_t{1} << 17) - 1, 0.7, 1.0, "just below the length that takes threads"},
      {std::size_t{1} << 17, 2.9, 0.5, "the first length that takes threads: whole blocks"},
      {(std::size_t{1} << 17) + 4093, -1.3, 1.0, "a tail block that is not a whole vector"},
      {1000003, kPi, 1.0, "a million samples at the largest phases"},
      {300001, 0.0, 1.0, "omega 0"},
      {200000, 1000.0, 1.0, "phases beyond the table's range, taken directly"},
      {150000, std::numeric_limits<double>::quiet_NaN(), 1.0, "no phase is finite"},
  };
  for (const Long& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ", n = " + std::to_string(c.n));
    const Vec re = series(c.n, 11, 0.0, c.dt);
    const Vec im = series(c.n, 12, 0.0, c.dt);
    const Vec h = hannWindow(c.n);

    expectSameBits(zolvec::fourierSums(re, c.omega, c.dt),
                   onOneThread([&] { return zolvec::fourierSums(re, c.omega, c.dt); }));
    expectSameBits(zolvec::fourierSums(re, im, c.omega, c.dt),
                   onOneThread([&] { return zolvec::fourierSums(re, im, c.omega, c.dt); }));
    for (const bool complex : {false, true}) {
      SCOPED_TRACE(complex ? "complex projection" : "real projection");
      const auto project = [&] {
        return complex ? zolvec::projectionSums(h, re, im, c.omega, c.dt)
                       : zolvec::projectionSums(h, re, c.omega, c.dt);
      };
      const zolvec::ProjectionSums all = project();
      const zolvec::ProjectionSums one = onOneThread(project);
      EXPECT_EQ(bitsOf(all.cosSqWindow), bitsOf(one.cosSqWindow));
      EXPECT_EQ(bitsOf(all.sinSqWindow), bitsOf(one.sinSqWindow));
      expectSameBits(all.data, one.data);
    }

    const Vec one =
        onOneThread([&] { return zolvec::subtractWindowedLine(h, re, c.omega, c.dt, 0.75, -1.25); });
    Vec inPlace = re;
    zolvec::subtractWindowedLine(h, inPlace, c.omega, c.dt, 0.75, -1.25, inPlace);
    ASSERT_EQ(inPlace.size(), one.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < one.size(); ++i) differing += bitsOf(inPlace[i]) != bitsOf(one[i]) ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "samples of the residual that differ";
  }
}

TEST(Projection, PhasesBeyondTheTableRangeAreTakenDirectly) {
  // Phases up to 1e8 and 1e12: the roundings of t_i are too coarse for the first-order
  // correction, so every sine and cosine is taken directly and the sums are those of
  // the plain loop.
  struct Far {
    std::size_t n;
    double omega;
    double dt;
  };
  for (const Far& f : {Far{100, 1e6, 1.0}, Far{5000, 2e8, 1.0}, Far{3000, -1e9, 0.25}}) {
    SCOPED_TRACE(f.omega);
    const Vec re = series(f.n, 5, 0.0, f.dt);
    const Vec h = hannWindow(f.n);
    const Reference ref = direct(re, nullptr, &h, f.omega, f.dt);
    const zolvec::FourierSums sums = zolvec::fourierSums(re, f.omega, f.dt);
    expectClose(sums.cosRe, ref.cosRe, ref.scaleRe, "cosRe");
    expectClose(sums.sinRe, ref.sinRe, ref.scaleRe, "sinRe");
    const zolvec::ProjectionSums p = zolvec::projectionSums(h, re, f.omega, f.dt);
    expectClose(p.cosSqWindow, ref.cosSqWindow, ref.scaleWindow, "cosSqWindow");
    expectClose(p.sinSqWindow, ref.sinSqWindow, ref.scaleWindow, "sinSqWindow");
  }
}

TEST(Projection, ZeroFrequencyGivesExactlyZeroSineSums) {
  // At omega 0 every sine is 0, so the projection's sine coefficient is 0 / 0 (NaN) in the
  // plain formulas; a sine sum that came out as rounding noise would turn it into a number.
  const Vec re = series(3000, 6, 0.0, 1.0);
  const Vec im = series(3000, 7, 0.0, 1.0);
  const Vec h = hannWindow(3000);
  const zolvec::ProjectionSums p = zolvec::projectionSums(h, re, im, 0.0, 1.0);
  EXPECT_EQ(p.sinSqWindow, 0.0);
  EXPECT_EQ(p.data.sinRe, 0.0);
  EXPECT_EQ(p.data.sinIm, 0.0);
  const zolvec::FourierSums f = zolvec::fourierSums(re, im, 0.0, 1.0);
  EXPECT_EQ(f.sinRe, 0.0);
  EXPECT_EQ(f.sinIm, 0.0);
}

TEST(Projection, NonFiniteFrequencyGivesNaNSums) {
  const Vec re(50, 1.0);
  for (double omega : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const zolvec::FourierSums sums = zolvec::fourierSums(re, omega, 1.0);
    // Sample 0 has phase 0 * omega = NaN as well, as in the plain loop.
    EXPECT_TRUE(std::isnan(sums.cosRe));
    EXPECT_TRUE(std::isnan(sums.sinRe));
  }
}

TEST(Projection, UnequalLengthsStop) {
  platform::ScopedThrowingPreconditions guard;
  const Vec three(3, 1.0);
  const Vec four(4, 1.0);
  EXPECT_THROW(zolvec::fourierSums(three, four, 1.0, 1.0), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::projectionSums(three, four, 1.0, 1.0), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::projectionSums(three, three, four, 1.0, 1.0), platform::PreconditionFailure);
  EXPECT_THROW(zolvec::subtractWindowedLine(three, four, 1.0, 1.0, 1.0, 1.0), platform::PreconditionFailure);
  Vec shortOut(2, 0.0);
  EXPECT_THROW(zolvec::subtractWindowedLine(three, three, 1.0, 1.0, 1.0, 1.0, shortOut),
               platform::PreconditionFailure);
}

}  // namespace
