/*
 * Tests kestrin's steps and whole runs. sortedByAbscissa orders samples by abscissa with NaN
 * abscissas last, and chooseWindow turns optional bounds into filter limits and an index range.
 * kestrin::run performs a whole run in this process, with standard output, the error stream and
 * log messages caught by three callbacks. The KestrinRun fixture writes inputs into a temporary
 * directory and splits the printed table into fields, so tests check statuses 0, 64 and 255, the
 * last log line and the table. Later tests compare a two-pass run with zolvec::kestrin called
 * directly, make transform setup and writes fail, override the bundle version, and check that a
 * small run starts no thread.
 */
#include "kestrin/Steps.hpp"

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Auxiliary/Log.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/Dft.hpp"
#include "Platform/TerminalStyle.hpp"
#include "PoolTesting.hpp"
#include "Startup/CheckedOutput.hpp"
#include "cli/TestData.hpp"
#include "kestrin/Auxiliary/licenses.hpp"
#include "kestrin/Run.hpp"

namespace {

using kestrin::chooseWindow;
using kestrin::Settings;
using kestrin::sortedByAbscissa;

// Bounds and abscissas that are not finite numbers, used by the cases below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- sort by abscissa ----

TEST(KestrinSort, DescendingAbscissasComeOutAscendingWithTheirValues) {
  // Reversed input must come out ascending, with each value still beside its own abscissa.
  const auto s = sortedByAbscissa({3.0, 2.0, 1.0}, {30.0, 20.0, 10.0});
  EXPECT_EQ(s.time, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(s.data, (std::vector<double>{10.0, 20.0, 30.0}));

  // Equal abscissas: both samples stay, next to each other, in either order.
  const auto e = sortedByAbscissa({2.0, 1.0, 2.0}, {21.0, 10.0, 22.0});
  // The sort need not be stable, so the two values at abscissa 2 may come in either order.
  EXPECT_EQ(e.time, (std::vector<double>{1.0, 2.0, 2.0}));
  EXPECT_EQ(e.data[0], 10.0);
  EXPECT_TRUE((e.data[1] == 21.0 && e.data[2] == 22.0) || (e.data[1] == 22.0 && e.data[2] == 21.0));
}

TEST(KestrinSort, AscendingInputIsHandedOnAsItIs) {
  // Already in order, with equal abscissas and NaN ones at the end: nothing to move.
  const std::vector<double> time{-1.0, 0.0, 0.0, 2.5, kNaN, kNaN};
  const std::vector<double> data{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  const auto s = sortedByAbscissa(time, data);
  EXPECT_EQ(s.data, data);
  EXPECT_EQ(std::vector<double>(s.time.begin(), s.time.begin() + 4),
            std::vector<double>(time.begin(), time.begin() + 4));
  EXPECT_TRUE(std::isnan(s.time[4]) && std::isnan(s.time[5]));
  // An empty order tells that no sample moved.
  EXPECT_TRUE(s.order.empty());
}

TEST(KestrinSort, NaNAbscissasGoAfterEveryNumberAndKeepTheirValues) {
  // Long enough that the sort does not fall back to insertion sort on the whole range.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-100.0, 100.0);
  std::vector<double> time, data;
  for (int i = 0; i < 500; ++i) {
    // Every third sample, i = 0, 3, …, 498, gets a NaN abscissa: 167 NaNs, so 333 numbers come
    // first.
    const double t = (i % 3 == 0) ? kNaN : uniform(random);
    time.push_back(t);
    // Each value is 1000 plus the sample's input index, so the index can be read back after
    // sorting.
    data.push_back(1000.0 + i);  // each value names its sample
  }
  const auto s = sortedByAbscissa(time, data);
  ASSERT_EQ(s.time.size(), time.size());
  const auto firstNaN = std::find_if(s.time.begin(), s.time.end(), [](double t) { return std::isnan(t); });
  EXPECT_EQ(firstNaN - s.time.begin(), 500 - 167);
  EXPECT_TRUE(std::all_of(firstNaN, s.time.end(), [](double t) { return std::isnan(t); }));
  EXPECT_TRUE(std::is_sorted(s.time.begin(), firstNaN));
  for (std::size_t i = 0; i < s.time.size(); ++i) {
    const auto sample = static_cast<std::size_t>(s.data[i] - 1000.0);
    // order[i] must give that input index for every place, NaN places included.
    EXPECT_EQ(s.order[i], sample);  // the input sample of each place, for the messages
    if (std::isnan(s.time[i])) {
      EXPECT_TRUE(std::isnan(time[sample]));
    } else {
      EXPECT_EQ(s.time[i], time[sample]);
    }
  }
}

// ---- window ----

std::vector<double> upTo(int last) {
  // Abscissas 0 to last: last + 1 samples, each equal to its index.
  std::vector<double> t;
  for (int i = 0; i <= last; ++i) t.push_back(i);
  return t;
}

TEST(KestrinWindow, Searches) {
  struct Case {
    const char* why;
    std::vector<double> time;
    std::optional<double> lower, upper;
    double filterLower, filterUpper;
    // lo and hi are the expected first and last sample indices. An upper index below the lower one
    // means the window holds no sample.
    std::int64_t lo, hi;
  };
  // With bounds 2.5 and 7 on 0…10, the first abscissa not below 2.5 is index 3 and the last not
  // above 7 is index 7. Without bounds the filter limits are the smallest and largest finite
  // abscissas. An empty series gives inf, -inf and indices 0, -1. A NaN bound gives lower index
  // 11, which is the size, and upper index -1.
  const Case cases[] = {
      {"no bounds: smallest to largest abscissa", upTo(10), std::nullopt, std::nullopt, 0, 10, 0, 10},
      {"bounds on and between samples", upTo(10), 2.5, 7.0, 2.5, 7, 3, 7},
      {"both bounds between two samples: no sample", upTo(3), 1.2, 1.8, 1.2, 1.8, 2, 1},
      {"lower bound below every abscissa: from the first sample", upTo(10), -100.0, 5.0, -100, 5, 0, 5},
      {"upper bound above every abscissa: up to the last sample", upTo(10), 5.0, 100.0, 5, 100, 5, 10},
      {"a range wholly above the data: no sample", upTo(10), 100.0, 5.0, 100, 5, 11, 5},
      {"a range wholly below the data: no sample", upTo(10), std::nullopt, -5.0, 0, -5, 0, -1},
      {"lower above upper while both find samples", upTo(10), 7.0, 3.0, 7, 3, 7, 3},
      {"a NaN bound matches nothing", upTo(10), kNaN, kNaN, kNaN, kNaN, 11, -1},
      {"empty series", {}, std::nullopt, std::nullopt, kInf, -kInf, 0, -1},
      {"NaN abscissas at the end fall outside the default bounds",
       {0, 1, 2, kNaN, kNaN},
       std::nullopt,
       std::nullopt,
       0,
       2,
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto w = chooseWindow(c.time, c.lower, c.upper);
    // A NaN filter limit cannot be compared with EXPECT_EQ, so in that case only its NaN-ness is
    // checked.
    if (std::isnan(c.filterLower)) {
      EXPECT_TRUE(std::isnan(w.filterLower));
    } else {
      EXPECT_EQ(w.filterLower, c.filterLower);
      EXPECT_EQ(w.filterUpper, c.filterUpper);
    }
    EXPECT_EQ(w.lowerIndex, c.lo);
    EXPECT_EQ(w.upperIndex, c.hi);
    // empty() must hold exactly when the upper index lies below the lower one.
    EXPECT_EQ(w.empty(), c.hi < c.lo);
  }
}

// ---- whole runs, in this process ----

struct RunResult {
  // -1 remains if the run never returned a status.
  int status = -1;
  std::string out;
  std::string err;  // usage listings
  // Each log message is kept as one entry, so tests can look for a whole line or take the last
  // one.
  std::vector<std::string> log;
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  std::string lastLog() const { return log.empty() ? std::string() : log.back(); }
};

class KestrinRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the new directory's name.
    char pattern[] = "/tmp/kestrin-driver-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // Removes the directory with every input file written into it.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string file(const std::string& contents) {
    // The counter gives each file of a test its own name.
    const std::string path = dir_ + "/in" + std::to_string(files_++) + ".tsv";
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  RunResult run(std::vector<std::string> args) {
    // Colour is off for the whole run, so outputs compare as plain text.
    platform::ScopedColorOutput colour(false);
    RunResult r;
    // run takes its arguments as a program would, with the program name first.
    args.insert(args.begin(), "kestrin");
    r.status =
        kestrin::run(args, {[&](std::string_view t) { r.out += t; }, [&](std::string_view t) { r.err += t; },
                            [&](std::string_view m) { r.log.emplace_back(m); }});
    return r;
  }

  // The table rows of an output, split into fields.
  static std::vector<std::vector<std::string>> rows(const std::string& out) {
    std::vector<std::vector<std::string>> result;
    // Skips the header line. On empty output find gives npos, and npos + 1 wraps to 0, which is
    // not below the size, so there are no rows.
    std::size_t start = out.find('\n') + 1;  // past the header
    while (start < out.size()) {
      const std::size_t end = out.find('\n', start);
      std::vector<std::string> fields;
      std::size_t f = start;
      for (;;) {
        const std::size_t tab = out.find('\t', f);
        // The last field of a line ends at its newline, not at a tab on a later line.
        if (tab == std::string::npos || tab > end) {
          fields.push_back(out.substr(f, end - f));
          break;
        }
        fields.push_back(out.substr(f, tab - f));
        f = tab + 1;
      }
      result.push_back(fields);
      start = end + 1;
    }
    return result;
  }

  static std::string sines(int n, double frequency) { return cli::cosineSeriesText(n, frequency); }

  std::string dir_;
  int files_ = 0;
};

// The line a run prints, with status 255, when fewer than 2 samples reach the analysis.
const std::string kTooFew = "Analysis needs at least 2 points. Exiting.\n";

TEST_F(KestrinRun, DefaultsPrintOneRowPerSampleInAbscissaOrder) {
  // The lines are unordered, yet the rows must come out at abscissas 1 to 4 with values 10 to 40.
  const RunResult r = run({file("3\t30\n1\t10\n2\t20\n4\t40\n")});
  EXPECT_EQ(r.status, 0);
  const auto table = rows(r.out);
  ASSERT_EQ(table.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(table[i].size(), 7u);
    EXPECT_EQ(table[i][0], "        " + std::to_string(i + 1) + ".0000");
    EXPECT_EQ(table[i][1], " " + std::to_string((i + 1) * 10) + ".000000000");
  }
  // The first row repeats the first difference of the phase.
  EXPECT_EQ(table[0][5], table[1][5]);
}

TEST_F(KestrinRun, AbscissaConversion) {
  // Negative days become thousands of years; a zero abscissa is a positive zero either way.
  const RunResult scaled = run({"--time_scaling", file("-365250\t1\n730.5\t2\n0\t3\n-0.0\t4\n")});
  ASSERT_EQ(scaled.status, 0);
  const auto t = rows(scaled.out);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0][0], "       -0.0020");
  EXPECT_EQ(t[1][0], "        0.0000");
  EXPECT_EQ(t[2][0], "        0.0000");
  EXPECT_EQ(t[3][0], "        1.0000");

  // Even without time scaling, a negative zero abscissa prints as a positive zero.
  const RunResult plain = run({file("-0.0\t1\n1\t2\n")});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(rows(plain.out)[0][0], "        0.0000");
}

// The stop keeps its line on standard output, and ends with 255 so that a script can tell it
// from a table.
TEST_F(KestrinRun, TooFewPointsStopOnStandardOutputWithStatus255) {
  struct Case {
    const char* why;
    std::string input;
    std::vector<std::string> args;
    const char* windowLog;  // the "filter lower,upper" line, or nullptr
  };
  // The log line reads the filter limits and then the lower and upper indices. One data line gives
  // the window 5 to 5 at index 0 alone, which is still too few. A header-only or empty file gives
  // the empty-series window inf, -inf, 0, -1.
  const Case cases[] = {
      {"window between two samples",
       "0\t1\n1\t2\n2\t3\n3\t4\n",
       {"-s", "1.2", "-e", "1.8"},
       "filter lower,upper = 1.2, 1.8, 2, 1"},
      {"one data line", "5\t1\n", {}, "filter lower,upper = 5.0, 5.0, 0, 0"},
      {"one data line, detrending order 0", "5\t1\n", {"-d", "0"}, nullptr},
      {"one data line, detrending order 1 cannot be fitted", "5\t1\n", {"-d", "1"}, nullptr},
      {"only a header", "time\tvalue\n", {"-k", "1"}, "filter lower,upper = inf, -inf, 0, -1"},
      {"an empty file", "", {}, "filter lower,upper = inf, -inf, 0, -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.args;
    // -vv makes the window line appear in the log.
    args.insert(args.end(), {"-vv", file(c.input)});
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kTooFew);
    if (c.windowLog) {
      EXPECT_TRUE(r.logged(c.windowLog)) << r.lastLog();
    }
  }
}

TEST_F(KestrinRun, DetrendingAgainstTheSampleIndex) {
  // The abscissas are 10 to 40, but the fit uses the sample indices 0 to 3. Values 1 to 4 then
  // give a slope of 1 and an intercept of 1, leaving residuals of 0.
  const RunResult r = run({"-vv", "-d", "1", file("10\t1\n20\t2\n30\t3\n40\t4\n")});
  ASSERT_EQ(r.status, 0);
  const std::string prefix = "Detrending coefficients order (high to low) 1 : [";
  const auto it =
      std::find_if(r.log.begin(), r.log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  ASSERT_NE(it, r.log.end());
  double slope = 0, intercept = 0;
  // The coefficients are listed from the highest order down: slope first, then intercept.
  ASSERT_EQ(std::sscanf(it->c_str() + prefix.size(), "%lf, %lf]", &slope, &intercept), 2) << *it;
  EXPECT_NEAR(slope, 1.0, 1e-12);
  EXPECT_NEAR(intercept, 1.0, 1e-12);
  for (const auto& row : rows(r.out)) EXPECT_NEAR(std::stod(row[1]), 0.0, 1e-9);
}

TEST_F(KestrinRun, SettingAndFitErrorsEndWith255) {
  const std::string four = file("0\t1\n1\t5\n2\t2\n3\t7\n");
  const std::string two = file("0\t1\n1\t2\n");
  const std::string withNaN = file("0\t1\n1\tnan\n2\t3\n");
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string messageStart;
  };
  // The spacing is multiplied by the decimation before its check: 1e308 × 10 overflows to inf.
  // "\\t" is a backslash and a t, two characters, not a tab. A NaN ordinate is refused with its
  // line number before any fit.
  const Case cases[] = {
      {"negative detrending order", {"-d", "-2", four}, "ERROR: the detrending order must be 0 or more"},
      {"band upside down",
       {"-l", "0.3", "-u", "0.1", four},
       "ERROR: the first frequency band from 0.3 to 0.1"},
      {"second band upside down", {"-l2", "0.3", "-u2", "0.1", four}, "ERROR: the second frequency band"},
      {"zero spacing", {"-t", "0", four}, "ERROR: the sample spacing deltaT must be a finite number above 0"},
      {"rollOver that leaves no filter", {"-r", "-10", four}, "ERROR: the rollOver -10.0 cannot be used"},
      {"spacing overflowing with the decimation",
       {"-t", "1e308", "-n", "10", four},
       "ERROR: the sample spacing deltaT must be a finite number above 0 (it is inf"},
      {"decimation 0", {"-n", "0", four}, "ERROR: the decimation must be 1 or more"},
      {"negative header count",
       {"-k", "-1", four},
       "ERROR: the number of header lines to skip must be 0 or more (given -1)"},
      {"two-character separator",
       {"-z", "\\t", four},
       "ERROR: the column separator must be exactly one character"},
      {"fit of order 2 to two points", {"-d", "2", two}, "ERROR: the polynomial fit of order 2 to 2 points"},
      {"a value that is not a number is refused with its line before any fit",
       {"-d", "1", withNaN},
       "ERROR: file file://" + withNaN + ", line #2 has an ordinate that is not a finite number (nan)"},
      {"unreadable file", {dir_ + "/missing.tsv"}, "ERROR: file file://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 255);
    // On these errors nothing reaches standard output; the message is the last log line.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.lastLog().rfind(c.messageStart, 0), 0u) << r.lastLog();
  }
}

TEST_F(KestrinRun, InputLineMessagesShowTheFieldsAsQuotedList) {
  struct Case {
    const char* why;
    std::string input;
    std::vector<std::string> args;
    std::string messageEnd;  // after "ERROR: file <url>, line #"
  };
  const Case cases[] = {
      {"a single number", "1.5\n", {}, "1 has less than 2 columns. Aborting.\n Original line = '[\"1.5\"]'"},
      {"a line of blanks has no fields",
       "0\t1\n   \n",
       {},
       "2 has less than 2 columns. Aborting.\n Original line = '[]'"},
      {"a missing ordinate column lists every field",
       "1\t2\tx\n",
       {"-o", "4"},
       "1 does not contain columns for requested abscissa(1), and ordinate(4). Line has 3 columns. \n"
       " Original line = '[\"1\", \"2\", \"x\"]'"},
      {"escapes inside the quoted fields",
       "a\"b\\c\x01\xc2\x9b"
       "d\t'\n",
       {"-o", "3"},
       "1 does not contain columns for requested abscissa(1), and ordinate(3). Line has 2 columns. \n"
       " Original line = '[\"a\\\"b\\\\c\\u{01}\\u{9B}d\", \"\\'\"]'"},
      {"a field that is no number",
       "1\t2,5\n",
       {},
       "1 has column data that cannot be parsed as a number [1, 2,5]. Aborting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.args;
    args.push_back(file(c.input));
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    const std::string last = r.lastLog();
    const std::size_t at = last.find(", line #");
    ASSERT_NE(at, std::string::npos) << last;
    // A file URL made from an absolute path starts with three slashes.
    EXPECT_EQ(last.rfind("ERROR: file file:///", 0), 0u);
    // 8 is the length of ", line #", so the rest starts at the line number.
    EXPECT_EQ(last.substr(at + 8), c.messageEnd);
  }
}

TEST_F(KestrinRun, AbscissasThatAreNoFiniteNumberAreRefusedWithTheirLine) {
  std::string descending;  // the sort would move the NaN away from its line
  for (int i = 0; i < 200; ++i)
    descending += (i == 57 ? std::string("nan") : std::to_string(199 - i)) + "\t1\n";
  struct Case {
    const char* why;
    std::string input;
    std::vector<std::string> args;
    const char* messageEnd;  // after "ERROR: file <url>, line #"; nullptr: the run completes
  };
  const Case cases[] = {
      {"NaN among descending abscissas",
       descending,
       {},
       "58 has an abscissa that is not a finite number (nan)"},
      {"infinity on the first line",
       "inf\t1\n1\t2\n2\t3\n",
       {},
       "1 has an abscissa that is not a finite number (inf)"},
      {"minus infinity outside the window the bounds select",
       "0\t1\n1\t2\n2\t3\n3\t4\n-inf\t5\n",
       {"-s", "1", "-e", "3"},
       "5 has an abscissa that is not a finite number (-inf)"},
      {"negative days of minus infinity become thousands of years of infinity",
       "-inf\t1\n-365.25\t2\n-730.5\t3\n",
       {"--time_scaling"},
       "1 has an abscissa that is not a finite number (inf)"},
      {"lines count as in the other input messages: header and decimation left out",
       "time\tvalue\n0\t1\n1\t2\n2\t3\nnan\t4\n",
       {"-k", "1", "-n", "3"},
       "2 has an abscissa that is not a finite number (nan)"},
      {"a line the decimation passes over is never read", "0\t1\nnan\t2\n2\t3\n", {"-n", "2"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.args;
    args.push_back(file(c.input));
    const RunResult r = run(args);
    if (c.messageEnd == nullptr) {
      EXPECT_EQ(r.status, 0) << r.lastLog();
      // Decimation 2 keeps the first and third lines: two rows.
      EXPECT_EQ(rows(r.out).size(), 2u);
      continue;
    }
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    const std::string expected = "ERROR: file file://" + args.back() + ", line #" + c.messageEnd +
                                 "; the analysis needs finite abscissas. Aborting";
    EXPECT_EQ(r.lastLog(), expected);
  }
}

TEST_F(KestrinRun, SecondPassFiltersTheEnvelopeOfTheFirst) {
  // An amplitude-modulated carrier: the second pass works on the envelope of the first.
  std::string input;
  std::vector<double> x;
  for (int i = 0; i < 256; ++i) {
    // The carrier runs at 0.25 cycles per sample, inside the first band 0.2 to 0.3. Its envelope
    // varies at 1/32 ≈ 0.031, inside the second band 0 to 0.05.
    const double v = (1.0 + 0.5 * std::cos(2 * M_PI * i / 32.0)) * std::cos(2 * M_PI * 0.25 * i);
    char line[64];
    // %.17g writes each double so that it reads back the same.
    std::snprintf(line, sizeof line, "%d\t%.17g\n", i, v);
    input += line;
    // The values are read back from the text so the direct computation uses exactly the doubles in
    // the file.
    x.push_back(std::stod(line + std::string(line).find('\t') + 1));
  }
  const std::string data = file(input);
  const RunResult one = run({"-vv", "-l", "0.2", "-u", "0.3", data});
  const RunResult two = run({"-vv", "-l", "0.2", "-u", "0.3", "-l2", "0.0", "-u2", "0.05", data});
  // Only an upper second limit is given, so no second pass runs and the output must equal the
  // one-pass output.
  const RunResult half = run({"-vv", "-l", "0.2", "-u", "0.3", "-u2", "0.05", data});
  ASSERT_EQ(one.status, 0);
  ASSERT_EQ(two.status, 0);
  const std::string secondLog = "performing second filter on output of first.";
  EXPECT_FALSE(one.logged(secondLog));
  EXPECT_TRUE(two.logged(secondLog));
  EXPECT_FALSE(half.logged(secondLog));
  EXPECT_EQ(half.out, one.out);

  // Expected: the routine on the first pass's envelope, with the input still in column x.
  const auto first = std::get<zolvec::KestrinResult>(zolvec::kestrin(x, 1.0, 0.2, 0.3, 1e12));
  const auto second = std::get<zolvec::KestrinResult>(zolvec::kestrin(first.hilbAmp, 1.0, 0.0, 0.05, 1e12));
  std::vector<double> t(x.size());
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i);
  std::string expected = kestrin::tableHeaderLine(false);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Column x keeps the original input, while every other column comes from the second pass.
    kestrin::appendTableRow(
        expected,
        {t, x, second.filteredData, second.hilbAmp, second.instPhase, second.instFreq, second.unwrapped}, i);
  }
  EXPECT_EQ(two.out, expected);
  EXPECT_NE(two.out, one.out);
}

// A failed pass prints its line instead of a table and ends with 255.
TEST_F(KestrinRun, RoutineErrorsEndWithoutATable) {
  const std::string data = file(sines(100, 0.1));
  // A band narrower than the bin spacing and between two bins holds no bin at all.
  const RunResult empty = run({"-l", "0.3", "-u", "0.3001", data});
  EXPECT_EQ(empty.status, 255);
  EXPECT_EQ(
      empty.out,
      "could not do analysis, Taner threw error: Error Domain=Accelerate Code=-3 \"No frequency bin lies in "
      "the band from 0.3 to 0.3001 for the transform length 128\"\n");

  // The second pass fails alone: still no table.
  const RunResult secondEmpty = run({"-l", "0.05", "-u", "0.15", "-l2", "7", "-u2", "8", data});
  EXPECT_EQ(secondEmpty.status, 255);
  EXPECT_EQ(
      secondEmpty.out.rfind("could not do analysis, Taner threw error: Error Domain=Accelerate Code=-3 ", 0),
      0u);
  // The only newline ends the error line, so no table follows it.
  EXPECT_EQ(secondEmpty.out.find('\n'), secondEmpty.out.size() - 1);

  // No transform setup for the length.
  platform::setDftRefusalHook([](platform::DftKind, std::ptrdiff_t length) { return length == 128; });
  const RunResult refused = run({data});
  platform::setDftRefusalHook({});
  EXPECT_EQ(refused.status, 255);
  EXPECT_EQ(refused.out,
            "could not do analysis, Taner threw error: Error Domain=Accelerate Code=-2 \"Cannot create "
            "vDSP_DFT_SetupD for length 128\"\n");
}

// A write that fails passes through the run unchanged, for main to report: nothing after it is
// written or computed.
TEST_F(KestrinRun, AFailedWriteEndsTheRunAtOnce) {
  const std::string data = file(sines(100, 0.1));
  // The runs cover a table, the version line and a narrow window. In each, writes == 1 shows that
  // nothing is written after the first failed write.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"kestrin", data},
                                               {"kestrin", "--version"},
                                               {"kestrin", "-s", "50", "-e", "50.5", data}}) {
    SCOPED_TRACE(args.back());
    // Drops log messages during the run; the log callback passed to run is empty.
    auxiliary::ScopedLogSink quiet([](std::string_view) {});
    int writes = 0;
    const startup::TextFunction failing = [&](std::string_view) {
      ++writes;
      throw startup::OutputWriteError(ENOSPC);
    };
    EXPECT_THROW(kestrin::run(args, {failing, [](std::string_view) {}, {}}), startup::OutputWriteError);
    EXPECT_EQ(writes, 1);
  }
}

// The usage listing reaches the error stream with the text of its cause: the short one only for
// the file count.
TEST_F(KestrinRun, UsageListingsByCause) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    const char* usage;
  };
  // Help ends with 0, an option value that is not a number with 64, and a missing file with 255.
  // Only the last one shows the short usage.
  const Case cases[] = {
      {"help", {"-h"}, 0, kestrin::kLongUsageText},
      {"a value that is no number", {"-d", "x"}, 64, kestrin::kLongUsageText},
      {"no file", {}, 255, kestrin::kShortUsageText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    // The usage text must lead the error stream, followed directly by the option list starting
    // with -h.
    EXPECT_EQ(r.err.rfind(std::string(c.usage) + "\n  -h, --help", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("      Shows licenses of code components used in this software.\n"),
              std::string::npos);
  }
  // Without a file the last log line states that exactly one file name is required.
  EXPECT_EQ(run({}).lastLog(), "Please provide exactly one file name argument");
}

TEST_F(KestrinRun, VersionFromTheInformationList) {
  // Another version than the build's, so that the output shows which one was read.
  static const platform::BundleInfoEntry entries[] = {{"CFBundleShortVersionString", "9.8.7"},
                                                      {"CFBundleVersion", nullptr}};
  static const platform::BundleInfoList list = {entries, 2};
  // The override stays in place only for this run and is cleared before the checks.
  platform::setMainBundleInfoOverride(&list);
  const RunResult r = run({"--version"});
  platform::clearMainBundleInfoOverride();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "kestrin (version 9.8.7, build unknown) " + std::string(kestrin::kMakersNotice) + ".\n");
  ASSERT_FALSE(r.log.empty());
  // Even for --version the welcome banner is logged first, carrying the same version and build.
  EXPECT_EQ(r.log.front().rfind("# Welcome to kestrin Analysis(version 9.8.7, build unknown). ", 0), 0u);
}

// No step of a run on 1e4 samples is above its size for threads (its table is three blocks): the
// run makes none, by a rule of sizes that no load on the machine changes. In a process of its
// own: the pool of this one may be made already.
TEST(KestrinSmallInput, MakesNoThread) {
  // In the threadsafe style the death test runs its child in a freshly started copy of the test
  // binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    // 10000 samples, with the band 0.04 to 0.06 given below; the file is removed once the run
    // returns.
    const std::string path = testpool::tonesFile(10000, false);
    const auto drop = [](std::string_view) {};
    const int status = kestrin::run({"kestrin", "-l", "0.04", "-u", "0.06", path}, {drop, drop, drop});
    std::remove(path.c_str());
    return status;
  };
  // The child must exit with code 0; any text on the error stream is accepted.
  EXPECT_EXIT(testpool::exitWithThreadsMadeBy(run), testing::ExitedWithCode(0), "");
}

}  // namespace
