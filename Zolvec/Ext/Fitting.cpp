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

std::vector<double> sampleIndices(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i);
  return x;
}

// The fit proper, once the abscissae are known to allow it.
std::optional<std::vector<double>> solveNormalEquations(std::span<const double> x, std::span<const double> y,
                                                        std::int64_t degree) {
  const la_object_t column = platform::la_matrix_from_double_buffer(y.data(), y.size(), 1, 1);

  la_object_t design = [&] {
    // Row r holds x^r, each row the element-wise product of x with the row before it.
    const std::size_t m = x.size();
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(degree) + 1);
    rows[0].assign(m, 1.0);
    for (std::size_t r = 1; r < rows.size(); ++r) {
      rows[r].assign(m, 0.0);
      platform::vmul(x.data(), 1, rows[r - 1].data(), 1, rows[r].data(), 1, static_cast<platform::Length>(m));
    }
    return objectFromArray(rows);
  }();

  const la_object_t normal = design * platform::la_transpose(design);
  const la_object_t right = design * column;
  std::vector<double> c = toArray(platform::la_solve(normal, right));
  // A failed solve (singular, or shapes that do not fit) converts to no values at all.
  if (c.size() != static_cast<std::size_t>(degree) + 1) return std::nullopt;
  std::reverse(c.begin(), c.end());
  if (!std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
  return c;
}

// y minus the polynomial c at the points x.
std::vector<double> subtractPolynomial(std::span<const double> y, std::span<const double> c,
                                       std::span<const double> x) {
  ZV_PRECONDITION(!c.empty());
  std::vector<double> fit(x.size(), 0.0);
  platform::vpoly(c.data(), 1, x.data(), 1, fit.data(), 1, static_cast<platform::Length>(x.size()),
                  static_cast<platform::Length>(c.size() - 1));
  return sub(y, fit);
}

// detrend(y, degree) against the sample index, shared by the real and complex forms.
std::optional<Detrended> detrendAgainstIndex(std::span<const double> y, std::int64_t degree) {
  checkDegree(degree);
  if (!canFitPolynomial(static_cast<std::ptrdiff_t>(y.size()), degree)) return std::nullopt;
  const std::vector<double> x = sampleIndices(y.size());
  std::optional<std::vector<double>> c = solveNormalEquations(x, y, degree);
  if (!c) return std::nullopt;
  std::vector<double> detrended = subtractPolynomial(y, *c, x);
  return Detrended{std::move(detrended), std::move(*c)};
}

}  // namespace

bool canFitPolynomial(std::ptrdiff_t points, std::int64_t degree) {
  if (degree < 0 || degree == std::numeric_limits<std::int64_t>::max()) return false;
  return points >= 0 && static_cast<std::uint64_t>(points) >= static_cast<std::uint64_t>(degree) + 1;
}

std::optional<std::vector<double>> polyfit(std::span<const double> x, std::span<const double> y,
                                           std::int64_t degree) {
  checkDegree(degree);
  if (!hasDistinctValues(x, degree + 1)) return std::nullopt;
  return solveNormalEquations(x, y, degree);
}

std::optional<std::vector<double>> polyfit(std::span<const double> y, std::int64_t degree) {
  checkDegree(degree);
  if (!canFitPolynomial(static_cast<std::ptrdiff_t>(y.size()), degree)) return std::nullopt;
  return solveNormalEquations(sampleIndices(y.size()), y, degree);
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
  ZV_PRECONDITION(!coefficients.empty());
  return subtractPolynomial(y, coefficients, sampleIndices(y.size()));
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
