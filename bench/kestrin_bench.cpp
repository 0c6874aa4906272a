// The three stages of a kestrin run on 1e4, 1e5 and 1e6 samples: reading the input text into
// series, the envelope routine, and formatting the table. bench/kestrin_e2e.sh measures whole
// runs (wall time and peak memory) of the program itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SeriesInput/SeriesInput.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"
#include "kestrin/Options.hpp"
#include "kestrin/Output.hpp"
#include "kestrin/Steps.hpp"

namespace {

double sample(std::int64_t i) {
  const double t = static_cast<double>(i);
  return (1.0 + 0.5 * std::cos(0.003 * t)) * std::cos(0.6 * t) + 0.1 * std::sin(0.05 * t);
}

// Each line is the index, a tab, the value to ten decimals, then a newline. For i = 0 that is
// "0\t1.5000000000\n", 15 bytes. The reserve of 24 bytes per line is only a guess, and append
// grows the string past it.
std::string inputText(std::int64_t n) {
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 24);
  char line[64];
  for (std::int64_t i = 0; i < n; ++i) {
    const int len = std::snprintf(line, sizeof line, "%lld\t%.10f\n", static_cast<long long>(i), sample(i));
    text.append(line, static_cast<std::size_t>(len));
  }
  return text;
}

std::vector<double> series(std::int64_t n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = sample(i);
  return x;
}

// Each iteration both parses the whole text and sorts it by abscissa, so the timing covers both.
// Bytes processed uses the text length, so the report also gives input throughput.
void BM_kestrin_read(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::string text = inputText(n);
  // Default Settings are converted by the program's own inputSettings, so the parse takes the same
  // path as a run without options.
  kestrin::Settings settings;
  const seriesinput::InputSettings in = kestrin::inputSettings(settings);
  std::size_t count = 0;
  for (auto _ : state) {
    auto read = seriesinput::parseSeriesText(text, "file:///bench.tsv", in);
    auto sorted = kestrin::sortedByAbscissa(read.time, read.data);
    count = sorted.time.size();
    benchmark::DoNotOptimize(sorted.data.data());
  }
  // Only the last iteration's count is checked. The loop runs at least once, so count is always
  // set.
  if (count != static_cast<std::size_t>(n)) state.SkipWithError("wrong sample count");
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_kestrin_routine(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::vector<double> x = series(n);
  std::size_t count = 0;
  for (auto _ : state) {
    // std::get throws std::bad_variant_access if the outcome holds any other alternative, so a
    // failed routine ends the benchmark instead of being timed.
    auto outcome = zolvec::kestrin(x, 1.0, 0.08, 0.11, 1e12);
    count = std::get<zolvec::KestrinResult>(outcome).hilbAmp.size();
    benchmark::DoNotOptimize(outcome);
  }
  if (count != static_cast<std::size_t>(n)) state.SkipWithError("wrong result length");
  // M reports zolvec::nextDFTn(n) next to each length's timing.
  state.counters["M"] = static_cast<double>(zolvec::nextDFTn(n));
  state.SetItemsProcessed(state.iterations() * n);
}

// The routine runs once, outside the loop, so only writeTable is timed. The sink only counts
// bytes, so no I/O is measured.
void BM_kestrin_print(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::vector<double> x = series(n);
  const auto r = std::get<zolvec::KestrinResult>(zolvec::kestrin(x, 1.0, 0.08, 0.11, 1e12));
  std::vector<double> t(x.size());
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i);
  // The time column is simply 0 .. n-1, in the order TableColumns takes.
  const kestrin::TableColumns columns{t, x, r.filteredData, r.hilbAmp, r.instPhase, r.instFreq, r.unwrapped};
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    kestrin::writeTable(columns, false, [&](std::string_view text) {
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    });
  }
  // The table must hold at least 7 columns of 12 bytes per row. For n = 10000 that is 840000
  // bytes. bytes is reset each iteration, so it holds one table's size.
  if (bytes < static_cast<std::size_t>(n) * 7 * 12) state.SkipWithError("table too short");
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Multiplier 10 between 10000 and 1000000 gives exactly three lengths: 1e4, 1e5 and 1e6.
BENCHMARK(BM_kestrin_read)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kestrin_routine)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kestrin_print)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
