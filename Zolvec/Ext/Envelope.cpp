#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "Platform/Complex.hpp"
#include "Platform/Dft.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/Arithmetic.hpp"
#include "Zolvec/Ext/Arithmetic2.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"
#include "Zolvec/Trigonometric.hpp"

namespace zolvec {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<double> slice(const std::vector<double>& x, std::ptrdiff_t from, std::ptrdiff_t count) {
  return std::vector<double>(x.begin() + from, x.begin() + from + count);
}

}  // namespace

KestrinOutcome kestrin(const std::vector<double>& x, double dt, double fl, double fh, double rollover,
                       bool removeMean, bool addMean) {
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  ZV_PRECONDITION(n >= 2);

  // Centring.
  double mean = 0.0;
  platform::meanv(x.data(), 1, &mean, n);
  std::vector<double> y(x);
  if (removeMean) {
    const double negativeMean = -mean;
    platform::vsadd(y.data(), 1, &negativeMean, y.data(), 1, n);
  }

  DFTPaddedData<double> padded = dftPad(y);
  y = {};
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(padded.data.size());
  const std::ptrdiff_t front = padded.paddingcenteridx;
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

  std::vector<double> tanerFilter(static_cast<std::size_t>(m), 0.0);
  std::vector<double> freq(static_cast<std::size_t>(m), 0.0);
  auto setBin = [&](std::ptrdiff_t i, double w) {
    tanerFilter[i] = shape(w);
    freq[i] = w / kTwoPi;
  };
  setBin(0, 0.0 * df);
  for (std::ptrdiff_t i = 1; i <= h; ++i) setBin(i, static_cast<double>(i) * df);
  // Bin h is written again here, as the negative Nyquist frequency.
  for (std::ptrdiff_t i = h; i < m; ++i) setBin(i, static_cast<double>(i - m) * df);

  // Each half is normalised on its own; bin h belongs to both and is divided twice.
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
  double max2 = 0.0;
  platform::maxv(tanerFilter.data() + h, 1, &max2, m - h);
  // When the band holds bin 0 alone the negative half is zero throughout; it stays
  // zero instead of becoming 0 / 0.
  if (max2 != 0.0) platform::vsdiv(tanerFilter.data() + h, 1, &max2, tanerFilter.data() + h, 1, m - h);

  platform::UniqueDftSetup forward(platform::createRealDftSetup(nullptr, m, platform::DftDirection::forward));
  platform::UniqueDftSetup inverse;
  if (forward) inverse.reset(platform::createRealDftSetup(forward.get(), m, platform::DftDirection::inverse));
  if (!forward || !inverse) {
    return ZolvecError{kAccelerateErrorDomain, kDftSetupErrorCode,
                       "Cannot create vDSP_DFT_SetupD for length " + std::to_string(m)};
  }

  std::vector<double> even(static_cast<std::size_t>(h)), odd(static_cast<std::size_t>(h));
  platform::realToSplit(padded.data.data(), {even.data(), odd.data()}, h);
  // Arrays of the transform length are released as soon as they are done with, which keeps
  // the peak memory of a long series down.
  padded.data = {};
  std::vector<double> re(static_cast<std::size_t>(m), 0.0), im(static_cast<std::size_t>(m), 0.0);
  platform::executeDft(*forward, even.data(), odd.data(), re.data(), im.data());
  forward.reset();

  // The packed DC and Nyquist slots both take the weight of bin 0; halving removes
  // the real transform's factor 2.
  platform::vmul(re.data(), 1, tanerFilter.data(), 1, re.data(), 1, m);
  platform::vmul(im.data(), 1, tanerFilter.data(), 1, im.data(), 1, m);
  const double two = 2.0;
  platform::vsdiv(re.data(), 1, &two, re.data(), 1, m);
  platform::vsdiv(im.data(), 1, &two, im.data(), 1, m);

  platform::executeDft(*inverse, re.data(), im.data(), even.data(), odd.data());
  inverse.reset();
  re = {};
  im = {};
  std::vector<double> r(static_cast<std::size_t>(m));
  platform::splitToReal({even.data(), odd.data()}, r.data(), h);
  even = {};
  odd = {};
  const double length = static_cast<double>(m);
  platform::vsdiv(r.data(), 1, &length, r.data(), 1, m);

  KestrinResult result;
  result.filteredData = slice(r, front, n);
  if (addMean) platform::vsadd(result.filteredData.data(), 1, &mean, result.filteredData.data(), 1, n);

  // The analytic signal is taken of the whole padded series, without the mean.
  std::vector<double> hr, hi;
  {
    const auto [analyticRe, analyticIm] = hilbert(r);
    r = {};
    hr = dftUnpad(analyticRe, n);
    hi = dftUnpad(analyticIm, n);
  }

  result.hilbAmp = amp(hr, hi);
  result.hilbPhase = atan2(hi, hr);
  hr = {};
  hi = {};
  result.unwrapped = unwrap(result.hilbPhase);
  result.instPhase = atan(result.hilbPhase);

  // Backward differences of the unwrapped phase, in cycles per abscissa unit; the
  // first and the last one are repeated at the ends.
  // Each value is (u[i+1] - u[i]) / (dt 2 pi), formed straight into its place.
  const std::vector<double>& u = result.unwrapped;
  const double divisor = dt * kTwoPi;
  std::vector<double>& g = result.instFreq;
  g.resize(static_cast<std::size_t>(n + 1));
  for (std::ptrdiff_t i = 0; i + 1 < n; ++i) g[i + 1] = (u[i + 1] - u[i]) / divisor;
  g.front() = g[1];
  g.back() = g[n - 1];

  result.tanerFilter = std::move(tanerFilter);
  result.freq = std::move(freq);
  return result;
}

}  // namespace zolvec
