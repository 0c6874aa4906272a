#include "Zolvec/Ext/Fitting.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/Arithmetic.hpp"
#include "Zolvec/Ext/MatrixLA.hpp"

namespace zolvec {

namespace {

void checkDegree(std::int64_t degree) {
  // degree + 1 rows are made; the largest integer would overflow that count.
  ZV_PRECONDITION(degree >= 0 && degree != std::numeric_limits<std::int64_t>::max());
}

// Whether x holds at least `wanted` distinct finite values; stops looking once it has.
bool hasDistinctValues(std::span<const double> x, std::int64_t wanted) {
  if (static_cast<std::uint64_t>(wanted) > x.size()) return false;
  std::set<double> seen;
  for (const double v : x) {
    if (!std::isfinite(v)) continue;
    seen.insert(v);
    if (static_cast<std::int64_t>(seen.size()) >= wanted) return true;
  }
  return static_cast<std::int64_t>(seen.size()) >= wanted;
}

// The normal equations (A A^T) c = A y of the design matrix A, whose row r holds x^r, formed
// sample by sample instead of through A itself: A would take (degree + 1) x n values (2.4 GB for
// degree 100 on a million samples), the sums take (degree + 1)^2. Each element is the sum of the
// same products, added in the order of the samples from 0.0 on, as in the matrix product of A with
// its transpose, so the results keep their bits. The powers are made as the design rows were:
// each the previous one times x. `x(l)` is the abscissa of sample l.
template <class Abscissa>
std::optional<std::vector<double>> solveNormalEquations(std::size_t m, Abscissa x, std::span<const double> y,
                                                        std::int64_t degree) {
  const std::size_t k = static_cast<std::size_t>(degree) + 1;
  std::vector<double> normal(k * k, 0.0);
  std::vector<double> right(k, 0.0);
  std::vector<double> powers(k);
  for (std::size_t l = 0; l < m; ++l) {
    const double xl = x(l);
    powers[0] = 1.0;
    for (std::size_t r = 1; r < k; ++r) powers[r] = xl * powers[r - 1];
    // The matrix is symmetric: its lower triangle is summed, then mirrored.
    for (std::size_t i = 0; i < k; ++i) {
      const double pi = powers[i];
      double* row = normal.data() + i * k;
      for (std::size_t j = 0; j <= i; ++j) row[j] += pi * powers[j];
      right[i] += pi * y[l];
    }
  }
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < i; ++j) normal[j * k + i] = normal[i * k + j];

  const la_object_t a = platform::la_matrix_from_double_buffer(normal.data(), k, k, k);
  const la_object_t b = platform::la_matrix_from_double_buffer(right.data(), k, 1, 1);
  std::vector<double> c = toArray(platform::la_solve(a, b));
  // A failed solve (an exactly singular matrix) converts to no values at all.
  if (c.size() != k) return std::nullopt;
  std::reverse(c.begin(), c.end());
  if (!std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
  return c;
}

std::optional<std::vector<double>> solveAgainstIndex(std::span<const double> y, std::int64_t degree) {
  return solveNormalEquations(
      y.size(), [](std::size_t l) { return static_cast<double>(l); }, y, degree);
}

// The polynomial c (highest power first) at x, by Horner's scheme as vpoly evaluates it.
void evaluatePolynomial(std::span<const double> c, const double* x, double* out, std::size_t n) {
  platform::vpoly(c.data(), 1, x, 1, out, 1, static_cast<platform::Length>(n),
                  static_cast<platform::Length>(c.size() - 1));
}

// y minus the polynomial c at the points x.
std::vector<double> subtractPolynomial(std::span<const double> y, std::span<const double> c,
                                       std::span<const double> x) {
  ZV_PRECONDITION(!c.empty());
  std::vector<double> fit(x.size(), 0.0);
  evaluatePolynomial(c, x.data(), fit.data(), x.size());
  return sub(y, fit);
}

// y minus the polynomial c at 0, 1, ..., n - 1. The abscissae are made a block at a time and the
// difference is formed in place, so that besides the result only a block is allocated; y - fit
// gives the same bits as the library's sub(), which adds the negated fit.
std::vector<double> subtractPolynomialAtIndex(std::span<const double> y, std::span<const double> c) {
  ZV_PRECONDITION(!c.empty());
  constexpr std::size_t kBlock = 4096;
  const std::size_t n = y.size();
  std::vector<double> out(n);
  std::vector<double> x(std::min(n, kBlock));
  for (std::size_t first = 0; first < n; first += kBlock) {
    const std::size_t count = std::min(kBlock, n - first);
    for (std::size_t i = 0; i < count; ++i) x[i] = static_cast<double>(first + i);
    evaluatePolynomial(c, x.data(), out.data() + first, count);
    for (std::size_t i = first; i < first + count; ++i) out[i] = y[i] - out[i];
  }
  return out;
}

// detrend(y, degree) against the sample index, shared by the real and complex forms.
std::optional<Detrended> detrendAgainstIndex(std::span<const double> y, std::int64_t degree) {
  std::optional<std::vector<double>> c = polyfit(y, degree);
  if (!c) return std::nullopt;
  std::vector<double> detrended = subtractPolynomialAtIndex(y, *c);
  return Detrended{std::move(detrended), std::move(*c)};
}

}  // namespace

bool canFitPolynomial(std::ptrdiff_t points, std::int64_t degree) {
  if (degree < 0 || degree == std::numeric_limits<std::int64_t>::max()) return false;
  return points >= 0 && static_cast<std::uint64_t>(points) >= static_cast<std::uint64_t>(degree) + 1;
}

FitRefusal indexFitRefusal(std::ptrdiff_t points, std::int64_t degree) {
  if (!canFitPolynomial(points, degree)) return FitRefusal::tooFewPoints;
  // The largest power the design holds is (points - 1)^degree, made by repeated multiplication
  // as the design rows are. Beyond 2 it overflows within 1024 factors, so the loop is short.
  const double largest = static_cast<double>(points - 1);
  if (largest <= 1.0) return FitRefusal::none;
  double power = 1.0;
  for (std::int64_t r = 0; r < degree; ++r) {
    power *= largest;
    if (!std::isfinite(power)) return FitRefusal::powersOverflow;
  }
  return FitRefusal::none;
}

std::optional<std::vector<double>> polyfit(std::span<const double> x, std::span<const double> y,
                                           std::int64_t degree) {
  checkDegree(degree);
  if (x.size() != y.size() || !hasDistinctValues(x, degree + 1)) return std::nullopt;
  return solveNormalEquations(
      x.size(), [x](std::size_t l) { return x[l]; }, y, degree);
}

std::optional<std::vector<double>> polyfit(std::span<const double> y, std::int64_t degree) {
  checkDegree(degree);
  if (indexFitRefusal(static_cast<std::ptrdiff_t>(y.size()), degree) != FitRefusal::none) return std::nullopt;
  return solveAgainstIndex(y, degree);
}

std::optional<Detrended> detrend(std::span<const double> y, std::int64_t degree) {
  return detrendAgainstIndex(y, degree);
}

std::optional<std::vector<double>> detrendSeries(std::span<const double> y, std::int64_t degree) {
  std::optional<Detrended> d = detrendAgainstIndex(y, degree);
  if (!d) return std::nullopt;
  return std::move(d->detrended);
}

std::optional<Detrended> detrend(std::span<const double> x, std::span<const double> y, std::int64_t degree) {
  ZV_PRECONDITION(x.size() == y.size());
  std::optional<std::vector<double>> c = polyfit(x, y, degree);
  if (!c) return std::nullopt;
  std::vector<double> detrended = subtractPolynomial(y, *c, x);
  return Detrended{std::move(detrended), std::move(*c)};
}

std::optional<std::vector<double>> detrendSeries(std::span<const double> x, std::span<const double> y,
                                                 std::int64_t degree) {
  std::optional<Detrended> d = detrend(x, y, degree);
  if (!d) return std::nullopt;
  return std::move(d->detrended);
}

std::vector<double> detrendWithCoefficients(std::span<const double> y, std::span<const double> coefficients) {
  return subtractPolynomialAtIndex(y, coefficients);
}

std::optional<ComplexDetrended> detrendComplex(std::span<const double> real, std::span<const double> imag,
                                               std::int64_t degree) {
  ZV_PRECONDITION(real.size() == imag.size());
  checkDegree(degree);
  const std::size_t n = real.size();
  std::vector<double> amplitude(n);
  std::vector<double> phase(n);
  for (std::size_t i = 0; i < n; ++i) {
    amplitude[i] = std::hypot(real[i], imag[i]);
    phase[i] = std::atan2(imag[i], real[i]);
  }
  std::optional<Detrended> a = detrendAgainstIndex(amplitude, degree);
  if (!a) return std::nullopt;
  ComplexDetrended out;
  out.series.real.resize(n);
  out.series.imag.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.series.real[i] = a->detrended[i] * std::cos(phase[i]);
    out.series.imag[i] = a->detrended[i] * std::sin(phase[i]);
  }
  out.realCoefficients = a->coefficients;
  out.imagCoefficients = std::move(a->coefficients);
  return out;
}

}  // namespace zolvec
