// Power spectrum of a real series: with a setup made per call, with one setup
// passed to every call (as the NAFF engine and the chunk loop do), and a plain
// O(N^2) DFT as the baseline. Then one transform in FFTW's own layout, planned in one part and
// in platform::kDftParts parts (run on the pool), to find the length from which the parts pay:
// run it on every CPU and under `taskset -c 0`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Platform/Dft.hpp"
#include "Zolvec/Ext/FFT2.hpp"

namespace {

std::vector<double> series(std::int64_t n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (std::int64_t j = 0; j < n; ++j) {
    x[static_cast<std::size_t>(j)] = std::sin(0.37 * static_cast<double>(j)) + 0.25 * std::cos(0.011 * j);
  }
  return x;
}

void checkLength(benchmark::State& state, const std::vector<double>& mag, std::int64_t n) {
  if (static_cast<std::int64_t>(mag.size()) != zolvec::nextDFTn(n) / 2 + 1)
    state.SkipWithError("wrong length");
}

void BM_realfftmag_ownSetup(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::vector<double> x = series(n);
  std::vector<double> mag;
  for (auto _ : state) {
    mag = zolvec::realfftmag(x);
    benchmark::DoNotOptimize(mag.data());
  }
  checkLength(state, mag, n);
  state.counters["M"] = static_cast<double>(zolvec::nextDFTn(n));
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_realfftmag_passedSetup(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::vector<double> x = series(n);
  const std::int64_t m = zolvec::nextDFTn(n);
  platform::UniqueDftSetup setup(platform::createRealDftSetup(nullptr, m, platform::DftDirection::forward));
  std::vector<double> mag;
  for (auto _ : state) {
    mag = zolvec::realfftmag(x, setup.get());
    benchmark::DoNotOptimize(mag.data());
  }
  checkLength(state, mag, n);
  state.counters["M"] = static_cast<double>(m);
  state.SetItemsProcessed(state.iterations() * n);
}

// The same power spectrum by direct summation over the padded series.
void BM_realfftmag_plainDft(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::vector<double> padded = zolvec::dftPad(series(n)).data;
  const std::size_t m = padded.size();
  std::vector<double> cosines(m), sines(m);
  for (std::size_t r = 0; r < m; ++r) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(r) / static_cast<double>(m);
    cosines[r] = std::cos(angle);
    sines[r] = std::sin(angle);
  }
  std::vector<double> mag(m / 2 + 1);
  for (auto _ : state) {
    for (std::size_t k = 0; k <= m / 2; ++k) {
      double re = 0.0, im = 0.0;
      for (std::size_t j = 0; j < m; ++j) {
        re += padded[j] * cosines[(j * k) % m];
        im -= padded[j] * sines[(j * k) % m];
      }
      const double scale = (k == 0 || k == m / 2 ? 1.0 : 2.0) / static_cast<double>(m);
      mag[k] = (re * scale) * (re * scale) + (im * scale) * (im * scale);
    }
    benchmark::DoNotOptimize(mag.data());
  }
  checkLength(state, mag, n);
  state.SetItemsProcessed(state.iterations() * n);
}

// One transform of length range(0) in range(1) parts, in FFTW's layout; range(2): 0 real forward,
// 1 real inverse, 2 complex forward, 3 complex inverse.
void BM_dftParts(benchmark::State& state) {
  const std::ptrdiff_t m = state.range(0);
  const int parts = static_cast<int>(state.range(1));
  const bool complex = state.range(2) >= 2;
  const bool inverse = state.range(2) % 2 == 1;
  const auto kind = complex ? platform::DftKind::complex : platform::DftKind::realToComplex;
  const auto direction = inverse ? platform::DftDirection::inverse : platform::DftDirection::forward;
  platform::UniqueDftSetup setup(platform::createDftSetupInParts(kind, m, direction, parts));
  if (!setup) {
    state.SkipWithError("no setup");
    return;
  }
  // Real samples, or complex values / bins as pairs of doubles.
  const std::ptrdiff_t values = complex ? 2 * m : inverse ? 2 * (m / 2 + 1) : m;
  const std::vector<double> x = series(values);
  platform::DftArray<double> in(values);
  std::copy(x.begin(), x.end(), in.data());
  platform::DftArray<platform::DoubleComplex> out(complex ? m : m / 2 + 1);
  platform::DftArray<double> realOut(m);
  auto* inValues = reinterpret_cast<platform::DoubleComplex*>(in.data());
  for (auto _ : state) {
    if (complex) {
      platform::executeComplexDft(*setup, inValues, out.data());
    } else if (!inverse) {
      platform::executeRealForwardDft(*setup, in.data(), out.data());
    } else {
      // The real inverse uses its input as scratch: the same bins every time.
      state.PauseTiming();
      std::copy(x.begin(), x.end(), in.data());
      inValues[0].imag = 0.0;
      inValues[m / 2].imag = 0.0;
      state.ResumeTiming();
      platform::executeRealInverseDft(*setup, inValues, realOut.data());
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(realOut.data());
  }
  const char* labels[] = {"r2c", "c2r", "c2c forward", "c2c inverse"};
  state.SetLabel(labels[state.range(2)]);
}

// Lengths f 2^k as the programs use them, from 2^12 to 2^21, in one part, in platform::kDftParts
// parts and in eight.
void dftPartsArguments(benchmark::internal::Benchmark* b) {
  for (int transform = 0; transform < 4; ++transform) {
    for (std::int64_t m :
         {std::int64_t{1} << 12, std::int64_t{1} << 14, std::int64_t{1} << 15, std::int64_t{5} << 14,
          std::int64_t{1} << 16, std::int64_t{3} << 15, std::int64_t{1} << 17, std::int64_t{1} << 18,
          std::int64_t{15} << 16, std::int64_t{1} << 20, std::int64_t{1} << 21}) {
      for (int parts : {1, platform::kDftParts, 8}) b->Args({m, parts, transform});
    }
  }
}

}  // namespace

BENCHMARK(BM_dftParts)->Apply(dftPartsArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_realfftmag_ownSetup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_realfftmag_passedSetup)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_realfftmag_plainDft)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
