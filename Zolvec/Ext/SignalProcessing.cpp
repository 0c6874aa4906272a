#include "Zolvec/Ext/SignalProcessing.hpp"

#include <cmath>
#include <cstddef>
#include <span>

#include "Platform/Dft.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/Arithmetic.hpp"

namespace zolvec {

std::pair<std::vector<double>, std::vector<double>> hilbert(const std::vector<double>& input) {
  const auto n = static_cast<std::ptrdiff_t>(input.size());
  ZV_PRECONDITION(n >= 1);
  // The real-to-complex transform needs an even length: an odd series gets one zero.
  const std::ptrdiff_t length = n % 2 == 0 ? n : n + 1;
  const std::ptrdiff_t half = length / 2;

  std::vector<double> even(static_cast<std::size_t>(half)), odd(static_cast<std::size_t>(half));
  platform::realToSplit(input.data(), {even.data(), odd.data()}, n / 2);
  // The zero of an odd series.
  if (n % 2 != 0) {
    even[static_cast<std::size_t>(half - 1)] = input.back();
    odd[static_cast<std::size_t>(half - 1)] = 0.0;
  }

  platform::UniqueDftSetup forward(
      platform::createRealDftSetup(nullptr, length, platform::DftDirection::forward));
  platform::UniqueDftSetup inverse(
      platform::createComplexDftSetup(forward.get(), length, platform::DftDirection::inverse));
  if (!forward || !inverse) platform::fatalError("setup of FFT failed");

  std::vector<double> re(static_cast<std::size_t>(length), 0.0), im(static_cast<std::size_t>(length), 0.0);
  platform::executeDft(*forward, even.data(), odd.data(), re.data(), im.data());
  // Arrays of the transform length are released as soon as they are done with, which keeps
  // the peak memory of a long series down.
  even = {};
  odd = {};
  forward.reset();

  // One-sided spectrum: X[0], 2 X[k] below the Nyquist bin, X[M/2], zeros above.
  re[0] = re[0] * 0.5;
  re[static_cast<std::size_t>(half)] = im[0] * 0.5;
  im[0] = 0.0;

  // In place: the spectrum is not needed afterwards.
  platform::executeDft(*inverse, re.data(), im.data(), re.data(), im.data());
  inverse.reset();
  std::vector<double> outRe = std::move(re);
  std::vector<double> outIm = std::move(im);
  const double scale = 1.0 / static_cast<double>(length);
  platform::vsmul(outRe.data(), 1, &scale, outRe.data(), 1, length);
  platform::vsmul(outIm.data(), 1, &scale, outIm.data(), 1, length);

  outRe.resize(static_cast<std::size_t>(n));
  outIm.resize(static_cast<std::size_t>(n));
  return {std::move(outRe), std::move(outIm)};
}

std::vector<double> unwrap(const std::vector<double>& x) {
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  ZV_PRECONDITION(n >= 2);
  constexpr double kTwoPi = 6.283185307179586;
  constexpr double kPi = 3.141592653589793;
  const std::ptrdiff_t steps = n - 1;

  const std::span<const double> whole(x);
  const std::vector<double> d = sub(whole.subspan(1), whole.first(static_cast<std::size_t>(steps)));

  std::vector<double> turns(static_cast<std::size_t>(steps));
  for (std::ptrdiff_t i = 0; i < steps; ++i) {
    const double q = d[i] / kTwoPi;
    // Rounding to the nearest whole turn for the steps two arc tangents can make,
    // with a step of exactly -pi counted as a turn so that it comes out as +pi.
    const double t = std::fabs(std::fmod(q, 1.0)) <= 0.5 ? std::floor(q) : q;
    turns[i] = std::fabs(d[i]) < kPi ? 0.0 : std::round(t);
  }

  std::vector<double> correction(static_cast<std::size_t>(steps));
  double running = 0.0;
  for (std::ptrdiff_t i = 0; i < steps; ++i) {
    running += turns[i];
    correction[i] = kTwoPi * running;
  }

  std::vector<double> result(x);
  for (std::ptrdiff_t i = 1; i < n; ++i) result[i] = result[i] - correction[i - 1];
  return result;
}

}  // namespace zolvec
