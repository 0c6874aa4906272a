/*
 * Checks the DFT setups' values against a long-double plain DFT. The complex kind maps m split
 * values to m bins with sign -1 forward and +1 inverse, without scaling. The real kind takes m
 * samples as h = m/2 even/odd pairs and gives the spectrum doubled in packed form, with bin h in
 * slot 0's imaginary part. Tolerances are machine epsilon times the sum of the input magnitudes.
 * Further tests cover in-place and repeated runs, what a setup reports, refused lengths, the
 * refusal hook, the layout conversions and the Hann window.
 */
#include "Platform/Dft.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "ReferenceDft.hpp"

namespace {

using platform::DftDirection;
using platform::DftKind;
using platform::UniqueDftSetup;
using Cplx = std::complex<long double>;

constexpr double kEps = std::numeric_limits<double>::epsilon();

using testref::plainDft;
using testref::randomSeries;

// The sum of |a| and |b| bounds every bin's magnitude in an unscaled DFT, so the tolerances scale
// with it.
double sumAbs(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (double v : a) s += std::fabs(v);
  for (double v : b) s += std::fabs(v);
  return s;
}

// Lengths the transform helpers use, plus small and odd ones the complex kind serves too.
const std::ptrdiff_t kComplexLengths[] = {1, 2, 3, 4, 5, 8, 16, 96, 160, 480, 1280};
// Real lengths are even, because the kind takes its input as even/odd pairs.
const std::ptrdiff_t kRealLengths[] = {2, 4, 6, 8, 16, 96, 160, 480, 1280};

TEST(DftComplex, MatchesPlainDftBothDirections) {
  for (const DftDirection direction : {DftDirection::forward, DftDirection::inverse}) {
    for (const std::ptrdiff_t m : kComplexLengths) {
      SCOPED_TRACE(testing::Message() << "length " << m << " direction " << static_cast<int>(direction));
      UniqueDftSetup setup(platform::createComplexDftSetup(nullptr, m, direction));
      ASSERT_NE(setup, nullptr);
      // Seeds depend on m, so each length gets its own series.
      const std::vector<double> re = randomSeries(m, 1u + m);
      const std::vector<double> im = randomSeries(m, 1000u + m);
      std::vector<double> outRe(m), outIm(m);
      platform::executeDft(*setup, re.data(), im.data(), outRe.data(), outIm.data());

      std::vector<Cplx> x(m);
      for (std::ptrdiff_t j = 0; j < m; ++j) x[j] = Cplx(re[j], im[j]);
      const std::vector<Cplx> expected = plainDft(x, direction == DftDirection::forward ? -1 : 1);
      // 8 eps times the input's total magnitude, the bound on any bin.
      const double tol = 8 * kEps * sumAbs(re, im);
      for (std::ptrdiff_t k = 0; k < m; ++k) {
        EXPECT_NEAR(outRe[k], static_cast<double>(expected[k].real()), tol) << "bin " << k;
        EXPECT_NEAR(outIm[k], static_cast<double>(expected[k].imag()), tol) << "bin " << k;
      }
    }
  }
}

TEST(DftReal, ForwardGivesPackedSpectrumWithFactorTwo) {
  for (const std::ptrdiff_t m : kRealLengths) {
    SCOPED_TRACE(testing::Message() << "length " << m);
    UniqueDftSetup setup(platform::createRealDftSetup(nullptr, m, DftDirection::forward));
    ASSERT_NE(setup, nullptr);
    const std::ptrdiff_t h = m / 2;
    const std::vector<double> x = randomSeries(m, 7u + m);
    std::vector<double> even(h), odd(h);
    // Even-index samples as real parts and odd as imaginary: the split input of a real transform.
    for (std::ptrdiff_t j = 0; j < h; ++j) {
      even[j] = x[2 * j];
      odd[j] = x[2 * j + 1];
    }
    std::vector<double> outRe(h), outIm(h);
    platform::executeDft(*setup, even.data(), odd.data(), outRe.data(), outIm.data());

    std::vector<Cplx> xc(x.begin(), x.end());
    const std::vector<Cplx> X = plainDft(xc, -1);
    const double tol = 16 * kEps * sumAbs(x, {});
    // Slot 0 packs the two real bins: X[0] in the real part and X[h] in the imaginary part, each
    // doubled.
    EXPECT_NEAR(outRe[0], 2 * static_cast<double>(X[0].real()), tol);
    EXPECT_NEAR(outIm[0], 2 * static_cast<double>(X[h].real()), tol);
    // Slots 1 to h-1 hold bins 1 to h-1 doubled. Bins above h are conjugates of these and are not
    // stored.
    for (std::ptrdiff_t k = 1; k < h; ++k) {
      EXPECT_NEAR(outRe[k], 2 * static_cast<double>(X[k].real()), tol) << "slot " << k;
      EXPECT_NEAR(outIm[k], 2 * static_cast<double>(X[k].imag()), tol) << "slot " << k;
    }
  }
}

TEST(DftReal, InverseOfPackedSpectrum) {
  for (const std::ptrdiff_t m : kRealLengths) {
    SCOPED_TRACE(testing::Message() << "length " << m);
    UniqueDftSetup setup(platform::createRealDftSetup(nullptr, m, DftDirection::inverse));
    ASSERT_NE(setup, nullptr);
    const std::ptrdiff_t h = m / 2;
    const std::vector<double> pRe = randomSeries(h, 20u + m);
    const std::vector<double> pIm = randomSeries(h, 40u + m);
    std::vector<double> even(h), odd(h);
    platform::executeDft(*setup, pRe.data(), pIm.data(), even.data(), odd.data());

    // P_re[0] + P_im[0] (-1)^j + 2 Re(sum_{k=1}^{h-1} P[k] e^(+2 pi i jk/M))
    const long double pi = std::numbers::pi_v<long double>;
    const double tol = 16 * kEps * sumAbs(pRe, pIm);
    for (std::ptrdiff_t j = 0; j < m; ++j) {
      // Bin h's term is P_im[0] e^(i pi j) = (-1)^j.
      long double expected = pRe[0] + (j % 2 == 0 ? 1 : -1) * static_cast<long double>(pIm[0]);
      for (std::ptrdiff_t k = 1; k < h; ++k) {
        // (j*k) % m keeps the angle in [0, 2pi). For example, m = 6, j = 5, k = 2 gives 10 % 6 =
        // 4, so the angle is 4pi/6.
        const long double angle = 2 * pi * static_cast<long double>((j * k) % m) / m;
        // Each inner bin and its conjugate mirror add up to twice the real part.
        expected += 2 * (Cplx(pRe[k], pIm[k]) * Cplx(std::cos(angle), std::sin(angle))).real();
      }
      // Sample j sits in even[j/2] when j is even and in odd[j/2] when odd, so j = 5 reads odd[2].
      const double got = j % 2 == 0 ? even[j / 2] : odd[j / 2];
      EXPECT_NEAR(got, static_cast<double>(expected), tol) << "sample " << j;
    }
  }
}

TEST(DftReal, ForwardThenInverseGivesTwiceMTimesTheSeries) {
  const std::ptrdiff_t m = 480;
  const std::ptrdiff_t h = m / 2;
  UniqueDftSetup forward(platform::createRealDftSetup(nullptr, m, DftDirection::forward));
  UniqueDftSetup inverse(platform::createRealDftSetup(forward.get(), m, DftDirection::inverse));
  ASSERT_NE(forward, nullptr);
  ASSERT_NE(inverse, nullptr);
  const std::vector<double> even = randomSeries(h, 3), odd = randomSeries(h, 4);
  std::vector<double> re = even, im = odd;
  // Both runs are in place, on the same two arrays.
  platform::executeDft(*forward, re.data(), im.data(), re.data(), im.data());
  platform::executeDft(*inverse, re.data(), im.data(), re.data(), im.data());
  for (std::ptrdiff_t j = 0; j < h; ++j) {
    // The forward doubles the spectrum and the unscaled inverse adds a factor m, so each sample
    // returns as 2m = 960 times its value.
    EXPECT_NEAR(re[j], 2.0 * m * even[j], 64 * m * kEps);
    EXPECT_NEAR(im[j], 2.0 * m * odd[j], 64 * m * kEps);
  }
}

// The setup keeps work buffers of its own: in-place execution and reuse must
// not leak one call's data into the next.
TEST(DftSetup, InPlaceAndRepeatedExecutionAgree) {
  const std::ptrdiff_t m = 96;
  UniqueDftSetup setup(platform::createComplexDftSetup(nullptr, m, DftDirection::forward));
  ASSERT_NE(setup, nullptr);
  const std::vector<double> re = randomSeries(m, 5), im = randomSeries(m, 6);
  std::vector<double> outRe1(m), outIm1(m);
  // The first run's output is the reference.
  platform::executeDft(*setup, re.data(), im.data(), outRe1.data(), outIm1.data());

  const std::vector<double> otherRe = randomSeries(m, 8), otherIm = randomSeries(m, 9);
  std::vector<double> scratchRe(m), scratchIm(m);
  // A run on other data in between, so leftovers in the setup's buffers would change the next
  // result.
  platform::executeDft(*setup, otherRe.data(), otherIm.data(), scratchRe.data(), scratchIm.data());

  std::vector<double> inPlaceRe = re, inPlaceIm = im;
  // In place on copies of the first input, and it must equal the first run exactly.
  platform::executeDft(*setup, inPlaceRe.data(), inPlaceIm.data(), inPlaceRe.data(), inPlaceIm.data());
  EXPECT_EQ(inPlaceRe, outRe1);
  EXPECT_EQ(inPlaceIm, outIm1);
}

TEST(DftSetup, ReportsWhatItWasMadeFor) {
  UniqueDftSetup complexInverse(platform::createComplexDftSetup(nullptr, 15, DftDirection::inverse));
  UniqueDftSetup realForward(platform::createRealDftSetup(nullptr, 160, DftDirection::forward));
  ASSERT_NE(complexInverse, nullptr);
  ASSERT_NE(realForward, nullptr);
  EXPECT_EQ(platform::dftSetupLength(*complexInverse), 15);
  EXPECT_EQ(platform::dftSetupKind(*complexInverse), DftKind::complex);
  EXPECT_EQ(platform::dftSetupDirection(*complexInverse), DftDirection::inverse);
  EXPECT_EQ(platform::dftSetupLength(*realForward), 160);
  EXPECT_EQ(platform::dftSetupKind(*realForward), DftKind::realToComplex);
  EXPECT_EQ(platform::dftSetupDirection(*realForward), DftDirection::forward);
  platform::destroyDftSetup(nullptr);  // ignored
}

TEST(DftSetup, LengthsItCannotServeYieldNull) {
  struct Case {
    DftKind kind;
    std::ptrdiff_t length;
    const char* why;
  };
  const Case cases[] = {
      {DftKind::complex, 0, "empty"},
      {DftKind::complex, -4, "negative"},
      {DftKind::realToComplex, 0, "empty"},
      {DftKind::realToComplex, 1, "real kind needs even/odd pairs"},
      {DftKind::realToComplex, 15, "odd"},
      {DftKind::complex, std::ptrdiff_t{1} << 40, "beyond the planner's int range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    UniqueDftSetup setup(c.kind == DftKind::complex
                             ? platform::createComplexDftSetup(nullptr, c.length, DftDirection::forward)
                             : platform::createRealDftSetup(nullptr, c.length, DftDirection::forward));
    // Each unservable length gives a null setup.
    EXPECT_EQ(setup, nullptr);
  }
}

TEST(DftSetup, RefusalHookRefusesOnlyWhatItNames) {
  // The hook gets a kind and a length, and returning true refuses that pair. It stays set until
  // replaced.
  platform::setDftRefusalHook(
      [](DftKind kind, std::ptrdiff_t length) { return kind == DftKind::realToComplex && length == 96; });
  EXPECT_EQ(platform::createRealDftSetup(nullptr, 96, DftDirection::forward), nullptr);
  // The hook gets no direction, so the inverse of length 96 is refused too.
  EXPECT_EQ(platform::createRealDftSetup(nullptr, 96, DftDirection::inverse), nullptr);
  UniqueDftSetup otherLength(platform::createRealDftSetup(nullptr, 128, DftDirection::forward));
  UniqueDftSetup otherKind(platform::createComplexDftSetup(nullptr, 96, DftDirection::forward));
  EXPECT_NE(otherLength, nullptr);
  EXPECT_NE(otherKind, nullptr);

  // An empty function removes the hook. Without this, later real setups of length 96 would come
  // back null.
  platform::setDftRefusalHook({});
  UniqueDftSetup afterRemoval(platform::createRealDftSetup(nullptr, 96, DftDirection::forward));
  EXPECT_NE(afterRemoval, nullptr);
}

TEST(DftConversion, InterleavedAndSplitWithStrides) {
  const platform::DoubleComplex in[] = {{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5}, {6, -6}};
  double re[6] = {}, im[6] = {};
  // Every second interleaved value into every second split slot.
  platform::interleavedToSplit(in, 2, {re, im}, 2, 3);
  // Input stride 2 reads in[0], in[2] and in[4]. Output stride 2 writes slots 0, 2 and 4, and the
  // other slots stay 0.
  EXPECT_EQ((std::vector<double>(re, re + 6)), (std::vector<double>{1, 0, 3, 0, 5, 0}));
  EXPECT_EQ((std::vector<double>(im, im + 6)), (std::vector<double>{-1, 0, -3, 0, -5, 0}));

  platform::DoubleComplex out[3] = {};
  // Reads split slots 0, 2 and 4 into three consecutive interleaved values.
  platform::splitToInterleaved({re, im}, 2, out, 1, 3);
  EXPECT_EQ(out[0], (platform::DoubleComplex{1, -1}));
  EXPECT_EQ(out[1], (platform::DoubleComplex{3, -3}));
  EXPECT_EQ(out[2], (platform::DoubleComplex{5, -5}));
}

TEST(DftConversion, RealSamplesAndTheirEvenOddHalves) {
  const double samples[] = {0, 1, 2, 3, 4, 5};
  double even[3] = {}, odd[3] = {};
  // The count is in pairs: 3 pairs from 6 samples.
  platform::realToSplit(samples, {even, odd}, 3);
  EXPECT_EQ((std::vector<double>(even, even + 3)), (std::vector<double>{0, 2, 4}));
  EXPECT_EQ((std::vector<double>(odd, odd + 3)), (std::vector<double>{1, 3, 5}));

  double back[6] = {};
  platform::splitToReal({even, odd}, back, 3);
  EXPECT_EQ((std::vector<double>(back, back + 6)), (std::vector<double>(samples, samples + 6)));
}

TEST(DftHann, PeriodicWindow) {
  std::vector<double> w4(4);
  // Periodic: w[k] = 0.5(1 - cos(2 pi k/n)), so n = 4 gives 0, 0.5, 1, 0.5 and does not end on
  // zero.
  platform::hannWindow(w4.data(), 4);
  EXPECT_DOUBLE_EQ(w4[0], 0.0);
  EXPECT_DOUBLE_EQ(w4[1], 0.5);
  EXPECT_DOUBLE_EQ(w4[2], 1.0);
  EXPECT_DOUBLE_EQ(w4[3], 0.5);

  const std::ptrdiff_t n = 7;
  // A guard slot past n, preset to -1, would catch a write beyond n.
  std::vector<double> w(n + 1, -1.0);
  platform::hannWindow(w.data(), n);
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    EXPECT_NEAR(w[k], 0.5 * (1 - std::cos(2 * std::numbers::pi * k / n)), 2 * kEps);
    // Periodic symmetry: w[k] equals w[n-k], and % n maps k = 0 to itself.
    EXPECT_NEAR(w[k], w[(n - k) % n], 2 * kEps) << "symmetric about n/2";
  }
  EXPECT_EQ(w[n], -1.0) << "writes exactly n values";
}

}  // namespace
