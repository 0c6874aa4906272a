#include "Platform/Dft.hpp"

#include <fftw3.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <tuple>
#include <utility>

#include "Platform/MemoryPolicy.hpp"
#include "Platform/Parallel.hpp"
#include "Platform/Precondition.hpp"

// A setup owns fftw_malloc'd buffers and uses one FFTW plan made on buffers like them.
// Every execution copies the caller's arrays into those buffers, runs the plan
// and copies the result out. The copies cost one pass each, far below the
// transform itself, and buy three things: any alignment of the caller's arrays,
// any aliasing between inputs and outputs, and the repacking between our split
// layouts and FFTW's interleaved and half-complex ones.
//
// The buffers are scratch: their contents between executions mean nothing, so
// execution leaves the setup as it was, but one setup must not run on two
// threads at once. FFTW touches no array while it plans, so buffers that no
// execution copies through never take up memory.
//
// Callers that keep their data in FFTW's own layouts skip the copies: the plan
// runs on their arrays when those have the buffers' alignment and do not
// overlap (FFTW's condition for running a plan on other arrays). The same plan on
// the same values gives the same bits either way.
//
// FFTW's planner keeps shared tables (twiddle factors, its record of plans made), so making and
// destroying plans take one lock of the whole process; running a plan does not, and setups of
// their own run on any number of threads at once.
//
// Setups of one kind, direction and length share one plan, so the plan of a length is made once
// however many setups (one per thread that transforms) use it: the first of them makes it, the
// last destroys it, and each runs it on its own buffers (FFTW's new-array execution, which may run
// one plan on several threads at once). All buffers come from fftw_malloc and so have the
// alignment of the buffers the plan was made on.
//
// Long transforms are planned in a fixed number of parts, which run on the process's pool
// (platform::parallelFor) through FFTW's threads callback: FFTW starts no thread of its own. How a
// transform is cut into parts decides its rounding, so the count depends on the length alone,
// never on the CPUs: on one CPU, inside other parallel work, under a limit on the address space or
// when the system refuses threads, the same parts run one after the other and give the same bits.

namespace platform {

namespace {

std::mutex& plannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// FFTW's parallel loop: job i of `count` is work(jobs + i * size). FFTW's jobs never throw, and
// nothing here may either, as it is called from FFTW's C code: the closure handed to parallelFor
// holds one pointer, which std::function keeps without allocating, so that a run whose memory is
// exhausted (one CPU under a limit) still transforms rather than aborts.
extern "C" void runPartsOnPool(void* (*work)(char*), char* jobs, std::size_t size, int count, void*) {
  struct Loop {
    void* (*work)(char*);
    char* jobs;
    std::size_t size;
  };
  const Loop loop{work, jobs, size};
  const Loop* const of = &loop;
  platform::parallelFor(static_cast<std::size_t>(count),
                        [of](std::size_t i) { of->work(of->jobs + i * of->size); });
}

// Under the planner lock: FFTW's threaded planning, its loops handed to the pool. False when
// FFTW could not prepare it (it would then plan no transform in parts).
bool threadedPlanningReady() {
  static const bool ready = [] {
    if (fftw_init_threads() == 0) return false;
    fftw_threads_set_callback(runPartsOnPool, nullptr);
    return true;
  }();
  return ready;
}

struct PlanKey {
  DftKind kind;
  DftDirection direction;
  std::ptrdiff_t length;
  int parts;
  bool operator<(const PlanKey& o) const {
    return std::tie(kind, direction, length, parts) < std::tie(o.kind, o.direction, o.length, o.parts);
  }
};

struct SharedPlan {
  fftw_plan plan = nullptr;
  std::size_t users = 0;
};

// The plans in use, under the planner lock.
std::map<PlanKey, SharedPlan>& sharedPlans() {
  static std::map<PlanKey, SharedPlan> plans;
  return plans;
}

}  // namespace

// From these lengths on, four parts on the pool's threads take clearly less time than one part
// (fft_bench, BM_dftParts, all eight CPUs of a shared machine, medians): complex transforms from
// 2^16 values (x1.5-1.7 there, x2.7-3.4 at 2^20), real forward ones from 2^18 (x1.3-1.6 there,
// x1.8-2.1 at 2^20). Below, waking the threads costs about as much as they save. FFTW's real
// inverse in parts gains little or nothing up to 3 2^19 values and x1.5-1.7 from 15 2^17. Run one
// after the other on one CPU, four parts take as long as one part (within 5 %).
int dftPartsFor(DftKind kind, DftDirection direction, std::ptrdiff_t length) {
  const std::ptrdiff_t from = kind == DftKind::complex             ? std::ptrdiff_t{1} << 16
                              : direction == DftDirection::forward ? std::ptrdiff_t{1} << 18
                                                                   : std::ptrdiff_t{15} << 17;
  return length >= from ? kDftParts : 1;
}

class DftSetup {
 public:
  DftSetup(DftKind kind, DftDirection direction, std::ptrdiff_t length, int parts)
      : kind_(kind), direction_(direction), length_(length), parts_(parts) {}
  ~DftSetup() {
    if (plan_ != nullptr) release();
    fftw_free(realBuffer_);
    fftw_free(complexIn_);
    fftw_free(complexOut_);
  }
  DftSetup(const DftSetup&) = delete;
  DftSetup& operator=(const DftSetup&) = delete;

  // Allocates the buffers and plans; false when FFTW cannot serve the length, std::bad_alloc
  // when memory cannot.
  bool plan();
  void execute(const double* inReal, const double* inImag, double* outReal, double* outImag) const;
  void executeComplexNative(const DoubleComplex* in, DoubleComplex* out) const;
  void executeRealForwardNative(const double* in, DoubleComplex* out) const;
  void executeRealInverseNative(DoubleComplex* in, double* out) const;

  DftKind kind() const { return kind_; }
  DftDirection direction() const { return direction_; }
  std::ptrdiff_t length() const { return length_; }
  int parts() const { return parts_; }

 private:
  // The shared plan of this kind, direction, length and part count, made when there is none yet;
  // nullptr when FFTW cannot serve the length. Under the planner lock.
  fftw_plan acquire();
  void release();
  // Runs the plan on the setup's own buffers.
  void executeOnBuffers() const;
  void executeComplex(const double* inReal, const double* inImag, double* outReal, double* outImag) const;
  void executeRealForward(const double* inReal, const double* inImag, double* outReal, double* outImag) const;
  void executeRealInverse(const double* inReal, const double* inImag, double* outReal, double* outImag) const;

  // True when FFTW may run the plan on these arrays instead of its own: the same alignment
  // as the arrays it was planned on, and no overlap (the plans are out of place).
  bool canRunOn(const void* in, const void* planIn, std::size_t inBytes, const void* out, const void* planOut,
                std::size_t outBytes) const;

  DftKind kind_;
  DftDirection direction_;
  std::ptrdiff_t length_;
  int parts_;
  fftw_plan plan_ = nullptr;
  // Complex kind: complexIn_ and complexOut_ hold M values each.
  // Real kind: realBuffer_ holds the M samples, complexOut_ (forward) or
  // complexIn_ (inverse) the M/2 + 1 half-complex bins.
  double* realBuffer_ = nullptr;
  fftw_complex* complexIn_ = nullptr;
  fftw_complex* complexOut_ = nullptr;
};

namespace {

// An array of FFTW's alignment, or std::bad_alloc.
template <class T>
T* allocated(T* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// FFTW ends the whole process ("assertion failed") when one of its own allocations fails while
// it plans, so whether the memory is there is found out before FFTW is asked. Measured with
// FFTW_ESTIMATE on every kind and on lengths from 2^10 to 2^22, planning takes at most 9 M bytes
// more at its peak than before (twiddle factors and their tables), and about 180 KB at M = 1024:
// a block of 12 M bytes + 512 KiB that can be had, and is given back at once, leaves room for
// all of it with a margin. Before the first plan the block also makes room for FFTW's set-up of
// its planner and threads (about 260 KB, once): measured the same way on every length the
// programs transform (2^k, 3 2^k, 5 2^k and 15 2^k) up to 15 2^19, in one part and in four, that
// set-up and the first plan leave more than 200 KB of the block. fftw_malloc answers nullptr
// instead of stopping, and the compiler cannot drop the pair.
void ensureRoomForPlanning(std::ptrdiff_t length) {
  const std::size_t bytes = static_cast<std::size_t>(length) * 12 + (std::size_t{512} << 10);
  fftw_free(allocated(fftw_malloc(bytes)));
}

}  // namespace

bool DftSetup::plan() {
  if (kind_ == DftKind::complex) {
    complexIn_ = allocated(fftw_alloc_complex(static_cast<std::size_t>(length_)));
    complexOut_ = allocated(fftw_alloc_complex(static_cast<std::size_t>(length_)));
  } else {
    const std::size_t bins = static_cast<std::size_t>(length_ / 2 + 1);
    realBuffer_ = allocated(fftw_alloc_real(static_cast<std::size_t>(length_)));
    if (direction_ == DftDirection::forward) {
      complexOut_ = allocated(fftw_alloc_complex(bins));
    } else {
      complexIn_ = allocated(fftw_alloc_complex(bins));
    }
  }
  const std::lock_guard<std::mutex> planner(plannerMutex());
  plan_ = acquire();
  return plan_ != nullptr;
}

fftw_plan DftSetup::acquire() {
  const PlanKey key{kind_, direction_, length_, parts_};
  auto found = sharedPlans().find(key);
  if (found != sharedPlans().end()) {
    ++found->second.users;
    return found->second.plan;
  }
  // Preparing FFTW's threads sets up its planner, with allocations of FFTW's own that end the
  // process when they fail, so the memory is found first, for the first plan as for the others.
  ensureRoomForPlanning(length_);
  // FFTW's planner is told the part count of every plan, so its threads are prepared first. Should
  // that ever fail, transforms in one part are still planned as FFTW plans them without threads.
  const bool threaded = threadedPlanningReady();
  if (parts_ > 1 && !threaded) return nullptr;
  // Reserved before planning, so that a plan once made is always recorded (std::bad_alloc
  // leaves nothing behind).
  found = sharedPlans().emplace(key, SharedPlan{}).first;
  const int n = static_cast<int>(length_);
  if (threaded) fftw_plan_with_nthreads(parts_);
  fftw_plan made = nullptr;
  if (kind_ == DftKind::complex) {
    const int sign = direction_ == DftDirection::forward ? FFTW_FORWARD : FFTW_BACKWARD;
    made = fftw_plan_dft_1d(n, complexIn_, complexOut_, sign, FFTW_ESTIMATE);
  } else if (direction_ == DftDirection::forward) {
    made = fftw_plan_dft_r2c_1d(n, realBuffer_, complexOut_, FFTW_ESTIMATE);
  } else {
    made = fftw_plan_dft_c2r_1d(n, complexIn_, realBuffer_, FFTW_ESTIMATE);
  }
  if (made == nullptr) {
    sharedPlans().erase(found);
    return nullptr;
  }
  found->second = SharedPlan{made, 1};
  return made;
}

void DftSetup::release() {
  const std::lock_guard<std::mutex> planner(plannerMutex());
  const auto found = sharedPlans().find(PlanKey{kind_, direction_, length_, parts_});
  if (--found->second.users == 0) {
    fftw_destroy_plan(found->second.plan);
    sharedPlans().erase(found);
  }
}

void DftSetup::executeOnBuffers() const {
  if (kind_ == DftKind::complex) {
    fftw_execute_dft(plan_, complexIn_, complexOut_);
  } else if (direction_ == DftDirection::forward) {
    fftw_execute_dft_r2c(plan_, realBuffer_, complexOut_);
  } else {
    fftw_execute_dft_c2r(plan_, complexIn_, realBuffer_);
  }
}

void DftSetup::execute(const double* inReal, const double* inImag, double* outReal, double* outImag) const {
  if (kind_ == DftKind::complex) {
    executeComplex(inReal, inImag, outReal, outImag);
  } else if (direction_ == DftDirection::forward) {
    executeRealForward(inReal, inImag, outReal, outImag);
  } else {
    executeRealInverse(inReal, inImag, outReal, outImag);
  }
}

void DftSetup::executeComplex(const double* inReal, const double* inImag, double* outReal,
                              double* outImag) const {
  const std::ptrdiff_t m = length_;
  for (std::ptrdiff_t k = 0; k < m; ++k) {
    complexIn_[k][0] = inReal[k];
    complexIn_[k][1] = inImag[k];
  }
  executeOnBuffers();
  for (std::ptrdiff_t k = 0; k < m; ++k) {
    outReal[k] = complexOut_[k][0];
    outImag[k] = complexOut_[k][1];
  }
}

// In: the even samples in inReal, the odd ones in inImag (M/2 each).
// Out: the packed spectrum, 2 X[k] in slot k, with the two purely real bins
// X[0] and X[M/2] sharing slot 0.
void DftSetup::executeRealForward(const double* inReal, const double* inImag, double* outReal,
                                  double* outImag) const {
  const std::ptrdiff_t h = length_ / 2;
  for (std::ptrdiff_t j = 0; j < h; ++j) {
    realBuffer_[2 * j] = inReal[j];
    realBuffer_[2 * j + 1] = inImag[j];
  }
  executeOnBuffers();
  // Doubling is exact, so the packed values carry FFTW's rounding unchanged.
  outReal[0] = 2.0 * complexOut_[0][0];
  outImag[0] = 2.0 * complexOut_[h][0];
  for (std::ptrdiff_t k = 1; k < h; ++k) {
    outReal[k] = 2.0 * complexOut_[k][0];
    outImag[k] = 2.0 * complexOut_[k][1];
  }
}

// In: a packed spectrum P. FFTW's complex-to-real transform of the half-complex
// bins Y[0] = P_re[0], Y[k] = P[k], Y[M/2] = P_im[0] is exactly
// Y[0] + Y[M/2] (-1)^j + 2 Re(sum_{k=1}^{M/2-1} Y[k] e^(+2 pi i jk/M)).
void DftSetup::executeRealInverse(const double* inReal, const double* inImag, double* outReal,
                                  double* outImag) const {
  const std::ptrdiff_t h = length_ / 2;
  complexIn_[0][0] = inReal[0];
  complexIn_[0][1] = 0.0;
  complexIn_[h][0] = inImag[0];
  complexIn_[h][1] = 0.0;
  for (std::ptrdiff_t k = 1; k < h; ++k) {
    complexIn_[k][0] = inReal[k];
    complexIn_[k][1] = inImag[k];
  }
  executeOnBuffers();
  for (std::ptrdiff_t j = 0; j < h; ++j) {
    outReal[j] = realBuffer_[2 * j];
    outImag[j] = realBuffer_[2 * j + 1];
  }
}

static_assert(sizeof(DoubleComplex) == sizeof(fftw_complex) && alignof(DoubleComplex) == alignof(double),
              "DoubleComplex must have fftw_complex's layout");

namespace {

fftw_complex* fftwArray(DoubleComplex* p) { return reinterpret_cast<fftw_complex*>(p); }
// FFTW's plans of the kinds used here leave their input alone (only complex-to-real ones
// overwrite theirs); its interface takes it unqualified all the same.
fftw_complex* fftwArray(const DoubleComplex* p) { return fftwArray(const_cast<DoubleComplex*>(p)); }
double* fftwArray(const double* p) { return const_cast<double*>(p); }

int alignmentOf(const void* p) { return fftw_alignment_of(static_cast<double*>(const_cast<void*>(p))); }

}  // namespace

bool DftSetup::canRunOn(const void* in, const void* planIn, std::size_t inBytes, const void* out,
                        const void* planOut, std::size_t outBytes) const {
  const auto inAt = reinterpret_cast<std::uintptr_t>(in);
  const auto outAt = reinterpret_cast<std::uintptr_t>(out);
  const bool overlap = inAt < outAt + outBytes && outAt < inAt + inBytes;
  return !overlap && alignmentOf(in) == alignmentOf(planIn) && alignmentOf(out) == alignmentOf(planOut);
}

void DftSetup::executeComplexNative(const DoubleComplex* in, DoubleComplex* out) const {
  const auto m = static_cast<std::size_t>(length_);
  const std::size_t bytes = m * sizeof(fftw_complex);
  if (canRunOn(in, complexIn_, bytes, out, complexOut_, bytes)) {
    fftw_execute_dft(plan_, fftwArray(in), fftwArray(out));
    return;
  }
  std::memcpy(complexIn_, in, bytes);
  executeOnBuffers();
  std::memcpy(out, complexOut_, bytes);
}

void DftSetup::executeRealForwardNative(const double* in, DoubleComplex* out) const {
  const std::size_t inBytes = static_cast<std::size_t>(length_) * sizeof(double);
  const std::size_t outBytes = static_cast<std::size_t>(length_ / 2 + 1) * sizeof(fftw_complex);
  if (canRunOn(in, realBuffer_, inBytes, out, complexOut_, outBytes)) {
    fftw_execute_dft_r2c(plan_, fftwArray(in), fftwArray(out));
    return;
  }
  std::memcpy(realBuffer_, in, inBytes);
  executeOnBuffers();
  std::memcpy(out, complexOut_, outBytes);
}

void DftSetup::executeRealInverseNative(DoubleComplex* in, double* out) const {
  const std::size_t inBytes = static_cast<std::size_t>(length_ / 2 + 1) * sizeof(fftw_complex);
  const std::size_t outBytes = static_cast<std::size_t>(length_) * sizeof(double);
  if (canRunOn(in, complexIn_, inBytes, out, realBuffer_, outBytes)) {
    fftw_execute_dft_c2r(plan_, fftwArray(in), out);
    return;
  }
  std::memcpy(complexIn_, in, inBytes);
  executeOnBuffers();
  std::memcpy(out, realBuffer_, outBytes);
}

namespace {

std::function<bool(DftKind, std::ptrdiff_t)>& refusalHook() {
  static std::function<bool(DftKind, std::ptrdiff_t)> hook;
  return hook;
}

DftSetup* createSetup(DftKind kind, std::ptrdiff_t length, DftDirection direction, int parts) {
  if (direction != DftDirection::forward && direction != DftDirection::inverse) return nullptr;
  // FFTW's plain planner takes an int length.
  if (length < 1 || length > INT_MAX) return nullptr;
  if (kind == DftKind::realToComplex && length % 2 != 0) return nullptr;
  if (parts < 1) return nullptr;
  if (refusalHook() && refusalHook()(kind, length)) return nullptr;
  auto setup = std::make_unique<DftSetup>(kind, direction, length, parts);
  if (!setup->plan()) return nullptr;
  return setup.release();
}

}  // namespace

// An earlier setup would only save planning time, which FFTW_ESTIMATE keeps small and the shared
// plans save anyway, so `previous` is not needed.
DftSetup* createComplexDftSetup(const DftSetup* /*previous*/, std::ptrdiff_t length, DftDirection direction) {
  return createSetup(DftKind::complex, length, direction, dftPartsFor(DftKind::complex, direction, length));
}

DftSetup* createRealDftSetup(const DftSetup* /*previous*/, std::ptrdiff_t length, DftDirection direction) {
  return createSetup(DftKind::realToComplex, length, direction,
                     dftPartsFor(DftKind::realToComplex, direction, length));
}

DftSetup* createDftSetupInParts(DftKind kind, std::ptrdiff_t length, DftDirection direction, int parts) {
  return createSetup(kind, length, direction, parts);
}

void destroyDftSetup(DftSetup* setup) { delete setup; }

std::ptrdiff_t dftSetupLength(const DftSetup& setup) { return setup.length(); }
DftKind dftSetupKind(const DftSetup& setup) { return setup.kind(); }
DftDirection dftSetupDirection(const DftSetup& setup) { return setup.direction(); }
int dftSetupParts(const DftSetup& setup) { return setup.parts(); }

void executeDft(const DftSetup& setup, const double* inReal, const double* inImag, double* outReal,
                double* outImag) {
  setup.execute(inReal, inImag, outReal, outImag);
}

void executeComplexDft(const DftSetup& setup, const DoubleComplex* in, DoubleComplex* out) {
  ZV_PRECONDITION(setup.kind() == DftKind::complex);
  setup.executeComplexNative(in, out);
}

void executeRealForwardDft(const DftSetup& setup, const double* in, DoubleComplex* out) {
  ZV_PRECONDITION(setup.kind() == DftKind::realToComplex && setup.direction() == DftDirection::forward);
  setup.executeRealForwardNative(in, out);
}

void executeRealInverseDft(const DftSetup& setup, DoubleComplex* in, double* out) {
  ZV_PRECONDITION(setup.kind() == DftKind::realToComplex && setup.direction() == DftDirection::inverse);
  setup.executeRealInverseNative(in, out);
}

template <class T>
DftArray<T>::DftArray(std::ptrdiff_t n) {
  ZV_PRECONDITION(n >= 0);
  if (n == 0) return;
  if (static_cast<std::size_t>(n) > std::numeric_limits<std::size_t>::max() / sizeof(T))
    throw std::bad_alloc();
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
  // Large arrays follow the memory policy; a mapping's page alignment satisfies FFTW's too.
  void* p = mappedOnItsOwn(bytes) ? mapLargeArray(bytes) : fftw_malloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  data_ = static_cast<T*>(p);
  size_ = n;
}

template <class T>
DftArray<T>::~DftArray() {
  if (data_ == nullptr) return;
  const std::size_t bytes = static_cast<std::size_t>(size_) * sizeof(T);
  if (mappedOnItsOwn(bytes)) {
    unmapLargeArray(data_, bytes);
  } else {
    fftw_free(data_);
  }
}

template class DftArray<double>;
template class DftArray<DoubleComplex>;

void setDftRefusalHook(std::function<bool(DftKind kind, std::ptrdiff_t length)> hook) {
  refusalHook() = std::move(hook);
}

void interleavedToSplit(const DoubleComplex* in, std::ptrdiff_t inStride, SplitDoubleComplex out,
                        std::ptrdiff_t outStride, std::ptrdiff_t n) {
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    const DoubleComplex value = in[k * inStride];
    out.realp[k * outStride] = value.real;
    out.imagp[k * outStride] = value.imag;
  }
}

void splitToInterleaved(SplitDoubleComplex in, std::ptrdiff_t inStride, DoubleComplex* out,
                        std::ptrdiff_t outStride, std::ptrdiff_t n) {
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    out[k * outStride] = DoubleComplex{in.realp[k * inStride], in.imagp[k * inStride]};
  }
}

void realToSplit(const double* in, SplitDoubleComplex out, std::ptrdiff_t n) {
  ZV_PRECONDITION(n >= 0);
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    out.realp[k] = in[2 * k];
    out.imagp[k] = in[2 * k + 1];
  }
}

void splitToReal(SplitDoubleComplex in, double* out, std::ptrdiff_t n) {
  ZV_PRECONDITION(n >= 0);
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    out[2 * k] = in.realp[k];
    out[2 * k + 1] = in.imagp[k];
  }
}

void hannWindow(double* out, std::ptrdiff_t n) {
  ZV_PRECONDITION(n >= 0);
  const double twoPi = 2.0 * std::numbers::pi;
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    out[k] = 0.5 * (1.0 - std::cos(twoPi * static_cast<double>(k) / static_cast<double>(n)));
  }
}

}  // namespace platform
