/*
 * Checks MTRandom against std::mt19937 and pins down its derived draws, its archive format and its
 * seeding from a reference clock. An archive is a KeyedArchive holding the next-word index under
 * "mti" and the 624 state words under "mt". generatorDrawing untempers chosen outputs into state
 * words stored with index 0, so a generator's next draws are exactly those outputs, which fixes
 * the scalar forms to exact numbers. Tests that replace the class-wide reference clock put the
 * previous one back, directly or through FixedClock, because generators made without a seed read
 * it.
 */
#include "Zolvec/Ext/MTRandom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/Ext/Statistics2.hpp"

namespace {

using zolvec::KeyedArchive;
using zolvec::MTRandom;
using zolvec::MTRandomException;

// Inverse of the MT19937 output tempering, so that a fixture can make a
// generator whose next outputs are chosen values.
std::uint32_t untemper(std::uint32_t y) {
  // The tempering steps are undone in reverse order; the final right shift by 18 is its own
  // inverse, since 2 * 18 passes 32 bits.
  y ^= y >> 18;
  y ^= (y << 15) & 0xefc60000U;
  std::uint32_t x = y;
  // Each loop repeats the xor until its shifts have covered all 32 bits: five passes of 7 bits
  // here, three of 11 below.
  for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9d2c5680U);
  y = x;
  x = y;
  for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
  return x;
}

KeyedArchive archiveOf(std::int64_t mti, std::vector<std::uint64_t> words) {
  KeyedArchive archive;
  archive.encodeInteger(mti, "mti");
  archive.encodeNumbers(std::move(words), "mt");
  return archive;
}

// A generator whose next outputs are `outputs` (at most 624 of them).
MTRandom generatorDrawing(const std::vector<std::uint32_t>& outputs) {
  std::vector<std::uint64_t> words(MTRandom::kStateSize, 0);
  for (std::size_t i = 0; i < outputs.size(); ++i) words[i] = untemper(outputs[i]);
  // Unused words stay zero; index 0 makes the first draw read words[0] directly.
  return MTRandom(archiveOf(0, words));
}

std::int64_t archivedIndex(const MTRandom& random) {
  KeyedArchive archive;
  random.encodeWithCoder(archive);
  // value() throws if the generator wrote no index.
  return archive.decodeInteger("mti").value();
}

TEST(MTRandom, MatchesTheStandardMt19937AcrossRegenerations) {
  // 1300 draws cross two regenerations of the 624-word state.
  for (std::uint32_t seed : {5489U, 0U, 1U, 4357U, 0x80000000U, 0xffffffffU}) {
    SCOPED_TRACE(seed);
    MTRandom random(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(random.randomUInt32(), reference()) << "draw " << i;
  }
  // 5489 is the default seed of std::mt19937, and this is its well-known first output.
  EXPECT_EQ(MTRandom(5489).randomUInt32(), 3499211612U);
}

TEST(MTRandom, SeedRestartsTheSequenceAndDefersTheTwist) {
  MTRandom random(7);
  for (int i = 0; i < 1000; ++i) random.randomUInt32();
  random.seed(42);
  // 624 after seeding means the state is regenerated on the first draw, not inside seed; after
  // that draw the index is 1.
  EXPECT_EQ(archivedIndex(random), 624);
  std::mt19937 reference(42);
  EXPECT_EQ(random.randomUInt32(), reference());
  EXPECT_EQ(archivedIndex(random), 1);
}

TEST(MTRandom, ArchivedIndex625SeedsWith5489AtTheNextDraw) {
  // Index 625 discards the archived words (all 12345 here) and reseeds with 5489 on the first
  // draw.
  MTRandom random(archiveOf(625, std::vector<std::uint64_t>(624, 12345)));
  std::mt19937 reference(5489);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(random.randomUInt32(), reference()) << "draw " << i;
}

TEST(MTRandom, ArchivedIndexAbove624RegeneratesTheArchivedWords) {
  MTRandom original(99);
  for (int i = 0; i < 624; ++i) original.randomUInt32();  // index now 624
  KeyedArchive archive;
  original.encodeWithCoder(archive);
  // Any index above 624 makes the restored generator regenerate the archived words first, just as
  // the original does at index 624, so their next draws agree.
  archive.encodeInteger(626, "mti");
  MTRandom restored(archive);
  EXPECT_EQ(restored.randomUInt32(), original.randomUInt32());
}

TEST(MTRandom, ScalarFormsOfAnOutput) {
  struct Case {
    std::uint32_t output;
    double closed;    // randomDouble
    double halfOpen;  // randomDouble0To1Exclusive
    bool boolean;     // randomBool
    const char* why;
  };
  // The closed form divides by 2^32 - 1 and the half-open one by 2^32, so 0x7fffffff gives 0.5 -
  // 2^-32 as half-open. randomBool is true exactly when the top bit is clear.
  const Case kCases[] = {
      {0U, 0.0, 0.0, true, "lowest output"},
      {0xffffffffU, 1.0, 4294967295.0 / 4294967296.0, false, "closed form reaches 1, half-open stays below"},
      {0x7fffffffU, 2147483647.0 / 4294967295.0, 0x1.fffffffcp-2, true, "top bit clear"},
      {0x80000000U, 2147483648.0 / 4294967295.0, 0.5, false, "top bit set"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Each form consumes one draw, so three copies of the output let every form see the same
    // value.
    auto random = generatorDrawing({c.output, c.output, c.output});
    EXPECT_EQ(random.randomDouble(), c.closed);
    EXPECT_EQ(random.randomDouble0To1Exclusive(), c.halfOpen);
    EXPECT_EQ(random.randomBool(), c.boolean);
  }
  // The closed form multiplies by the double nearest 1/4294967295, not by 2^-32.
  EXPECT_EQ(generatorDrawing({1}).randomDouble(), 2.3283064370807974e-10);
}

TEST(MTRandom, RandomUInt32FromTo) {
  struct Case {
    std::uint32_t output, from, to, expected;
    const char* why;
  };
  // Half way: 2^31 is half the output range, and half of the ten values 10..19 lands on 15.
  const Case kCases[] = {
      {0xdeadbeefU, 0, 0xffffffffU, 0xdeadbeefU, "full range is a plain draw, not always `from`"},
      {0xffffffffU, 0, 9, 9, "largest output reaches `to`"},
      {0U, 0, 9, 0, "smallest output gives `from`"},
      {0x80000000U, 10, 19, 15, "half way"},
      {0xffffffffU, 0xfffffff6U, 0xffffffffU, 0xffffffffU, "top of the range does not overflow"},
      {0x12345678U, 77, 77, 77, "equal bounds"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(generatorDrawing({c.output}).randomUInt32From(c.from, c.to), c.expected);
  }

  MTRandom random(2024);
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const auto value = random.randomUInt32From(0, 9);
    ASSERT_LE(value, 9U);
    seen.insert(value);
  }
  // A thousand draws over ten values reach every one of them.
  EXPECT_EQ(seen.size(), 10U);

  platform::ScopedThrowingPreconditions guard;
  // A range with from above to is a precondition failure.
  EXPECT_THROW(random.randomUInt32From(5, 4), platform::PreconditionFailure);
}

TEST(MTRandom, RandomDoubleFromTo) {
  // Draws are taken in order and the closed form is scaled by to - from = 8: 1 * 8 - 2 = 6, then 0
  // * 8 - 2 = -2.
  auto random = generatorDrawing({0xffffffffU, 0U, 0x80000000U});
  EXPECT_EQ(random.randomDoubleFrom(-2.0, 6.0), 6.0);
  EXPECT_EQ(random.randomDoubleFrom(-2.0, 6.0), -2.0);
  EXPECT_EQ(random.randomDoubleFrom(-2.0, 6.0), (2147483648.0 / 4294967295.0) * 8.0 + -2.0);
}

TEST(MTRandom, ArchiveRoundTripAndCopyContinueTheSequence) {
  MTRandom original(31337);
  // After 600 draws, 24 words remain, so the 100 compared draws cross a regeneration.
  for (int i = 0; i < 600; ++i) original.randomUInt32();  // close to a regeneration

  KeyedArchive archive;
  original.encodeWithCoder(archive);
  EXPECT_EQ(archive.decodeInteger("mti"), 600);
  ASSERT_NE(archive.decodeNumbers("mt"), nullptr);
  EXPECT_EQ(archive.decodeNumbers("mt")->size(), 624U);

  MTRandom restored(archive);
  MTRandom copy = original.copy();
  for (int i = 0; i < 100; ++i) {
    const auto expected = original.randomUInt32();
    ASSERT_EQ(restored.randomUInt32(), expected) << "draw " << i;
    ASSERT_EQ(copy.randomUInt32(), expected) << "draw " << i;
  }

  // The copy is a separate generator: drawing from one leaves the other where it was.
  MTRandom second = original.copy();
  const auto next = original.randomUInt32();
  original.randomUInt32();
  EXPECT_EQ(second.randomUInt32(), next);
}

TEST(MTRandom, BrokenArchivesRaiseNamedExceptions) {
  struct Case {
    KeyedArchive archive;
    const char* reason;
  };
  KeyedArchive noWords;
  noWords.encodeInteger(3, "mti");
  KeyedArchive wordsOfWrongKind;
  wordsOfWrongKind.encodeInteger(3, "mti");
  // "mt" holds an integer here, so decodeNumbers finds no array.
  wordsOfWrongKind.encodeInteger(3, "mt");
  KeyedArchive noIndex;
  noIndex.encodeNumbers(std::vector<std::uint64_t>(624, 1), "mt");
  const Case kCases[] = {
      {noWords, "No array in archive?"},
      {wordsOfWrongKind, "No array in archive?"},
      {archiveOf(3, std::vector<std::uint64_t>(623, 1)), "Coded value has different N size."},
      {archiveOf(3, std::vector<std::uint64_t>(625, 1)), "Coded value has different N size."},
      {noIndex, "No index in archive?"},  // would otherwise restart silently at word 0
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    try {
      MTRandom restored(c.archive);
      ADD_FAILURE() << "restored without an exception";
    } catch (const MTRandomException& e) {
      EXPECT_EQ(e.name(), "MTRandom");
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
}

TEST(MTRandom, ArchivedValuesKeepTheirLow32Bits) {
  std::vector<std::uint64_t> words(624, 0);
  MTRandom plain(archiveOf(0, words));
  words[0] = 0x100000000ULL;                       // low 32 bits 0
  // The index is also truncated to its low 32 bits, so it reads as 0 and both generators draw the
  // same first word.
  MTRandom wide(archiveOf(0x100000000LL, words));  // index 0 after truncation
  EXPECT_EQ(wide.randomUInt32(), plain.randomUInt32());
}

double clockAt12345() { return 12345.9; }
double clockBeforeReferenceDate() { return -1.5; }
double clockPast32Bits() { return 4294967296.0 + 7.0; }

TEST(MTRandom, DefaultSeedIsTheClockInWholeSeconds) {
  struct Case {
    MTRandom::ReferenceClock clock;
    std::uint32_t seed;
    const char* why;
  };
  // The clock value is truncated toward zero and then cut to its low 32 bits: 12345.9 gives 12345,
  // -1.5 gives -1 and so 0xffffffff, and 2^32 + 7 gives 7.
  const Case kCases[] = {
      {clockAt12345, 12345U, "fraction truncated"},
      {clockBeforeReferenceDate, 0xffffffffU, "toward zero, then the low 32 bits of -1"},
      {clockPast32Bits, 7U, "low 32 bits"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const auto previous = MTRandom::setReferenceClock(c.clock);
    MTRandom clocked;
    // The previous clock is restored before any other generator is made, so the replacement
    // reaches only `clocked`.
    MTRandom::setReferenceClock(previous);
    MTRandom seeded(c.seed);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(clocked.randomUInt32(), seeded.randomUInt32());
  }
}

TEST(MTRandom, RandomObjectOfAnArray) {
  const std::vector<int> values = {10, 20, 30, 40};
  MTRandom random(5);
  MTRandom twin = random.copy();
  for (int i = 0; i < 50; ++i) {
    // A copy drawing randomUInt32From(0, 3) predicts each pick, so choosing an element takes
    // exactly that one draw.
    const auto index = twin.randomUInt32From(0, 3);
    EXPECT_EQ(zolvec::mt_randomObjectWithRandom(values, random), values[index]);
  }

  platform::ScopedThrowingPreconditions guard;
  // Picking from an empty array is a precondition failure.
  EXPECT_THROW(zolvec::mt_randomObjectWithRandom(std::vector<int>{}, random), platform::PreconditionFailure);
}

// ---- rnorm ----

double clockAt777() { return 777.25; }
double clockAt778() { return 778.0; }

// Fixes the clock that rnorm's generator is seeded from, for one test.
class FixedClock {
 public:
  // The clock that setReferenceClock returns is the one replaced; the destructor puts it back, so
  // a fixed clock lasts only for the enclosing scope.
  explicit FixedClock(MTRandom::ReferenceClock clock) : previous_(MTRandom::setReferenceClock(clock)) {}
  ~FixedClock() { MTRandom::setReferenceClock(previous_); }

 private:
  MTRandom::ReferenceClock previous_;
};

TEST(Rnorm, ShiftsAndScalesTheUniformDrawsOfTheClockSeed) {
  FixedClock clock(clockAt777);
  const std::int64_t n = 1000;
  const auto values = zolvec::rnorm(n, 3.0, 2.0);
  ASSERT_EQ(values.size(), 1000U);

  double mean = 0;
  for (double v : values) mean += v;
  mean /= n;
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // The values are standardized to their own sample mean and deviation, so the two targets hold to
  // rounding.
  EXPECT_NEAR(mean, 3.0, 1e-13);
  EXPECT_NEAR(std::sqrt(squares / (n - 1)), 2.0, 1e-13);

  // Each value is the same affine map of the generator's draw for the clock's
  // whole second: the uniform shape is kept.
  MTRandom random(777);
  std::vector<double> u;
  for (std::int64_t i = 0; i < n; ++i) u.push_back(random.randomDouble());
  double uMean = 0;
  for (double x : u) uMean += x;
  uMean /= n;
  double uSquares = 0;
  for (double x : u) uSquares += (x - uMean) * (x - uMean);
  const double uSd = std::sqrt(uSquares / (n - 1));
  for (std::int64_t i = 0; i < n; ++i) {
    // Uniform draws rescaled to mean 3 and deviation 2: no normal transform is applied.
    ASSERT_NEAR(values[i], 3.0 + 2.0 * (u[i] - uMean) / uSd, 1e-12) << "value " << i;
  }
}

TEST(Rnorm, TwoValuesSitOneHalfSqrtTwoDeviationsFromTheMean) {
  FixedClock clock(clockAt777);
  MTRandom random(777);
  const double first = random.randomDouble();
  const double second = random.randomDouble();
  const auto values = zolvec::rnorm(2, 10.0, 4.0);
  ASSERT_EQ(values.size(), 2U);
  // Two standardized values sit at d from their mean with sample deviation sqrt(2 d^2) = d *
  // sqrt(2), so each is 1 / sqrt(2) deviations away: 4 / sqrt(2), about 2.83 from 10.
  const double offset = 4.0 / std::sqrt(2.0);
  EXPECT_NEAR(values[0], first > second ? 10.0 + offset : 10.0 - offset, 1e-14);
  EXPECT_NEAR(values[1], first > second ? 10.0 - offset : 10.0 + offset, 1e-14);
}

TEST(Rnorm, SameSecondSameValues) {
  std::vector<double> a, b, c;
  {
    FixedClock clock(clockAt777);
    a = zolvec::rnorm(5);
    b = zolvec::rnorm(5);
  }
  {
    FixedClock clock(clockAt778);
    c = zolvec::rnorm(5);
  }
  // Calls within the same whole second reseed identically, so a and b match; the next second gives
  // new values.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Rnorm, DegenerateCounts) {
  EXPECT_TRUE(zolvec::rnorm(0).empty());
  const auto one = zolvec::rnorm(1, 5.0, 1.0);
  ASSERT_EQ(one.size(), 1U);
  EXPECT_TRUE(std::isnan(one[0]));  // a single value has no sample deviation: 0 / 0

  platform::ScopedThrowingPreconditions guard;
  // A negative count is a precondition failure.
  EXPECT_THROW(zolvec::rnorm(-1), platform::PreconditionFailure);
}

}  // namespace
