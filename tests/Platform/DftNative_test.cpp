// Transforms in FFTW's own layouts: whatever arrays they run on (aligned, misaligned,
// overlapping), they give the same bits as the split forms, whose values Dft_test checks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "Platform/Dft.hpp"
#include "Platform/Precondition.hpp"
#include "ReferenceDft.hpp"

namespace {

using platform::DftArray;
using platform::DftDirection;
using platform::DoubleComplex;
using platform::UniqueDftSetup;

using testref::randomSeries;

// Compares bit patterns, so 0.0 and -0.0 differ, which == would not catch.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Where the arrays of one execution lie.
enum class Placement {
  aligned,     // two DftArrays
  misaligned,  // one double into larger arrays: FFTW cannot run its plan there
  inPlace,     // output over the input (the complex kind only: the real kinds change size)
};

struct Case {
  const char* what;
  Placement placement;
};

const Case kCases[] = {
    {"aligned arrays", Placement::aligned},
    {"misaligned arrays", Placement::misaligned},
    {"in place", Placement::inPlace},
};

// The lengths the programs use, and one above the size that gets its own mapping.
const std::ptrdiff_t kLengths[] = {2, 16, 96, 480, 1 << 18};

// Storage for `count` values of T, placed as the case asks; `in` and `out` point into it.
template <class In, class Out>
struct Arrays {
  // Each store gets one DoubleComplex more than asked, so the misaligned placement, shifted by one
  // double, still fits. Counts are in DoubleComplex whatever In and Out are.
  Arrays(std::ptrdiff_t inCount, std::ptrdiff_t outCount, Placement placement)
      : inStore(inCount + 1), outStore(outCount + 1) {
    switch (placement) {
      case Placement::aligned:
        in = reinterpret_cast<In*>(inStore.data());
        out = reinterpret_cast<Out*>(outStore.data());
        break;
      case Placement::misaligned:
        in = reinterpret_cast<In*>(reinterpret_cast<double*>(inStore.data()) + 1);
        out = reinterpret_cast<Out*>(reinterpret_cast<double*>(outStore.data()) + 1);
        break;
      case Placement::inPlace:
        in = reinterpret_cast<In*>(inStore.data());
        // Out aliases in, so the transform overwrites its input.
        out = reinterpret_cast<Out*>(inStore.data());
        break;
    }
  }
  DftArray<DoubleComplex> inStore, outStore;
  In* in = nullptr;
  Out* out = nullptr;
};

TEST(DftNative, ComplexGivesTheSplitFormsBits) {
  for (const DftDirection direction : {DftDirection::forward, DftDirection::inverse}) {
    for (const std::ptrdiff_t m : kLengths) {
      UniqueDftSetup setup(platform::createComplexDftSetup(nullptr, m, direction));
      ASSERT_TRUE(setup);
      const std::vector<double> re = randomSeries(static_cast<std::size_t>(m), 1);
      const std::vector<double> im = randomSeries(static_cast<std::size_t>(m), 2);
      std::vector<double> wantRe(re.size()), wantIm(im.size());
      // The split form's result is computed once per direction and length, and each placement must
      // match it bit for bit.
      platform::executeDft(*setup, re.data(), im.data(), wantRe.data(), wantIm.data());
      for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message()
                     << c.what << ", M = " << m << ", direction " << static_cast<int>(direction));
        Arrays<DoubleComplex, DoubleComplex> a(m, m, c.placement);
        // Interleaves the split series into the native complex layout.
        for (std::ptrdiff_t k = 0; k < m; ++k) a.in[k] = {re[k], im[k]};
        platform::executeComplexDft(*setup, a.in, a.out);
        int wrong = 0;
        for (std::ptrdiff_t k = 0; k < m; ++k) {
          // Counts the bins whose real or imaginary part differs in any bit.
          wrong += !sameBits(a.out[k].real, wantRe[k]) || !sameBits(a.out[k].imag, wantIm[k]);
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

TEST(DftNative, RealForwardGivesThePackedSpectrumHalved) {
  for (const std::ptrdiff_t m : kLengths) {
    // h = m/2: the split form takes m real samples as h even/odd pairs.
    const std::ptrdiff_t h = m / 2;
    UniqueDftSetup setup(platform::createRealDftSetup(nullptr, m, DftDirection::forward));
    ASSERT_TRUE(setup);
    const std::vector<double> x = randomSeries(static_cast<std::size_t>(m), 3);
    std::vector<double> even(static_cast<std::size_t>(h)), odd(static_cast<std::size_t>(h));
    // Deinterleaves x into even- and odd-index samples, the split form's input.
    platform::realToSplit(x.data(), {even.data(), odd.data()}, h);
    std::vector<double> packedRe(even.size()), packedIm(odd.size());
    platform::executeDft(*setup, even.data(), odd.data(), packedRe.data(), packedIm.data());
    for (const Case& c : kCases) {
      // The real forward goes from m doubles to h + 1 complex values.
      if (c.placement == Placement::inPlace) continue;
      SCOPED_TRACE(::testing::Message() << c.what << ", M = " << m);
      // Input of m doubles, output of bins 0 through h.
      Arrays<double, DoubleComplex> a(m, h + 1, c.placement);
      std::copy(x.begin(), x.end(), a.in);
      platform::executeRealForwardDft(*setup, a.in, a.out);
      int wrong = 0;
      // Doubling is exact: the packed slots are twice the bins, bit for bit.
      wrong += !sameBits(2.0 * a.out[0].real, packedRe[0]) || a.out[0].imag != 0.0;
      // Bin h is the one packed into the imaginary part of slot 0.
      wrong += !sameBits(2.0 * a.out[h].real, packedIm[0]) || a.out[h].imag != 0.0;
      for (std::ptrdiff_t k = 1; k < h; ++k) {
        wrong += !sameBits(2.0 * a.out[k].real, packedRe[k]) || !sameBits(2.0 * a.out[k].imag, packedIm[k]);
      }
      EXPECT_EQ(wrong, 0);
      // The input is left as it was.
      EXPECT_TRUE(std::equal(x.begin(), x.end(), a.in));
    }
  }
}

TEST(DftNative, RealInverseGivesTheSplitFormsBits) {
  for (const std::ptrdiff_t m : kLengths) {
    const std::ptrdiff_t h = m / 2;
    UniqueDftSetup setup(platform::createRealDftSetup(nullptr, m, DftDirection::inverse));
    ASSERT_TRUE(setup);
    // Random packed spectra: packedRe[0] stands for bin 0 and packedIm[0] for bin h.
    const std::vector<double> packedRe = randomSeries(static_cast<std::size_t>(h), 4);
    const std::vector<double> packedIm = randomSeries(static_cast<std::size_t>(h), 5);
    std::vector<double> even(packedRe.size()), odd(packedIm.size());
    platform::executeDft(*setup, packedRe.data(), packedIm.data(), even.data(), odd.data());
    for (const Case& c : kCases) {
      if (c.placement == Placement::inPlace) continue;
      SCOPED_TRACE(::testing::Message() << c.what << ", M = " << m);
      // h + 1 bins in, m samples out.
      Arrays<DoubleComplex, double> a(h + 1, m, c.placement);
      // Unpacks the two end bins into slots 0 and h with zero imaginary parts.
      a.in[0] = {packedRe[0], 0.0};
      a.in[h] = {packedIm[0], 0.0};
      for (std::ptrdiff_t k = 1; k < h; ++k) a.in[k] = {packedRe[k], packedIm[k]};
      platform::executeRealInverseDft(*setup, a.in, a.out);
      int wrong = 0;
      for (std::ptrdiff_t j = 0; j < h; ++j) {
        // The native output interleaves the samples, while the split form returns even- and
        // odd-index samples apart.
        wrong += !sameBits(a.out[2 * j], even[j]) || !sameBits(a.out[2 * j + 1], odd[j]);
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(DftNative, SetupOfAnotherKindOrDirectionStops) {
  // While guard lives, failed preconditions throw PreconditionFailure, so EXPECT_THROW can see
  // them.
  platform::ScopedThrowingPreconditions guard;
  UniqueDftSetup complexSetup(platform::createComplexDftSetup(nullptr, 8, DftDirection::forward));
  UniqueDftSetup realForward(platform::createRealDftSetup(nullptr, 8, DftDirection::forward));
  UniqueDftSetup realInverse(platform::createRealDftSetup(nullptr, 8, DftDirection::inverse));
  DftArray<double> real(8);
  DftArray<DoubleComplex> bins(8);
  // Each call pairs a setup with an executor of another kind or direction.
  EXPECT_THROW(platform::executeComplexDft(*realForward, bins.data(), bins.data()),
               platform::PreconditionFailure);
  EXPECT_THROW(platform::executeRealForwardDft(*complexSetup, real.data(), bins.data()),
               platform::PreconditionFailure);
  EXPECT_THROW(platform::executeRealForwardDft(*realInverse, real.data(), bins.data()),
               platform::PreconditionFailure);
  EXPECT_THROW(platform::executeRealInverseDft(*realForward, bins.data(), real.data()),
               platform::PreconditionFailure);
}

TEST(DftArray, HoldsItsValuesAndMovesOwnership) {
  // Below and above the size that gets a mapping of its own.
  for (const std::ptrdiff_t n : {std::ptrdiff_t{0}, std::ptrdiff_t{5}, std::ptrdiff_t{3} << 18}) {
    SCOPED_TRACE(n);
    DftArray<double> a(n);
    EXPECT_EQ(a.size(), n);
    for (std::ptrdiff_t i = 0; i < n; ++i) a[i] = static_cast<double>(i);
    // Moving leaves the source empty, with size 0 and null data, for each size including the
    // separately mapped one.
    DftArray<double> b(std::move(a));
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.data(), nullptr);
    ASSERT_EQ(b.size(), n);
    if (n > 0) {
      // The last element shows the values moved with the storage.
      EXPECT_EQ(b[n - 1], static_cast<double>(n - 1));
    }
    // Move assignment hands the storage back and empties b in turn.
    a = std::move(b);
    EXPECT_EQ(a.size(), n);
    EXPECT_EQ(b.size(), 0);
  }
}

}  // namespace
