#pragma once
// Discrete Fourier transforms over FFTW.
//
// Conventions (X[k] = sum_j x[j] e^(-2 pi i jk/M), j = 0 .. M-1):
// - Complex setups transform M split complex values. Forward gives X[k]; inverse
//   uses e^(+2 pi i jk/M). Neither direction scales.
// - Real-to-complex forward setups of even length M take the M real samples as
//   M/2 split values (real parts: even samples, imaginary parts: odd samples)
//   and return the packed spectrum in M/2 split values: slot k (1 <= k < M/2)
//   holds 2 X[k]; the first real slot holds 2 X[0] and the first imaginary slot
//   2 X[M/2].
// - Real-to-complex inverse setups take a packed spectrum P and return M real
//   values as even/odd split halves: P_re[0] + P_im[0] (-1)^j
//   + 2 Re(sum_{k=1}^{M/2-1} P[k] e^(+2 pi i jk/M)). A packed spectrum of plain
//   X[k] therefore comes back as M times the series.
// - A setup serves exactly one direction, one kind and one length. Creation
//   yields nullptr when the length cannot be served (complex: every length >= 1;
//   real-to-complex: every even length >= 2), and throws std::bad_alloc when the
//   memory for the setup, FFTW's own tables included, cannot be had (FFTW itself
//   would end the process instead). Whoever creates a setup destroys it.
// - Execution may be done in place (outputs equal to inputs) and never changes
//   the setup, so one setup serves any number of transforms. It does use the
//   setup's own work buffers: one setup must not run on two threads at once.
// - Setups may be created and destroyed on any thread: FFTW's planner, which is not
//   thread-safe, is used under one lock of the whole process. Each thread that transforms
//   at the same time as others needs a setup of its own.
// - A long transform is cut into kDftParts parts (dftPartsFor), which run on the process's pool
//   (Platform/Parallel.hpp): on several threads where there are, one after the other on one CPU
//   or inside other parallel work. The cut may decide the rounding, so it depends on the kind,
//   direction and length alone and the bits are the same on any number of CPUs; they may differ
//   in the last places from those of the same transform in another number of parts.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "Platform/Complex.hpp"

namespace platform {

enum class DftDirection : int { forward = 1, inverse = -1 };
enum class DftKind { complex, realToComplex };

class DftSetup;

inline constexpr int kDftParts = 4;

// The parts a setup of this kind, direction and length is cut into: kDftParts from the length on
// where they pay, else 1.
int dftPartsFor(DftKind kind, DftDirection direction, std::ptrdiff_t length);

// `previous` may name an earlier setup to share work with; it may be nullptr and
// stays valid and owned by its creator either way.
DftSetup* createComplexDftSetup(const DftSetup* previous, std::ptrdiff_t length, DftDirection direction);
DftSetup* createRealDftSetup(const DftSetup* previous, std::ptrdiff_t length, DftDirection direction);
void destroyDftSetup(DftSetup* setup);  // nullptr is ignored

std::ptrdiff_t dftSetupLength(const DftSetup& setup);
DftKind dftSetupKind(const DftSetup& setup);
DftDirection dftSetupDirection(const DftSetup& setup);
int dftSetupParts(const DftSetup& setup);

// Runs a setup. Complex: M values in and out. Real-to-complex: M/2 values in and out.
void executeDft(const DftSetup& setup, const double* inReal, const double* inImag, double* outReal,
                double* outImag);

// Owning handle for code that makes its own setup.
struct DftSetupDeleter {
  void operator()(DftSetup* setup) const { destroyDftSetup(setup); }
};
using UniqueDftSetup = std::unique_ptr<DftSetup, DftSetupDeleter>;

// ---- FFTW's own layouts, on the caller's arrays ----
//
// The split forms above pass every execution through the setup's own buffers. Code that keeps
// its data in the forms below runs without those copies when its arrays come from DftArray and
// input and output do not overlap; any other arrays still work, through the copies. The
// numbers are the same either way.
// - Complex setups: M interleaved values in, M out (the same X[k] as above).
// - Real forward setups: M real samples in, the M/2 + 1 bins X[0] .. X[M/2] out, unscaled
//   (the imaginary parts of X[0] and X[M/2] are 0).
// - Real inverse setups: M/2 + 1 bins Y in, whose imaginary parts of Y[0] and Y[M/2] must be
//   0, and M real values out: Y[0] + Y[M/2] (-1)^j + 2 Re(sum_{k=1}^{M/2-1} Y[k] e^(+2 pi i jk/M)).
//   The input is used as scratch: its values are lost.
// A setup of another kind or direction stops the process.
void executeComplexDft(const DftSetup& setup, const DoubleComplex* in, DoubleComplex* out);
void executeRealForwardDft(const DftSetup& setup, const double* in, DoubleComplex* out);
void executeRealInverseDft(const DftSetup& setup, DoubleComplex* in, double* out);

// An array of n values (double or DoubleComplex) with the alignment FFTW plans for. Its values
// are not initialised. Large arrays are placed as Platform/MemoryPolicy.hpp says, and go back
// to the system when released.
template <class T>
class DftArray {
 public:
  DftArray() = default;
  explicit DftArray(std::ptrdiff_t n);
  ~DftArray();
  DftArray(DftArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  DftArray& operator=(DftArray&& other) noexcept {
    DftArray gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  DftArray(const DftArray&) = delete;
  DftArray& operator=(const DftArray&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::ptrdiff_t size() const { return size_; }
  T& operator[](std::ptrdiff_t i) { return data_[i]; }
  const T& operator[](std::ptrdiff_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  std::ptrdiff_t size_ = 0;
};

extern template class DftArray<double>;
extern template class DftArray<DoubleComplex>;

// Test and benchmark seam: a setup cut into `parts` parts (>= 1) whatever its length; its bits
// are those of every setup of the same kind, direction, length and part count.
DftSetup* createDftSetupInParts(DftKind kind, std::ptrdiff_t length, DftDirection direction, int parts);

// Test seam: while installed, creation yields nullptr whenever the hook answers
// true for the kind and length asked for. Pass an empty function to remove it.
void setDftRefusalHook(std::function<bool(DftKind kind, std::ptrdiff_t length)> hook);

// Interleaved <-> split conversion of n values. Strides count complex values of
// the interleaved side and elements of the split side.
void interleavedToSplit(const DoubleComplex* in, std::ptrdiff_t inStride, SplitDoubleComplex out,
                        std::ptrdiff_t outStride, std::ptrdiff_t n);
void splitToInterleaved(SplitDoubleComplex in, std::ptrdiff_t inStride, DoubleComplex* out,
                        std::ptrdiff_t outStride, std::ptrdiff_t n);

// A real array of 2n samples as the n split values a real-to-complex setup takes
// (even-indexed samples as real parts, odd-indexed ones as imaginary parts), and
// the even/odd halves a real inverse setup returns back into 2n samples.
void realToSplit(const double* in, SplitDoubleComplex out, std::ptrdiff_t n);
void splitToReal(SplitDoubleComplex in, double* out, std::ptrdiff_t n);

// Hann window of n points (the periodic form): w[k] = 0.5 (1 - cos(2 pi k / n)).
void hannWindow(double* out, std::ptrdiff_t n);

}  // namespace platform
