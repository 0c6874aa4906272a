#include "Zolvec/Ext/FFT2.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace zolvec {

using platform::DftDirection;
using platform::DftKind;
using platform::DftSetup;
using platform::DoubleComplex;

std::int64_t nextDFTn(std::int64_t n) {
  ZV_PRECONDITION(n >= 1);
  const auto e = static_cast<std::int64_t>(std::ceil(std::log2(static_cast<double>(n))));
  std::vector<std::int64_t> candidates = {2, 4, 8, 16};
  constexpr std::int64_t kFactors[] = {1, 3, 5, 15};
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t k = 5; k <= e && k < 63; ++k) {
    const std::int64_t power = std::int64_t{1} << k;
    for (const std::int64_t f : kFactors) {
      // Candidates past the 64-bit range cannot be a transform length; skip them.
      if (power <= kMax / f) candidates.push_back(f * power);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  const auto found = std::lower_bound(candidates.begin(), candidates.end(), n);
  // Only series of more than 15 * 2^59 samples have no candidate left.
  ZV_PRECONDITION(found != candidates.end());
  return *found;
}

namespace {

// The caller's setup after checking it fits the call, or a new one in `owned`.
const DftSetup* setupFor(const DftSetup* weights, DftKind kind, std::int64_t m, DftDirection direction,
                         bool checkDirection, platform::UniqueDftSetup& owned) {
  if (weights != nullptr) {
    ZV_PRECONDITION(platform::dftSetupKind(*weights) == kind);
    ZV_PRECONDITION(platform::dftSetupLength(*weights) == m);
    ZV_PRECONDITION(!checkDirection || platform::dftSetupDirection(*weights) == direction);
    return weights;
  }
  owned.reset(kind == DftKind::complex ? platform::createComplexDftSetup(nullptr, m, direction)
                                       : platform::createRealDftSetup(nullptr, m, direction));
  ZV_PRECONDITION(owned != nullptr);
  return owned.get();
}

std::vector<double> centredPad(const std::vector<double>& x, std::int64_t m) {
  return dftPad(x, m).data;
}

std::vector<DoubleComplex> interleave(const std::vector<double>& real, const std::vector<double>& imag) {
  std::vector<DoubleComplex> out(real.size());
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = DoubleComplex{real[k], imag[k]};
  return out;
}

// (c / M)^2 summed over real and imaginary parts, bins 0 .. M/2: scale both
// parts by 1/M, square each, add.
std::vector<double> halfPowerSpectrum(const std::vector<DoubleComplex>& spectrum) {
  const std::size_t m = spectrum.size();
  const double scale = 1.0 / static_cast<double>(m);
  std::vector<double> power(m / 2 + 1);
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double re = spectrum[k].real * scale;
    const double im = spectrum[k].imag * scale;
    power[k] = re * re + im * im;
  }
  return power;
}

}  // namespace

std::vector<DoubleComplex> realfft(const std::vector<double>& x, const DftSetup* weights) {
  const std::int64_t m = nextDFTn(static_cast<std::int64_t>(x.size()));
  const std::size_t h = static_cast<std::size_t>(m / 2);
  const std::vector<double> padded = centredPad(x, m);

  platform::UniqueDftSetup owned;
  const DftSetup* setup = setupFor(weights, DftKind::realToComplex, m, DftDirection::forward, true, owned);

  // Even samples as real parts, odd ones as imaginary parts; the packed
  // spectrum lands in the lower halves, the upper halves stay zero.
  std::vector<double> re(static_cast<std::size_t>(m), 0.0);
  std::vector<double> im(static_cast<std::size_t>(m), 0.0);
  for (std::size_t j = 0; j < h; ++j) {
    re[j] = padded[2 * j];
    im[j] = padded[2 * j + 1];
  }
  platform::executeDft(*setup, re.data(), im.data(), re.data(), im.data());

  // Unpack: slot 0 holds 2 X[0] and 2 X[M/2]; both bins keep no factor 2.
  re[0] = re[0] / 2.0;
  re[h] = im[0] / 2.0;
  im[0] = 0.0;
  return interleave(re, im);
}

std::vector<double> realfftmag(const std::vector<double>& x, const DftSetup* weights) {
  return halfPowerSpectrum(realfft(x, weights));
}

std::vector<DoubleComplex> cplxfft(const std::vector<double>& real, const std::vector<double>& imag,
                                   const DftSetup* weights) {
  ZV_PRECONDITION(real.size() == imag.size());
  const std::int64_t m = nextDFTn(static_cast<std::int64_t>(real.size()));
  std::vector<double> re = centredPad(real, m);
  std::vector<double> im = centredPad(imag, m);

  platform::UniqueDftSetup owned;
  const DftSetup* setup = setupFor(weights, DftKind::complex, m, DftDirection::forward, true, owned);
  platform::executeDft(*setup, re.data(), im.data(), re.data(), im.data());
  return interleave(re, im);
}

std::vector<double> cplxfftmag(const std::vector<double>& real, const std::vector<double>& imag,
                               const DftSetup* weights) {
  return halfPowerSpectrum(cplxfft(real, imag, weights));
}

std::vector<DoubleComplex> complexfft(const std::vector<DoubleComplex>& x, const DftSetup* weights,
                                      DftDirection direction) {
  ZV_PRECONDITION(direction == DftDirection::forward || direction == DftDirection::inverse);
  const std::int64_t m = nextDFTn(static_cast<std::int64_t>(x.size()));

  // A passed setup was made for the direction of the call; `direction` then
  // only decides the scaling.
  platform::UniqueDftSetup owned;
  const DftSetup* setup = setupFor(weights, DftKind::complex, m, direction, false, owned);

  std::vector<double> real(x.size());
  std::vector<double> imag(x.size());
  platform::interleavedToSplit(x.data(), 1, {real.data(), imag.data()}, 1, static_cast<std::ptrdiff_t>(x.size()));
  std::vector<double> re = centredPad(real, m);
  std::vector<double> im = centredPad(imag, m);
  platform::executeDft(*setup, re.data(), im.data(), re.data(), im.data());

  if (direction == DftDirection::inverse) {
    const auto divisor = static_cast<double>(m);
    for (double& v : re) v = v / divisor;
    for (double& v : im) v = v / divisor;
  }
  return interleave(re, im);
}

ComplexfftSplit complexfft(const std::vector<double>& real, const std::vector<double>& imag,
                           const DftSetup* weights, DftDirection direction) {
  const std::size_t n = std::min(real.size(), imag.size());
  std::vector<DoubleComplex> pairs(n);
  for (std::size_t i = 0; i < n; ++i) pairs[i] = DoubleComplex{real[i], imag[i]};
  const std::vector<DoubleComplex> spectrum = complexfft(pairs, weights, direction);

  ComplexfftSplit out{std::vector<double>(spectrum.size()), std::vector<double>(spectrum.size())};
  platform::interleavedToSplit(spectrum.data(), 1, {out.real.data(), out.imag.data()}, 1,
                               static_cast<std::ptrdiff_t>(spectrum.size()));
  return out;
}

}  // namespace zolvec
