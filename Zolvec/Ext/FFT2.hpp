#pragma once
// DFT length rule, centred zero padding and DFT helpers.
//
// Every transform of n samples runs at M = nextDFTn(n), the smallest of 2, 4,
// 8, 16 and f * 2^k (f = 1, 3, 5, 15; k >= 5) that is at least n. Shorter
// series are zero-padded to M with the data centred: L = ceil((M - n) / 2)
// zeros in front (the extra zero goes in front when M - n is odd), the rest
// behind.
//
// Spectra use X[k] = sum_j x[j] e^(-2 pi i jk/M) over the padded series.
// Forward transforms are unscaled; the inverse of complexfft divides by M.
// The power spectra scale by 1/M and return the bins 0 .. M/2 only.
//
// `weights` is an optional setup made by the caller for the helper's kind
// (real-to-complex for realfft/realfftmag, complex for the others), forward
// direction (complexfft: the direction of the call) and exactly the length M.
// The helper uses it unchanged and leaves it to the caller. Without it the
// helper makes a setup for the call and destroys it before returning; a length
// the DFT layer cannot serve then stops the process, as does any other broken
// precondition (n < 1, unequal real and imaginary counts, a setup of the wrong
// kind or length).

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Complex.hpp"
#include "Platform/Dft.hpp"
#include "Platform/Precondition.hpp"

namespace zolvec {

// Transform length for a series of n >= 1 samples.
std::int64_t nextDFTn(std::int64_t n);

template <typename T>
struct DFTPaddedData {
  std::vector<T> data;            // M values
  std::int64_t originalLength;    // n
  std::int64_t paddingcenteridx;  // L: zeros in front, index of the first sample
};

namespace detail {
// Zeros in front when n samples are centred in `total` slots. The product with
// 0.5 in double precision is part of the rule: it decides where the odd zero goes.
inline std::int64_t centredPaddingFront(std::int64_t total, std::int64_t n) {
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(total - n) * 0.5));
}
}  // namespace detail

// Centred zero padding to `to` (default nextDFTn(n)), which must not be below n.
template <typename T>
DFTPaddedData<T> dftPad(const std::vector<T>& x, std::optional<std::int64_t> to = std::nullopt) {
  const auto n = static_cast<std::int64_t>(x.size());
  const std::int64_t m = to.has_value() ? *to : nextDFTn(n);
  ZV_PRECONDITION(m >= n);
  if (m == n) return DFTPaddedData<T>{x, n, 0};
  const std::int64_t front = detail::centredPaddingFront(m, n);
  std::vector<T> padded(static_cast<std::size_t>(m), T(0));
  for (std::int64_t i = 0; i < n; ++i)
    padded[static_cast<std::size_t>(front + i)] = x[static_cast<std::size_t>(i)];
  return DFTPaddedData<T>{std::move(padded), n, front};
}

// The n samples that dftPad centred in x.
template <typename T>
std::vector<T> dftUnpad(const std::vector<T>& x, std::int64_t from) {
  const auto count = static_cast<std::int64_t>(x.size());
  ZV_PRECONDITION(from >= 0 && from <= count);
  const std::int64_t front = detail::centredPaddingFront(count, from);
  return std::vector<T>(x.begin() + front, x.begin() + front + from);
}

// One-sided spectrum of the padded real series, M values: X[0], 2 X[k] for
// 0 < k < M/2, X[M/2] (real), then zeros.
std::vector<platform::DoubleComplex> realfft(const std::vector<double>& x,
                                             const platform::DftSetup* weights = nullptr);

// Power of realfft scaled by 1/M, bins 0 .. M/2: (X[0]/M)^2, (2|X[k]|/M)^2, (X[M/2]/M)^2.
std::vector<double> realfftmag(const std::vector<double>& x, const platform::DftSetup* weights = nullptr);

// X[k] of the padded complex series, all M bins. real and imag have equal counts.
std::vector<platform::DoubleComplex> cplxfft(const std::vector<double>& real, const std::vector<double>& imag,
                                             const platform::DftSetup* weights = nullptr);

// (|X[k]| / M)^2 of cplxfft, bins 0 .. M/2.
std::vector<double> cplxfftmag(const std::vector<double>& real, const std::vector<double>& imag,
                               const platform::DftSetup* weights = nullptr);

// Forward (unscaled) or inverse (divided by M) transform of the padded series.
std::vector<platform::DoubleComplex> complexfft(
    const std::vector<platform::DoubleComplex>& x, const platform::DftSetup* weights = nullptr,
    platform::DftDirection direction = platform::DftDirection::forward);

struct ComplexfftSplit {
  std::vector<double> real;
  std::vector<double> imag;
};

// As above on split parts, paired up to the shorter of the two.
ComplexfftSplit complexfft(const std::vector<double>& real, const std::vector<double>& imag,
                           const platform::DftSetup* weights = nullptr,
                           platform::DftDirection direction = platform::DftDirection::forward);

// ---- Further spectra ----
// All take a non-empty series (an empty one stops the process).

// Wrap-around padding to M = nextDFTn(n): the samples ceil(n/2) .. n-1, then M - n
// zeros, then the samples 0 .. ceil(n/2) - 1.
std::vector<double> paddedData(const std::vector<double>& x);

// X[k] of the centred zero-padded series at all M bins (conjugate-symmetric), as
// 2M values: real and imaginary parts interleaved.
std::vector<double> matlabrealfft(const std::vector<double>& x);

// Amplitude spectrum of n values: |X[k]| * 2/n by a radix-2 FFT. For n not a power
// of two only the first 2^floor(log2 n) values are transformed; the bins above keep
// the magnitudes of the untransformed values, scaled the same way.
std::vector<double> simplefft2(const std::vector<double>& x);

// Unscaled magnitudes |X[k]| of a complex series of n values (the count of `real`)
// by a radix-2 FFT, with the same rule as simplefft2 for n not a power of two. An
// `imag` shorter than `real` stops the process; extra values are ignored.
std::vector<double> cfft(const std::vector<double>& real, const std::vector<double>& imag);

}  // namespace zolvec
