// orvane's three stages on synthetic real series of 1e4, 1e5 and 1e6 lines (30 frequencies):
// reading and parsing the text, the NAFF analysis, and formatting the table.
// The whole program, with its peak memory, is timed by bench/orvane_e2e.sh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "SeriesInput/SeriesInput.hpp"
#include "orvane/Output.hpp"
#include "orvane/naff_math.hpp"

namespace {

// The value is a sum of 40 cosines with amplitude 1/k, phase k and frequency 0.0113 k + 1e-4 k²
// cycles per sample. For example, k = 2 gives 0.0230. The reserve of 28 bytes per line is an
// estimate.
std::string syntheticText(std::int64_t n) {
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 28);
  char line[64];
  for (std::int64_t i = 0; i < n; ++i) {
    double v = 0.0;
    for (int k = 1; k <= 40; ++k) v += std::cos(2 * M_PI * (0.0113 * k + 1e-4 * k * k) * i + k) / k;
    std::snprintf(line, sizeof line, "%lld\t%.10f\n", static_cast<long long>(i), v);
    // This relies on snprintf's terminating null. The line fits easily in 64 bytes.
    text += line;
  }
  return text;
}

// Both the error flag and the row count are checked in every iteration.
void BM_ReadSeries(benchmark::State& state) {
  const std::string text = syntheticText(state.range(0));
  for (auto _ : state) {
    auto r = seriesinput::parseSeriesText(text, "file:///bench.tsv", seriesinput::InputSettings{});
    benchmark::DoNotOptimize(r.data.data());
    if (r.error || r.data.size() != static_cast<std::size_t>(state.range(0)))
      state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadSeries)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

void BM_Analysis(benchmark::State& state) {
  // Parsing happens once, outside the timed loop, so only performNAFF is measured. The parameters
  // are rebuilt inside the loop at negligible cost.
  const auto series =
      seriesinput::parseSeriesText(syntheticText(state.range(0)), "file:///b", seriesinput::InputSettings{});
  std::size_t lines = 0;
  for (auto _ : state) {
    orvane::NAFFParameters parameters;
    parameters.maxFrequencies = 30;
    parameters.fracRMSChangeLimit = 2e-6;
    auto r = orvane::performNAFF(series.data, parameters);
    lines = r.frequencies.size();
    benchmark::DoNotOptimize(r.frequencies.data());
  }
  // Unlike naff_bench, this reports the full size of frequencies from the last run.
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_Analysis)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

// The table has a fixed 31 rows with frequencies 0.00 .. 0.30, independent of any length. That is
// why this benchmark is registered without a range.
void BM_PrintTable(benchmark::State& state) {
  std::vector<double> f(31), a(31, 1.0), p(31, 0.5), s(31, 0.1);
  for (int i = 0; i < 31; ++i) f[static_cast<std::size_t>(i)] = 0.01 * i;
  const orvane::FrequencyRows rows{f, a, p, s};
  for (auto _ : state) {
    std::string t = orvane::frequencyTableText(0, 0.0, 1000000, rows, false) +
                    orvane::ratioMatrixText(rows, {2.0}, false);
    benchmark::DoNotOptimize(t.data());
  }
}
BENCHMARK(BM_PrintTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
