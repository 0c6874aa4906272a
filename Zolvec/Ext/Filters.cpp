/*
 * Holds two kinds of filter. bandpass filters in the frequency domain: it optionally removes the
 * mean or a linear trend, zero-pads the series with the data centred, and transforms it with a
 * packed real DFT. It keeps only the bins kLow .. kHigh, weighted by bandpassTaper, then
 * transforms back, scales, restores the mean and cuts the samples back out. BiQuadFilter computes
 * second-order section coefficients once, at construction, from its type, q, cutoff and gain;
 * process runs those stored coefficients over a series.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "Platform/Biquad.hpp"
#include "Platform/Dft.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "Zolvec/Ext/Fitting.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"

namespace zolvec {

// Returns freqcount weights that start at 1. Only the Gaussian and Tukey windows change them; any
// other window returns all ones.
std::vector<double> bandpassTaper(std::int64_t freqcount, const bandpassWindow& windowType) {
  ZV_PRECONDITION(freqcount >= 0);
  const std::int64_t n = freqcount;
  std::vector<double> taper(static_cast<std::size_t>(n), 1.0);

  if (const auto* gaussian = std::get_if<bandpassWindow::Gaussian>(&windowType.value)) {
    if (n == 0) return taper;
    const double h = static_cast<double>(n) * 0.5;
    for (std::int64_t i = 0; i < n; ++i) {
      // x is symmetric about the middle of the taper. For n = 4 and alpha = 2, x is -1.5, -0.5,
      // 0.5, 1.5, so the two end weights are exp(-1.125).
      const double x = (static_cast<double>(i + 1) - (0.5 + h)) * gaussian->alpha / h;
      taper[i] = std::exp(-0.5 * x * x);
    }
  } else if (const auto* tukey = std::get_if<bandpassWindow::Tukey>(&windowType.value)) {
    // Each ramp has floor(n p / 2) values, shaped as a raised cosine of period c + 1. For n = 10
    // and p = 0.5: c = 5, e = 2, so weights 0 and 9 are 0.25 and weights 1 and 8 are 0.75.
    const double c = static_cast<double>(n) * tukey->p;
    const double halfRamp = c * 0.5;
    // Each ramp may cover the whole taper (p up to 2), never more.
    ZV_PRECONDITION(std::isfinite(halfRamp) && halfRamp >= 0.0 && halfRamp <= static_cast<double>(n));
    const auto e = static_cast<std::int64_t>(halfRamp);
    for (std::int64_t i = 1; i <= e; ++i) {
      const double r = (1.0 - std::cos(static_cast<double>(i) * 6.283185307179586 / (c + 1.0))) * 0.5;
      taper[i - 1] = r;
      taper[n - i] = r;
    }
  }
  return taper;
}

std::vector<double> bandpass(const std::vector<double>& real_in, double dt, double f_low, double f_high,
                             const bandpassWindow& window, bandpassPreprocess preProcess, bool addMean,
                             bool verbose) {
  const auto n = static_cast<std::ptrdiff_t>(real_in.size());
  const auto m = static_cast<std::ptrdiff_t>(nextDFTn(n));
  const std::ptrdiff_t h = m / 2;
  const std::ptrdiff_t pad = m - n;
  // left is the same front padding as centredPaddingFront, so the output window lines up with the
  // input samples.
  const auto left = static_cast<std::ptrdiff_t>(std::ceil(static_cast<double>(pad) * 0.5));

  double mean = 0.0;
  // The mean is taken of the raw input. It is used both for Demean and for addMean.
  platform::meanv(real_in.data(), 1, &mean, n);

  std::vector<double> series(real_in);
  switch (preProcess) {
    case bandpassPreprocess::None:
      break;
    case bandpassPreprocess::Demean: {
      const double negativeMean = -mean;
      platform::vsadd(series.data(), 1, &negativeMean, series.data(), 1, n);
      break;
    }
    case bandpassPreprocess::RemoveLinearTrend: {
      // The fit is of degree 1. A failed fit stops the process.
      std::optional<Detrended> fit = detrend(real_in, 1);
      if (!fit) platform::preconditionFailure();
      series = std::move(fit->detrended);
      if (verbose) {
        const std::string line = "function bandpass: Linear trend removed. m= " +
                                 platform::plainNumberText(fit->coefficients.front()) +
                                 ", intercept= " + platform::plainNumberText(fit->coefficients.back()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
      }
      break;
    }
  }

  // The bin numbers are checked as doubles: converting a NaN or out-of-range value
  // to an integer would be undefined.
  const double df = 1.0 / (dt * static_cast<double>(m));
  ZV_PRECONDITION(std::isfinite(df) && df > 0.0);
  // The band keeps only the bins whose frequency lies inside it. With dt = 0.01 and M = 1024, df
  // is about 0.0977, so f_low = 1 gives bin 11 and f_high = 5 gives bin 51.
  const double lowBin = std::ceil(f_low / df);
  const double highBin = std::floor(f_high / df);
  ZV_PRECONDITION(lowBin >= 0.0 && lowBin <= highBin && highBin <= static_cast<double>(h));
  const auto kLow = static_cast<std::ptrdiff_t>(lowBin);
  const auto kHigh = static_cast<std::ptrdiff_t>(highBin);

  std::vector<double> padded(static_cast<std::size_t>(m), 0.0);
  std::copy(series.begin(), series.end(), padded.begin() + left);

  platform::UniqueDftSetup forward(platform::createRealDftSetup(nullptr, m, platform::DftDirection::forward));
  platform::UniqueDftSetup inverse;
  if (forward) inverse.reset(platform::createRealDftSetup(forward.get(), m, platform::DftDirection::inverse));
  if (!forward || !inverse) platform::fatalError("setup of FFT failed");

  std::vector<double> even(static_cast<std::size_t>(h)), odd(static_cast<std::size_t>(h));
  platform::realToSplit(padded.data(), {even.data(), odd.data()}, h);
  // These arrays hold h + 1 bins, so the Nyquist value can be stored apart from bin 0.
  std::vector<double> re(static_cast<std::size_t>(h + 1), 0.0), im(static_cast<std::size_t>(h + 1), 0.0);
  platform::executeDft(*forward, even.data(), odd.data(), re.data(), im.data());
  // The Nyquist value moves from its packed slot to a bin of its own.
  re[h] = im[0];
  im[0] = 0.0;

  const std::vector<double> taper = bandpassTaper(kHigh - kLow + 1, window);
  std::vector<double> reOut(static_cast<std::size_t>(h + 1), 0.0),
      imOut(static_cast<std::size_t>(h + 1), 0.0);
  // The taper's first weight goes to bin kLow. Bins outside the band stay zero in reOut and imOut.
  platform::vmul(re.data() + kLow, 1, taper.data(), 1, reOut.data() + kLow, 1, kHigh - kLow + 1);
  platform::vmul(im.data() + kLow, 1, taper.data(), 1, imOut.data() + kLow, 1, kHigh - kLow + 1);
  // Before the packed inverse, the Nyquist value goes back into bin 0's imaginary slot. It is zero
  // unless kHigh reaches h.
  imOut[0] = reOut[h];

  platform::executeDft(*inverse, reOut.data(), imOut.data(), even.data(), odd.data());
  // The packed forward transform doubled every bin and the inverse multiplies by M.
  const double scale = 0.5 / static_cast<double>(m);
  platform::vsmul(even.data(), 1, &scale, even.data(), 1, h);
  platform::vsmul(odd.data(), 1, &scale, odd.data(), 1, h);
  std::vector<double> filtered(static_cast<std::size_t>(m));
  // The even and odd halves are interleaved back into M real samples.
  platform::splitToReal({even.data(), odd.data()}, filtered.data(), h);
  // The mean goes back whatever the pre-processing: a band that excludes 0 Hz has taken it
  // out in any case, and that is the band this filter is mostly asked for.
  if (addMean) platform::vsadd(filtered.data(), 1, &mean, filtered.data(), 1, m);
  // Only the n slots starting at left are returned; the filtered padding is dropped.
  return std::vector<double>(filtered.begin() + left, filtered.begin() + left + n);
}

// The coefficients are fixed here. process reads a0 .. b2 only, so a later change to the type, q,
// cutoff or gain has no effect on it.
BiQuadFilter::BiQuadFilter(BiQuadFilterType type, double quality, double cutoff, double gainDB)
    : filterType(type), q(quality), fc(cutoff), peakGainDB(gainDB) {
  const BiQuadCoefficients c = calcBiQuad();
  a0 = c.a0;
  a1 = c.a1;
  a2 = c.a2;
  b1 = c.b1;
  b2 = c.b2;
}

// fc is in cycles per sample, and k = tan(pi fc) is the prewarped frequency. For a low-pass with
// fc = 0.25 and q = 0.7071: k = 1 and norm = 0.2929, giving a0 = a2 = 0.2929, a1 = 0.5858, b1 = 0
// and b2 = 0.1716.
BiQuadCoefficients BiQuadFilter::calcBiQuad() const {
  // tan(pi fc) is infinite at fc = 0.5 and q = 0 divides by zero: outside these
  // ranges the coefficients are not numbers. The shelves do not use q at all.
  const bool usesQ = filterType != BiQuadFilterType::LowShelf && filterType != BiQuadFilterType::HighShelf;
  ZV_PRECONDITION(!usesQ || q > 0.0);
  // A gain that is not finite makes V infinite or NaN, and so every coefficient of the
  // kinds that use it. The others do not read it.
  const bool usesGain = filterType == BiQuadFilterType::Peak || !usesQ;
  ZV_PRECONDITION(!usesGain || std::isfinite(peakGainDB));
  ZV_PRECONDITION(fc > 0.0 && fc < 0.5);
  const double k = std::tan(3.141592653589793 * fc);
  // Only the size of the gain sets v; 6 dB gives about 1.995. The sign is read separately, as
  // boost.
  const double v = std::pow(10.0, std::fabs(peakGainDB) / 20.0);
  const double sqrt2 = 1.4142135623730951;
  const double kk = k * k;
  const bool boost = peakGainDB >= 0.0;
  BiQuadCoefficients c{};
  double norm = 0.0;
  switch (filterType) {
    case BiQuadFilterType::LowPass:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = kk * norm;
      c.a1 = 2.0 * c.a0;
      c.a2 = c.a0;
      c.b1 = 2.0 * (kk - 1.0) * norm;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::HighPass:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = 1.0 * norm;
      c.a1 = -2.0 * c.a0;
      c.a2 = c.a0;
      c.b1 = 2.0 * (kk - 1.0) * norm;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::BandPass:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = k / q * norm;
      c.a1 = 0.0;
      c.a2 = -c.a0;
      c.b1 = 2.0 * (kk - 1.0) * norm;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::Notch:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = (1.0 + kk) * norm;
      c.a1 = 2.0 * (kk - 1.0) * norm;
      c.a2 = c.a0;
      c.b1 = c.a1;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::Peak: {
      // For a boost, v scales the numerator's term. For a cut, it scales the denominator's term,
      // so a cut of g dB mirrors a boost of g dB.
      const double plain = 1.0 / q * k;
      const double scaled = v / q * k;
      const double up = boost ? scaled : plain;    // numerator's term
      const double down = boost ? plain : scaled;  // denominator's term
      norm = 1.0 / (1.0 + down + kk);
      c.a0 = (1.0 + up + kk) * norm;
      c.a1 = 2.0 * (kk - 1.0) * norm;
      c.a2 = (1.0 - up + kk) * norm;
      c.b1 = c.a1;
      c.b2 = (1.0 - down + kk) * norm;
      break;
    }
    case BiQuadFilterType::LowShelf: {
      // The shelves use a fixed damping of sqrt 2 in place of q. A cut swaps the numerator and
      // denominator forms of the boost.
      const double s = std::sqrt(2.0 * v) * k;
      const double vkk = v * k * k;
      if (boost) {
        norm = 1.0 / (1.0 + sqrt2 * k + kk);
        c.a0 = (1.0 + s + vkk) * norm;
        c.a1 = 2.0 * (vkk - 1.0) * norm;
        c.a2 = (1.0 - s + vkk) * norm;
        c.b1 = 2.0 * (kk - 1.0) * norm;
        c.b2 = (1.0 - sqrt2 * k + kk) * norm;
      } else {
        norm = 1.0 / (1.0 + s + vkk);
        c.a0 = (1.0 + sqrt2 * k + kk) * norm;
        c.a1 = 2.0 * (kk - 1.0) * norm;
        c.a2 = (1.0 - sqrt2 * k + kk) * norm;
        c.b1 = 2.0 * (vkk - 1.0) * norm;
        c.b2 = (1.0 - s + vkk) * norm;
      }
      break;
    }
    case BiQuadFilterType::HighShelf: {
      const double s = std::sqrt(2.0 * v) * k;
      if (boost) {
        norm = 1.0 / (1.0 + sqrt2 * k + kk);
        c.a0 = (v + s + kk) * norm;
        c.a1 = 2.0 * (kk - v) * norm;
        c.a2 = (v - s + kk) * norm;
        c.b1 = 2.0 * (kk - 1.0) * norm;
        c.b2 = (1.0 - sqrt2 * k + kk) * norm;
      } else {
        norm = 1.0 / (v + s + kk);
        c.a0 = (1.0 + sqrt2 * k + kk) * norm;
        c.a1 = 2.0 * (kk - 1.0) * norm;
        c.a2 = (1.0 - sqrt2 * k + kk) * norm;
        c.b1 = 2.0 * (kk - v) * norm;
        c.b2 = (v - s + kk) * norm;
      }
      break;
    }
  }
  return c;
}

std::vector<double> BiQuadFilter::process(const std::vector<double>& input) const {
  // The coefficients go in the order a0, a1, a2, b1, b2, which forms a single section.
  const double coefficients[5] = {a0, a1, a2, b1, b2};
  platform::UniqueBiquadSetup setup(platform::createBiquadSetup(coefficients, 1));
  if (!setup) platform::preconditionFailure();
  // Two delay values per section plus two, from rest on every call.
  std::vector<double> delay(4, 0.0);
  std::vector<double> output(input.size(), 0.0);
  platform::biquad(*setup, delay.data(), input.data(), 1, output.data(), 1,
                   static_cast<std::ptrdiff_t>(input.size()));
  return output;
}

std::vector<double> gaussian_filter(const std::vector<double>& /*input*/, double /*frequency*/,
                                    double /*bandwidth*/, bool /*symmetric*/) {
  return {};
}

}  // namespace zolvec
