// End-to-end runs of the orvane driver's steps where a user meets them: the abscissa window with
// bounds beyond the data, an input without samples, failed polynomial fits (worded alike in both
// programs), and chunked runs that must print what the same samples print alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"

namespace {

// Orvane's banner has no leading "# ", unlike kestrin's. messages() removes it only when standard
// error begins with it.
const std::string kBanner = "Welcome to Orvane Analysis(version " ORVANE_VERSION ", build " ORVANE_BUILD
                            "). (c) 2024 the Orvane developers\n";
// Kestrin's banner is used only by the test that checks both programs word a failed fit alike.
const std::string kKestrinBanner = "# Welcome to kestrin Analysis(version " KESTRIN_VERSION
                                   ", build " KESTRIN_BUILD "). (c) 2024 the kestrin developers\n";

class OrvaneDriver : public cli::ProgramTest {
 protected:
  OrvaneDriver() : ProgramTest(ORVANE_BINARY, "orvane-driver-cli") {}

  // Two cycles on the abscissae first, first + 1, ..., first + n - 1.
  static std::string series(int n, int first) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      // The values stay within 0 to 100, since 50 - 40 - 10 = 0 and 50 + 40 + 10 = 100. The
      // periods are 11 and 87 samples.
      const double v = 50.0 + 40.0 * std::sin(2 * M_PI * i / 11.0) + 10.0 * std::cos(2 * M_PI * i / 87.0);
      char line[80];
      // An int abscissa and a value below 100 with ten decimals fit easily in 80 bytes.
      std::snprintf(line, sizeof line, "%d\t%.10f\n", first + i, v);
      text += line;
    }
    return text;
  }

  // Standard error without the banner and the log lines of the given beginnings.
  static std::string messages(const std::string& err, const std::vector<std::string>& dropped = {}) {
    std::string out;
    // rfind with position 0 tests whether standard error begins with the banner. If it does, the
    // scan starts after it; otherwise it starts at the first byte.
    std::size_t at = err.rfind(kBanner, 0) == 0 ? kBanner.size() : 0;
    while (at < err.size()) {
      std::size_t end = err.find('\n', at);
      // A last line without a newline is still taken whole, and the scan stops at the end.
      end = end == std::string::npos ? err.size() : end + 1;
      const std::string line = err.substr(at, end - at);
      bool drop = false;
      // A line is dropped if it begins with any of the given prefixes. An empty list keeps every
      // line.
      for (const std::string& d : dropped) drop = drop || line.rfind(d, 0) == 0;
      if (!drop) out += line;
      at = end;
    }
    return out;
  }
};

// With -vv, the only log lines left after dropping the file name and the read count must be the
// window line. That line shows the bounds as given and the indices clamped to the data: 1700 to
// 2008 is 309 samples, so 1800 is index 100 and 2008 is index 308.
TEST_F(OrvaneDriver, ABoundBeyondTheDataSelectsUpToTheFirstOrLastSample) {
  // Yearly values from 1700 to 2008, and a series on the abscissae 0 .. 299.
  const std::string yearly = file("yearly.tsv", series(309, 1700));
  const std::string zeroBased = file("zero.tsv", series(300, 0));
  struct Case {
    const char* why;
    std::string data;
    std::vector<std::string> beyond;  // bounds of which one lies beyond the data
    std::vector<std::string> within;  // the same window with the bounds on the end samples
    std::string windowLine;
  };
  // The last case shows how the window line prints bounds written in other forms: -1e300 as
  // -1e+300, and inf as inf.
  const Case cases[] = {
      {"from 1800 on, up to 2100",
       yearly,
       {"-fAL", "1800", "-fAU", "2100"},
       {"-fAL", "1800", "-fAU", "2008"},
       "filter lower,upper = 1800.0, 2100.0, 100, 308\n"},
      {"up to 1900, from 1000",
       yearly,
       {"-fAL", "1000", "-fAU", "1900"},
       {"-fAU", "1900"},
       "filter lower,upper = 1000.0, 1900.0, 0, 200\n"},
      {"a lower bound below abscissae 0-299",
       zeroBased,
       {"-fAL", "-1000"},
       {},
       "filter lower,upper = -1000.0, 299.0, 0, 299\n"},
      {"both bounds far beyond the data",
       zeroBased,
       {"-fAL", "-1e300", "-fAU", "inf"},
       {},
       "filter lower,upper = -1e+300, inf, 0, 299\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // -vv goes only into the run with bounds beyond the data. The run with bounds on the end
    // samples is compared by standard output alone.
    std::vector<std::string> args = {"-vv", "-m", "3"};
    args.insert(args.end(), c.beyond.begin(), c.beyond.end());
    args.push_back(c.data);
    const auto beyond = run(args);
    EXPECT_EQ(beyond.status, 0);
    EXPECT_EQ(messages(beyond.err, {"Chosen File: ", "read "}), c.windowLine);

    std::vector<std::string> same = {"-m", "3"};
    same.insert(same.end(), c.within.begin(), c.within.end());
    same.push_back(c.data);
    const auto within = run(same);
    ASSERT_EQ(within.status, 0);
    EXPECT_NE(within.out, "");
    EXPECT_EQ(beyond.out, within.out);
  }
}

// A window that holds no sample stops with 255. The message shows the bounds, with an open side
// filled from the data: from 2100 on reports up to 2008.0, and up to 1500 reports from 1700.0. A
// nan bound stops the same way.
TEST_F(OrvaneDriver, ARangeWhollyBeyondTheDataStillStops) {
  const std::string yearly = file("yearly.tsv", series(309, 1700));
  const std::string url = "file://" + dir_ + "/yearly.tsv";
  struct Case {
    const char* why;
    std::vector<std::string> bounds;
    std::string from, to;
  };
  const Case cases[] = {
      {"from 2100 on", {"-fAL", "2100"}, "2100.0", "2008.0"},
      {"up to 1500", {"-fAU", "1500"}, "1700.0", "1500.0"},
      {"1000 to 1500", {"-fAL", "1000", "-fAU", "1500"}, "1000.0", "1500.0"},
      {"2100 to 3000", {"-fAL", "2100", "-fAU", "3000"}, "2100.0", "3000.0"},
      {"a bound that is not a number", {"-fAL", "nan", "-fAU", "3000"}, "nan", "3000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.bounds;
    args.push_back(yearly);
    const auto p = run(args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, kBanner + "ERROR: cannot obtain indices of the abscissa window from " + c.from + " to " +
                         c.to + " in file " + url + " (309 samples). Aborting\n");
  }
}

// An empty file, headers that -k 2 skips, and lines that are empty or only CR LF all get the same
// refusal.
TEST_F(OrvaneDriver, AnInputWithoutSamplesSaysSo) {
  struct Case {
    const char* why;
    std::string contents;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"an empty file", "", {}},
      {"only header lines", "time\tvalue\nyears\tcount\n", {"-k", "2"}},
      {"only empty lines", "\n\r\n\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.options;
    args.push_back(file("input.tsv", c.contents));
    const auto p = run(args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err,
              kBanner + "ERROR: file file://" + dir_ + "/input.tsv holds no samples to analyse. Aborting\n");
  }
  // No input text is given here, so standard input holds nothing; it is named as "-" in the
  // fixture's directory.
  const auto standardInput = run({"-"});
  EXPECT_EQ(standardInput.status, 255);
  EXPECT_EQ(standardInput.err,
            kBanner + "ERROR: file file://" + dir_ + "/- holds no samples to analyse. Aborting\n");
}

#ifdef KESTRIN_BINARY
// The same arguments go to both programs. Only the banners differ, and kestrin's standard error is
// compared after its log prefixes are stripped.
TEST_F(OrvaneDriver, BothProgramsWordAFailedFitAlike) {
  const std::string three = file("three.tsv", series(3, 0));
  const std::string thousand = file("thousand.tsv", series(1000, 0));
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string message;
  };
  // Order 5 needs order + 1 = 6 points. For 1000 points the largest index is 999. 999^60 is about
  // 1e180 and fits, so order 60 fails only in the fit. 999^103 is about 9e308, beyond the largest
  // double (about 1.8e308), so order 103 is refused before fitting.
  const Case cases[] = {
      {"too few points",
       {"-d", "5", three},
       "ERROR: the polynomial fit of order 5 to 3 points needs at least 6 points. Aborting\n"},
      {"sums of powers beyond the double range",
       {"-d", "60", thousand},
       "ERROR: the polynomial fit of order 60 to 1000 points has no finite solution. Aborting\n"},
      {"powers of 999 beyond the double range",
       {"-d", "103", thousand},
       "ERROR: the polynomial fit of order 103 to 1000 points is refused: the powers of the sample index "
       "overflow at that order. Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto orvane = run(c.args);
    EXPECT_EQ(orvane.status, 255);
    EXPECT_EQ(orvane.err, kBanner + c.message);

    // The request keeps the fixture's settings but runs kestrin instead.
    cli::ProcessRequest r = request(c.args);
    r.program = KESTRIN_BINARY;
    cli::ProcessResult kestrin = cli::runProcess(r);
    EXPECT_EQ(kestrin.status, 255);
    EXPECT_EQ(cli::withoutLogPrefixes(kestrin.err), kKestrinBanner + c.message);
  }
}
#endif

// Five points in chunks of 2 give starts 0, 2 and 4. Order 2 fails at once on chunk #0. Order 1
// passes chunks #0 and #1 and fails on chunk #2, which holds one point; the message then says
// "point" in the singular.
TEST_F(OrvaneDriver, AFailedFitNamesTheChunk) {
  const std::string five = file("five.tsv", series(5, 0));
  // Chunks of 2 points: the first cannot take a parabola; the last holds a single point.
  auto p = run({"-s", "2", "-dC", "-d", "2", five});
  EXPECT_EQ(p.status, 255);
  EXPECT_EQ(p.err, kBanner +
                       "ERROR: the polynomial fit of order 2 to 2 points of chunk #0 needs at least 3 "
                       "points. Aborting\n");
  p = run({"-s", "2", "-dC", "-d", "1", five});
  EXPECT_EQ(p.status, 255);
  EXPECT_EQ(p.err, kBanner +
                       "ERROR: the polynomial fit of order 1 to 1 point of chunk #2 needs at least 2 "
                       "points. Aborting\n");
}

TEST_F(OrvaneDriver, ChunksPrintWhatTheSameWindowsPrintAlone) {
  // Chunks are index ranges into the one series: every chunk's table must be the table of the
  // same samples analysed as a series of their own, whatever the offset.
  const std::string text = series(120, 0);
  const std::string data = file("s.tsv", text);
  struct Case {
    int size, offset;
    std::vector<std::string> extra;
  };
  // The cases cover chunks that meet end to end (40, 40), overlap (40, 7 and 50, 1), leave gaps
  // (30, 45), and are detrended chunk by chunk, which is matched by -d 1 on the lone run.
  const Case cases[] = {{40, 40, {}}, {40, 7, {}}, {50, 1, {}}, {30, 45, {}}, {40, 13, {"-dC", "-d", "1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", offset " + std::to_string(c.offset));
    std::vector<std::string> args = {"-m", "2", "-s", std::to_string(c.size), "-w", std::to_string(c.offset)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back(data);
    const auto chunked = run(args);
    ASSERT_EQ(chunked.status, 0) << chunked.err;
    // Each block starts with its rule; the block of chunk i is compared with a run on its samples
    // alone, whose chunk number 0 and abscissa become i and the chunk's first abscissa.
    std::vector<std::string> blocks;
    // Every block opens with a rule of 145 '=' characters. A block runs from one rule to the next
    // one, or to the end of the output.
    const std::string rule(145, '=');
    for (std::size_t at = chunked.out.find(rule); at != std::string::npos;) {
      const std::size_t next = chunked.out.find(rule, at + 1);
      blocks.push_back(chunked.out.substr(at, next == std::string::npos ? std::string::npos : next - at));
      at = next;
    }
    // Full windows while they fit, then one shorter chunk of what remains after the next start.
    std::vector<int> starts;
    // For example, size 40 and offset 40 give starts 0, 40 and 80; 80 + 40 = 120 does not exceed
    // 120, and the next start, 120, ends the loop. Size 50 and offset 1 give 72 starts: the one at
    // 71 overruns, breaks the loop, and holds 49 samples.
    for (int start = 0; start < 120; start += c.offset) {
      starts.push_back(start);
      if (start + c.size > 120) break;
    }
    ASSERT_EQ(blocks.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
      SCOPED_TRACE("chunk " + std::to_string(i));
      std::string part;
      std::size_t line = 0, at = 0;
      // This loop skips starts[i] lines, and the next one takes up to size lines, fewer for the
      // last, shorter chunk.
      for (; at < text.size() && line < static_cast<std::size_t>(starts[i]); ++line)
        at = text.find('\n', at) + 1;
      for (int k = 0; k < c.size && at < text.size(); ++k) {
        const std::size_t end = text.find('\n', at) + 1;
        part += text.substr(at, end - at);
        at = end;
      }
      std::vector<std::string> alone = {"-m", "2"};
      // The per-chunk detrending of the chunked run corresponds to plain -d 1 on the chunk's
      // samples alone.
      if (!c.extra.empty()) alone.insert(alone.end(), {"-d", "1"});
      alone.push_back(file("part.tsv", part));
      const auto single = run(alone);
      ASSERT_EQ(single.status, 0) << single.err;
      std::string want = single.out;
      char from[32], to[32];
      std::snprintf(from, sizeof from, "|     0 | ");
      // The lone run prints chunk 0. It is rewritten as i, right-aligned in five places as in the
      // chunked table. The abscissae need no change, because the part keeps its original lines.
      std::snprintf(to, sizeof to, "| % 5d | ", static_cast<int>(i));
      for (std::size_t pos = want.find(from); pos != std::string::npos; pos = want.find(from, pos + 1)) {
        want.replace(pos, std::string(from).size(), to);
      }
      // Each block, rule included, must equal the rewritten lone table byte for byte.
      EXPECT_EQ(blocks[i], want);
    }
  }
}

}  // namespace
