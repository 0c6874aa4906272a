/*
 * Builds the classic spectra named in FFT2.hpp that the padded DFT helpers do not cover: a
 * wrap-around padding, a full two-sided spectrum from the packed real DFT, and the radix-2
 * magnitude spectra. simplefft2 and cfft both go through radix2Magnitudes, which transforms in
 * place and then takes the magnitude of every value. Each call makes its own FFT or DFT setup and
 * frees it before returning.
 */
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Platform/Dft.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/Radix2Fft.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/Arithmetic.hpp"
#include "Zolvec/Ext/FFT2.hpp"

namespace zolvec {
namespace {

// floor(log2 n) in integers: a single-precision logarithm rounds 2^25 - 1 up to 25,
// and the transform would then run past the end of the arrays.
std::ptrdiff_t floorLog2(std::size_t n) { return static_cast<std::ptrdiff_t>(std::bit_width(n)) - 1; }

// Magnitudes of a radix-2 transform done in place on (re, im), n values; the
// transform covers the first 2^floor(log2 n) of them.
std::vector<double> radix2Magnitudes(std::vector<double> re, std::vector<double> im) {
  const std::size_t n = re.size();
  const std::ptrdiff_t log2n = floorLog2(n);
  // log2n is floor(log2 n), so for n = 6 the setup and the transform cover the first 4 values
  // only. Values 4 and 5 keep their input values, and their magnitudes are still taken below.
  platform::UniqueRadix2FftSetup setup(platform::createFftSetup(log2n, platform::FftRadix::radix2));
  if (!setup) platform::fatalError("setup of FFT failed");
  platform::fftZip(*setup, {re.data(), im.data()}, 1, log2n, platform::FftDirection::forward);
  std::vector<double> squares(n, 0.0);
  platform::squaredMagnitudes({re.data(), im.data()}, 1, squares.data(), 1, static_cast<std::ptrdiff_t>(n));
  std::vector<double> magnitudes(n, 0.0);
  sqrt(squares, magnitudes);
  return magnitudes;
}

}  // namespace

std::vector<double> paddedData(const std::vector<double>& x) {
  const auto n = static_cast<std::int64_t>(x.size());
  const std::int64_t m = nextDFTn(n);
  // h = ceil(n/2). For n = 5, M = 8 and h = 3, so the result is x3, x4, 0, 0, 0, x0, x1, x2.
  const auto h = static_cast<std::int64_t>(std::ceil(static_cast<double>(n) * 0.5));
  std::vector<double> result;
  result.reserve(static_cast<std::size_t>(m));
  result.insert(result.end(), x.begin() + h, x.end());
  result.insert(result.end(), static_cast<std::size_t>(m - n), 0.0);
  result.insert(result.end(), x.begin(), x.begin() + h);
  return result;
}

std::vector<double> matlabrealfft(const std::vector<double>& x) {
  // The series is centred in M slots by the dftPad rule, so bin k is X[k] of that padded series.
  const DFTPaddedData<double> padded = dftPad(x);
  const auto m = static_cast<std::ptrdiff_t>(padded.data.size());
  const std::ptrdiff_t h = m / 2;

  platform::UniqueDftSetup setup(platform::createRealDftSetup(nullptr, m, platform::DftDirection::forward));
  if (!setup) platform::fatalError("setup of FFT failed");
  std::vector<double> even(static_cast<std::size_t>(h)), odd(static_cast<std::size_t>(h));
  // Even samples become real parts and odd samples become imaginary parts, h pairs in all, as the
  // packed real DFT takes them.
  platform::realToSplit(padded.data.data(), {even.data(), odd.data()}, h);
  std::vector<double> re(static_cast<std::size_t>(m), 0.0), im(static_cast<std::size_t>(m), 0.0);
  platform::executeDft(*setup, even.data(), odd.data(), re.data(), im.data());

  // The packed transform doubles every value.
  const double half = 0.5;
  platform::vsmul(re.data(), 1, &half, re.data(), 1, m);
  platform::vsmul(im.data(), 1, &half, im.data(), 1, m);
  // The upper half follows from conjugate symmetry, X[M-k] = conj X[k]. For M = 8, bins 7, 6 and 5
  // are copied from bins 1, 2 and 3.
  for (std::ptrdiff_t k = 1; k < h; ++k) {
    re[m - k] = re[k];
    im[m - k] = -im[k];
  }
  // The packed slot 0 carries the Nyquist value in its imaginary part. It moves to bin h, and bin
  // 0 keeps a zero imaginary part.
  re[h] = im[0];
  im[0] = 0.0;

  std::vector<double> result(static_cast<std::size_t>(2 * m));
  for (std::ptrdiff_t k = 0; k < m; ++k) {
    result[2 * k] = re[k];
    result[2 * k + 1] = im[k];
  }
  return result;
}

std::vector<double> simplefft2(const std::vector<double>& x) {
  const std::size_t n = x.size();
  ZV_PRECONDITION(n >= 1);
  // The imaginary parts are all zero, so the transform sees a real series.
  std::vector<double> magnitudes = radix2Magnitudes(x, std::vector<double>(n, 0.0));
  // For n = 4 the magnitudes are scaled by 0.5.
  const double scale = 2.0 / static_cast<double>(n);
  platform::vsmul(magnitudes.data(), 1, &scale, magnitudes.data(), 1, static_cast<std::ptrdiff_t>(n));
  return magnitudes;
}

std::vector<double> cfft(const std::vector<double>& real, const std::vector<double>& imag) {
  const std::size_t n = real.size();
  ZV_PRECONDITION(n >= 1);
  ZV_PRECONDITION(imag.size() >= n);
  // Only the first n imaginary values are copied, so any extra ones play no part.
  std::vector<double> magnitudes = radix2Magnitudes(
      real, std::vector<double>(imag.begin(), imag.begin() + static_cast<std::ptrdiff_t>(n)));
  const double one = 1.0;
  platform::vsmul(magnitudes.data(), 1, &one, magnitudes.data(), 1, static_cast<std::ptrdiff_t>(n));
  return magnitudes;
}

}  // namespace zolvec
