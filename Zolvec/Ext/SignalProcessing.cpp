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

// Large enough that a block's values take some 100 us or more, so that the threads' hand-over
// costs little; small enough that a million values give each thread a few blocks.
constexpr std::ptrdiff_t kBlock = 1 << 14;

// Fewer blocks than this are run in order on the calling thread: a pass over them takes well
// under a millisecond, and the envelope's few passes save less than making the pool's threads
// costs (2-5 ms for seven). kestrin on 2e4 samples: 28.5 ms with its two blocks on threads,
// 24.6 ms without; from 1e5 samples on the same either way.
constexpr std::size_t kMinBlocksForThreads = 8;

inline std::size_t blocksOf(std::ptrdiff_t n) { return static_cast<std::size_t>((n + kBlock - 1) / kBlock); }

bool blocksOnThreads(std::ptrdiff_t n) {
  return n > 0 && platform::parallelPartCount(blocksOf(n), kMinBlocksForThreads) > 1;
}

void forEachBlock(std::ptrdiff_t n, const std::function<void(std::ptrdiff_t from, std::ptrdiff_t to)>& work) {
  if (n <= 0) return;
  const std::size_t blocks = blocksOf(n);
  const auto block = [&](std::size_t b) {
    const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(b) * kBlock;
    work(from, std::min(n, from + kBlock));
  };
  if (!blocksOnThreads(n)) {
    for (std::size_t b = 0; b < blocks; ++b) block(b);
    return;
  }
  platform::parallelFor(blocks, block);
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

  // The whole turns of the step to sample i (1 <= i < n), a whole number.
  auto turns = [&x](std::ptrdiff_t i) {
    const double d = x[i] - x[i - 1];
    const double q = d / kTwoPi;
    // Rounding to the nearest whole turn for the steps two arc tangents can make,
    // with a step of exactly -pi counted as a turn so that it comes out as +pi.
    const double t = std::fabs(std::fmod(q, 1.0)) <= 0.5 ? std::floor(q) : q;
    return std::fabs(d) < kPi ? 0.0 : std::round(t);
  };

  std::vector<double> result;
  platform::reserveLargeArray(result, x.size());
  // The steps in blocks: block b holds the steps to samples 1 + b kBlock ... .
  constexpr std::ptrdiff_t kBlock = 1 << 15;
  const std::ptrdiff_t steps = n - 1;
  const auto blocks = static_cast<std::size_t>((steps + kBlock - 1) / kBlock);
  // The blocks are cut by the length alone; they pay for a second pass only where they run on
  // more than one thread.
  if (platform::parallelPartCount(blocks, 2) > 1) {
    // The running correction is a sum of whole numbers. While the sum of their sizes stays
    // below 2^53 every partial sum is exact, in any grouping, so the blocks' sums added to
    // each other give the bits of one running sum. Beyond that (or with a step that is no
    // number) the one running sum below decides.
    std::vector<double> blockSum(blocks), blockSize(blocks);
    platform::parallelFor(blocks, [&](std::size_t b) {
      const std::ptrdiff_t from = 1 + static_cast<std::ptrdiff_t>(b) * kBlock;
      const std::ptrdiff_t to = std::min(n, from + kBlock);
      double sum = 0.0;
      double size = 0.0;
      for (std::ptrdiff_t i = from; i < to; ++i) {
        const double turn = turns(i);
        sum += turn;
        size += std::fabs(turn);
      }
      blockSum[b] = sum;
      blockSize[b] = size;
    });
    double total = 0.0;
    for (const double size : blockSize) total += size;
    if (total < 9007199254740992.0) {
      result.resize(x.size());
      result[0] = x[0];
      double before = 0.0;
      for (double& sum : blockSum) {
        const double own = sum;
        sum = before;  // the correction before the block's first step
        before += own;
      }
      platform::parallelFor(blocks, [&](std::size_t b) {
        const std::ptrdiff_t from = 1 + static_cast<std::ptrdiff_t>(b) * kBlock;
        const std::ptrdiff_t to = std::min(n, from + kBlock);
        double running = blockSum[b];
        for (std::ptrdiff_t i = from; i < to; ++i) {
          running += turns(i);
          result[i] = x[i] - kTwoPi * running;
        }
      });
      return result;
    }
  }

  // One pass: the step to each sample, its whole turns, the running correction.
  result.push_back(x[0]);
  double running = 0.0;
  for (std::ptrdiff_t i = 1; i < n; ++i) {
    running += turns(i);
    result.push_back(x[i] - kTwoPi * running);
  }
  return result;
}

}  // namespace zolvec
