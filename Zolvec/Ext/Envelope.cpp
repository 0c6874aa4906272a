#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "Platform/Complex.hpp"
#include "Platform/Dft.hpp"
#include "Platform/MemoryPolicy.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"

namespace zolvec {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// An empty result array with room for n values, on huge pages where the system offers them.
// The values are appended, each written once: a series of a million samples has eight such
// arrays, and first touches of their memory cost more than the arithmetic that fills them.
std::vector<double> roomFor(std::ptrdiff_t n) {
  std::vector<double> v;
  platform::reserveLargeArray(v, static_cast<std::size_t>(n));
  return v;
}

// A result array of the n values value(i), on huge pages where the system offers them, formed
// in blocks on several threads where they are at hand.
template <class Value>
std::vector<double> formed(std::ptrdiff_t n, const Value& value) {
  std::vector<double> v = roomFor(n);
  detail::appendFormed(v, n, value);
  return v;
}

}  // namespace

KestrinOutcome kestrin(const std::vector<double>& x, double dt, double fl, double fh, double rollover,
                       bool removeMean, bool addMean) {
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  ZV_PRECONDITION(n >= 2);
  // A limit that is not finite, or an upper limit below the lower one, makes the band width
  // and the filter exponent meaningless: every filter value, and so every result, would be NaN.
  if (!std::isfinite(fl) || !std::isfinite(fh) || fh < fl) {
    return ZolvecError{kAccelerateErrorDomain, kInvalidBandErrorCode,
                       "The band from " + platform::plainNumberText(fl) + " to " +
                           platform::plainNumberText(fh) +
                           " is not a band: both limits must be finite and the upper one must not lie below "
                           "the lower one"};
  }

  // Centring happens below, where the series goes into the padded array.
  double mean = 0.0;
  platform::meanv(x.data(), 1, &mean, n);

  const std::ptrdiff_t m = nextDFTn(n);
  const std::ptrdiff_t front = detail::centredPaddingFront(m, n);
  const std::ptrdiff_t h = m / 2;

  // Filter constants. 6.931471805599455 stands for 10 ln 2 and is kept exactly as
  // written (two units in the last place above the nearest double): the filter's
  // shape depends on it.
  const double df = kTwoPi / (static_cast<double>(m) * dt);
  const double wc = ((fl + fh) * 0.5) * kTwoPi;
  const double bw = fh * kTwoPi - fl * kTwoPi;
  const double t = std::log((rollover * 2.302585092994046) / 6.931471805599455 + 1.0);
  const double c = (2.0 + bw) / bw;
  const double p = (t + t) / std::log(c * c);
  auto shape = [&](double w) {
    const double u = std::fabs(std::fabs(w) - wc);
    const double v = (u + u) / bw;
    return std::exp(-std::pow(v, p)) * 0.7071067811865475;
  };

  // Bin h is the negative Nyquist frequency. Bin i's frequency is exactly minus that of bin
  // M - i, and the shape depends on its size alone, so the shape is taken over from there
  // instead of being computed again (bin h takes its own, from the positive Nyquist frequency).
  // Every value is formed on its own, so the blocks may be formed in any order.
  std::vector<double> tanerFilter = roomFor(m);
  detail::appendFormed(tanerFilter, h + 1,
                       [&](std::ptrdiff_t i) { return shape(static_cast<double>(i) * df); });
  detail::appendFormed(tanerFilter, m - h - 1, [&](std::ptrdiff_t i) { return tanerFilter[m - i]; });
  std::vector<double> freq = formed(m, [&](std::ptrdiff_t i) {
    return i < h ? static_cast<double>(i) * df / kTwoPi : static_cast<double>(i - m) * df / kTwoPi;
  });

  // Each half is normalised on its own; bin h belongs to both and is divided twice.
  // The filtering takes its Nyquist weight between the two divisions: the value of the
  // filter at pi/dt on the same scale as bins 0 .. h - 1, whatever the other half's peak.
  double max1 = 0.0;
  platform::maxv(tanerFilter.data(), 1, &max1, h + 1);
  if (max1 == 0.0) {
    // No bin lies inside the band: normalising would divide 0 by 0 and every
    // result would be NaN.
    return ZolvecError{kAccelerateErrorDomain, kEmptyBandErrorCode,
                       "No frequency bin lies in the band from " + platform::plainNumberText(fl) + " to " +
                           platform::plainNumberText(fh) + " for the transform length " + std::to_string(m)};
  }
  platform::vsdiv(tanerFilter.data(), 1, &max1, tanerFilter.data(), 1, h + 1);
  const double nyquistWeight = tanerFilter[h];
  double max2 = 0.0;
  platform::maxv(tanerFilter.data() + h, 1, &max2, m - h);
  // When the band holds bin 0 alone the negative half is zero throughout; it stays
  // zero instead of becoming 0 / 0.
  if (max2 != 0.0) platform::vsdiv(tanerFilter.data() + h, 1, &max2, tanerFilter.data() + h, 1, m - h);

  // The filter's pair and the Hilbert pair's inverse. All setups live to the end: FFTW shares
  // its tables of twiddle factors between the plans that exist at once, and the forward one
  // serves twice. A length that no setup serves is reported here; memory that a setup cannot
  // have comes as std::bad_alloc from its creation, for the program to report as such.
  platform::UniqueDftSetup forward(platform::createRealDftSetup(nullptr, m, platform::DftDirection::forward));
  platform::UniqueDftSetup inverse;
  platform::UniqueDftSetup analyticInverse;
  if (forward) inverse.reset(platform::createRealDftSetup(forward.get(), m, platform::DftDirection::inverse));
  if (inverse) {
    analyticInverse.reset(platform::createComplexDftSetup(forward.get(), m, platform::DftDirection::inverse));
  }
  if (!forward || !inverse || !analyticInverse) {
    return ZolvecError{kAccelerateErrorDomain, kDftSetupErrorCode,
                       "Cannot create vDSP_DFT_SetupD for length " + std::to_string(m)};
  }

  // Two work arrays carry the series through both passes: `series` holds the padded input,
  // then the filtered series; `spectrum` (M values, of which the first pass uses M/2 + 1)
  // its transform, and then the Hilbert pair's one-sided spectrum.
  platform::DftArray<double> series(m);
  std::fill(series.data(), series.data() + front, 0.0);
  if (removeMean) {
    const double negativeMean = -mean;
    for (std::ptrdiff_t i = 0; i < n; ++i) series[front + i] = x[i] + negativeMean;
  } else {
    std::copy(x.begin(), x.end(), series.data() + front);
  }
  std::fill(series.data() + front + n, series.data() + m, 0.0);

  platform::DftArray<platform::DoubleComplex> spectrum(m);
  platform::executeRealForwardDft(*forward, series.data(), spectrum.data());

  // Each bin is weighted as in the packed form (2 X[k], with X[0] and X[M/2] sharing slot 0):
  // doubled, multiplied by the filter and halved. X[M/2] takes the filter's own value at the
  // Nyquist frequency, not that of bin 0 with which it shares the packed slot: a low-pass
  // must not pass a tone of +1, -1, +1, ...
  auto weighted = [](double packed, double weight) { return (packed * weight) / 2.0; };
  const double nyquist = weighted(2.0 * spectrum[h].real, nyquistWeight);
  spectrum[0] = {weighted(2.0 * spectrum[0].real, tanerFilter[0]), 0.0};
  for (std::ptrdiff_t k = 1; k < h; ++k) {
    spectrum[k] = {weighted(2.0 * spectrum[k].real, tanerFilter[k]),
                   weighted(2.0 * spectrum[k].imag, tanerFilter[k])};
  }
  spectrum[h] = {nyquist, 0.0};

  platform::executeRealInverseDft(*inverse, spectrum.data(), series.data());
  const double length = static_cast<double>(m);
  platform::vsdiv(series.data(), 1, &length, series.data(), 1, m);

  KestrinResult result;
  result.filteredData = roomFor(n);
  result.filteredData.assign(series.data() + front, series.data() + front + n);
  if (addMean) platform::vsadd(result.filteredData.data(), 1, &mean, result.filteredData.data(), 1, n);

  // The analytic signal is taken of the whole padded series, without the mean; only the
  // samples' window of it is kept.
  {
    const platform::DftArray<platform::DoubleComplex> analytic =
        detail::analyticSignalTimesLength(std::move(series), std::move(spectrum), *forward, *analyticInverse);
    const double scale = 1.0 / length;
    // As the library's amp and atan2 form them.
    result.hilbAmp = formed(n, [&](std::ptrdiff_t i) {
      return std::hypot(analytic[front + i].real * scale, analytic[front + i].imag * scale);
    });
    result.hilbPhase = formed(n, [&](std::ptrdiff_t i) {
      return std::atan2(analytic[front + i].imag * scale, analytic[front + i].real * scale);
    });
  }

  result.unwrapped = unwrap(result.hilbPhase);
  result.instPhase = formed(n, [&](std::ptrdiff_t i) { return std::atan(result.hilbPhase[i]); });

  // Backward differences of the unwrapped phase, in cycles per abscissa unit; the
  // first and the last one are repeated at the ends: value i is (u[i] - u[i-1]) / (dt 2 pi),
  // value 0 that of 1, value n that of n - 1.
  const std::vector<double>& u = result.unwrapped;
  const double divisor = dt * kTwoPi;
  result.instFreq = formed(n + 1, [&](std::ptrdiff_t i) {
    const std::ptrdiff_t k = std::clamp<std::ptrdiff_t>(i, 1, n - 1);
    return (u[k] - u[k - 1]) / divisor;
  });

  result.tanerFilter = std::move(tanerFilter);
  result.freq = std::move(freq);
  return result;
}

}  // namespace zolvec
