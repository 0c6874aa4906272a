#include "Zolvec/Ext/SignalProcessing.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Platform/Dft.hpp"
#include "Platform/MemoryPolicy.hpp"
#include "Platform/Parallel.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"

namespace zolvec {

namespace detail {

void forEachBlock(std::ptrdiff_t n, const std::function<void(std::ptrdiff_t from, std::ptrdiff_t to)>& work) {
  // Large enough that a block's values take some 100 us or more, so that the threads'
  // hand-over costs little; small enough that a million values give each thread a few blocks.
  constexpr std::ptrdiff_t kBlock = 1 << 14;
  if (n <= 0) return;
  const auto blocks = static_cast<std::size_t>((n + kBlock - 1) / kBlock);
  platform::parallelFor(blocks, [&](std::size_t b) {
    const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(b) * kBlock;
    work(from, std::min(n, from + kBlock));
  });
}

platform::DftArray<platform::DoubleComplex> analyticSignalTimesLength(
    platform::DftArray<double> samples, platform::DftArray<platform::DoubleComplex> scratch,
    const platform::DftSetup& forward, const platform::DftSetup& inverse) {
  const std::ptrdiff_t length = samples.size();
  ZV_PRECONDITION(length >= 2 && length % 2 == 0 && scratch.size() == length);
  ZV_PRECONDITION(platform::dftSetupLength(forward) == length && platform::dftSetupLength(inverse) == length);
  const std::ptrdiff_t half = length / 2;

  platform::DftArray<platform::DoubleComplex>& spectrum = scratch;
  platform::executeRealForwardDft(forward, samples.data(), spectrum.data());
  samples = {};

  // One-sided spectrum: X[0], 2 X[k] below the Nyquist bin, X[M/2], zeros above. The bins at 0
  // and M/2 are formed as the doubled (packed) value halved again.
  spectrum[0] = {(2.0 * spectrum[0].real) * 0.5, 0.0};
  for (std::ptrdiff_t k = 1; k < half; ++k) spectrum[k] = {2.0 * spectrum[k].real, 2.0 * spectrum[k].imag};
  spectrum[half] = {(2.0 * spectrum[half].real) * 0.5, 0.0};
  for (std::ptrdiff_t k = half + 1; k < length; ++k) spectrum[k] = {0.0, 0.0};

  platform::DftArray<platform::DoubleComplex> analytic(length);
  platform::executeComplexDft(inverse, spectrum.data(), analytic.data());
  return analytic;
}

}  // namespace detail

std::pair<std::vector<double>, std::vector<double>> hilbert(const std::vector<double>& input) {
  const auto n = static_cast<std::ptrdiff_t>(input.size());
  ZV_PRECONDITION(n >= 1);
  // The real-to-complex transform needs an even length: an odd series gets one zero.
  const std::ptrdiff_t length = n % 2 == 0 ? n : n + 1;

  platform::UniqueDftSetup forward(
      platform::createRealDftSetup(nullptr, length, platform::DftDirection::forward));
  platform::UniqueDftSetup inverse(
      platform::createComplexDftSetup(forward.get(), length, platform::DftDirection::inverse));
  if (!forward || !inverse) platform::fatalError("setup of FFT failed");

  platform::DftArray<double> samples(length);
  std::copy(input.begin(), input.end(), samples.data());
  if (n % 2 != 0) samples[length - 1] = 0.0;

  const platform::DftArray<platform::DoubleComplex> analytic = detail::analyticSignalTimesLength(
      std::move(samples), platform::DftArray<platform::DoubleComplex>(length), *forward, *inverse);
  const double scale = 1.0 / static_cast<double>(length);
  std::vector<double> outRe, outIm;
  platform::reserveLargeArray(outRe, static_cast<std::size_t>(n));
  platform::reserveLargeArray(outIm, static_cast<std::size_t>(n));
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    outRe.push_back(analytic[i].real * scale);
    outIm.push_back(analytic[i].imag * scale);
  }
  return {std::move(outRe), std::move(outIm)};
}

std::vector<double> unwrap(const std::vector<double>& x) {
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  ZV_PRECONDITION(n >= 2);
  constexpr double kTwoPi = 6.283185307179586;
  constexpr double kPi = 3.141592653589793;

  // One pass: the step to each sample, its whole turns, the running correction.
  std::vector<double> result;
  platform::reserveLargeArray(result, x.size());
  result.push_back(x[0]);
  double running = 0.0;
  for (std::ptrdiff_t i = 1; i < n; ++i) {
    const double d = x[i] - x[i - 1];
    const double q = d / kTwoPi;
    // Rounding to the nearest whole turn for the steps two arc tangents can make,
    // with a step of exactly -pi counted as a turn so that it comes out as +pi.
    const double t = std::fabs(std::fmod(q, 1.0)) <= 0.5 ? std::floor(q) : q;
    running += std::fabs(d) < kPi ? 0.0 : std::round(t);
    result.push_back(x[i] - kTwoPi * running);
  }
  return result;
}

}  // namespace zolvec
