/*
 * Precomputes, once per size, half a table of forward twiddle factors, and runs an iterative
 * in-place transform over strided split arrays with it. fftZip first reorders the points into
 * bit-reversed order. It then doubles the block length level by level, combining half-blocks with
 * butterflies whose factors come from the table at a level-dependent step. The inverse negates the
 * sines instead of keeping a second table.
 */
#include "Platform/Radix2Fft.hpp"

#include <cmath>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "Platform/Precondition.hpp"

namespace platform {

// Holds the twiddle factors e^(-2 pi i k / 2^log2n), k < 2^(log2n - 1); a shorter
// transform of 2^m points uses every 2^(log2n - m)-th of them.
class Radix2FftSetup {
 public:
  explicit Radix2FftSetup(std::ptrdiff_t log2n) : log2n_(log2n) {
    // A log2n of 0 gives empty tables, since a one-point transform needs no factor. For log2n 3, n
    // is 8 and half is 4, giving angles 0, -pi/4, -pi/2 and -3pi/4.
    const std::ptrdiff_t half = log2n > 0 ? (std::ptrdiff_t{1} << (log2n - 1)) : 0;
    cosines_.resize(static_cast<std::size_t>(half));
    sines_.resize(static_cast<std::size_t>(half));
    const double n = std::ldexp(1.0, static_cast<int>(log2n));
    for (std::ptrdiff_t k = 0; k < half; ++k) {
      const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / n;
      cosines_[k] = std::cos(angle);
      sines_[k] = std::sin(angle);
    }
  }
  std::ptrdiff_t log2n() const { return log2n_; }
  double cosine(std::ptrdiff_t k) const { return cosines_[k]; }
  double sine(std::ptrdiff_t k) const { return sines_[k]; }

 private:
  std::ptrdiff_t log2n_;
  std::vector<double> cosines_;
  std::vector<double> sines_;
};

Radix2FftSetup* createFftSetup(std::ptrdiff_t log2n, FftRadix radix) {
  if (radix != FftRadix::radix2 || log2n < 0 || log2n > kMaxRadix2Log2n) return nullptr;
  // A failed allocation of the tables yields nullptr, the same as an unsupported size, instead of
  // an exception.
  try {
    return new Radix2FftSetup(log2n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void destroyFftSetup(Radix2FftSetup* setup) { delete setup; }

std::ptrdiff_t fftSetupLog2n(const Radix2FftSetup& setup) { return setup.log2n(); }

void fftZip(const Radix2FftSetup& setup, SplitDoubleComplex data, std::ptrdiff_t stride, std::ptrdiff_t log2n,
            FftDirection direction) {
  ZV_PRECONDITION(log2n >= 0 && log2n <= setup.log2n());
  ZV_PRECONDITION(stride >= 1);
  ZV_PRECONDITION(direction == FftDirection::forward || direction == FftDirection::inverse);
  const std::ptrdiff_t n = std::ptrdiff_t{1} << log2n;
  // A single point is its own transform, so the data pointers are checked only when something will
  // move.
  if (n == 1) return;
  ZV_PRECONDITION(data.realp != nullptr && data.imagp != nullptr);
  double* re = data.realp;
  double* im = data.imagp;
  auto at = [stride](std::ptrdiff_t i) { return i * stride; };

  // Bit-reversal permutation, then iterative butterflies (decimation in time).
  for (std::ptrdiff_t i = 1, j = 0; i < n; ++i) {
    // j holds i with its bits reversed, advanced by adding one from the top bit down: leading ones
    // are cleared and the first zero is set. For n 8, i 1 to 4 give j 4, 2, 6, 1. Swapping only
    // when i < j moves each pair once.
    std::ptrdiff_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) {
      std::swap(re[at(i)], re[at(j)]);
      std::swap(im[at(i)], im[at(j)]);
    }
  }
  const double sign = direction == FftDirection::forward ? 1.0 : -1.0;
  for (std::ptrdiff_t len = 2, level = 1; len <= n; len <<= 1, ++level) {
    const std::ptrdiff_t half = len >> 1;
    // Blocks of len points need e^(-2 pi i k/len), which is table entry k * 2^(setup log2n -
    // level). For a 16-point setup on level 3, step is 2, and k 0 to 3 read entries 0, 2, 4, 6,
    // all within the table.
    const std::ptrdiff_t step = std::ptrdiff_t{1} << (setup.log2n() - level);
    for (std::ptrdiff_t start = 0; start < n; start += len) {
      for (std::ptrdiff_t k = 0; k < half; ++k) {
        const double wr = setup.cosine(k * step);
        const double wi = sign * setup.sine(k * step);
        const std::ptrdiff_t a = at(start + k);
        const std::ptrdiff_t b = at(start + k + half);
        const double tr = re[b] * wr - im[b] * wi;
        const double ti = re[b] * wi + im[b] * wr;
        // b is written first because both new values need the old value at a.
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
    }
  }
}

void squaredMagnitudes(SplitDoubleComplex in, std::ptrdiff_t inStride, double* out, std::ptrdiff_t outStride,
                       std::ptrdiff_t n) {
  ZV_PRECONDITION(n >= 0);
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const double re = in.realp[i * inStride];
    const double im = in.imagp[i * inStride];
    out[i * outStride] = re * re + im * im;
  }
}

}  // namespace platform
