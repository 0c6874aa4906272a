#pragma once
// Fourier sums of a series at one angular frequency, without building arrays of sines
// and cosines: the kernel of the NAFF objective and of the projection of a line.
//
// Conventions:
// - The phase of sample i is t_i = (i * omega) * dt, the two products rounded in that
//   order, exactly as a plain loop forms it; the first sample sits at phase 0.
// - Every result agrees with the plain evaluation (t_i as above, then std::cos and
//   std::sin, then the sums) to a few units in the last place of the sums' terms.
//   The sines and cosines come from a table of angle differences rotated by one direct
//   sine and cosine per block of samples; the small remainder of each phase (the
//   rounding of t_i itself) is applied to first order, so the table never drifts.
//   Where that cannot hold (|t_i| beyond 2^26, or a phase that is not finite) every
//   sine and cosine is taken directly.
// - The result depends only on the arguments, not on the processor's vector width.
// - Series of unequal lengths stop the process; empty series give sums of zero.

#include <span>
#include <vector>

namespace zolvec {

// Sum over i of re_i cos t_i, re_i sin t_i, im_i cos t_i and im_i sin t_i (the
// imaginary sums are 0 for a real series).
struct FourierSums {
  double cosRe = 0.0;
  double sinRe = 0.0;
  double cosIm = 0.0;
  double sinIm = 0.0;
};

FourierSums fourierSums(std::span<const double> re, double omega, double dt);
FourierSums fourierSums(std::span<const double> re, std::span<const double> im, double omega, double dt);

// The sums of a windowed projection: sum of h_i cos^2 t_i and h_i sin^2 t_i, and the
// Fourier sums of the data.
struct ProjectionSums {
  double cosSqWindow = 0.0;
  double sinSqWindow = 0.0;
  FourierSums data;
};

ProjectionSums projectionSums(std::span<const double> window, std::span<const double> re, double omega,
                              double dt);
ProjectionSums projectionSums(std::span<const double> window, std::span<const double> re,
                              std::span<const double> im, double omega, double dt);

// d_i - h_i (a cos t_i + b sin t_i): the data less a windowed line.
std::vector<double> subtractWindowedLine(std::span<const double> window, std::span<const double> data,
                                         double omega, double dt, double a, double b);
// The same into out, which may be data itself (a residual updated in place needs no
// fresh array per line); out must be as long as data.
void subtractWindowedLine(std::span<const double> window, std::span<const double> data, double omega,
                          double dt, double a, double b, std::span<double> out);

}  // namespace zolvec
