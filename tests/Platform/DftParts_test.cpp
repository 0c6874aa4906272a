// Long transforms are cut into a fixed number of parts that run on the process's pool: their bits
// must not depend on which threads run the parts, the cut must be the fixed one whatever the
// CPUs, and FFTW must start no thread of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Dft.hpp"
#include "Platform/Parallel.hpp"
#include "PoolTesting.hpp"
#include "ReferenceDft.hpp"

namespace {

using platform::DftDirection;
using platform::DftKind;
using platform::DoubleComplex;
using platform::UniqueDftSetup;

struct Transform {
  const char* what;
  DftKind kind;
  DftDirection direction;
};

const Transform kTransforms[] = {
    {"complex forward", DftKind::complex, DftDirection::forward},
    {"complex inverse", DftKind::complex, DftDirection::inverse},
    {"real forward", DftKind::realToComplex, DftDirection::forward},
    {"real inverse", DftKind::realToComplex, DftDirection::inverse},
};

// Lengths of the forms f 2^k the programs use.
const std::ptrdiff_t kLongLengths[] = {1 << 16, 5 << 15, 15 << 14, 1 << 18};

// The input of one transform of length m, in FFTW's layout (see Platform/Dft.hpp): 2m doubles for
// the complex kind, m samples for a real forward one, m/2 + 1 bins for a real inverse one (the
// imaginary parts of the first and last bin 0).
std::vector<double> inputFor(const Transform& t, std::ptrdiff_t m, unsigned seed) {
  const auto n = static_cast<std::size_t>(m);
  if (t.kind == DftKind::complex) return testref::randomSeries(2 * n, seed);
  if (t.direction == DftDirection::forward) return testref::randomSeries(n, seed);
  std::vector<double> bins = testref::randomSeries(2 * (n / 2 + 1), seed);
  bins[1] = 0.0;
  bins[2 * (n / 2) + 1] = 0.0;
  return bins;
}

// The transform's output as doubles. The input is taken by value: a real inverse uses its own.
std::vector<double> run(const platform::DftSetup& setup, const Transform& t, std::vector<double> in) {
  const std::ptrdiff_t m = platform::dftSetupLength(setup);
  platform::DftArray<double> inArray(static_cast<std::ptrdiff_t>(in.size()));
  std::memcpy(inArray.data(), in.data(), in.size() * sizeof(double));
  if (t.kind == DftKind::complex) {
    platform::DftArray<DoubleComplex> out(m);
    platform::executeComplexDft(setup, reinterpret_cast<const DoubleComplex*>(inArray.data()), out.data());
    return {&out[0].real, &out[0].real + 2 * m};
  }
  if (t.direction == DftDirection::forward) {
    platform::DftArray<DoubleComplex> out(m / 2 + 1);
    platform::executeRealForwardDft(setup, inArray.data(), out.data());
    return {&out[0].real, &out[0].real + 2 * (m / 2 + 1)};
  }
  platform::DftArray<double> out(m);
  platform::executeRealInverseDft(setup, reinterpret_cast<DoubleComplex*>(inArray.data()), out.data());
  return {out.data(), out.data() + m};
}

// A setup as the programs make them.
UniqueDftSetup setupFor(const Transform& t, std::ptrdiff_t m) {
  return UniqueDftSetup(t.kind == DftKind::complex ? platform::createComplexDftSetup(nullptr, m, t.direction)
                                                   : platform::createRealDftSetup(nullptr, m, t.direction));
}

// A setup cut into the programs' number of parts, whatever the length.
UniqueDftSetup inParts(const Transform& t, std::ptrdiff_t m) {
  return UniqueDftSetup(platform::createDftSetupInParts(t.kind, m, t.direction, platform::kDftParts));
}

// f() on the calling thread alone: a parallelFor called from inside another runs there.
template <class F>
auto onOneThread(const F& f) {
  decltype(f()) result;
  platform::parallelFor(2, [&](std::size_t i) {
    if (i == 0) result = f();
  });
  return result;
}

// How many doubles differ in their bits.
std::size_t differingBits(const std::vector<double>& a, const std::vector<double>& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += std::memcmp(&a[i], &b[i], sizeof(double)) != 0;
  return count;
}

TEST(DftParts, SameBitsOnThePoolOnOneThreadAndOnSeveralThreadsAtOnce) {
  // The pool first (any call that hands work to other threads makes it), so that the parts run on
  // its threads where there are CPUs for them.
  platform::parallelFor(2, [](std::size_t) {});
  for (const Transform& t : kTransforms) {
    for (const std::ptrdiff_t m : kLongLengths) {
      SCOPED_TRACE(std::string(t.what) + ", length " + std::to_string(m));
      const UniqueDftSetup setup = inParts(t, m);
      ASSERT_NE(setup, nullptr);
      const std::vector<double> in = inputFor(t, m, 7);
      const std::vector<double> onPool = run(*setup, t, in);
      EXPECT_EQ(differingBits(onOneThread([&] { return run(*setup, t, in); }), onPool), 0u);

      // Setups of one length share their plan, each on its own buffers; two threads outside the
      // pool take turns for it, and the pool's threads run theirs one part after another.
      const UniqueDftSetup other = inParts(t, m);
      std::vector<double> fromThread;
      std::thread beside([&] { fromThread = run(*other, t, in); });
      const std::vector<double> meanwhile = run(*setup, t, in);
      beside.join();
      EXPECT_EQ(differingBits(fromThread, onPool), 0u);
      EXPECT_EQ(differingBits(meanwhile, onPool), 0u);
      std::vector<std::vector<double>> inWorkers(4);
      platform::parallelFor(inWorkers.size(), [&](std::size_t w) {
        const UniqueDftSetup own = inParts(t, m);
        inWorkers[w] = run(*own, t, in);
      });
      for (const auto& out : inWorkers) EXPECT_EQ(differingBits(out, onPool), 0u);
    }
  }
}

// The bits of the complex transform depend on the cut: three parts give other bits than one at
// some of these lengths (with FFTW 3.3.10 on x86-64 at all of them), so a count taken from the CPUs
// would make the output depend on them. The setups take kDftParts whatever the CPUs, and their
// bits are those of an explicit cut into kDftParts parts.
TEST(DftParts, TheCutIsTheFixedOneAndDecidesTheBits) {
  const std::ptrdiff_t lengths[] = {1 << 16, 5 << 15, 1 << 18, 1 << 20};
  for (const DftDirection direction : {DftDirection::forward, DftDirection::inverse}) {
    const Transform t{"complex", DftKind::complex, direction};
    std::size_t lengthsThatDiffer = 0;
    for (const std::ptrdiff_t m : lengths) {
      SCOPED_TRACE("length " + std::to_string(m));
      const std::vector<double> in = inputFor(t, m, 11);
      const UniqueDftSetup setup = setupFor(t, m);
      const UniqueDftSetup fixed(platform::createDftSetupInParts(t.kind, m, direction, platform::kDftParts));
      const UniqueDftSetup three(platform::createDftSetupInParts(t.kind, m, direction, 3));
      const UniqueDftSetup one(platform::createDftSetupInParts(t.kind, m, direction, 1));
      ASSERT_TRUE(setup && fixed && three && one);
      const std::vector<double> bits = run(*setup, t, in);
      EXPECT_EQ(differingBits(bits, run(*fixed, t, in)), 0u);
      const std::vector<double> inThree = run(*three, t, in);
      const std::vector<double> inOne = run(*one, t, in);
      if (differingBits(inThree, inOne) > 0) ++lengthsThatDiffer;
      // Other roundings of the same transform: the values agree to a few units in the last place
      // of the largest ones.
      double largest = 0.0, worst = 0.0;
      for (std::size_t i = 0; i < inOne.size(); ++i) {
        largest = std::max(largest, std::fabs(inOne[i]));
        worst = std::max(worst, std::fabs(inThree[i] - inOne[i]));
      }
      EXPECT_LE(worst, 1e-13 * largest);
    }
    EXPECT_GT(lengthsThatDiffer, 0u) << "no length where the cut changes the bits";
  }
}

TEST(DftParts, TheProgramsSetupsAreCutWhenLongOnly) {
  for (const Transform& t : kTransforms) {
    SCOPED_TRACE(t.what);
    const UniqueDftSetup shortOne = setupFor(t, 1 << 12);
    const UniqueDftSetup longOne = setupFor(t, 1 << 21);
    ASSERT_TRUE(shortOne && longOne);
    EXPECT_EQ(platform::dftSetupParts(*shortOne), 1);
    EXPECT_EQ(platform::dftSetupParts(*longOne), platform::kDftParts);
  }
}

// FFTW's parts run on the pool: the process has no more threads after long transforms than the
// pool had before them (FFTW's own threads would add kDftParts - 1).
TEST(DftParts, FftwStartsNoThreadOfItsOwn) {
  // The pool first (any call that hands work to other threads makes it, as large as it gets).
  platform::parallelFor(2, [](std::size_t) {});
  const std::size_t before = testpool::threadsOfThisProcess();
  ASSERT_GT(before, 0u);
  for (const Transform& t : kTransforms) {
    const UniqueDftSetup setup = inParts(t, 1 << 18);
    ASSERT_NE(setup, nullptr);
    run(*setup, t, inputFor(t, 1 << 18, 3));
  }
  EXPECT_EQ(testpool::threadsOfThisProcess(), before);
}

}  // namespace
