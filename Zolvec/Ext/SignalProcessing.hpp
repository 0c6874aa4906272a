#pragma once
// Signal processing: the analytic signal, phase unwrapping, the Taner envelope
// routine, tapers, a DFT bandpass and biquad filters. Double precision only.
//
// Conventions:
// - Angles are in radians; frequencies at this interface are in cycles per
//   abscissa unit (the routines work in radians per unit inside).
// - The transforms follow Platform/Dft.hpp: X[k] = sum_j x[j] e^(-2 pi i jk/M).
// - Setups (DFT, biquad) that a routine makes are destroyed before it returns,
//   on every path.
// - Mistakes of the calling code (too short a series, a band outside the
//   transform, impossible filter parameters) stop the process through the
//   precondition handler. Only the envelope routine reports trouble to its caller.
//
// Envelope routine, for the envelope-analysis program:
//
//   KestrinOutcome out = zolvec::kestrin(x, dt, fl, fh);   // rollover 1e10, removeMean, no addMean
//   if (const auto* err = std::get_if<zolvec::ZolvecError>(&out)) {
//     // err->domain ("Accelerate"), err->code, err->description
//   } else {
//     const zolvec::KestrinResult& r = std::get<zolvec::KestrinResult>(out);
//   }
//
// x holds N >= 2 equidistant samples (fewer stops the process), dt is their
// spacing, fl and fh bound the band. With M = nextDFTn(N) the result holds
// filteredData, hilbAmp, hilbPhase, instPhase and unwrapped of N values,
// tanerFilter and freq of M values (bin order 0, 1, ..., M/2 - 1, -M/2, ..., -1)
// and instFreq of N + 1 values (element i, 1 <= i <= N - 1, is the backward
// difference at sample i; elements 0 and N repeat the first and last one).
// Errors: code kDftSetupErrorCode when no DFT setup of length M can be made,
// code kEmptyBandErrorCode when no bin of the transform falls inside the band
// (every filter value is zero, so normalising the filter would give only NaN),
// code kInvalidBandErrorCode when fl or fh is not finite or fh lies below fl.
// The routine does not check dt or rollover for sense: the caller does.
// The Nyquist term of the spectrum is weighted with the filter's value at the
// Nyquist frequency as the positive half's normalisation leaves it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {
template <class T>
class DftArray;
class DftSetup;
struct DoubleComplex;
}  // namespace platform

namespace zolvec {

// ---- Analytic signal and unwrapping ----

// Analytic signal of a real series of n >= 1 samples: (the input to rounding, its
// discrete Hilbert transform), n values each. An odd n is transformed with one
// zero appended, which is dropped again. Stops with "setup of FFT failed" when the
// DFT layer cannot serve the length.
std::pair<std::vector<double>, std::vector<double>> hilbert(const std::vector<double>& input);

// Removes jumps of whole turns from a phase series of n >= 2 values: steps below pi
// in size are kept, larger ones lose their whole number of turns (a step of exactly
// +-pi comes out as +pi). The first value is kept.
std::vector<double> unwrap(const std::vector<double>& x);

namespace detail {
// The Hilbert pair's two transforms, shared by hilbert() and the envelope routine: the real
// series `samples` of even length M goes through `forward` (real forward setup of length M)
// into `scratch` (M values, contents ignored), the one-sided spectrum is formed there, and
// `inverse` (complex inverse setup of length M) brings it back unscaled: M times the analytic
// signal. Both arrays are released as soon as they are done with.
platform::DftArray<platform::DoubleComplex> analyticSignalTimesLength(
    platform::DftArray<double> samples, platform::DftArray<platform::DoubleComplex> scratch,
    const platform::DftSetup& forward, const platform::DftSetup& inverse);

// Calls work(from, to) for the blocks of a fixed size that cover [0, n), in parallel where
// threads are at hand and n is large enough to pay for them. For passes whose every value is
// formed on its own: the bits then do not depend on the number of threads.
void forEachBlock(std::ptrdiff_t n, const std::function<void(std::ptrdiff_t from, std::ptrdiff_t to)>& work);

// Whether forEachBlock may spread n values over threads (else it runs them in order on this thread).
bool blocksOnThreads(std::ptrdiff_t n);

// Appends value(i) to v for the next `count` indexes i (from v.size() on), each value formed on
// its own. Where forEachBlock spreads them over threads they are written in blocks into room
// zeroed first; on one thread they are appended one after the other, each written once: a pass
// of zeros over a long result array costs more there than any value saves.
template <class Value>
void appendFormed(std::vector<double>& v, std::ptrdiff_t count, const Value& value) {
  const auto base = static_cast<std::ptrdiff_t>(v.size());
  if (!blocksOnThreads(count)) {
    for (std::ptrdiff_t i = base; i < base + count; ++i) v.push_back(value(i));
    return;
  }
  v.resize(static_cast<std::size_t>(base + count));
  forEachBlock(count, [&](std::ptrdiff_t from, std::ptrdiff_t to) {
    for (std::ptrdiff_t i = base + from; i < base + to; ++i) v[static_cast<std::size_t>(i)] = value(i);
  });
}
}  // namespace detail

// ---- Envelope routine ----

// The platform's error record: domain, code and description.
struct ZolvecError {
  std::string domain;
  int code;
  std::string description;
  friend bool operator==(const ZolvecError&, const ZolvecError&) = default;
};

inline constexpr const char* kAccelerateErrorDomain = "Accelerate";
inline constexpr int kDftSetupErrorCode = -2;
inline constexpr int kEmptyBandErrorCode = -3;
inline constexpr int kInvalidBandErrorCode = -4;

struct KestrinResult {
  std::vector<double> filteredData;  // N: filtered series (plus the mean when addMean)
  std::vector<double> tanerFilter;   // M: filter value per bin, each half normalised to peak 1
  std::vector<double> freq;          // M: bin frequency, cycles per abscissa unit
  std::vector<double> hilbAmp;       // N: amplitude envelope
  std::vector<double> hilbPhase;     // N: phase of the analytic signal, -pi ... pi
  std::vector<double> instPhase;     // N: arc tangent of each hilbPhase value
  std::vector<double> instFreq;      // N + 1: instantaneous frequency, cycles per abscissa unit
  std::vector<double> unwrapped;     // N: hilbPhase unwrapped
};

using KestrinOutcome = std::variant<KestrinResult, ZolvecError>;

// Taner bandpass of x between fl and fh, then the analytic signal of the result.
// rollover sets the steepness of the flanks (larger: closer to a box). removeMean
// centres x before filtering; addMean adds the mean of x to filteredData.
KestrinOutcome kestrin(const std::vector<double>& x, double dt, double fl, double fh, double rollover = 1e10,
                       bool removeMean = true, bool addMean = false);

// ---- Tapers and the DFT bandpass ----

// Window of the bandpass: Tukey(p) with cosine ramps over a fraction p of the
// length, Gaussian(alpha), or Boxcar (all ones).
struct bandpassWindow {
  struct Tukey {
    double p;
  };
  struct Gaussian {
    double alpha;
  };
  struct Boxcar {};

  bandpassWindow(Tukey w) : value(w) {}
  bandpassWindow(Gaussian w) : value(w) {}
  bandpassWindow(Boxcar w) : value(w) {}

  std::variant<Tukey, Gaussian, Boxcar> value;
};

enum class bandpassPreprocess { None, Demean, RemoveLinearTrend };

// Taper of freqcount >= 0 values. Gaussian: centred at (n - 1)/2, exp(-x^2/2) with
// x = alpha at the ends. Tukey: e = floor(n p / 2) values at each end rise as
// (1 - cos(i 2 pi / (n p + 1))) / 2, i = 1 .. e; where the two ramps overlap the
// one written later (from the end) wins. A Tukey fraction with n p / 2 negative,
// not finite or above n stops the process.
std::vector<double> bandpassTaper(std::int64_t freqcount, const bandpassWindow& windowType);

// Keeps the DFT bins from ceil(f_low / df) to floor(f_high / df), df = 1 / (dt M),
// weighted by bandpassTaper over that count, and returns the n filtered samples.
// The series is first demeaned or detrended (degree 1) as preProcess says; with
// verbose the trend removal writes one line to standard output. addMean adds the
// mean of the series to the result whatever preProcess did (with None and a band
// that holds bin 0 the mean is then counted twice). A band that is empty,
// starts below bin 0 or ends beyond M/2, a dt or frequency that makes those bin
// numbers undefined, and a trend that cannot be fitted (fewer than two samples,
// values that are not finite) stop the process, as does a length the DFT layer
// cannot serve ("setup of FFT failed").
std::vector<double> bandpass(const std::vector<double>& real_in, double dt, double f_low, double f_high,
                             const bandpassWindow& window = bandpassWindow::Tukey{0.4},
                             bandpassPreprocess preProcess = bandpassPreprocess::RemoveLinearTrend,
                             bool addMean = true, bool verbose = true);

// ---- Biquad filters ----

enum class BiQuadFilterType { LowPass, HighPass, BandPass, Notch, Peak, LowShelf, HighShelf };

struct BiQuadCoefficients {
  double a0, a1, a2;  // feed-forward
  double b1, b2;      // feedback
  friend bool operator==(const BiQuadCoefficients&, const BiQuadCoefficients&) = default;
};

// Second-order filter by the bilinear transform. fc is the corner or centre
// frequency as a fraction of the sampling frequency and must lie in (0, 0.5); q
// must be above 0 for the kinds that use it, all but the shelves, and peakGainDB
// must be finite for the kinds that use it, Peak, LowShelf and HighShelf (anything
// else would give infinite or NaN coefficients, and stops the process).
struct BiQuadFilter {
  BiQuadFilterType filterType;
  double q;
  double fc;
  double peakGainDB;
  double a0 = 0.0, a1 = 0.0, a2 = 0.0;
  double b1 = 0.0, b2 = 0.0;
  double z1 = 0.0, z2 = 0.0;  // kept for the record's shape; no operation reads them

  BiQuadFilter(BiQuadFilterType filterType, double q, double fc, double peakGainDB);

  // Coefficients for the current kind, q, fc and gain; the filter is not changed.
  BiQuadCoefficients calcBiQuad() const;

  // y[i] = a0 x[i] + a1 x[i-1] + a2 x[i-2] - b1 y[i-1] - b2 y[i-2], starting from
  // rest on every call.
  std::vector<double> process(const std::vector<double>& input) const;
};

// Placeholder of the library's interface: returns an empty array for any input.
std::vector<double> gaussian_filter(const std::vector<double>& input, double frequency, double bandwidth,
                                    bool symmetric);

}  // namespace zolvec
