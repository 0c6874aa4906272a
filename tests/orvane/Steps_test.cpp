/*
 * Tests the steps of an orvane run. These are choosing and applying the abscissa window, splitting
 * a series into chunks, planning chunk size and offset, warning when the default upper frequency
 * limit stops short of the Nyquist frequency, and analysing chunks on several threads. Helpers
 * build a 2003-sample series of two tones and run analyseChunks with a captured log and an output
 * that can throw at a chosen block. A one-thread run is then compared field by field with runs on
 * more threads. Later tests check the frequency table and ratio-matrix text, that a run on small
 * input makes no thread, and that number formatting keeps a decimal point under another locale.
 */
#include "orvane/Steps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Auxiliary/Log.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/TerminalStyle.hpp"
#include "PoolTesting.hpp"
#include "orvane/CollectionChunk.hpp"
#include "orvane/Output.hpp"
#include "orvane/Run.hpp"

namespace {

using orvane::chooseWindow;

// Abscissae 0 to 10, so each sample's index equals its value and the expected window indices read
// directly.
std::vector<double> zeroToTen() {
  std::vector<double> t;
  for (int i = 0; i <= 10; ++i) t.push_back(i);
  return t;
}

TEST(AbscissaWindow, SelectsTheStretchInsideTheBounds) {
  struct Case {
    const char* why;
    std::optional<double> lower, upper;
    std::size_t lo, hi;
  };
  // A bound on a sample includes that sample, while bounds between samples widen outward to the
  // samples around them (3.2 and 3.8 give 3..4). A lower bound above the upper swaps them, and a
  // bound beyond the data clamps to the first or last sample.
  const Case cases[] = {
      {"no bounds: the whole series", std::nullopt, std::nullopt, 0, 10},
      {"3 and 5.5: samples 3..5", 3.0, 5.5, 3, 5},
      {"3.2 and 3.8 fall between samples: the two around them", 3.2, 3.8, 3, 4},
      {"both on one sample", 4.0, 4.0, 4, 4},
      {"both between 4 and 5", 4.5, 4.5, 4, 5},
      {"lower above upper on samples", 7.0, 3.0, 3, 7},
      {"lower above upper between samples", 7.5, 2.5, 3, 7},
      {"lower bound at the first sample", 0.0, std::nullopt, 0, 10},
      // A bound beyond the data selects from the first sample or up to the last one.
      {"lower bound below every abscissa", -1.0, std::nullopt, 0, 10},
      {"upper bound above every abscissa", std::nullopt, 11.0, 0, 10},
      {"from 8 on, up to beyond the data", 8.0, 2100.0, 8, 10},
      {"from before the data up to 2.5", -1000.0, 2.5, 0, 2},
      {"both beyond the data, on either side", -INFINITY, INFINITY, 0, 10},
      {"from before the data to between the first two samples", -5.0, 0.5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto w = chooseWindow(zeroToTen(), c.lower, c.upper);
    ASSERT_TRUE(w.lowerIndex && w.upperIndex);
    EXPECT_EQ(*w.lowerIndex, c.lo);
    EXPECT_EQ(*w.upperIndex, c.hi);
  }
  // With no bounds, filterLower and filterUpper take the first and last abscissa, 0 and 10.
  const auto defaults = chooseWindow(zeroToTen(), std::nullopt, std::nullopt);
  EXPECT_EQ(defaults.filterLower, 0.0);
  EXPECT_EQ(defaults.filterUpper, 10.0);
}

TEST(AbscissaWindow, NoWindowWhenASearchFindsNothing) {
  struct Case {
    const char* why;
    std::vector<double> time;
    std::optional<double> lower, upper;
  };
  // A window needs a match on both sides. A bound wholly past the data on its far side, a NaN
  // bound or an empty series leaves both indices empty.
  const Case cases[] = {
      {"lower bound above every abscissa", zeroToTen(), 11.0, std::nullopt},
      {"upper bound below every abscissa", zeroToTen(), std::nullopt, -1.0},
      {"the range wholly above the data", zeroToTen(), 11.0, 2100.0},
      {"the range wholly below the data", zeroToTen(), -1000.0, -1.0},
      {"lower above upper, each beyond the other end", zeroToTen(), 1e308, -1e308},
      {"a NaN lower bound matches nothing", zeroToTen(), NAN, std::nullopt},
      {"a NaN upper bound matches nothing", zeroToTen(), -1.0, NAN},
      {"an empty series", {}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto w = chooseWindow(c.time, c.lower, c.upper);
    // Neither index may be set alone; a half-found window is rejected as a whole.
    EXPECT_FALSE(w.lowerIndex || w.upperIndex);
  }
}

TEST(AbscissaWindow, ADecreasingAbscissaIsCutLikeTheSameSamplesInIncreasingOrder) {
  std::vector<double> t = zeroToTen();
  std::reverse(t.begin(), t.end());  // 10, 9, ..., 0
  // On 10 down to 0, bounds 3 and 5.5 select abscissae 5, 4 and 3, which sit at indices 5 to 7.
  const auto w = chooseWindow(t, 3.0, 5.5);
  ASSERT_TRUE(w.lowerIndex && w.upperIndex);
  EXPECT_EQ(*w.lowerIndex, 5u);  // abscissa 5
  EXPECT_EQ(*w.upperIndex, 7u);  // abscissa 3
  const auto whole = chooseWindow(t, std::nullopt, std::nullopt);
  EXPECT_EQ(*whole.lowerIndex, 0u);
  EXPECT_EQ(*whole.upperIndex, 10u);
  const auto beyond = chooseWindow(t, 7.0, 100.0);  // abscissae 10 down to 7
  ASSERT_TRUE(beyond.lowerIndex && beyond.upperIndex);
  EXPECT_EQ(*beyond.lowerIndex, 0u);
  EXPECT_EQ(*beyond.upperIndex, 3u);
}

TEST(AbscissaWindow, ApplyCutsEverySeriesAlike) {
  orvane::Series s{{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}};
  // Indices 1 through 2, inclusive, are kept in time, data and cplxdata alike.
  orvane::applyWindow(s, 1, 2, true);
  EXPECT_EQ(s.time, (std::vector<double>{1, 2}));
  EXPECT_EQ(s.data, (std::vector<double>{11, 12}));
  EXPECT_EQ(s.cplxdata, (std::vector<double>{21, 22}));
}

// Builds 0..n-1 and chunks it with the given size and offset.
std::vector<std::vector<int>> iota(int n, std::int64_t size, std::int64_t offset) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return orvane::chunked(v, size, offset);
}

TEST(Chunking, WindowsAdvanceByTheOffsetAndEndWithTheRemainder) {
  using VV = std::vector<std::vector<int>>;
  // Each chunk starts one offset after the previous one, and those near the end are cut short, as
  // {8, 9} here.
  EXPECT_EQ(iota(10, 4, 2), (VV{{0, 1, 2, 3}, {2, 3, 4, 5}, {4, 5, 6, 7}, {6, 7, 8, 9}, {8, 9}}));
  EXPECT_EQ(iota(10, 4, 4), (VV{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9}}));
  EXPECT_EQ(iota(10, 5, 5), (VV{{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}}));
  // On 8 samples in chunks of 3 every 1 there are seven chunks: the sixth {5, 6, 7} is full and
  // the last {6, 7} is short.
  EXPECT_EQ(iota(8, 3, 1).size(), 7u);
  EXPECT_EQ(iota(8, 3, 1).back(), (std::vector<int>{6, 7}));
  EXPECT_EQ(iota(8, 3, 1)[5], (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(iota(10, 2, 5), (VV{{0, 1}, {5, 6}}));  // offset above size skips elements
  EXPECT_EQ(iota(3, 0, 0), (VV{{0, 1, 2}}));        // size 0: one chunk of all
  // A negative size acts like 0 and gives one chunk of everything.
  EXPECT_EQ(iota(3, -2, 1), (VV{{0, 1, 2}}));
  EXPECT_EQ(iota(0, 4, 2), VV{});
  // The two-argument form steps by the size itself: 2 on five values gives {1,2}, {3,4} and {5}.
  EXPECT_EQ(orvane::chunked(std::vector<int>{1, 2, 3, 4, 5}, 2), (VV{{1, 2}, {3, 4}, {5}}));
  // The guard makes failed preconditions throw, so with a positive size an offset of 0 or below is
  // seen as an exception.
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(iota(10, 4, 0), platform::PreconditionFailure);
  EXPECT_THROW(iota(10, 4, -1), platform::PreconditionFailure);
}

TEST(Chunking, RangesIndexTheOneSeries) {
  using R = orvane::ChunkRange;
  using RR = std::vector<R>;
  // chunkRanges gives {start, length} pairs with the same layout as chunked: on 8, 3, 1 the last
  // is {6, 2}.
  EXPECT_EQ(orvane::chunkRanges(8, 3, 1), (RR{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 2}}));
  EXPECT_EQ(orvane::chunkRanges(0, 3, 1), RR{});
  // Sizes and offsets near the largest integer neither overflow nor reach past the end.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // A size of kMax is cut to the 10 samples present, and an offset of kMax leaves only the first
  // chunk.
  EXPECT_EQ(orvane::chunkRanges(10, kMax, kMax), (RR{{0, 10}}));
  EXPECT_EQ(orvane::chunkRanges(10, 3, kMax), (RR{{0, 3}}));
  const std::vector<double> values = {5, 6, 7, 8};
  // of returns a span into the vector: {1, 2} yields 6 and 7 without copying.
  const auto span = R{1, 2}.of(values);
  EXPECT_EQ(std::vector<double>(span.begin(), span.end()), (std::vector<double>{6, 7}));
  EXPECT_EQ(span.data(), values.data() + 1);  // a view, not a copy
}

TEST(Chunking, PlanHonoursHalfTheSeries) {
  // planChunks takes the sample count, the size and the offset. A size of 100 on 200 samples with
  // no offset steps by the size.
  auto even = orvane::planChunks(200, 100, std::nullopt);
  EXPECT_EQ(even.chunkingSize, 100);
  EXPECT_EQ(even.windowOffset, 100);
  EXPECT_FALSE(even.warning);
  // 120 is above half of 200, so the plan falls back to the whole series and returns a warning.
  auto tooBig = orvane::planChunks(200, 120, 10);
  EXPECT_EQ(tooBig.chunkingSize, 200);
  EXPECT_EQ(*tooBig.warning,
            "WARNING: requested chunk size 120 > data.count/2 (100); Ignoring and using whole data set");
  auto offset = orvane::planChunks(8, 3, 1);
  EXPECT_EQ(offset.windowOffset, 1);
  // With no size, the chunk is the whole series and the offset equals the count, 8.
  auto none = orvane::planChunks(8, std::nullopt, 3);
  EXPECT_EQ(none.chunkingSize, 8);
  EXPECT_EQ(none.windowOffset, 8);
}

TEST(SearchLimit, WarnsWhenTheDefaultStopsShortOfTheNyquistFrequency) {
  struct Case {
    const char* why;
    double deltaT;
    std::optional<double> upper;  // -u as given
    std::optional<std::string> warning;
    std::int64_t maxFrequencies = orvane::kmaxFrequencies;
    std::size_t samples = 100;
  };
  // The warning needs -u not given, at least one line sought, at least two samples and a Nyquist
  // frequency of 1/(2 deltaT) above the default 0.5. A spacing of 0.01 gives 50, while 1 gives
  // exactly 0.5 and no warning.
  const Case cases[] = {
      {"a fine spacing with the default", 0.01, std::nullopt,
       "WARNING: upperFreqLimit not set: searching only up to its default 0.5, below the Nyquist frequency "
       "50.0 of the sample spacing 0.01. Set -u 50.0 to search up to the Nyquist frequency"},
      {"the advice is rounded up as a user types it", 0.03, std::nullopt,
       "WARNING: upperFreqLimit not set: searching only up to its default 0.5, below the Nyquist frequency "
       "16.666666666666668 of the sample spacing 0.03. Set -u 16.67 to search up to the Nyquist frequency"},
      {"-u given, even as the default value", 0.01, 0.5, std::nullopt},
      {"-u given below the Nyquist frequency", 0.01, 3.0, std::nullopt},
      {"unit spacing: the default is the Nyquist frequency", 1.0, std::nullopt, std::nullopt},
      {"a coarser spacing: the default lies above it", 2.0, std::nullopt, std::nullopt},
      {"the smallest spacing", 1e-300, std::nullopt,
       "WARNING: upperFreqLimit not set: searching only up to its default 0.5, below the Nyquist frequency "
       "4.9999999999999995e+299 of the sample spacing 1e-300. Set -u 5e+299 to search up to the Nyquist "
       "frequency"},
      {"no line sought: nothing is searched", 0.01, std::nullopt, std::nullopt, 0},
      {"one sample: nothing is searched", 0.01, std::nullopt, std::nullopt, orvane::kmaxFrequencies, 1},
      {"two samples are searched", 0.25, std::nullopt,
       "WARNING: upperFreqLimit not set: searching only up to its default 0.5, below the Nyquist frequency "
       "2.0 of the sample spacing 0.25. Set -u 2.0 to search up to the Nyquist frequency",
       1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvane::Settings s;
    // The given flag, not the value, suppresses the warning: -u 0.5 typed still counts as given.
    if (c.upper) {
      s.upperFreqLimit = *c.upper;
      s.upperFreqLimitGiven = true;
    }
    s.maxFrequencies = c.maxFrequencies;
    EXPECT_EQ(orvane::searchLimitWarning(s, c.deltaT, c.samples), c.warning);
  }
}

TEST(SearchLimit, AdvisedLimitIsRoundedUpAtTheFewestDigitsWithinATenthOfAPercent) {
  struct Case {
    const char* why;
    double nyquist;
    const char* typed;
  };
  // limitAsTyped picks the fewest significant digits whose rounded-up value lies between the
  // Nyquist frequency and 1.001 times it. For 16.666..., 16.7 would be 0.2% above, so 16.67 is
  // used.
  const Case cases[] = {
      {"a spacing of 0.03", 16.666666666666668, "16.67"},
      {"a round value stays", 50.0, "50.0"},
      {"one digit", 0.5, "0.5"},
      {"7.15 lies on the bound, a hair within it in binary", 7.142857142857143, "7.143"},
      {"... or a hair beyond it", 7.142857142857142, "7.143"},
      {"71.5 lies on the bound too", 71.42857142857143, "71.43"},
      {"rounding up carries into a new digit", 99.95, "100.0"},
      {"the next double above 1 is not typed as 1, and 1.001 lies on the bound", 1.0000000000000002,
       "1.0001"},
      {"the largest Nyquist frequency", 4.9999999999999995e+299, "5e+299"},
      {"all digits needed", 1.25e-7, "1.25e-07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const double typed = orvane::limitAsTyped(c.nyquist);
    EXPECT_EQ(platform::plainNumberText(typed), c.typed);
    double readBack = 0.0;
    ASSERT_TRUE(platform::parseNumberText(c.typed, readBack));
    // The typed text is read back and must still fall inside that tenth-of-a-percent band.
    EXPECT_GE(readBack, c.nyquist);
    EXPECT_LE(readBack, c.nyquist * 1.001);
  }
}

// ---- the chunk loop on several threads ----

// A series of 2003 samples: chunks of 200 every 100 are 0 .. 18 and a last one of 103 samples,
// chunks of 100 every 100 are 0 .. 19 and a last one of 3 samples.
orvane::Series twoToneSeries(bool complex) {
  orvane::Series series;
  for (int i = 0; i < 2003; ++i) {
    series.time.push_back(0.5 * i);
    // The two sinusoids and a slow linear rise give each chunk lines to find and a trend to
    // detrend, and the imaginary part uses other frequencies.
    series.data.push_back(std::sin(0.31 * i) + 0.4 * std::cos(0.047 * i) + 1e-3 * i);
    if (complex) series.cplxdata.push_back(std::sin(0.29 * i) - 0.2 * std::cos(0.11 * i));
  }
  return series;
}

// Collects everything a chunk run can produce, so that runs on different thread counts can be
// compared field by field.
struct ChunkRun {
  std::string out;
  std::vector<std::string> log;
  int status = 0;
  std::string stopMessage;
  std::string exception;  // what() of an exception that ended the run
};

// analyseChunks on `threads` threads; `refuseAt` > 0 makes the output refuse its refuseAt-th block.
ChunkRun runChunks(const orvane::Settings& s, const orvane::Series& series, std::int64_t size,
                   std::int64_t offset, std::size_t threads, int refuseAt = 0) {
  ChunkRun run;
  // Colour is off and the sink captures log lines only while runChunks runs.
  const platform::ScopedColorOutput plain(false);
  const auxiliary::ScopedLogSink sink([&](std::string_view line) { run.log.emplace_back(line); });
  int blocks = 0;
  // blocks counts output calls from 1, so a refuseAt of 0 never matches. The refused block throws
  // before it is appended.
  const auto out = [&](std::string_view text) {
    if (++blocks == refuseAt) throw std::runtime_error("refused");
    run.out += text;
  };
  const auto plan = orvane::planChunks(static_cast<std::int64_t>(series.data.size()), size, offset);
  try {
    const auto outcome = orvane::analyseChunks(s, series, plan, 0.5, false, out, threads);
    // A stopped outcome supplies a status and message, while an exception thrown from out is
    // caught below and kept as its text.
    if (!outcome.ok()) {
      run.status = outcome.stop().status;
      run.stopMessage = outcome.stop().message;
    }
  } catch (const std::exception& e) {
    run.exception = e.what();
  }
  return run;
}

void expectSameRun(const ChunkRun& one, const ChunkRun& many) {
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.log, one.log);
  EXPECT_EQ(many.status, one.status);
  EXPECT_EQ(many.stopMessage, one.stopMessage);
  EXPECT_EQ(many.exception, one.exception);
}

TEST(ChunkThreads, OutputLogAndEndAreThoseOfOneThread) {
  struct Case {
    const char* why;
    bool complex;
    std::optional<std::int64_t> order;
    bool detrendChunks;
    bool ratios;
    std::int64_t verbosity;
    std::int64_t size;  // of chunks every 100 samples
    bool endsOnLastChunk;
  };
  // Chunks of 200 every 100 end at chunk 19 and chunks of 100 end at chunk 20, the 3-sample
  // remainder. A detrending order of 5 cannot be fitted to 3 samples, so that run ends with status
  // 255 and no table for the last chunk.
  const Case cases[] = {
      {"overlapping chunks detrended and logged", false, 2, true, false, 2, 200, false},
      {"complex chunks with ratio matrices", true, std::nullopt, false, true, 2, 200, false},
      {"the default order warned of for every chunk", false, std::nullopt, true, false, 1, 200, false},
      {"a fit the last chunk cannot take", false, 5, true, false, 2, 100, true},
      {"a fit the last complex chunk cannot take", true, 5, true, false, 2, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvane::Settings s;
    s.complex = c.complex;
    s.detrendOrder = c.order;
    s.detrendChunks = c.detrendChunks;
    s.ratioMatrix = c.ratios;
    s.verbosity = c.verbosity;
    s.maxFrequencies = 4;
    const orvane::Series series = twoToneSeries(c.complex);
    const int lastChunk = c.size == 200 ? 19 : 20;
    const ChunkRun one = runChunks(s, series, c.size, 100, 1);
    EXPECT_EQ(one.status, c.endsOnLastChunk ? 255 : 0);
    // Every chunk has its table, the last one unless its fit ends the run.
    const auto hasTableOf = [&](int chunk) {
      char cell[16];
      // Matches the chunk column of a table line, written as a five-wide number after a space.
      std::snprintf(cell, sizeof cell, "|%6d |", chunk);
      return one.out.find(cell) != std::string::npos;
    };
    EXPECT_TRUE(hasTableOf(lastChunk - 1));
    EXPECT_EQ(hasTableOf(lastChunk), !c.endsOnLastChunk);
    // Each thread count must reproduce the single-thread output, log lines, status, message and
    // exception exactly.
    for (std::size_t threads : {2u, 4u, 7u}) {
      SCOPED_TRACE(threads);
      expectSameRun(one, runChunks(s, series, c.size, 100, threads));
    }
  }
}

TEST(ChunkThreads, RefusedOutputEndsTheRunAtThatBlock) {
  orvane::Settings s;
  s.detrendOrder = 1;
  s.detrendChunks = true;
  s.verbosity = 2;
  s.maxFrequencies = 3;
  const orvane::Series series = twoToneSeries(false);
  // Chunks of 100 every 50, with the third output block refused. Three log lines remain, the last
  // for chunk #2, and none appear for later chunks, even when other threads have already analysed
  // them.
  const ChunkRun one = runChunks(s, series, 100, 50, 1, 3);
  EXPECT_EQ(one.exception, "refused");
  // The log holds the lines of the three chunks whose blocks were offered, and no later ones.
  ASSERT_EQ(one.log.size(), 3u);
  EXPECT_EQ(one.log.back().rfind("Chunk #2,", 0), 0u);
  for (std::size_t threads : {2u, 4u, 7u}) {
    SCOPED_TRACE(threads);
    expectSameRun(one, runChunks(s, series, 100, 50, threads, 3));
  }
}

TEST(ChunkThreads, WorkersKeepTheChunksUnderAnalysisWithinTheSeries) {
  const auto& ranges = orvane::chunkRanges;
  // The worker count is capped by the thread count, by the number of chunks and by workers times
  // chunk length staying within the series. For example, 2 x 400 = 800 fits in 1000 but 3 x 400
  // does not, and with 300 every 300 there are four chunks but only three fit.
  EXPECT_EQ(orvane::chunkWorkerCount(8, 1000, ranges(1000, 100, 50)), 8u);
  EXPECT_EQ(orvane::chunkWorkerCount(8, 1000, ranges(1000, 400, 10)), 2u);  // 2 x 400 <= 1000
  EXPECT_EQ(orvane::chunkWorkerCount(8, 1000, ranges(1000, 500, 500)), 2u);
  EXPECT_EQ(orvane::chunkWorkerCount(8, 1000, ranges(1000, 300, 300)), 3u);  // 4 chunks, 3 fit
  EXPECT_EQ(orvane::chunkWorkerCount(8, 1000, ranges(1000, 0, 0)), 1u);      // the whole series
  EXPECT_EQ(orvane::chunkWorkerCount(1, 1000, ranges(1000, 10, 10)), 1u);
  EXPECT_EQ(orvane::chunkWorkerCount(8, 30, ranges(30, 10, 10)), 3u);  // one per chunk
}

TEST(StartUp, CoefficientsArePrintedPlainly) {
  // Whole values keep a ".0", small values use an exponent, and an empty list gives "[]".
  EXPECT_EQ(orvane::coefficientsText({1.0, 0.5, 1e-05}), "[1.0, 0.5, 1e-05]");
  EXPECT_EQ(orvane::coefficientsText({}), "[]");
}

// ---- output ----

struct Rows {
  std::vector<double> f, a, p, s;
  orvane::FrequencyRows view() const { return {f, a, p, s}; }
};

TEST(Output, TableHasRuleHeaderAndOneLinePerRow) {
  // Row 1 traced: f = 0.25 gives 1/f = 4, f * 1296 = 324, and the phase -1 becomes -57.2957795
  // degrees. Row 0 has f = 0, so 1/f prints as inf.
  const Rows r{{0.0, 0.25}, {1.5, 2.0}, {0.0, -1.0}, {0.0, 0.5}};
  const std::string text = orvane::frequencyTableText(3, 1700.0, 62, r.view(), false);
  const std::string header = orvane::tableHeaderLine();
  // The header is 145 characters wide, the same as the rule of '=' above it.
  EXPECT_EQ(header.size(), 145u);
  const std::string expected =
      std::string(145, '=') + "\n" + header + "\n" +
      "    0 |     3 |      1700.0000 |     62 |  0.000000000 |    1.50000000 |  0.000000000 |  0.000000000 |"
      "          inf |    0.0000000 |    0.0000000\n"
      "    1 |     3 |      1700.0000 |     62 |  0.250000000 |    2.00000000 | -1.000000000 |  0.500000000 |"
      "    4.0000000 |  324.0000000 |  -57.2957795\n";
  EXPECT_EQ(text, expected);
}

TEST(Output, RatioMatrixWithHighlights) {
  // Row 0 has frequency 0 and stays out of the matrix. Rows 2 (0.1) and 1 (0.3) are labelled in
  // rising frequency, giving ratios of 0.333 and 3.000.
  const Rows r{{0.0, 0.3, 0.1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}};
  const std::string plain = orvane::ratioMatrixText(r.view(), {3.0}, false);
  // The matrix rule is five '=' plus eleven per column: 27 for two columns.
  const std::string green = "=====" + std::string(22, '=') + "\n";
  EXPECT_EQ(plain, std::string(145, '=') + "\n" + green + "    # |        2 |        1\n" + green +
                       "    2 |    1.000 |    3.000\n    1 |    0.333 |    1.000\n" + green);
  const std::string colored = orvane::ratioMatrixText(r.view(), {3.0}, true);
  // With colour, a ratio near the listed 3.0 is red and the diagonal 1.000 is bright blue, while
  // 0.333 stays plain.
  EXPECT_NE(colored.find("\x1b[31m   3.000\x1b[0m"), std::string::npos);
  EXPECT_NE(colored.find("\x1b[94m   1.000\x1b[0m"), std::string::npos);
  EXPECT_NE(colored.find(" |    0.333 | "), std::string::npos);  // plain

  // A listed 1 turns the diagonal red; a ratio exactly 0.05 away is not highlighted.
  const std::string one = orvane::ratioMatrixText(r.view(), {1.0, 0.283}, true);
  EXPECT_EQ(one.find("\x1b[94m"), std::string::npos);
  const Rows q{
      {0.0, 0.125, 1.0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}};  // ratio 0.125, 0.075 is 0.05 away exactly
  // 0.125 lies exactly 0.05 from 0.075 and is not highlighted, so a match must be strictly closer
  // than that.
  const std::string edge = orvane::ratioMatrixText(q.view(), {0.075}, true);
  EXPECT_NE(edge.find(" |    0.125 | "), std::string::npos);
  EXPECT_EQ(edge.find("\x1b[31m   0.125"), std::string::npos);
}

TEST(Output, RatioMatrixOfTheConstantTermAlone) {
  // With only the constant term, the matrix has no columns: a bare label line and rules of five
  // '='.
  const Rows r{{0.0}, {5}, {0}, {0}};
  EXPECT_EQ(orvane::ratioMatrixText(r.view(), {}, false),
            std::string(145, '=') + "\n=====\n    # | \n=====\n=====\n");
}

TEST(Output, NegativeFrequenciesSortFirst) {
  // -0.1 (row 2) sorts before 0.2 (row 1), and their ratio is -2.
  const Rows r{{0.0, 0.2, -0.1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}};
  const std::string text = orvane::ratioMatrixText(r.view(), {}, false);
  EXPECT_NE(text.find("    # |        2 |        1\n"), std::string::npos);
  EXPECT_NE(text.find("    2 |    1.000 |   -2.000\n"), std::string::npos);
}

// orvane on a file of `n` samples, with its output and log dropped: its exit status.
int orvaneRunOn(int n, bool complex) {
  // The file of tones is written for this run and removed afterwards. -C goes straight after the
  // program name for complex input.
  const std::string path = testpool::tonesFile(n, complex);
  std::vector<std::string> args = {"orvane", "-m", "10", path};
  if (complex) args.insert(args.begin() + 1, "-C");
  const auto drop = [](std::string_view) {};
  const int status = orvane::run(args, {drop, drop, drop});
  std::remove(path.c_str());
  return status;
}

// No step of a run on 1e4 samples, real or complex, is above its size for threads (the complex
// input, some 350 KB, is read in one piece): the run makes none, by a rule of sizes that no load
// on the machine changes. In a process of its own: the pool of this one may be made already.
TEST(SmallInput, MakesNoThread) {
  // The threadsafe style starts the child process afresh rather than forking it, so the child
  // begins without this process's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool complex : {false, true}) {
    SCOPED_TRACE(complex ? "complex" : "real");
    EXPECT_EXIT(testpool::exitWithThreadsMadeBy([complex] { return orvaneRunOn(10000, complex); }),
                testing::ExitedWithCode(0), "");
  }
}

TEST(Output, NumbersUseAPointWhateverTheLocale) {
  // Under a locale with a decimal comma (when installed) the formatting must not change.
  const char* previous = setlocale(LC_ALL, nullptr);
  // setlocale may return null, so "C" is saved in that case. The name is copied because the next
  // call may overwrite it.
  const std::string saved = previous ? previous : "C";
  // When this locale is not installed, the call fails and the check runs under the previous
  // locale.
  setlocale(LC_ALL, "de_DE.UTF-8");
  std::string cell;
  // "%8.3f" on 1.5 gives three decimals in a width of 8, with a point rather than a comma.
  platform::appendFixed(cell, 1.5, "%8.3f");
  EXPECT_EQ(cell, "   1.500");
  setlocale(LC_ALL, saved.c_str());
}

}  // namespace
