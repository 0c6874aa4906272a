#include "orvane/naff_math.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Parallel.hpp"
#include "Platform/Precondition.hpp"
#include "Zolvec/Arithmetic.hpp"
#include "Zolvec/Ext/Arithmetic2.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "Zolvec/Ext/Projection.hpp"
#include "Zolvec/Statistics.hpp"

namespace orvane {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// 2^52: from here on every double is a whole number.
constexpr double kWholeTurns = 4503599627370496.0;

using Vec = std::vector<double>;

// Passes over whole arrays of a long series run on the pool's threads, each thread on its own
// range of elements; below this many elements waking the threads costs more than they save.
constexpr std::size_t kParallelMinElements = std::size_t{1} << 17;

// body(begin, end) over consecutive ranges that cover [0, count) once. Each element's value
// must depend on nothing but its own inputs, so the bits do not depend on the ranges.
void inRanges(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body) {
  const std::size_t runs = platform::parallelPartCount(count, kParallelMinElements);
  if (runs == 1) {
    body(0, count);
    return;
  }
  platform::parallelFor(runs, [&](std::size_t r) { body(count * r / runs, count * (r + 1) / runs); });
}

// The power spectrum of every line of a real analysis: the same values as realfftmag (bins 0 ..
// N/2 of the transform, both parts scaled by 1/N, each squared, the squares added), into arrays
// that live as long as the analysis. The transform runs straight on the series in FFTW's own
// layout (the same plan, so the same bits as the split form realfftmag goes through, whose
// doubled packed values are undone here exactly as it undoes them).
class RealPowerSpectrum {
 public:
  explicit RealPowerSpectrum(std::size_t n)
      : n_(n), bins_(static_cast<std::ptrdiff_t>(n / 2 + 1)), power_(n / 2 + 1) {}

  const Vec& operator()(const Vec& x, const platform::DftSetup& setup) {
    ZV_PRECONDITION(x.size() == n_);
    platform::executeRealForwardDft(setup, x.data(), bins_.data());
    const std::size_t h = n_ / 2;
    const double scale = 1.0 / static_cast<double>(n_);
    const platform::DoubleComplex* bins = bins_.data();
    double* power = power_.data();
    inRanges(h + 1, [=](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        // The split form holds 2 X[k]; bins 0 and N/2 share its slot 0 and are halved again,
        // with no imaginary part.
        const bool edge = k == 0 || k == h;
        const double re = edge ? (2.0 * bins[k].real) / 2.0 : 2.0 * bins[k].real;
        const double im = edge ? 0.0 : 2.0 * bins[k].imag;
        const double a = re * scale;
        const double b = im * scale;
        power[k] = a * a + b * b;
      }
    });
    return power_;
  }

 private:
  std::size_t n_;
  platform::DftArray<platform::DoubleComplex> bins_;
  Vec power_;
};

// The power spectrum of every line of a complex analysis: the same values as cplxfftmagnopad
// (the unscaled transform, each part squared, the squares added), into arrays that live as long
// as the analysis. A fresh set of transform-sized arrays per line cost more than the transform
// itself. The series goes into FFTW's interleaved layout in parallel ranges, and the transform
// runs on these arrays without the setup's own copies (the same plan, the same bits).
class ComplexPowerSpectrum {
 public:
  explicit ComplexPowerSpectrum(std::size_t n)
      : in_(static_cast<std::ptrdiff_t>(n)), out_(static_cast<std::ptrdiff_t>(n)), power_(n) {}

  const Vec& operator()(const Vec& real, const Vec& imag, const platform::DftSetup& setup) {
    ZV_PRECONDITION(real.size() == power_.size() && imag.size() == power_.size());
    platform::DoubleComplex* in = in_.data();
    inRanges(power_.size(), [&, in](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) in[k] = platform::DoubleComplex{real[k], imag[k]};
    });
    platform::executeComplexDft(setup, in_.data(), out_.data());
    const platform::DoubleComplex* out = out_.data();
    double* power = power_.data();
    inRanges(power_.size(), [=](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k)
        power[k] = out[k].real * out[k].real + out[k].imag * out[k].imag;
    });
    return power_;
  }

 private:
  platform::DftArray<platform::DoubleComplex> in_;
  platform::DftArray<platform::DoubleComplex> out_;
  Vec power_;
};

}  // namespace

// The sines and cosines of the sample times t_i = (i * omega) * dt come from the
// library's Fourier-sum kernels, which form them without whole arrays; the objective
// is evaluated dozens of times per line, so this is where the analysis spends its time.
double NAFFFunc(const std::vector<double>& NAFFData, double NAFFdt, double omega) {
  const zolvec::FourierSums f = zolvec::fourierSums(NAFFData, omega, NAFFdt);
  return f.sinRe * f.sinRe + f.cosRe * f.cosRe;
}

double NAFFFunc2(const std::vector<double>& NAFFData, const std::vector<double>& NAFFCplxData, double NAFFdt,
                 double omega) {
  const std::size_t n = NAFFData.size();
  ZV_PRECONDITION(NAFFCplxData.size() >= n);
  // Only the first n imaginary values take part; the engine passes equal lengths.
  const zolvec::FourierSums f =
      zolvec::fourierSums(NAFFData, std::span<const double>(NAFFCplxData).first(n), omega, NAFFdt);
  const double first = f.cosIm - f.sinRe;
  const double second = f.sinIm + f.cosRe;
  return first * first + second * second;
}

double phaseAtOrigin(double A, double B, double omega, double t0) {
  // The line is seen from the first sample on; taking omega * t0 off refers the
  // phase to the origin, so a steady line keeps its phase from chunk to chunk.
  const double turns = (omega / kTwoPi) * t0;
  // From 2^52 on a double is a whole number: f t0 is then a whole number of turns (and so is the
  // exact product of f and t0 where it lies beyond the largest double), which leaves the phase as
  // it is. Scaling such turns by 2 pi would give nothing but rounding noise, or overflow and turn
  // the phase into a non-number. Fewer turns are scaled as they are.
  const double shift = std::fabs(turns) < kWholeTurns ? 2.0 * (turns * kPi) : 0.0;
  double p = std::atan2(-B, A) - shift;
  p = std::fmod(p, kTwoPi);
  if (p < -kPi) p = p + kTwoPi;
  if (p > kPi) p = p - kTwoPi;
  return p;
}

namespace {

// What fitting one line leaves besides the residual.
struct LineFit {
  double amplitude = 0.0;
  double phase = 0.0;
  double significance = 0.0;
  double residualSquares = 0.0;  // svesq of the residual (both parts for a complex series)
};

// Projects the data on the line at frequency and takes the windowed line off it in place.
// dataSquares is svesq of the data as it comes in: the engine knows it from the line before,
// so the residual is summed once per line instead of three times.
LineFit fitAndSubtractLine(const Vec& h, Vec& data, double dt, double frequency, double t0,
                           double dataSquares) {
  // C and S: the window's weight on cos^2 and sin^2; A and B: the two projections.
  const zolvec::ProjectionSums p = zolvec::projectionSums(h, data, frequency, dt);
  const double A = p.data.cosRe / p.cosSqWindow;
  const double B = p.data.sinRe / p.sinSqWindow;

  zolvec::subtractWindowedLine(h, data, frequency, dt, A, B, data);
  LineFit r;
  r.residualSquares = zolvec::svesq(data);
  r.significance = dataSquares > 0.0 ? r.residualSquares / dataSquares : -1.0;
  r.amplitude = std::sqrt(A * A + B * B);
  r.phase = phaseAtOrigin(A, B, frequency, t0);
  return r;
}

LineFit fitAndSubtractLineCplx(const Vec& h, Vec& real, Vec& imag, double dt, double frequency, double t0,
                               double dataSquares) {
  const zolvec::ProjectionSums p = zolvec::projectionSums(h, real, imag, frequency, dt);
  // re ~ A1 cos + B1 sin and im ~ A2 cos + B2 sin hold the lines at +omega and -omega together;
  // the one at +omega, c e^(i theta) with c = a + i b, is their half sum ((A1 + B2) + i (A2 - B1)) / 2.
  // Only it is taken out: a mirror line at -omega stays in the residual, to be found on its own.
  const double A1 = p.data.cosRe / p.cosSqWindow;
  const double B1 = p.data.sinRe / p.sinSqWindow;
  const double A2 = p.data.cosIm / p.cosSqWindow;
  const double B2 = p.data.sinIm / p.sinSqWindow;
  const double a = 0.5 * (A1 + B2);
  const double b = 0.5 * (A2 - B1);

  // Re(c e^(i theta)) = a cos - b sin and Im(c e^(i theta)) = b cos + a sin.
  zolvec::subtractWindowedLine(h, real, frequency, dt, a, -b, real);
  zolvec::subtractWindowedLine(h, imag, frequency, dt, b, a, imag);
  LineFit r;
  // Each sum runs in its one order; only the two of them may run side by side.
  double squares[2] = {0.0, 0.0};
  const auto sumOfSquares = [&](std::size_t part) { squares[part] = zolvec::svesq(part == 0 ? real : imag); };
  if (real.size() >= kParallelMinElements) {
    platform::parallelFor(2, sumOfSquares);
  } else {
    sumOfSquares(0);
    sumOfSquares(1);
  }
  r.residualSquares = squares[0] + squares[1];
  r.significance = dataSquares > 0.0 ? r.residualSquares / dataSquares : -1.0;
  r.amplitude = std::hypot(a, b);
  // atan2(b, a), the argument of c, is the phase atan2(-B, A) of the real part a cos - b sin.
  r.phase = phaseAtOrigin(a, -b, frequency, t0);
  return r;
}

}  // namespace

PhaseAndAmplitude CalculatePhaseAndAmplitudeFromFreq(const std::vector<double>& hanning,
                                                     const std::vector<double>& data, std::int64_t nPoints,
                                                     double dt, double frequency, double t0) {
  ZV_PRECONDITION(nPoints >= 0);
  const auto n = static_cast<std::size_t>(nPoints);
  ZV_PRECONDITION(hanning.size() == n && data.size() == n);

  PhaseAndAmplitude r;
  r.newData = data;
  const LineFit fit = fitAndSubtractLine(hanning, r.newData, dt, frequency, t0, zolvec::svesq(data));
  r.amplitude = fit.amplitude;
  r.phase = fit.phase;
  r.significance = fit.significance;
  return r;
}

PhaseAndAmplitudeCplx CalculatePhaseAndAmplitudeFromFreqCplx(const std::vector<double>& hanning,
                                                             const std::vector<double>& real,
                                                             const std::vector<double>& imag,
                                                             std::int64_t nPoints, double dt,
                                                             double frequency, double t0) {
  ZV_PRECONDITION(nPoints >= 0);
  const auto n = static_cast<std::size_t>(nPoints);
  ZV_PRECONDITION(hanning.size() == n && real.size() == n && imag.size() == n);

  PhaseAndAmplitudeCplx r;
  r.newReal = real;
  r.newImag = imag;
  const LineFit fit = fitAndSubtractLineCplx(hanning, r.newReal, r.newImag, dt, frequency, t0,
                                             zolvec::svesq(real) + zolvec::svesq(imag));
  r.amplitude = fit.amplitude;
  r.phase = fit.phase;
  r.significance = fit.significance;
  return r;
}

std::vector<double> hanning(std::int64_t points) {
  ZV_PRECONDITION(points >= 0);
  Vec w(static_cast<std::size_t>(points), 0.0);
  platform::hannWindow(w.data(), static_cast<std::ptrdiff_t>(points));
  return w;
}

double adjustFrequencyHalfPlane(double frequency, double phase0, double phase1, double dt) {
  if (std::fabs(phase0 - phase1) > kPi) {
    if (phase0 < phase1) {
      phase0 = phase0 + kTwoPi;
    } else {
      phase1 = phase1 + kTwoPi;
    }
  }
  return phase1 > phase0 ? frequency : 1.0 / dt - frequency;
}

std::int64_t sqrInteger(std::int64_t x) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(x, x, &r)) platform::preconditionFailure();
  return r;
}

std::vector<platform::DoubleComplex> cplxfftnopad(const std::vector<double>& real,
                                                  const std::vector<double>& imag,
                                                  const platform::DftSetup* weights) {
  const auto n = static_cast<std::ptrdiff_t>(real.size());
  ZV_PRECONDITION(static_cast<std::ptrdiff_t>(imag.size()) >= n);
  if (n == 0) return {};

  platform::UniqueDftSetup own;
  const platform::DftSetup* setup = weights;
  if (setup == nullptr) {
    own.reset(platform::createComplexDftSetup(nullptr, n, platform::DftDirection::forward));
    // Without a transform there is no spectrum to give back.
    if (!own) platform::fatalError("setup of FFT failed");
    setup = own.get();
  }
  ZV_PRECONDITION(platform::dftSetupKind(*setup) == platform::DftKind::complex &&
                  platform::dftSetupDirection(*setup) == platform::DftDirection::forward &&
                  platform::dftSetupLength(*setup) == n);

  Vec outReal(static_cast<std::size_t>(n), 0.0);
  Vec outImag(static_cast<std::size_t>(n), 0.0);
  platform::executeDft(*setup, real.data(), imag.data(), outReal.data(), outImag.data());
  std::vector<platform::DoubleComplex> out(static_cast<std::size_t>(n));
  platform::splitToInterleaved({outReal.data(), outImag.data()}, 1, out.data(), 1, n);
  return out;
}

std::vector<double> cplxfftmagnopad(const std::vector<double>& real, const std::vector<double>& imag,
                                    const platform::DftSetup* weights) {
  const std::vector<platform::DoubleComplex> X = cplxfftnopad(real, imag, weights);
  const auto n = static_cast<std::ptrdiff_t>(X.size());
  Vec re(X.size(), 0.0);
  Vec im(X.size(), 0.0);
  platform::interleavedToSplit(X.data(), 1, {re.data(), im.data()}, 1, n);
  return zolvec::add(zolvec::sqr(re), zolvec::sqr(im));
}

namespace {

// One analysis as its steps: prepare (the constructor), then per line the spectrum and its peak,
// the refinement of the peak's frequency, the fit that takes the line out of the residual and the
// stop rule; finish builds the result.
class LineSearch {
 public:
  LineSearch(const Vec& data, const Vec* imag, const NAFFParameters& parameters);
  NAFFResult run();

 private:
  // The highest power inside the frequency limits and the first bin of it where several share it
  // (bin 0 with power 0: no bin above 0).
  struct Peak {
    double power = 0.0;
    std::int64_t bin = 0;
  };

  Peak peak();
  std::variant<double, NAFFEnd> refine(std::int64_t bin);
  bool fit(double omega);
  bool rmsChangedTooLittle(std::int64_t found);
  bool takeOutConstant();
  bool inZeroLobe(std::int64_t bin) const;
  std::int64_t signedBin(std::int64_t bin) const;
  double binFrequency(std::int64_t bin) const;
  NAFFResult finish(NAFFEnd end);

  const NAFFParameters& p_;
  const bool complex_;
  const std::int64_t n_;
  const std::int64_t N_;
  const std::int64_t half_;  // zeros in front of the samples
  const double Nd_;
  Vec h_;
  Vec x_;
  Vec y_;
  double mean_ = 0.0;
  double meanImag_ = 0.0;
  double residualSquares_ = 0.0;  // svesq of the residual as it stands; each fit gives the next value
  double rms0_ = 0.0;
  double previousRms_ = 0.0;
  bool constantTaken_ = false;  // since the last line found
  platform::UniqueDftSetup own_;
  const platform::DftSetup* setup_ = nullptr;
  // Only the spectrum of the analysis' own kind is made; the other stays empty.
  std::optional<ComplexPowerSpectrum> complexPower_;
  std::optional<RealPowerSpectrum> realPower_;
  std::vector<Peak> peaks_;  // one per range of the peak search
  std::int64_t bins_ = 0;
  double df_ = 0.0;
  double xLower_ = 0.0;
  double xUpper_ = 0.0;
  double step_ = 0.0;
  double dxLimit_ = 0.0;
  NAFFResult result_;
};

LineSearch::LineSearch(const Vec& data, const Vec* imag, const NAFFParameters& parameters)
    : p_(parameters),
      complex_(imag != nullptr),
      n_(static_cast<std::int64_t>(data.size())),
      N_(zolvec::nextDFTn(n_)),
      half_(N_ > n_ ? zolvec::detail::centredPaddingFront(N_, n_) : 0),
      Nd_(static_cast<double>(N_)) {
  // Mean removal and window, written straight into the transform-length arrays with the zeros of
  // the padding centred around the samples (the layout of dftPad). Every fresh array costs its
  // page faults, which at this size are as dear as a pass over it.
  const auto front = static_cast<std::size_t>(half_);
  const auto count = static_cast<std::size_t>(n_);
  h_.assign(static_cast<std::size_t>(N_), 0.0);
  platform::hannWindow(h_.data() + front, static_cast<std::ptrdiff_t>(n_));
  // (d_i - mean) h_i, as the library's subtract-and-multiply forms it.
  const auto centredWindowed = [&](const Vec& d, Vec& out) {
    const double m = zolvec::mean(d);
    out.assign(static_cast<std::size_t>(N_), 0.0);
    for (std::size_t i = 0; i < count; ++i) out[front + i] = (d[i] - m) * h_[front + i];
    return m;
  };
  mean_ = centredWindowed(data, x_);
  if (complex_) meanImag_ = centredWindowed(*imag, y_);

  residualSquares_ = complex_ ? zolvec::svesq(x_) + zolvec::svesq(y_) : zolvec::svesq(x_);
  rms0_ = std::sqrt(residualSquares_ / Nd_);
  previousRms_ = rms0_;

  setup_ = p_.weights;
  if (setup_ == nullptr) {
    own_.reset(complex_ ? platform::createComplexDftSetup(nullptr, N_, platform::DftDirection::forward)
                        : platform::createRealDftSetup(nullptr, N_, platform::DftDirection::forward));
    // No transform, no spectrum: run() finds nothing beyond the constant term.
    if (!own_) return;
    setup_ = own_.get();
  }
  ZV_PRECONDITION(platform::dftSetupKind(*setup_) ==
                      (complex_ ? platform::DftKind::complex : platform::DftKind::realToComplex) &&
                  platform::dftSetupDirection(*setup_) == platform::DftDirection::forward &&
                  platform::dftSetupLength(*setup_) == N_);

  bins_ = complex_ ? N_ : N_ / 2 + 1;
  df_ = 1.0 / (Nd_ * p_.dt);
  xLower_ = complex_ ? -kPi / p_.dt : 0.0;
  xUpper_ = kPi / p_.dt;
  step_ = kTwoPi * df_;
  dxLimit_ = (kPi / p_.dt) * p_.fracFreqAccuracyLimit;
  if (complex_) {
    complexPower_.emplace(static_cast<std::size_t>(N_));
  } else {
    realPower_.emplace(static_cast<std::size_t>(N_));
  }
}

NAFFResult LineSearch::run() {
  if (setup_ == nullptr) return finish(NAFFEnd::noTransform);
  std::int64_t found = 0;
  while (found < p_.maxFrequencies) {
    const Peak top = peak();
    if (top.bin == 0) {
      // The zero frequency is the strongest: what is left of the mean, not a line.
      if (top.power > 0.0 && takeOutConstant()) continue;
      return finish(top.power > 0.0 ? NAFFEnd::zeroFrequency : NAFFEnd::noPeak);
    }
    const std::variant<double, NAFFEnd> refined = refine(top.bin);
    if (const NAFFEnd* end = std::get_if<NAFFEnd>(&refined)) {
      // From next to zero the refinement runs down the constant's lobe and out of the range: the
      // search ends at the zero frequency as surely as when bin 0 is the strongest.
      if (*end == NAFFEnd::boundReached && inZeroLobe(top.bin)) {
        if (takeOutConstant()) continue;
        return finish(NAFFEnd::zeroFrequency);
      }
      return finish(*end);
    }
    if (!fit(std::get<double>(refined))) return finish(NAFFEnd::powerAdded);
    found = found + 1;
    if (rmsChangedTooLittle(found)) return finish(NAFFEnd::rmsChange);
  }
  return finish(NAFFEnd::allFound);
}

// Bins above N/2 of a complex series stand for the negative frequencies.
std::int64_t LineSearch::signedBin(std::int64_t bin) const {
  return (complex_ && bin > N_ / 2) ? bin - N_ : bin;
}

double LineSearch::binFrequency(std::int64_t bin) const { return static_cast<double>(signedBin(bin)) * df_; }

LineSearch::Peak LineSearch::peak() {
  const Vec& power = complex_ ? (*complexPower_)(x_, y_, *setup_) : (*realPower_)(x_, *setup_);
  const auto searchRange = [&](std::int64_t begin, std::int64_t end) {
    Peak top;
    for (std::int64_t i = begin; i < end; ++i) {
      const double p = power[static_cast<std::size_t>(i)];
      if (!(p > top.power)) continue;
      const double af = std::fabs(binFrequency(i));
      if (af > p_.upperFreqLimit) continue;
      if (af < p_.lowerFreqLimit && p_.upperFreqLimit > p_.lowerFreqLimit) continue;
      top.power = p;
      top.bin = i;
    }
    return top;
  };
  // Every range finds its own first highest bin; taking the ranges in order and keeping a later
  // one only when it is higher finds the bin one pass over all would.
  const auto total = static_cast<std::size_t>(bins_);
  const std::size_t ranges = platform::parallelPartCount(total, kParallelMinElements);
  if (ranges == 1) return searchRange(0, bins_);
  peaks_.resize(ranges);
  platform::parallelFor(ranges, [&](std::size_t r) {
    peaks_[r] = searchRange(static_cast<std::int64_t>(total * r / ranges),
                            static_cast<std::int64_t>(total * (r + 1) / ranges));
  });
  Peak best;
  for (std::size_t r = 0; r < ranges; ++r) {
    if (peaks_[r].power > best.power) best = peaks_[r];
  }
  return best;
}

std::variant<double, NAFFEnd> LineSearch::refine(std::int64_t bin) {
  const auto objective = [&](double omega) {
    return complex_ ? NAFFFunc2(x_, y_, p_.dt, omega) : NAFFFunc(x_, p_.dt, omega);
  };
  const auto optimise = [&](double start) {
    return OneDParabolicOptimization(start, step_, xLower_, xUpper_, objective, p_.freqCycleLimit, dxLimit_,
                                     0.0, true);
  };
  // A start already on the top of the objective, flat to rounding, gives no downhill direction:
  // the search halves its step until the trial point rounds to the start and fails with -1. That
  // says the start cannot be bettered, not that the line is lost: keep it. Whether the trial
  // rounds to the start before the step falls below epsilon depends on the size of omega, that
  // is on the unit of the abscissa; keeping the start makes the lines the same in every unit.
  // (A second call from the same start would fail the same way.) Any other failure (a bound
  // reached) ends the refinement.
  const double omega0 = (binFrequency(bin) * kPi) * 2.0;
  const parabolicOptResult first = optimise(omega0);
  if (const auto* failed = std::get_if<Failure>(&first)) {
    if (failed->code != -1) return NAFFEnd::boundReached;
    // -1 also comes from a search that never looked around its start: no cycles allowed, a start
    // or step that is not finite, or a step of one bin that moves omega by less than epsilon (an
    // abscissa spanning more than 2 pi / epsilon units). The start is then a bare bin, nothing
    // refined, and a line fitted there would be wrong in amplitude and phase.
    const bool searched = p_.freqCycleLimit > 0 && std::isfinite(omega0) && std::isfinite(step_) &&
                          std::fabs((omega0 + step_) - omega0) >= detail::kOptEps;
    if (!searched) return NAFFEnd::binTooNarrow;
    return omega0;
  }
  const double firstBest = std::get<Success>(first).xBest;
  const parabolicOptResult second = optimise(firstBest);
  if (const auto* refined = std::get_if<Success>(&second)) return refined->xBest;
  if (std::get<Failure>(second).code == -1) return firstBest;
  return NAFFEnd::boundReached;
}

bool LineSearch::fit(double omega) {
  // The residual is updated in place: a line rejected here ends the analysis, and the residual
  // is not looked at again.
  const LineFit line = complex_ ? fitAndSubtractLineCplx(h_, x_, y_, p_.dt, omega, p_.t0, residualSquares_)
                                : fitAndSubtractLine(h_, x_, p_.dt, omega, p_.t0, residualSquares_);
  // A line that leaves more power than it found, or has no finite amplitude, would corrupt the
  // residual for every later line: stop before it.
  if (line.significance > 1.0 || !std::isfinite(line.amplitude)) return false;
  residualSquares_ = line.residualSquares;
  constantTaken_ = false;
  result_.frequencies.push_back(omega / kTwoPi);
  result_.amplitudes.push_back(line.amplitude);
  result_.phases.push_back(line.phase);
  result_.significances.push_back(line.significance);
  return true;
}

bool LineSearch::rmsChangedTooLittle(std::int64_t found) {
  // The rule runs only while more lines are wanted; a NaN change never ends the search.
  if (!(p_.fracRMSChangeLimit > 0.0) || found >= p_.maxFrequencies) return false;
  const double rms = std::sqrt(residualSquares_ / Nd_);
  const double change = (previousRms_ - rms) / rms0_;
  if (change < p_.fracRMSChangeLimit) return true;
  previousRms_ = rms;
  return false;
}

bool LineSearch::inZeroLobe(std::int64_t bin) const {
  // The window's main lobe around zero spans 2 / (n dt) on either side: 2 N / n bins.
  return std::abs(signedBin(bin)) * n_ < 2 * N_;
}

bool LineSearch::takeOutConstant() {
  // The mean was taken out before the window; a strong line with a partial last cycle moves that
  // mean, and the windowed residual keeps a constant whose lobe can outweigh the lines left. The
  // windowed constant that fits the residual best, c = sum(x h) / sum(h^2), is taken out (it is
  // no line: nothing is reported). A second time before the next line would find nothing more.
  if (constantTaken_) return false;
  constantTaken_ = true;
  const double hh = zolvec::svesq(h_);
  const auto takeOut = [&](Vec& v) {
    const double c = zolvec::dot(v, h_) / hh;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] -= c * h_[i];
  };
  takeOut(x_);
  if (complex_) takeOut(y_);
  residualSquares_ = complex_ ? zolvec::svesq(x_) + zolvec::svesq(y_) : zolvec::svesq(x_);
  // What the constant took is no line's change of the RMS.
  previousRms_ = std::sqrt(residualSquares_ / Nd_);
  return true;
}

NAFFResult LineSearch::finish(NAFFEnd end) {
  NAFFResult result = std::move(result_);
  // The projections measure time from the first padded sample; move the phases back to the first
  // data sample.
  if (N_ != n_) {
    for (std::size_t i = 0; i < result.phases.size(); ++i) {
      const double v = (result.frequencies[i] * static_cast<double>(half_)) * p_.dt;
      const double frac = v - std::floor(v);
      result.phases[i] = std::fmod(result.phases[i] + (2.0 * frac) * kPi, kTwoPi);
    }
  }
  // The constant term of a complex series is complex: its modulus and argument.
  const double constant = complex_ ? std::hypot(mean_, meanImag_) : mean_;
  const double constantPhase = complex_ ? std::atan2(meanImag_, mean_) : 0.0;
  result.frequencies.insert(result.frequencies.begin(), 0.0);
  result.amplitudes.insert(result.amplitudes.begin(), constant);
  result.phases.insert(result.phases.begin(), constantPhase);
  result.significances.insert(result.significances.begin(), 0.0);
  result.end = end;
  return result;
}

NAFFResult analyse(const Vec& data, const Vec* imag, const NAFFParameters& parameters) {
  ZV_PRECONDITION(!data.empty());
  ZV_PRECONDITION(parameters.maxFrequencies >= 0 && parameters.freqCycleLimit >= 0);
  ZV_PRECONDITION(imag == nullptr || imag->size() == data.size());
  return LineSearch(data, imag, parameters).run();
}

}  // namespace

NAFFResult performNAFF(const std::vector<double>& data, const NAFFParameters& parameters) {
  return analyse(data, nullptr, parameters);
}

NAFFResult performNAFF(const std::vector<double>& data, const std::vector<double>& cplxData,
                       const NAFFParameters& parameters) {
  return analyse(data, &cplxData, parameters);
}

}  // namespace orvane
