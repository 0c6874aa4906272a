// Number fields of an input table: parseNumberField against parseNumberText (the option
// parser's conversion, which copies the field and calls the C library), on short fields
// as tables print them and on long ones with all 17 significant digits.
//
// Run: build/bench/numberfield_bench --benchmark_counters_tabular=true
// The column "per_field" is the time per converted field.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Platform/NumberText.hpp"
#include "SeriesInput/NumberField.hpp"

namespace {

// 0: "% 14.4f"-like fields such as "1700.5000" (short); 1: "%.17g" fields such as
// "-0.12345678901234568" (longer than a short string's inline buffer).
std::vector<std::string> fields(int kind) {
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> value(-2000.0, 2000.0);
  std::vector<std::string> out(1 << 16);
  char buffer[64];
  for (std::string& f : out) {
    const double v = kind == 0 ? value(gen) : value(gen) / 1000.0;
    std::snprintf(buffer, sizeof buffer, kind == 0 ? "%.4f" : "%.17g", v);
    f = buffer;
  }
  return out;
}

template <bool (*kParse)(std::string_view, double&)>
void BM_parse(benchmark::State& state) {
  const std::vector<std::string> texts = fields(static_cast<int>(state.range(0)));
  state.SetLabel(state.range(0) == 0 ? "%.4f fields" : "%.17g fields");
  std::size_t i = 0;
  double sum = 0;
  for (auto _ : state) {
    double v = 0;
    if (!kParse(texts[i++ & (texts.size() - 1)], v)) state.SkipWithError("field refused");
    sum += v;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["per_field"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_parseNumberField(benchmark::State& state) { BM_parse<seriesinput::parseNumberField>(state); }
void BM_parseNumberText(benchmark::State& state) { BM_parse<platform::parseNumberText>(state); }

}  // namespace

BENCHMARK(BM_parseNumberField)->DenseRange(0, 1);
BENCHMARK(BM_parseNumberText)->DenseRange(0, 1);

BENCHMARK_MAIN();
