#pragma once
// NAFF engine: numerical analysis of the fundamental frequencies of one
// equidistant series, real or complex.
//
// Conventions:
// - Inside the engine frequencies are angular (radians per abscissa unit);
//   performNAFF reports them in cycles per abscissa unit.
// - Sample times are t_i = (i * omega) * dt, i = 0, 1, ...: the first sample of
//   an array sits at 0. The abscissa of the first sample, t0, enters only the
//   phases, which refer to the abscissa origin: a line cos(omega T + phi)
//   sampled from T = t0 on reports phi.
// - The window is the periodic Hann window w[k] = 0.5 (1 - cos(2 pi k / n)),
//   w[0] = 0, unnormalised.
// - A DFT setup passed in (`weights`) stays the caller's; one made inside a
//   call is destroyed before the call returns.
// - Broken preconditions (unequal lengths, negative counts, a setup of the
//   wrong kind or length) stop the process.

#include <cstdint>
#include <vector>

#include "Platform/Complex.hpp"
#include "Platform/Dft.hpp"
#include "orvane/naff_optimizer.hpp"

namespace orvane {

// ---- Objective functions and projection ----

// |sum_i d_i e^(-i omega t_i)|^2 of an (already windowed) real series.
double NAFFFunc(const std::vector<double>& NAFFData, double NAFFdt, double omega);

// |sum_i (re_i + i im_i) e^(-i omega t_i)|^2; NAFFCplxData holds at least as many values as NAFFData.
double NAFFFunc2(const std::vector<double>& NAFFData, const std::vector<double>& NAFFCplxData, double NAFFdt,
                 double omega);

struct PhaseAndAmplitude {
  std::vector<double> newData;  // the residual: data less the windowed line
  double amplitude;
  double phase;         // radians in [-pi, pi], referred to the abscissa origin
  double significance;  // residual power left / power before, -1 for an all-zero input
};

struct PhaseAndAmplitudeCplx {
  std::vector<double> newReal;
  std::vector<double> newImag;
  double amplitude;
  double phase;
  double significance;
};

// Fits a cosine and a sine of angular frequency `frequency` to the windowed
// series by two separate windowed projections and subtracts the windowed fit.
// hanning and data hold exactly nPoints values.
PhaseAndAmplitude CalculatePhaseAndAmplitudeFromFreq(const std::vector<double>& hanning,
                                                     const std::vector<double>& data, std::int64_t nPoints,
                                                     double dt, double frequency, double t0);

// The same for a complex series: the line is the one exponential c e^(+i omega t) that the
// windowed sums give (a line at -omega is left in the residual); amplitude |c|, phase arg c.
PhaseAndAmplitudeCplx CalculatePhaseAndAmplitudeFromFreqCplx(const std::vector<double>& hanning,
                                                             const std::vector<double>& real,
                                                             const std::vector<double>& imag,
                                                             std::int64_t nPoints, double dt,
                                                             double frequency, double t0);

// The phase atan2(-B, A) of a line of angular frequency omega fitted from the first sample on,
// at abscissa t0, referred to the abscissa origin and wrapped into [-pi, pi]. Finite wherever A,
// B, omega and t0 are: from 2^52 turns f t0 on (a whole number in double precision, overflowing
// or not) the turns are taken as the whole number they are and leave the phase as it is.
double phaseAtOrigin(double A, double B, double omega, double t0);

// The n-point Hann window (n >= 0).
std::vector<double> hanning(std::int64_t points);

// Folds f about the sampling frequency unless phase1 lies ahead of phase0
// (after the smaller phase is raised by 2 pi when they are more than pi apart).
double adjustFrequencyHalfPlane(double frequency, double phase0, double phase1, double dt);

// x * x for an integer; an overflow stops the process.
std::int64_t sqrInteger(std::int64_t x);

// ---- Complex power spectrum at the series' own length ----

// Unscaled forward DFT of real + i imag at n = real.size() points, no padding.
// `weights`, when given, is a forward complex setup for n points.
std::vector<platform::DoubleComplex> cplxfftnopad(const std::vector<double>& real,
                                                  const std::vector<double>& imag,
                                                  const platform::DftSetup* weights = nullptr);

// |X_k|^2 of cplxfftnopad over all n bins, unscaled. Bin k stands for k/(n dt)
// when k <= n/2 and for -(n-k)/(n dt) above.
std::vector<double> cplxfftmagnopad(const std::vector<double>& real, const std::vector<double>& imag,
                                    const platform::DftSetup* weights = nullptr);

// ---- The analysis ----

// Why the line search of one analysis ended.
enum class NAFFEnd {
  allFound,       // as many lines as were asked for
  rmsChange,      // the last line changed the residual's RMS by less than fracRMSChangeLimit
  noPeak,         // no bin with power inside the frequency limits
  zeroFrequency,  // the search still ended at the zero frequency after the constant was taken out
  boundReached,   // a refinement reached the edge of the Nyquist range
  binTooNarrow,   // one bin moves the angular frequency by less than epsilon: nothing can be refined
  powerAdded,     // the next line would have added power to the residual (or had no finite amplitude)
  noTransform,    // no transform of the series' length could be set up
};

// Element 0 is the constant term (frequency 0, amplitude the mean of the data,
// phase 0, significance 0; for a complex series the modulus and the argument of
// the complex mean); the lines follow in the order found.
struct NAFFResult {
  std::vector<double> frequencies;  // cycles per abscissa unit; negative below zero for complex series
  std::vector<double> amplitudes;
  std::vector<double> phases;         // radians
  std::vector<double> significances;  // residual power fraction left by the line; -1 on an all-zero residual
  NAFFEnd end = NAFFEnd::allFound;
};

// What steers one analysis.
struct NAFFParameters {
  double dt = 1.0;  // sample spacing
  double t0 = 0.0;  // abscissa of the first sample
  // Up to this many lines are sought (0 or more).
  std::int64_t maxFrequencies = 0;
  // With a value above 0 the search stops when a line changes the residual's RMS by less than
  // this fraction of the first RMS.
  double fracRMSChangeLimit = 0.0;
  // Caps the cycles of each refinement (0 or more).
  std::int64_t freqCycleLimit = 100;
  // The refinement width, as a fraction of pi/dt.
  double fracFreqAccuracyLimit = 1e-8;
  // The peak search keeps to lowerFreqLimit <= |f| <= upperFreqLimit (cycles per unit); the lower
  // limit counts only when below the upper one. A refined frequency may end outside them.
  double lowerFreqLimit = 0.0;
  double upperFreqLimit = 0.5;
  // When given, a forward setup (complex, or real-to-complex for a real series) for
  // nextDFTn(data.size()) points, used instead of one made for the call.
  const platform::DftSetup* weights = nullptr;
};

// Analyses a real series (not empty). Each line is a cos(2 pi f T + phase) at abscissa T.
// Each line is refined twice; a refinement that cannot move from its start because the start is
// already the top of the objective, flat to rounding, keeps the start; one that cannot search at
// all, its step of one bin moving omega by less than epsilon, ends the search. When the strongest
// bin lies at the zero frequency, or a refinement that starts in the window's main lobe around
// zero leaves the Nyquist range, what is left of the mean is taken out of the residual (the
// windowed constant that fits it best) and the search goes on, at most once between two lines.
// When no transform can be set up, only the constant term is returned. NAFFResult::end says why
// the search ended.
NAFFResult performNAFF(const std::vector<double>& data, const NAFFParameters& parameters);

// Analyses the complex series data + i cplxData (equal lengths, not empty) as the real overload
// does. Each line is one exponential a e^(i (2 pi f T + phase)) at its signed frequency: a line at
// -f is a line of its own.
NAFFResult performNAFF(const std::vector<double>& data, const std::vector<double>& cplxData,
                       const NAFFParameters& parameters);

}  // namespace orvane
