// NAFF engine: time per found line of performNAFF on quasi-periodic series,
// and the cost of one objective evaluation, which dominates it.
//
// Run: build/bench/naff_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "orvane/naff_math.hpp"

namespace {

// re and im always have the same length. The real benchmarks read only re.
struct Series {
  std::vector<double> re;
  std::vector<double> im;
};

// Quasi-periodic: lines at k1 f1 + k2 f2 with amplitudes falling off with
// |k1| + |k2|, far more lines than the 30 sought.
Series quasiPeriodic(std::size_t n) {
  // Each kept (k1, k2) adds a complex exponential of amplitude 0.6^order. For example, k1 = 1, k2
  // = 0 gives f = 0.0712345 and amplitude 0.6, while order 6 gives about 0.047.
  const double f1 = 0.0712345;
  const double f2 = 0.0231987;
  Series s{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
  for (int k1 = -5; k1 <= 5; ++k1) {
    for (int k2 = -5; k2 <= 5; ++k2) {
      const double f = k1 * f1 + k2 * f2;
      const int order = std::abs(k1) + std::abs(k2);
      // This skips (0, 0) and every combination with a negative or Nyquist-or-above frequency, so
      // each line appears once, at positive f.
      if (f <= 0.0 || f >= 0.5 || order > 6) continue;
      const double a = std::pow(0.6, order);
      const double phase = 0.3 * k1 - 0.7 * k2;
      for (std::size_t i = 0; i < n; ++i) {
        const double arg = 2.0 * std::numbers::pi * f * static_cast<double>(i) + phase;
        s.re[i] += a * std::cos(arg);
        s.im[i] += a * std::sin(arg);
      }
    }
  }
  return s;
}

// The series is built once per length, outside the timing. s_per_line divides elapsed time by the
// total line count (kIsRate with kInvert), which gives seconds per line.
void runNAFF(benchmark::State& state, bool complex) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Series s = quasiPeriodic(n);
  std::int64_t lines = 0;
  orvane::NAFFParameters parameters;
  parameters.maxFrequencies = 30;
  for (auto _ : state) {
    orvane::NAFFResult r =
        complex ? orvane::performNAFF(s.re, s.im, parameters) : orvane::performNAFF(s.re, parameters);
    benchmark::DoNotOptimize(r.frequencies.data());
    // One entry of frequencies per run is not counted as a found line, hence the minus one.
    lines += static_cast<std::int64_t>(r.frequencies.size()) - 1;
  }
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines) / static_cast<double>(state.iterations()));
  state.counters["s_per_line"] = benchmark::Counter(
      static_cast<double>(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The check demands exactly 30 lines in every iteration, so finding more also counts as an
  // error.
  if (lines != 30 * static_cast<std::int64_t>(state.iterations()))
    state.SkipWithError("fewer than 30 lines found");
}

void BM_performNAFF_real(benchmark::State& state) { runNAFF(state, false); }
void BM_performNAFF_complex(benchmark::State& state) { runNAFF(state, true); }

void BM_NAFFFunc(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Series s = quasiPeriodic(n);
  double omega = 0.4;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvane::NAFFFunc(s.re, 1.0, omega));
    // The nudge of 1e-9 per call means no two calls share an argument.
    omega += 1e-9;
  }
  // Items are samples, so the rate reads as samples per second of the objective.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

BENCHMARK(BM_performNAFF_real)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_performNAFF_complex)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NAFFFunc)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
