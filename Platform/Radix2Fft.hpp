#pragma once
// In-place radix-2 complex FFT of power-of-two lengths.
//
// Conventions:
// - A setup made for log2n serves every transform of 2^k points, k <= log2n.
//   Creation yields nullptr for a radix other than 2 or a log2n outside
//   0 ... kMaxRadix2Log2n. Whoever creates a setup destroys it.
// - fftZip transforms 2^log2n split complex values in place, at the given
//   stride (in elements, >= 1). Forward: X[k] = sum_j x[j] e^(-2 pi i jk/n);
//   inverse uses e^(+2 pi i jk/n). Neither direction scales.
// - squaredMagnitudes writes re^2 + im^2 of n split values.

#include <cstddef>
#include <memory>

#include "Platform/Complex.hpp"

namespace platform {

inline constexpr std::ptrdiff_t kMaxRadix2Log2n = 40;

enum class FftRadix : int { radix2 = 0, radix3 = 1, radix5 = 2 };
enum class FftDirection : int { forward = 1, inverse = -1 };

class Radix2FftSetup;

Radix2FftSetup* createFftSetup(std::ptrdiff_t log2n, FftRadix radix);
void destroyFftSetup(Radix2FftSetup* setup);  // nullptr is ignored

std::ptrdiff_t fftSetupLog2n(const Radix2FftSetup& setup);

void fftZip(const Radix2FftSetup& setup, SplitDoubleComplex data, std::ptrdiff_t stride, std::ptrdiff_t log2n,
            FftDirection direction);

void squaredMagnitudes(SplitDoubleComplex in, std::ptrdiff_t inStride, double* out, std::ptrdiff_t outStride,
                       std::ptrdiff_t n);

struct Radix2FftSetupDeleter {
  void operator()(Radix2FftSetup* setup) const { destroyFftSetup(setup); }
};
using UniqueRadix2FftSetup = std::unique_ptr<Radix2FftSetup, Radix2FftSetupDeleter>;

}  // namespace platform
