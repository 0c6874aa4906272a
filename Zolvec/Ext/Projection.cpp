#include "Zolvec/Ext/Projection.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "Platform/Parallel.hpp"
#include "Platform/Precondition.hpp"

// How the sines and cosines are formed.
//
// Samples are taken in blocks of kBlock. For the block that starts at sample s the
// base phase a = t_s is formed like every other phase and its sine and cosine are
// taken directly. Inside the block, sample s + j has the phase t = a + r with r = t - a;
// r is exact (t and a have the same sign and a <= t <= 2a, or a = 0). The table holds
// g_j = fl(j * fl(omega * dt)) with cos g_j and sin g_j; e = r - g_j is exact as well
// and tiny (the roundings of the phases, below 2e-8 while |t| <= 2^26), so
//   cos r = cos g_j - e sin g_j,  sin r = sin g_j + e cos g_j
// to within e^2 / 2 < 2e-16, and cos t, sin t follow from the rotation by a. The table is
// built the same way from rows of kRow direct values, so nothing drifts along the
// series: every value is a few rounding steps from the true cosine and sine of t_i.
//
// The loops are written on four-lane vectors of GCC's vector extension, so the order of
// every operation is fixed whatever the instruction set; the public functions are
// compiled for AVX2 as well and the loader picks the clone the processor runs.

namespace zolvec {
namespace {

constexpr std::size_t kRow = 32;
constexpr std::size_t kBlock = kRow * kRow;
constexpr double kFastPhaseLimit = 0x1p26;

typedef double V4 __attribute__((vector_size(32)));

// Every function that takes or returns a V4 is internal and always inlined, so no call
// passes one across the ABI that this warning is about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

[[gnu::always_inline]] inline V4 load4(const double* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void store4(double* p, const V4& v) { std::memcpy(p, &v, sizeof v); }

[[gnu::always_inline]] inline double laneSum(const V4& v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// Phase of sample i, formed exactly as a plain loop forms it.
[[gnu::always_inline]] inline double phaseOf(std::size_t i, double omega, double dt) {
  return (static_cast<double>(i) * omega) * dt;
}

struct alignas(32) PhaseTable {
  double angle[kBlock];
  double cos[kBlock];
  double sin[kBlock];
};

// The table of the calling thread, filled anew by every sweep. At 24 KB it stays off the stack:
// the pool's threads get the process's stack limit as their stack size, and a run under a small
// limit (ulimit -s) must not overflow it. It is made on a thread's first sweep and kept while the
// thread lives; a sweep hands it to no code that could sweep again on the same thread.
//
// A thread_local owner would free it too, but the C library records such an owner's destructor
// on its first use with an allocation of its own, and ends the process when that fails. A key of
// the threads library takes the destructor once for every thread; what it may need for a thread
// fails with an error, reported here as any other lack of memory. The library runs the destructor
// when a thread ends, not when the process exits: the main thread's table goes with the process.
thread_local PhaseTable* tPhaseTable = nullptr;

// Run on the exiting thread. Its pointer is cleared too, so that a sweep in a destructor that the
// threads library runs after this one makes a new table (which the library frees in its next round)
// instead of using the freed one.
extern "C" void freePhaseTable(void* table) {
  delete static_cast<PhaseTable*>(table);
  tPhaseTable = nullptr;
}

pthread_key_t phaseTableKey() {
  static const pthread_key_t key = [] {
    pthread_key_t made;
    if (const int error = pthread_key_create(&made, freePhaseTable); error != 0)
      throw std::system_error(error, std::generic_category(), "pthread_key_create");
    return made;
  }();
  return key;
}

PhaseTable& threadPhaseTable() {
  if (tPhaseTable == nullptr) {
    auto table = std::make_unique<PhaseTable>();
    if (pthread_setspecific(phaseTableKey(), table.get()) != 0) throw std::bad_alloc();
    tPhaseTable = table.release();
  }
  return *tPhaseTable;
}

// g_j = fl(j * step) for j < size (size <= kBlock) with their cosines and sines.
[[gnu::always_inline]] inline void fillPhaseTable(PhaseTable& table, double step, std::size_t size) {
  const std::size_t row = std::min(size, kRow);
  for (std::size_t j = 0; j < row; ++j) {
    const double g = static_cast<double>(j) * step;
    table.angle[j] = g;
    table.cos[j] = std::cos(g);
    table.sin[j] = std::sin(g);
  }
  for (std::size_t start = kRow; start < size; start += kRow) {
    const double a = static_cast<double>(start) * step;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const std::size_t end = std::min(size, start + kRow);
    std::size_t j = start;
    V4 index = {static_cast<double>(j), static_cast<double>(j + 1), static_cast<double>(j + 2),
                static_cast<double>(j + 3)};
    for (; j + 4 <= end; j += 4) {
      const std::size_t k = j - start;
      const V4 g = index * step;
      const V4 e = (g - a) - load4(table.angle + k);
      const V4 tc = load4(table.cos + k);
      const V4 ts = load4(table.sin + k);
      const V4 u = tc - e * ts;
      const V4 v = ts + e * tc;
      store4(table.angle + j, g);
      store4(table.cos + j, ca * u - sa * v);
      store4(table.sin + j, sa * u + ca * v);
      index += 4.0;
    }
    for (; j < end; ++j) {
      const std::size_t k = j - start;
      const double g = static_cast<double>(j) * step;
      const double e = (g - a) - table.angle[k];
      const double u = table.cos[k] - e * table.sin[k];
      const double v = table.sin[k] + e * table.cos[k];
      table.angle[j] = g;
      table.cos[j] = ca * u - sa * v;
      table.sin[j] = sa * u + ca * v;
    }
  }
}

bool fastPathHolds(std::size_t n, double omega, double dt) {
  if (!std::isfinite(omega) || !std::isfinite(dt)) return false;
  if (n == 0) return true;
  // |t_i| grows with i (rounding is monotonic), so the last phase is the largest.
  const double last = phaseOf(n - 1, omega, dt);
  return std::isfinite(last) && std::fabs(last) <= kFastPhaseLimit;
}

// Hands the cosine and sine of the phases of blocks [firstBlock, lastBlock) to the consumer:
//   consumer.four(i, c, s)  samples i .. i+3 (c and s are four-lane vectors)
//   consumer.one(i, c, s)   one sample (the tail of a block)
//   consumer.endBlock(ca, sa)  after each block, with the cosine and sine of its base phase.
// With kInBlockFrame the values handed over are those of r = t_i - a, the phase within
// the block, and the consumer rotates what it gathered by a at endBlock (which saves the
// rotation per sample); otherwise they are cos t_i and sin t_i. Without a table (the
// phases are out of its range) the phases are taken directly, the values are cos t_i and
// sin t_i and endBlock gets (1, 0). What a block hands over depends on nothing outside it
// but the table, so blocks may be swept in any order, on any thread.
template <bool kInBlockFrame, class Consumer>
[[gnu::always_inline]] inline void sweepBlocks(std::size_t n, double omega, double dt,
                                               const PhaseTable* table, std::size_t firstBlock,
                                               std::size_t lastBlock, Consumer& consumer) {
  const std::size_t stop = std::min(n, lastBlock * kBlock);
  if (table == nullptr) {
    for (std::size_t start = firstBlock * kBlock; start < stop; start += kBlock) {
      const std::size_t end = std::min(stop, start + kBlock);
      for (std::size_t i = start; i < end; ++i) {
        const double t = phaseOf(i, omega, dt);
        consumer.one(i, std::cos(t), std::sin(t));
      }
      consumer.endBlock(1.0, 0.0);
    }
    return;
  }
  for (std::size_t start = firstBlock * kBlock; start < stop; start += kBlock) {
    const std::size_t count = std::min(kBlock, stop - start);
    const double a = phaseOf(start, omega, dt);
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    V4 index = {static_cast<double>(start), static_cast<double>(start + 1), static_cast<double>(start + 2),
                static_cast<double>(start + 3)};
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
      const V4 t = (index * omega) * dt;
      const V4 e = (t - a) - load4(table->angle + j);
      const V4 tc = load4(table->cos + j);
      const V4 ts = load4(table->sin + j);
      const V4 u = tc - e * ts;
      const V4 v = ts + e * tc;
      if constexpr (kInBlockFrame) {
        consumer.four(start + j, u, v);
      } else {
        consumer.four(start + j, ca * u - sa * v, sa * u + ca * v);
      }
      index += 4.0;
    }
    for (; j < count; ++j) {
      const double e = (phaseOf(start + j, omega, dt) - a) - table->angle[j];
      const double u = table->cos[j] - e * table->sin[j];
      const double v = table->sin[j] + e * table->cos[j];
      if constexpr (kInBlockFrame) {
        consumer.one(start + j, u, v);
      } else {
        consumer.one(start + j, ca * u - sa * v, sa * u + ca * v);
      }
    }
    consumer.endBlock(ca, sa);
  }
}

std::size_t blockCount(std::size_t n) { return (n + kBlock - 1) / kBlock; }

// The whole series on the calling thread.
template <bool kInBlockFrame, class Consumer>
[[gnu::always_inline]] inline void sweep(std::size_t n, double omega, double dt, Consumer& consumer) {
  if (!fastPathHolds(n, omega, dt)) {
    sweepBlocks<kInBlockFrame>(n, omega, dt, nullptr, 0, blockCount(n), consumer);
    return;
  }
  PhaseTable& table = threadPhaseTable();
  fillPhaseTable(table, omega * dt, std::min(n, kBlock));
  sweepBlocks<kInBlockFrame>(n, omega, dt, &table, 0, blockCount(n), consumer);
}

const V4 kZero = {0.0, 0.0, 0.0, 0.0};

// Adds one block's part into the totals. Every total is the sum of the blocks' parts taken
// in block order, however the parts were made; the imaginary sums of a real series stay 0.
template <bool kComplex>
[[gnu::always_inline]] inline void addPart(FourierSums& total, const FourierSums& part) {
  total.cosRe += part.cosRe;
  total.sinRe += part.sinRe;
  if constexpr (kComplex) {
    total.cosIm += part.cosIm;
    total.sinIm += part.sinIm;
  }
}

template <bool kComplex>
[[gnu::always_inline]] inline void addPart(ProjectionSums& total, const ProjectionSums& part) {
  total.cosSqWindow += part.cosSqWindow;
  total.sinSqWindow += part.sinSqWindow;
  addPart<kComplex>(total.data, part.data);
}

// Where a consumer's block parts go: into its totals (one thread sweeps the whole series) or,
// one after the other, into an array of parts that the caller adds up in block order.
template <class Sums, bool kComplex>
struct PartSink {
  Sums total;
  Sums* parts = nullptr;

  [[gnu::always_inline]] void put(const Sums& part) {
    if (parts != nullptr) {
      *parts++ = part;
    } else {
      addPart<kComplex>(total, part);
    }
  }
};

// The Fourier sums, gathered per block in the block's frame (tails in lane 0) and
// rotated once per block into that block's part.
template <bool kComplex>
struct FourierSumsConsumer : PartSink<FourierSums, kComplex> {
  FourierSumsConsumer(const double* reData, const double* imData) : re(reData), im(imData) {}

  const double* re;
  const double* im;
  V4 reC = kZero, reS = kZero, imC = kZero, imS = kZero;

  [[gnu::always_inline]] void four(std::size_t i, const V4& c, const V4& s) {
    const V4 x = load4(re + i);
    reC += x * c;
    reS += x * s;
    if constexpr (kComplex) {
      const V4 y = load4(im + i);
      imC += y * c;
      imS += y * s;
    }
  }
  [[gnu::always_inline]] void one(std::size_t i, double c, double s) {
    reC[0] += re[i] * c;
    reS[0] += re[i] * s;
    if constexpr (kComplex) {
      imC[0] += im[i] * c;
      imS[0] += im[i] * s;
    }
  }
  [[gnu::always_inline]] void endBlock(double ca, double sa) {
    FourierSums part;
    const double p = laneSum(reC);
    const double q = laneSum(reS);
    part.cosRe = ca * p - sa * q;
    part.sinRe = sa * p + ca * q;
    reC = reS = kZero;
    if constexpr (kComplex) {
      const double pi = laneSum(imC);
      const double qi = laneSum(imS);
      part.cosIm = ca * pi - sa * qi;
      part.sinIm = sa * pi + ca * qi;
      imC = imS = kZero;
    }
    this->put(part);
  }
};

// The sums of a windowed projection, per block (tails in lane 0).
template <bool kComplex>
struct ProjectionSumsConsumer : PartSink<ProjectionSums, kComplex> {
  ProjectionSumsConsumer(const double* window, const double* reData, const double* imData)
      : h(window), re(reData), im(imData) {}

  const double* h;
  const double* re;
  const double* im;
  V4 cc = kZero, ss = kZero, reC = kZero, reS = kZero, imC = kZero, imS = kZero;

  [[gnu::always_inline]] void four(std::size_t i, const V4& c, const V4& s) {
    const V4 w = load4(h + i);
    cc += w * (c * c);
    ss += w * (s * s);
    const V4 x = load4(re + i);
    reC += c * x;
    reS += s * x;
    if constexpr (kComplex) {
      const V4 y = load4(im + i);
      imC += c * y;
      imS += s * y;
    }
  }
  [[gnu::always_inline]] void one(std::size_t i, double c, double s) {
    cc[0] += h[i] * (c * c);
    ss[0] += h[i] * (s * s);
    reC[0] += c * re[i];
    reS[0] += s * re[i];
    if constexpr (kComplex) {
      imC[0] += c * im[i];
      imS[0] += s * im[i];
    }
  }
  [[gnu::always_inline]] void endBlock(double, double) {
    ProjectionSums part;
    part.cosSqWindow = laneSum(cc);
    part.sinSqWindow = laneSum(ss);
    part.data.cosRe = laneSum(reC);
    part.data.sinRe = laneSum(reS);
    cc = ss = reC = reS = kZero;
    if constexpr (kComplex) {
      part.data.cosIm = laneSum(imC);
      part.data.sinIm = laneSum(imS);
      imC = imS = kZero;
    }
    this->put(part);
  }
};

struct LineSubtraction {
  const double* h;
  const double* d;
  double* out;
  double a;
  double b;

  [[gnu::always_inline]] void four(std::size_t i, const V4& c, const V4& s) {
    store4(out + i, load4(d + i) - load4(h + i) * (a * c + b * s));
  }
  [[gnu::always_inline]] void one(std::size_t i, double c, double s) {
    out[i] = d[i] - h[i] * (a * c + b * s);
  }
  void endBlock(double, double) {}
};

// ---- Long series on several threads ----
//
// The blocks are split into a few runs of consecutive blocks per thread, swept on the pool's
// threads with one phase table shared read-only. Every block hands over what it would hand
// over on one thread, and the parts are added in block order, so the results have the same
// bits for any number of threads, and the same as the sweep on one thread.

// Below this many samples one sweep costs less than waking the pool's threads: at 2^17 samples
// a real objective takes about 55 us on one thread, and a parallelFor of all eight CPUs about
// 35 us before any work is done (projection_bench, BM_fourierSums_real, `taskset -c 0` against
// all CPUs).
constexpr std::size_t kParallelMinSamples = std::size_t{1} << 17;

// The runs of consecutive blocks a series of n samples is swept in (1: on the calling thread).
std::size_t runsFor(std::size_t n) {
  return platform::parallelPartCount(blockCount(n), kParallelMinSamples / kBlock);
}

enum class Kernel { fourierReal, fourierComplex, projectionReal, projectionComplex, lineSubtraction };

// The arguments of one call, shared read-only by its runs of blocks; each run writes only the
// parts (or the output samples) of its own blocks.
struct Job {
  Kernel kernel;
  std::size_t n;
  double omega;
  double dt;
  const double* h = nullptr;
  const double* re = nullptr;
  const double* im = nullptr;
  double* out = nullptr;
  double a = 0.0;
  double b = 0.0;
  const PhaseTable* table = nullptr;
  FourierSums* fourierParts = nullptr;
  ProjectionSums* projectionParts = nullptr;
};

__attribute__((target_clones("avx2", "default"))) void fillFullPhaseTable(PhaseTable& table, double step) {
  fillPhaseTable(table, step, kBlock);
}

template <bool kInBlockFrame, class Consumer>
[[gnu::always_inline]] inline void sweepRun(const Job& job, std::size_t first, std::size_t last,
                                            Consumer& consumer) {
  sweepBlocks<kInBlockFrame>(job.n, job.omega, job.dt, job.table, first, last, consumer);
}

__attribute__((target_clones("avx2", "default"))) void sweepRunOf(const Job& job, std::size_t first,
                                                                  std::size_t last) {
  switch (job.kernel) {
    case Kernel::fourierReal: {
      FourierSumsConsumer<false> sums{job.re, nullptr};
      sums.parts = job.fourierParts + first;
      sweepRun<true>(job, first, last, sums);
      break;
    }
    case Kernel::fourierComplex: {
      FourierSumsConsumer<true> sums{job.re, job.im};
      sums.parts = job.fourierParts + first;
      sweepRun<true>(job, first, last, sums);
      break;
    }
    case Kernel::projectionReal: {
      ProjectionSumsConsumer<false> sums{job.h, job.re, nullptr};
      sums.parts = job.projectionParts + first;
      sweepRun<false>(job, first, last, sums);
      break;
    }
    case Kernel::projectionComplex: {
      ProjectionSumsConsumer<true> sums{job.h, job.re, job.im};
      sums.parts = job.projectionParts + first;
      sweepRun<false>(job, first, last, sums);
      break;
    }
    case Kernel::lineSubtraction: {
      LineSubtraction line{job.h, job.re, job.out, job.a, job.b};
      sweepRun<false>(job, first, last, line);
      break;
    }
  }
}

// Sweeps every block of the job in `runs` runs on the pool's threads.
void sweepOnThreads(Job& job, std::size_t runs) {
  const std::size_t blocks = blockCount(job.n);
  if (fastPathHolds(job.n, job.omega, job.dt)) {
    // The one-thread sweep fills the table only as far as the series goes; a series long
    // enough for threads fills it all. The runs only read it.
    PhaseTable& table = threadPhaseTable();
    fillFullPhaseTable(table, job.omega * job.dt);
    job.table = &table;
  }
  const Job& shared = job;
  platform::parallelFor(runs, [&shared, blocks, runs](std::size_t r) {
    sweepRunOf(shared, blocks * r / runs, blocks * (r + 1) / runs);
  });
}

template <bool kComplex>
FourierSums fourierSumsOnThreads(Job job, std::size_t runs) {
  std::vector<FourierSums> parts(blockCount(job.n));
  job.fourierParts = parts.data();
  sweepOnThreads(job, runs);
  FourierSums total;
  for (const FourierSums& part : parts) addPart<kComplex>(total, part);
  return total;
}

template <bool kComplex>
ProjectionSums projectionSumsOnThreads(Job job, std::size_t runs) {
  std::vector<ProjectionSums> parts(blockCount(job.n));
  job.projectionParts = parts.data();
  sweepOnThreads(job, runs);
  ProjectionSums total;
  for (const ProjectionSums& part : parts) addPart<kComplex>(total, part);
  return total;
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) FourierSums fourierSums(std::span<const double> re,
                                                                          double omega, double dt) {
  if (const std::size_t runs = runsFor(re.size()); runs > 1) {
    return fourierSumsOnThreads<false>(
        {.kernel = Kernel::fourierReal, .n = re.size(), .omega = omega, .dt = dt, .re = re.data()}, runs);
  }
  FourierSumsConsumer<false> sums{re.data(), nullptr};
  sweep<true>(re.size(), omega, dt, sums);
  return sums.total;
}

__attribute__((target_clones("avx2", "default"))) FourierSums fourierSums(std::span<const double> re,
                                                                          std::span<const double> im,
                                                                          double omega, double dt) {
  ZV_PRECONDITION(re.size() == im.size());
  if (const std::size_t runs = runsFor(re.size()); runs > 1) {
    return fourierSumsOnThreads<true>({.kernel = Kernel::fourierComplex,
                                       .n = re.size(),
                                       .omega = omega,
                                       .dt = dt,
                                       .re = re.data(),
                                       .im = im.data()},
                                      runs);
  }
  FourierSumsConsumer<true> sums{re.data(), im.data()};
  sweep<true>(re.size(), omega, dt, sums);
  return sums.total;
}

__attribute__((target_clones("avx2", "default"))) ProjectionSums projectionSums(
    std::span<const double> window, std::span<const double> re, double omega, double dt) {
  ZV_PRECONDITION(window.size() == re.size());
  if (const std::size_t runs = runsFor(re.size()); runs > 1) {
    return projectionSumsOnThreads<false>({.kernel = Kernel::projectionReal,
                                           .n = re.size(),
                                           .omega = omega,
                                           .dt = dt,
                                           .h = window.data(),
                                           .re = re.data()},
                                          runs);
  }
  ProjectionSumsConsumer<false> sums{window.data(), re.data(), nullptr};
  sweep<false>(re.size(), omega, dt, sums);
  return sums.total;
}

__attribute__((target_clones("avx2", "default"))) ProjectionSums projectionSums(
    std::span<const double> window, std::span<const double> re, std::span<const double> im, double omega,
    double dt) {
  ZV_PRECONDITION(window.size() == re.size() && re.size() == im.size());
  if (const std::size_t runs = runsFor(re.size()); runs > 1) {
    return projectionSumsOnThreads<true>({.kernel = Kernel::projectionComplex,
                                          .n = re.size(),
                                          .omega = omega,
                                          .dt = dt,
                                          .h = window.data(),
                                          .re = re.data(),
                                          .im = im.data()},
                                         runs);
  }
  ProjectionSumsConsumer<true> sums{window.data(), re.data(), im.data()};
  sweep<false>(re.size(), omega, dt, sums);
  return sums.total;
}

__attribute__((target_clones("avx2", "default"))) void subtractWindowedLine(std::span<const double> window,
                                                                            std::span<const double> data,
                                                                            double omega, double dt, double a,
                                                                            double b, std::span<double> out) {
  ZV_PRECONDITION(window.size() == data.size() && out.size() == data.size());
  // Each sample is read before its own slot is written, and no block reads another's
  // samples, so out may be data itself.
  if (const std::size_t runs = runsFor(data.size()); runs > 1) {
    Job job{.kernel = Kernel::lineSubtraction,
            .n = data.size(),
            .omega = omega,
            .dt = dt,
            .h = window.data(),
            .re = data.data(),
            .out = out.data(),
            .a = a,
            .b = b};
    sweepOnThreads(job, runs);
    return;
  }
  LineSubtraction line{window.data(), data.data(), out.data(), a, b};
  sweep<false>(data.size(), omega, dt, line);
}

std::vector<double> subtractWindowedLine(std::span<const double> window, std::span<const double> data,
                                         double omega, double dt, double a, double b) {
  ZV_PRECONDITION(window.size() == data.size());
  std::vector<double> out(data.size());
  subtractWindowedLine(window, data, omega, dt, a, b, out);
  return out;
}

}  // namespace zolvec

#pragma GCC diagnostic pop
