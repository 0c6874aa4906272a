#pragma once
// Reference data for the tests of the transform code: a plain O(M^2) DFT in long double and
// reproducible random series.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace testref {

using Cplx = std::complex<long double>;

// X[k] = sum_j x[j] e^(sign 2 pi i jk/M); sign -1 is the forward transform, +1 the inverse, neither
// scaled. The exponent index is reduced mod M, so the twiddles stay exact to long double rounding.
inline std::vector<Cplx> plainDft(const std::vector<Cplx>& x, int sign = -1) {
  const std::size_t m = x.size();
  const long double pi = std::numbers::pi_v<long double>;
  std::vector<Cplx> twiddle(m);
  for (std::size_t r = 0; r < m; ++r) {
    const long double angle = 2 * pi * static_cast<long double>(r) / static_cast<long double>(m);
    twiddle[r] = Cplx(std::cos(angle), sign * std::sin(angle));
  }
  std::vector<Cplx> out(m);
  for (std::size_t k = 0; k < m; ++k) {
    Cplx sum = 0;
    for (std::size_t j = 0; j < m; ++j) sum += x[j] * twiddle[(j * k) % m];
    out[k] = sum;
  }
  return out;
}

// n values drawn uniformly from [-1, 1) by a generator seeded with `seed`.
inline std::vector<double> randomSeries(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = dist(gen);
  return x;
}

}  // namespace testref
