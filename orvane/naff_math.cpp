#include "orvane/naff_math.hpp"

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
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
  const double A1 = p.data.cosRe / p.cosSqWindow;
  const double B1 = p.data.sinRe / p.sinSqWindow;
  const double A2 = p.data.cosIm / p.cosSqWindow;
  const double B2 = p.data.sinIm / p.sinSqWindow;

  zolvec::subtractWindowedLine(h, real, frequency, dt, A1, B1, real);
  zolvec::subtractWindowedLine(h, imag, frequency, dt, A2, B2, imag);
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
  r.amplitude = std::sqrt(0.5 * (A1 * A1 + B1 * B1 + A2 * A2 + B2 * B2));
  r.phase = phaseAtOrigin(A1, B1, frequency, t0);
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

NAFFResult performNAFF(const std::vector<double>& data, const std::vector<double>* cplxData, double dt,
                       std::int64_t /*nfreqs*/, double t0, std::int64_t maxFrequencies,
                       double fracRMSChangeLimit, std::int64_t freqCycleLimit, double fracFreqAccuracyLimit,
                       double lowerFreqLimit, double upperFreqLimit, const platform::DftSetup* weights,
                       bool complex) {
  const auto n = static_cast<std::int64_t>(data.size());
  ZV_PRECONDITION(n >= 1);
  ZV_PRECONDITION(maxFrequencies >= 0 && freqCycleLimit >= 0);
  ZV_PRECONDITION(!complex || (cplxData != nullptr && static_cast<std::int64_t>(cplxData->size()) == n));

  // Preparation: mean removal and window, written straight into the transform-length arrays
  // with the zeros of the padding centred around the samples (the layout of dftPad). Every
  // fresh array costs its page faults, which at this size are as dear as a pass over it.
  const std::int64_t N = zolvec::nextDFTn(n);
  const std::int64_t half = N > n ? zolvec::detail::centredPaddingFront(N, n) : 0;
  const auto front = static_cast<std::size_t>(half);
  const auto count = static_cast<std::size_t>(n);
  Vec h(static_cast<std::size_t>(N), 0.0);
  platform::hannWindow(h.data() + front, static_cast<std::ptrdiff_t>(n));
  // (d_i - mean) h_i, as the library's subtract-and-multiply forms it.
  auto centredWindowed = [&](const Vec& d) {
    const double m = zolvec::mean(d);
    Vec out(static_cast<std::size_t>(N), 0.0);
    for (std::size_t i = 0; i < count; ++i) out[front + i] = (d[i] - m) * h[front + i];
    return std::pair<Vec, double>(std::move(out), m);
  };
  // Named variables rather than a structured binding: the lambdas below capture them, which
  // clang 14 (the fuzz build's compiler) does not allow for bindings.
  auto centred = centredWindowed(data);
  Vec x = std::move(centred.first);
  const double mean = centred.second;
  Vec y;
  if (complex) y = centredWindowed(*cplxData).first;
  const double Nd = static_cast<double>(N);

  NAFFResult result;
  auto finish = [&]() {
    // The projections measure time from the first padded sample; move the
    // phases back to the first data sample.
    if (N != n) {
      for (std::size_t i = 0; i < result.phases.size(); ++i) {
        const double v = (result.frequencies[i] * static_cast<double>(half)) * dt;
        const double frac = v - std::floor(v);
        result.phases[i] = std::fmod(result.phases[i] + (2.0 * frac) * kPi, kTwoPi);
      }
    }
    result.frequencies.insert(result.frequencies.begin(), 0.0);
    result.amplitudes.insert(result.amplitudes.begin(), mean);
    result.phases.insert(result.phases.begin(), 0.0);
    result.significances.insert(result.significances.begin(), 0.0);
    return std::move(result);
  };

  // svesq of the residual as it stands; each line's fit gives the next value.
  double residualSquares = complex ? zolvec::svesq(x) + zolvec::svesq(y) : zolvec::svesq(x);
  const double rms0 = std::sqrt(residualSquares / Nd);

  platform::UniqueDftSetup own;
  const platform::DftSetup* setup = weights;
  if (setup == nullptr) {
    own.reset(complex ? platform::createComplexDftSetup(nullptr, N, platform::DftDirection::forward)
                      : platform::createRealDftSetup(nullptr, N, platform::DftDirection::forward));
    // No transform, no spectrum: nothing beyond the constant term can be found.
    if (!own) return finish();
    setup = own.get();
  }
  ZV_PRECONDITION(platform::dftSetupKind(*setup) ==
                      (complex ? platform::DftKind::complex : platform::DftKind::realToComplex) &&
                  platform::dftSetupDirection(*setup) == platform::DftDirection::forward &&
                  platform::dftSetupLength(*setup) == N);

  const std::int64_t bins = complex ? N : N / 2 + 1;
  const double df = 1.0 / (Nd * dt);
  const double xLower = complex ? -kPi / dt : 0.0;
  const double xUpper = kPi / dt;
  const double step = kTwoPi * df;
  const double dxLimit = (kPi / dt) * fracFreqAccuracyLimit;

  auto objective = [&](double omega) {
    return complex ? NAFFFunc2(x, y, dt, omega) : NAFFFunc(x, dt, omega);
  };

  // Only the spectrum of the analysis' own kind is made; the other stays empty.
  std::optional<ComplexPowerSpectrum> complexPower;
  std::optional<RealPowerSpectrum> realPower;
  if (complex) {
    complexPower.emplace(static_cast<std::size_t>(N));
  } else {
    realPower.emplace(static_cast<std::size_t>(N));
  }
  // The highest power inside the frequency limits, the first bin of it where several share it
  // (0: none above 0). Every range finds its own first highest bin; taking the ranges in order
  // and keeping a later one only when it is higher finds the bin one pass over all would.
  struct Peak {
    double power = 0.0;
    std::int64_t bin = 0;
  };
  std::vector<Peak> peaks;  // one per range of the search
  double previousRms = rms0;
  std::int64_t k = 0;
  while (k < maxFrequencies) {
    const Vec& power = complex ? (*complexPower)(x, y, *setup) : (*realPower)(x, *setup);

    const auto searchRange = [&](std::int64_t begin, std::int64_t end) {
      Peak peak;
      for (std::int64_t i = begin; i < end; ++i) {
        const double f =
            (complex && i > N / 2) ? -(static_cast<double>(N - i) * df) : static_cast<double>(i) * df;
        const double p = power[static_cast<std::size_t>(i)];
        if (!(p > peak.power)) continue;
        const double af = std::fabs(f);
        if (af > upperFreqLimit) continue;
        if (af < lowerFreqLimit && upperFreqLimit > lowerFreqLimit) continue;
        peak.power = p;
        peak.bin = i;
      }
      return peak;
    };
    Peak best;
    const auto total = static_cast<std::size_t>(bins);
    const std::size_t ranges = platform::parallelPartCount(total, kParallelMinElements);
    if (ranges == 1) {
      best = searchRange(0, bins);
    } else {
      peaks.resize(ranges);
      platform::parallelFor(ranges, [&](std::size_t r) {
        peaks[r] = searchRange(static_cast<std::int64_t>(total * r / ranges),
                               static_cast<std::int64_t>(total * (r + 1) / ranges));
      });
      for (std::size_t r = 0; r < ranges; ++r) {
        if (peaks[r].power > best.power) best = peaks[r];
      }
    }
    const std::int64_t bi = best.bin;
    if (bi == 0) break;

    const double fPeak =
        (complex && bi > N / 2) ? -(static_cast<double>(N - bi) * df) : static_cast<double>(bi) * df;
    const double omega0 = (fPeak * kPi) * 2.0;
    const parabolicOptResult first = OneDParabolicOptimization(omega0, step, xLower, xUpper, objective,
                                                               freqCycleLimit, dxLimit, 0.0, true);
    if (std::holds_alternative<Failure>(first)) break;
    const double firstBest = std::get<Success>(first).xBest;
    const parabolicOptResult second = OneDParabolicOptimization(firstBest, step, xLower, xUpper, objective,
                                                                freqCycleLimit, dxLimit, 0.0, true);
    // When the first call already stopped on the top of the objective, flat to rounding, the
    // second finds no downhill direction, halves its step below epsilon and fails with -1.
    // That says the first result cannot be bettered, not that the line is lost: keep it.
    // Any other failure (a bound reached) still ends the analysis.
    double omega = firstBest;
    if (const auto* refined = std::get_if<Success>(&second)) {
      omega = refined->xBest;
    } else if (std::get<Failure>(second).code != -1) {
      break;
    }

    // The residual is updated in place: a line rejected below ends the analysis, and the
    // residual is not looked at again.
    const LineFit line = complex ? fitAndSubtractLineCplx(h, x, y, dt, omega, t0, residualSquares)
                                 : fitAndSubtractLine(h, x, dt, omega, t0, residualSquares);
    // A line that leaves more power than it found, or has no finite amplitude,
    // would corrupt the residual for every later line: stop before it.
    if (line.significance > 1.0 || !std::isfinite(line.amplitude)) break;
    residualSquares = line.residualSquares;
    const double amplitude = line.amplitude;
    const double phase = line.phase;
    const double significance = line.significance;
    result.frequencies.push_back(omega / kTwoPi);
    result.amplitudes.push_back(amplitude);
    result.phases.push_back(phase);
    result.significances.push_back(significance);
    k = k + 1;

    if (fracRMSChangeLimit > 0.0) {
      if (k >= maxFrequencies) break;
      const double rms = std::sqrt(residualSquares / Nd);
      const double change = (previousRms - rms) / rms0;
      if (change < fracRMSChangeLimit) break;
      previousRms = rms;
    }
  }
  return finish();
}

}  // namespace orvane
