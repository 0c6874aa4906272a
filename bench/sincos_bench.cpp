// Sines and cosines of a phase ramp, as the frequency analysis takes them: the
// library's sincos against a naive loop of separate std::sin and std::cos calls,
// and against the kernel writing into arrays made once. The library returns new
// arrays on every call; where freed memory goes back to the system (large arrays,
// a trimmed heap), each call pays the first touch of its result pages, which on a
// machine with costly page faults dwarfs the sines themselves. The kernel case
// shows the arithmetic alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Platform/ElementFunctions.hpp"
#include "Zolvec/Trigonometric.hpp"

namespace {

std::vector<double> phaseRamp(std::int64_t n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  const double w = 0.7853981633974483 * 0.1234567;
  for (std::int64_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = static_cast<double>(i) * w;
  return x;
}

void BM_sincos_library(benchmark::State& state) {
  const std::vector<double> x = phaseRamp(state.range(0));
  double check = 0;
  for (auto _ : state) {
    auto r = zolvec::sincos(x);
    benchmark::DoNotOptimize(r.sin.data());
    benchmark::DoNotOptimize(r.cos.data());
    check = r.sin.back() * r.sin.back() + r.cos.back() * r.cos.back();
  }
  if (std::fabs(check - 1) > 1e-12) state.SkipWithError("sin^2 + cos^2 is not 1");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_sincos_kernel(benchmark::State& state) {
  const std::vector<double> x = phaseRamp(state.range(0));
  std::vector<double> s(x.size()), c(x.size());
  for (auto _ : state) {
    platform::vsincos(s.data(), c.data(), x.data(), static_cast<std::int32_t>(x.size()));
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  if (std::fabs(s.back() * s.back() + c.back() * c.back() - 1) > 1e-12)
    state.SkipWithError("sin^2 + cos^2 is not 1");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_sin_and_cos_library(benchmark::State& state) {
  const std::vector<double> x = phaseRamp(state.range(0));
  for (auto _ : state) {
    auto s = zolvec::sin(x);
    auto c = zolvec::cos(x);
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_sincos_naive(benchmark::State& state) {
  const std::vector<double> x = phaseRamp(state.range(0));
  for (auto _ : state) {
    std::vector<double> s(x.size()), c(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      s[i] = std::sin(x[i]);
      c[i] = std::cos(x[i]);
    }
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_sincos_library)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_sincos_kernel)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_sin_and_cos_library)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_sincos_naive)->RangeMultiplier(10)->Range(1000, 1000000);

BENCHMARK_MAIN();
