// Power spectrum of a real series: with a setup made per call, with one setup
// passed to every call (as the NAFF engine and the chunk loop do), and a plain
// O(N^2) DFT as the baseline.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK(BM_realfftmag_ownSetup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_realfftmag_passedSetup)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_realfftmag_plainDft)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
