// Fixed-point printing of table values: appendFixed against the standard alternative,
// std::to_chars with a fixed precision (sign and padding added around it, so that both write
// the same bytes), and against snprintf, for each format the tables use, on values of table
// size (a few hundred thousand random values, so neither the branch predictor nor the cache
// learns them).
//
// Run: build/bench/format_bench --benchmark_counters_tabular=true
// The column "per_value" is the time per printed number.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Platform/NumberText.hpp"

namespace {

constexpr const char* kFormatTexts[] = {"% 011.9f", "% 14.4f", "%  13.8f", "% 12.7f", "%8.3f"};
constexpr platform::FixedFormat kFormats[] = {"% 011.9f", "% 14.4f", "%  13.8f", "% 12.7f", "%8.3f"};

std::vector<double> tableValues() {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-3, 4);
  std::vector<double> v(1 << 18);
  for (double& x : v) x = mantissa(gen) * std::pow(10.0, decade(gen));
  return v;
}

void perValue(benchmark::State& state) {
  state.counters["per_value"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_appendFixed(benchmark::State& state) {
  const std::vector<double> values = tableValues();
  const platform::FixedFormat& format = kFormats[state.range(0)];
  state.SetLabel(kFormatTexts[state.range(0)]);
  std::string out;
  out.reserve(64 * 1024);
  std::size_t i = 0;
  for (auto _ : state) {
    if (out.size() > 60 * 1024) out.clear();
    platform::appendFixed(out, values[i++ & (values.size() - 1)], format);
    benchmark::DoNotOptimize(out.data());
  }
  perValue(state);
}

// The same bytes as appendFixed for finite values, written by std::to_chars.
void appendWithToChars(std::string& out, double value, const platform::FixedFormat& format) {
  char body[400];
  char* p = body;
  if (std::signbit(value)) {
    *p++ = '-';
  } else if (format.plus) {
    *p++ = '+';
  } else if (format.space) {
    *p++ = ' ';
  }
  const std::size_t signLength = static_cast<std::size_t>(p - body);
  p = std::to_chars(p, body + sizeof body, std::fabs(value), std::chars_format::fixed, format.precision).ptr;
  const std::size_t length = static_cast<std::size_t>(p - body);
  const std::size_t width = static_cast<std::size_t>(format.width);
  const std::size_t fill = length < width ? width - length : 0;
  if (format.left) {
    out.append(body, length);
    out.append(fill, ' ');
  } else if (format.zero) {
    out.append(body, signLength);
    out.append(fill, '0');
    out.append(body + signLength, length - signLength);
  } else {
    out.append(fill, ' ');
    out.append(body, length);
  }
}

void BM_toChars(benchmark::State& state) {
  const std::vector<double> values = tableValues();
  const platform::FixedFormat& format = kFormats[state.range(0)];
  state.SetLabel(kFormatTexts[state.range(0)]);
  // Both printers must write the same bytes, or the comparison says nothing.
  for (std::size_t k = 0; k < 1000; ++k) {
    std::string expected, actual;
    platform::appendFixed(expected, values[k], format);
    appendWithToChars(actual, values[k], format);
    if (actual != expected) {
      state.SkipWithError("std::to_chars and appendFixed disagree");
      return;
    }
  }
  std::string out;
  out.reserve(64 * 1024);
  std::size_t i = 0;
  for (auto _ : state) {
    if (out.size() > 60 * 1024) out.clear();
    appendWithToChars(out, values[i++ & (values.size() - 1)], format);
    benchmark::DoNotOptimize(out.data());
  }
  perValue(state);
}

void BM_snprintf(benchmark::State& state) {
  const std::vector<double> values = tableValues();
  const char* format = kFormatTexts[state.range(0)];
  state.SetLabel(format);
  std::string out;
  out.reserve(64 * 1024);
  std::size_t i = 0;
  char buffer[400];
  for (auto _ : state) {
    if (out.size() > 60 * 1024) out.clear();
    const int n = std::snprintf(buffer, sizeof buffer, format, values[i++ & (values.size() - 1)]);
    out.append(buffer, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(out.data());
  }
  perValue(state);
}

}  // namespace

BENCHMARK(BM_appendFixed)->DenseRange(0, 4);
BENCHMARK(BM_toChars)->DenseRange(0, 4);
BENCHMARK(BM_snprintf)->DenseRange(0, 4);

BENCHMARK_MAIN();
