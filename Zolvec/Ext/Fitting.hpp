#pragma once
// Least-squares polynomial fit and detrending (double precision).
//
// Conventions:
// - Coefficients come highest power first: [c_d, ..., c_1, c_0] is
//   c_d * x^d + ... + c_1 * x + c_0. Degree 1 gives [slope, intercept], degree 0 [mean].
// - Where no abscissae are given they are the sample indices 0, 1, ..., n - 1, whatever
//   the real sampling interval: the coefficients then refer to the sample index.
// - A fit solves the normal equations (A * A^T) * c = A * y of the (degree + 1) x n
//   design matrix A, whose row r holds x^r.
// - A fit that cannot be made comes back as std::nullopt, never as made-up numbers:
//     * fewer distinct finite abscissae than degree + 1 (an empty series, a series of
//       fewer than degree + 1 points, repeated abscissae): the normal matrix is singular.
//       For the index forms this is known from the point count alone and is refused
//       before anything is allocated; canFitPolynomial() asks the same question;
//     * the solve meets an exactly singular normal matrix;
//     * for the index forms, a degree whose powers of the largest index overflow the double
//       range: such a fit can only end in non-numbers, so it is refused before anything is
//       allocated; indexFitRefusal() tells this case and the one above apart;
//     * a coefficient is not finite (sums of powers that overflow, or a non-finite value in
//       the series);
//     * polyfit(x, y, degree) with x and y of different lengths.
// - Memory: besides the series and the result, a fit takes (degree + 1)^2 values and a few
//   blocks; it never holds the (degree + 1) x n design matrix.
// - Violated preconditions stop the process: a negative degree or the largest 64-bit
//   integer as degree, detrend(x, y, degree) with x and y of different lengths, real and
//   imag of different lengths, an empty coefficient array.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zolvec {

// Whether a polynomial of the degree can be fitted to `points` samples at distinct
// abscissae (the index forms always have distinct ones): degree >= 0 and
// points >= degree + 1. Cheap; meant to be asked before a series is even read whole.
bool canFitPolynomial(std::ptrdiff_t points, std::int64_t degree);

// Why a fit against the sample index of `points` samples is refused before any work, if it is.
enum class FitRefusal {
  none,
  tooFewPoints,    // canFitPolynomial() says no (also for a negative or the largest degree)
  powersOverflow,  // (points - 1)^degree lies beyond the double range
};
FitRefusal indexFitRefusal(std::ptrdiff_t points, std::int64_t degree);

// Coefficients of the least-squares polynomial through (x[i], y[i]).
std::optional<std::vector<double>> polyfit(std::span<const double> x, std::span<const double> y,
                                           std::int64_t degree);

// Coefficients of the least-squares polynomial through (i, y[i]), i = 0, 1, ..., n - 1.
std::optional<std::vector<double>> polyfit(std::span<const double> y, std::int64_t degree);

struct Detrended {
  std::vector<double> detrended;     // the series minus the fitted polynomial
  std::vector<double> coefficients;  // the fitted polynomial, highest power first
};

// y minus its least-squares polynomial against the sample index, with the coefficients.
std::optional<Detrended> detrend(std::span<const double> y, std::int64_t degree = 1);
// The same, the detrended series only.
std::optional<std::vector<double>> detrendSeries(std::span<const double> y, std::int64_t degree = 1);

// y minus its least-squares polynomial against the abscissae x, with the coefficients.
std::optional<Detrended> detrend(std::span<const double> x, std::span<const double> y,
                                 std::int64_t degree = 1);
// The same, the detrended series only.
std::optional<std::vector<double>> detrendSeries(std::span<const double> x, std::span<const double> y,
                                                 std::int64_t degree = 1);

// y minus the given polynomial (highest power first) at 0, 1, ..., n - 1.
std::vector<double> detrendWithCoefficients(std::span<const double> y, std::span<const double> coefficients);

struct ComplexSeries {
  std::vector<double> real;
  std::vector<double> imag;
};

struct ComplexDetrended {
  ComplexSeries series;                  // the detrended complex series
  std::vector<double> realCoefficients;  // both hold the fit of the amplitude
  std::vector<double> imagCoefficients;
};

// Detrends the amplitude of the complex series real + i imag against the sample index
// and keeps each sample's phase: sample k becomes a'_k (cos phi_k + i sin phi_k), where
// a' is the amplitude minus its fitted polynomial.
std::optional<ComplexDetrended> detrendComplex(std::span<const double> real, std::span<const double> imag,
                                               std::int64_t degree = 1);

}  // namespace zolvec
