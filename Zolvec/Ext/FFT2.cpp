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

// The helpers fill their transform arrays straight from the caller's data
// instead of building the padded series first: every fresh large array costs a
// pass of page faults, which at a million samples outweighs the transform.

// The series centred in m split slots, the padding rule of dftPad.
void padInto(const std::vector<double>& x, std::int64_t m, double* out) {
  const auto n = static_cast<std::int64_t>(x.size());
  const std::int64_t front = detail::centredPaddingFront(m, n);
  std::copy(x.begin(), x.end(), out + front);
}

std::vector<DoubleComplex> interleave(const double* re, const double* im, std::size_t count, std::size_t m) {
  std::vector<DoubleComplex> out(m);
  for (std::size_t k = 0; k < count; ++k) out[k] = DoubleComplex{re[k], im[k]};
  return out;
}

// Bins 0 .. M/2 of a spectrum scaled by 1/M: both parts scaled, each squared, then added.
std::vector<double> halfPower(const std::vector<double>& re, const std::vector<double>& im, std::int64_t m) {
  const double scale = 1.0 / static_cast<double>(m);
  std::vector<double> power(static_cast<std::size_t>(m / 2 + 1));
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double a = re[k] * scale;
    const double b = im[k] * scale;
    power[k] = a * a + b * b;
  }
  return power;
}

// Bins 0 .. M/2 of the one-sided spectrum of the padded real series, split
// into two arrays of M/2 + 1 values.
struct SplitSpectrum {
  std::vector<double> re;
  std::vector<double> im;
  std::int64_t m;
};

SplitSpectrum oneSidedRealSpectrum(const std::vector<double>& x, const DftSetup* weights) {
  const auto n = static_cast<std::int64_t>(x.size());
  const std::int64_t m = nextDFTn(n);
  const auto h = static_cast<std::size_t>(m / 2);

  platform::UniqueDftSetup owned;
  const DftSetup* setup = setupFor(weights, DftKind::realToComplex, m, DftDirection::forward, true, owned);

  // Padded sample i goes to slot i/2: even samples as real parts, odd ones as
  // imaginary parts.
  SplitSpectrum s{std::vector<double>(h + 1, 0.0), std::vector<double>(h + 1, 0.0), m};
  const std::int64_t front = detail::centredPaddingFront(m, n);
  for (std::int64_t j = 0; j < n; ++j) {
    const std::int64_t i = front + j;
    (i % 2 == 0 ? s.re : s.im)[static_cast<std::size_t>(i / 2)] = x[static_cast<std::size_t>(j)];
  }
  platform::executeDft(*setup, s.re.data(), s.im.data(), s.re.data(), s.im.data());

  // Unpack: slot 0 holds 2 X[0] and 2 X[M/2]; both bins keep no factor 2.
  s.re[0] = s.re[0] / 2.0;
  s.re[h] = s.im[0] / 2.0;
  s.im[0] = 0.0;
  return s;
}

// X[k] of the padded complex series, all M bins, split.
SplitSpectrum complexSpectrum(const std::vector<double>& real, const std::vector<double>& imag,
                              const DftSetup* weights) {
  ZV_PRECONDITION(real.size() == imag.size());
  const std::int64_t m = nextDFTn(static_cast<std::int64_t>(real.size()));
  platform::UniqueDftSetup owned;
  const DftSetup* setup = setupFor(weights, DftKind::complex, m, DftDirection::forward, true, owned);

  SplitSpectrum s{std::vector<double>(static_cast<std::size_t>(m), 0.0),
                  std::vector<double>(static_cast<std::size_t>(m), 0.0), m};
  padInto(real, m, s.re.data());
  padInto(imag, m, s.im.data());
  platform::executeDft(*setup, s.re.data(), s.im.data(), s.re.data(), s.im.data());
  return s;
}

}  // namespace

std::vector<DoubleComplex> realfft(const std::vector<double>& x, const DftSetup* weights) {
  const SplitSpectrum s = oneSidedRealSpectrum(x, weights);
  return interleave(s.re.data(), s.im.data(), s.re.size(), static_cast<std::size_t>(s.m));
}

std::vector<double> realfftmag(const std::vector<double>& x, const DftSetup* weights) {
  const SplitSpectrum s = oneSidedRealSpectrum(x, weights);
  return halfPower(s.re, s.im, s.m);
}

std::vector<DoubleComplex> cplxfft(const std::vector<double>& real, const std::vector<double>& imag,
                                   const DftSetup* weights) {
  const SplitSpectrum s = complexSpectrum(real, imag, weights);
  return interleave(s.re.data(), s.im.data(), s.re.size(), s.re.size());
}

std::vector<double> cplxfftmag(const std::vector<double>& real, const std::vector<double>& imag,
                               const DftSetup* weights) {
  const SplitSpectrum s = complexSpectrum(real, imag, weights);
  return halfPower(s.re, s.im, s.m);
}

std::vector<DoubleComplex> complexfft(const std::vector<DoubleComplex>& x, const DftSetup* weights,
                                      DftDirection direction) {
  ZV_PRECONDITION(direction == DftDirection::forward || direction == DftDirection::inverse);
  const auto n = static_cast<std::int64_t>(x.size());
  const std::int64_t m = nextDFTn(n);

  // A passed setup was made for the direction of the call; `direction` then
  // only decides the scaling.
  platform::UniqueDftSetup owned;
  const DftSetup* setup = setupFor(weights, DftKind::complex, m, direction, false, owned);

  const auto size = static_cast<std::size_t>(m);
  std::vector<double> re(size, 0.0);
  std::vector<double> im(size, 0.0);
  const std::int64_t front = detail::centredPaddingFront(m, n);
  platform::interleavedToSplit(x.data(), 1, {re.data() + front, im.data() + front}, 1, n);
  platform::executeDft(*setup, re.data(), im.data(), re.data(), im.data());

  if (direction == DftDirection::inverse) {
    const auto divisor = static_cast<double>(m);
    for (double& v : re) v = v / divisor;
    for (double& v : im) v = v / divisor;
  }
  return interleave(re.data(), im.data(), size, size);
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
