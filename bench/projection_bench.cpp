// Fourier sums of a series at one angular frequency (the NAFF objective and the
// projection of a line): the blocked kernel against the plain evaluation, both as a
// scalar loop of std::cos and std::sin and as whole-array library calls (sample
// times, sincos, products, sums).
//
// Run: build/bench/projection_bench --benchmark_counters_tabular=true
// The column "per_point" is the time per sample of one evaluation. From 2^17 samples on the
// kernels run on every CPU the process may use; `taskset -c 0 build/bench/projection_bench`
// gives the one-CPU figures, and the lengths of BM_fourierSums_real around 2^17 show where
// the threads start to pay.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "Zolvec/Arithmetic.hpp"
#include "Zolvec/Ext/Arithmetic2.hpp"
#include "Zolvec/Ext/Projection.hpp"
#include "Zolvec/Statistics.hpp"
#include "Zolvec/Trigonometric.hpp"

namespace {

using Vec = std::vector<double>;

constexpr double kDt = 0.1;
// Near the top of the band, so the phases reach about 0.9 pi n: the largest the
// analysis meets.
constexpr double kOmega = 0.9 * std::numbers::pi / kDt;

Vec noise(std::int64_t n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> dist(0.0, 1.0);
  Vec x(static_cast<std::size_t>(n));
  for (double& v : x) v = dist(gen);
  return x;
}

Vec hann(std::int64_t n) {
  Vec h(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < h.size(); ++i) {
    h[i] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
  }
  return h;
}

void perPoint(benchmark::State& state) {
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- the kernel ----

void BM_fourierSums_real(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  double value = 0;
  for (auto _ : state) {
    const zolvec::FourierSums s = zolvec::fourierSums(re, kOmega, kDt);
    value = s.sinRe * s.sinRe + s.cosRe * s.cosRe;
    benchmark::DoNotOptimize(value);
  }
  if (!(value > 0)) state.SkipWithError("objective is not positive");
  perPoint(state);
}

void BM_fourierSums_complex(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  const Vec im = noise(state.range(0), 2);
  double value = 0;
  for (auto _ : state) {
    const zolvec::FourierSums s = zolvec::fourierSums(re, im, kOmega, kDt);
    const double first = s.cosIm - s.sinRe;
    const double second = s.sinIm + s.cosRe;
    value = first * first + second * second;
    benchmark::DoNotOptimize(value);
  }
  if (!(value > 0)) state.SkipWithError("objective is not positive");
  perPoint(state);
}

void BM_projectionSums_real(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  const Vec h = hann(state.range(0));
  double amplitude = 0;
  for (auto _ : state) {
    const zolvec::ProjectionSums s = zolvec::projectionSums(h, re, kOmega, kDt);
    amplitude = std::hypot(s.data.cosRe / s.cosSqWindow, s.data.sinRe / s.sinSqWindow);
    benchmark::DoNotOptimize(amplitude);
  }
  if (!(amplitude > 0)) state.SkipWithError("amplitude is not positive");
  perPoint(state);
}

void BM_projectionSums_complex(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  const Vec im = noise(state.range(0), 2);
  const Vec h = hann(state.range(0));
  double amplitude = 0;
  for (auto _ : state) {
    const zolvec::ProjectionSums s = zolvec::projectionSums(h, re, im, kOmega, kDt);
    amplitude = std::hypot(s.data.cosIm / s.cosSqWindow, s.data.sinIm / s.sinSqWindow);
    benchmark::DoNotOptimize(amplitude);
  }
  if (!(amplitude > 0)) state.SkipWithError("amplitude is not positive");
  perPoint(state);
}

// The residual of a projection: a new array of n values.
void BM_subtractWindowedLine(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  const Vec h = hann(state.range(0));
  for (auto _ : state) {
    Vec out = zolvec::subtractWindowedLine(h, re, kOmega, kDt, 0.5, -0.25);
    benchmark::DoNotOptimize(out.data());
  }
  perPoint(state);
}

// ---- the plain evaluation ----

void BM_direct_real(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  double value = 0;
  for (auto _ : state) {
    double c = 0, s = 0;
    for (std::size_t i = 0; i < re.size(); ++i) {
      const double t = (static_cast<double>(i) * kOmega) * kDt;
      c += re[i] * std::cos(t);
      s += re[i] * std::sin(t);
    }
    value = s * s + c * c;
    benchmark::DoNotOptimize(value);
  }
  if (!(value > 0)) state.SkipWithError("objective is not positive");
  perPoint(state);
}

void BM_direct_complex(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  const Vec im = noise(state.range(0), 2);
  double value = 0;
  for (auto _ : state) {
    double cr = 0, sr = 0, ci = 0, si = 0;
    for (std::size_t i = 0; i < re.size(); ++i) {
      const double t = (static_cast<double>(i) * kOmega) * kDt;
      const double c = std::cos(t);
      const double s = std::sin(t);
      cr += re[i] * c;
      sr += re[i] * s;
      ci += im[i] * c;
      si += im[i] * s;
    }
    const double first = ci - sr;
    const double second = si + cr;
    value = first * first + second * second;
    benchmark::DoNotOptimize(value);
  }
  if (!(value > 0)) state.SkipWithError("objective is not positive");
  perPoint(state);
}

// As the engine formed the objective before the kernel: a time array, sincos of it,
// then products and sums, each a whole-array library call.
void BM_arrays_real(benchmark::State& state) {
  const Vec re = noise(state.range(0), 1);
  Vec ramp(re.size());
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<double>(i);
  double value = 0;
  for (auto _ : state) {
    const auto [s, c] = zolvec::sincos(zolvec::vsmul(zolvec::vsmul(ramp, kOmega), kDt));
    const double sinSum = zolvec::sum(zolvec::mul(re, s));
    const double cosSum = zolvec::sum(zolvec::mul(re, c));
    value = sinSum * sinSum + cosSum * cosSum;
    benchmark::DoNotOptimize(value);
  }
  if (!(value > 0)) state.SkipWithError("objective is not positive");
  perPoint(state);
}

}  // namespace

BENCHMARK(BM_fourierSums_real)->Arg(1000)->Arg(10000)->Arg(65536)->Arg(131072)->Arg(262144)->Arg(1000000);
BENCHMARK(BM_fourierSums_complex)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_projectionSums_real)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_projectionSums_complex)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_subtractWindowedLine)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_direct_real)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_direct_complex)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_arrays_real)->RangeMultiplier(10)->Range(10000, 1000000);

BENCHMARK_MAIN();
