// End-to-end runs of the kestrin program: exit statuses, standard output against golden files,
// standard error without the log prefix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/LicenseListing.hpp"
#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"

namespace {

// The banner that every run writes first on standard error. Expected standard error is this banner
// plus whatever else the run must say, and the help check below cuts it off by its length before
// comparing.
const std::string kBanner = "# Welcome to kestrin Analysis(version " KESTRIN_VERSION ", build " KESTRIN_BUILD
                            "). (c) 2024 the kestrin developers\n";
// The example series from the source tree. The golden tables of the sunspot cases belong to this
// file's contents.
const std::string kSunspots = std::string(ZV_SOURCE_DIR) + "/examples/sunspots_yearly.tsv";
// The orderly stops print this on standard output, not on standard error, and still end with
// status 255.
const std::string kTooFew = "Analysis needs at least 2 points. Exiting.\n";

// Wraps cli::goldenText for the places where standard error must equal a golden text exactly.
std::string golden(const std::string& name) { return cli::goldenText(name); }

class Kestrin : public cli::ProgramTest {
 protected:
  Kestrin() : ProgramTest(KESTRIN_BINARY, "kestrin-cli") {}

  // A cosine of the given frequency (cycles per sample) around 3, on abscissae 0 .. n-1.
  static std::string cosine(int n, double frequency) { return cli::cosineSeriesText(n, frequency); }
};

// The early exits rank help over version, version over licenses, and licenses over references.
// Each case also passes every flag of lower rank, so only the winner's text may appear, and every
// early exit ends with status 0.
TEST_F(Kestrin, EarlyExitsInTheirOrder) {
  // In the help case this valid file and the analysis options are passed too, to show that they do
  // not keep help from winning.
  const std::string data = file("d.tsv", "1\t2\n2\t3\n");
  // The check for a case depends on which text is set. If golden is set, standard output is
  // compared with that file; otherwise, if out is set, standard output must equal out; otherwise
  // it is the help case.
  struct Case {
    const char* why;
    std::vector<std::string> args;
    const char* golden;         // standard output, or nullptr for the text `out`
    const char* out = nullptr;  // nullptr with golden: no output, and the help listing on standard error
  };
  const Case cases[] = {
      {"help wins over everything",
       {"-h", "--version", "--licenses", "--references", "-l", "0.1", data},
       nullptr},
      {"version wins over licenses and references",
       {"--references", "--licenses", "--version"},
       nullptr,
       "kestrin (version " KESTRIN_VERSION ", build " KESTRIN_BUILD ") (c) 2024 the kestrin developers.\n"},
      {"licenses win over references", {"--references", "--licenses"}, "kestrin_licenses_frame.txt"},
      {"references", {"--references"}, "kestrin_references.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, 0);
    if (c.golden) {
      // The licence texts stand as markers; the rest is compared byte for byte.
      EXPECT_EQ(cli::compareWithGolden(cli::withLicenseTextsMarked(p.out), c.golden, true), "");
      EXPECT_EQ(p.err, kBanner);
    } else if (c.out) {
      EXPECT_EQ(p.out, c.out);
      EXPECT_EQ(p.err, kBanner);
    } else {
      EXPECT_EQ(p.out, "");
      EXPECT_EQ(p.err, kBanner + golden("kestrin_help_usage.txt"));
    }
  }
  // A second look at the usage text of --help. It goes through compareWithGolden with the same
  // third argument as the licence comparison, after the banner is cut off by its size.
  EXPECT_EQ(
      cli::compareWithGolden(run({"--help"}).err.substr(kBanner.size()), "kestrin_help_usage.txt", true), "");
}

// Under a terminal the colour decided at the start styles every early exit: the texts on standard
// output and the usage listing on standard error alike.
TEST_F(Kestrin, EarlyExitsInColourUnderATerminal) {
  // Each entry gives the arguments, the status and two texts for standard output and standard
  // error. These texts are not whole outputs: standard error always begins with the banner, yet
  // the --help text begins with a newline. The last entry shows that a parse error (status 64)
  // still colours its usage listing.
  expectColouredExits({
      {{"--version"},
       0,
       "kestrin (version \x1b[31m" KESTRIN_VERSION "\x1b[0m, build \x1b[31m" KESTRIN_BUILD
       "\x1b[0m) (c) 2024 the kestrin developers.\n",
       ""},
      {{"--licenses"}, 0, "\x1b[1mkestrin Licenses:\x1b[0m\n\x1b[34m", ""},
      {{"--references"}, 0, "\x1b[1mkestrin Notes and References:\x1b[0m\n\x1b[34m", ""},
      {{"--help"},
       0,
       "",
       "\n  \x1b[35;4m-h, --help\x1b[0m    :\n      \x1b[34mDisplays help message.\x1b[0m\n"},
      {{"-l", "x"}, 64, "", "\n  \x1b[35;4m-h, --help\x1b[0m    :\n"},
  });
}

// Each list fails to parse. Even with -h among the arguments, the parse error wins: the run ends
// with 64 and the long usage, not with the help exit's 0.
TEST_F(Kestrin, ParseErrorShowsTheLongUsageAndEndsWith64) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-l", "abc", "data.txt"}, std::vector<std::string>{"-h", "-d", "1.5"},
        std::vector<std::string>{"-t"}}) {
    const auto p = run(args);
    EXPECT_EQ(p.status, 64);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, kBanner + golden("kestrin_help_usage.txt"));
  }
}

// The default ordinate column is 2, so -a 2 alone clashes with it. The clash is reported even when
// no file is given, ahead of the file-count message; both failures end with 255.
TEST_F(Kestrin, ColumnAndFileArgumentChecks) {
  const std::string data = file("d.tsv", "1\t2\t3\n2\t3\t4\n");
  // This message is compared byte for byte, including its parentheses and the space before the
  // newline.
  const std::string clash = kBanner + "ERROR: Specified abscissa(2, ordinate(2 columns cannot be the same \n";
  // The file-count message is followed by the short usage listing, unlike a parse error, which
  // prints the long one.
  const std::string fileCount =
      kBanner + "Please provide exactly one file name argument\n" + golden("kestrin_short_usage.txt");
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"no arguments at all", {}, 255, fileCount},
      {"two files", {data, data}, 255, fileCount},
      {"a flag that names no option counts as a file", {"-q", data}, 255, fileCount},
      {"abscissa on the default ordinate column", {"-a", "2", data}, 255, clash},
      {"the column clash is reported before the file count", {"-a", "2"}, 255, clash},
      {"columns only need to differ", {"-a", "3", "-o", "1", data}, 0, kBanner},
      {"the time origin is accepted and changes nothing", {"-O", "5", data}, 0, kBanner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.err, c.err);
    // A failing run writes nothing to standard output. Successful runs are only checked for a
    // quiet standard error here.
    if (c.status != 0) {
      EXPECT_EQ(p.out, "");
    }
  }
  // -O is accepted, and the whole table with -O 5 equals the table without it.
  EXPECT_EQ(run({"-O", "5", data}).out, run({data}).out);
}

TEST_F(Kestrin, InputErrorsNameTheFileAndLine) {
  const std::string url = "file://" + dir_ + "/";
  struct Case {
    const char* why;
    std::string input;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"message A",
       "1.5\n",
       {},
       "ERROR: file " + url +
           "x.tsv, line #1 has less than 2 columns. Aborting.\n Original line = '[\"1.5\"]'\n"},
      {"message B",
       "1\t2\tx\n",
       {"-o", "4"},
       "ERROR: file " + url +
           "x.tsv, line #1 does not contain columns for requested abscissa(1), and ordinate(4). Line has 3 "
           "columns. \n Original line = '[\"1\", \"2\", \"x\"]'\n"},
      {"message E, after a header and an empty line",
       "t\tv\n\n1\t2\n2\tx\n",
       {"-k", "1"},
       "ERROR: file " + url +
           "x.tsv, line #2 has column data that cannot be parsed as a number [2, x]. Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.args;
    // The file goes last, after the case's options, so it is the run's one file argument.
    args.push_back(file("x.tsv", c.input));
    const auto p = run(args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, kBanner + c.err);
  }
}

// Values that leave nothing to filter are refused in words a user can act on.
TEST_F(Kestrin, ValuesThatCannotBeFilteredAreRefused) {
  // Any valid series would do here; the refusals must come from the option values alone.
  const std::string data = file("c.tsv", cosine(64, 0.1));
  // The bound -10 log10(2) is -3.0102999566..., so -3.0103 lies just below it and is refused,
  // while -3.01029 lies above it and is accepted. The value in the message is the one given,
  // formatted again: -10 prints as -10.0.
  const std::string steepness =
      " cannot be used: the filter's steepness is defined only for values above -10 log10(2), about -3.0103. "
      "Aborting\n";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    std::string err;  // after the banner; "": none
  };
  // In the overflow case -d 0 fits a constant, the mean of the four ordinates, about -4.25e307.
  // Subtracting it from 1.7e308 gives about 2.1e308, beyond the largest double, about 1.8e308.
  const Case cases[] = {
      {"a rollOver far below the bound", {"-r", "-10", data}, 255, "ERROR: the rollOver -10.0" + steepness},
      {"the rounded bound itself lies below the bound",
       {"-r", "-3.0103", data},
       255,
       "ERROR: the rollOver -3.0103" + steepness},
      {"the next digits up lie above it", {"-r", "-3.01029", data}, 0, ""},
      {"values near the largest double whose detrending overflows",
       {"-d", "0", file("huge.tsv", "0\t1.7e308\n1\t-1.7e308\n2\t-1.7e308\n3\t1\n")},
       255,
       "ERROR: the ordinate values are too large for the detrending: a detrended value overflows. "
       "Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.err, kBanner + c.err);
    if (c.status != 0) {
      EXPECT_EQ(p.out, "");
    }
  }
}

// The argument "-" reads standard input. The table must equal the one from the same text in a
// file. The -vv log names the source STDIN, counts the 64 lines, and shows the default window
// covering abscissae 0 to 63, which are indices 0 to 63.
TEST_F(Kestrin, StandardInputIsReadLikeAFile) {
  const std::string text = cosine(64, 0.125);
  const auto fromFile = run({file("s.tsv", text)});
  const auto fromStdin = run({"-vv", "-"}, text);
  EXPECT_EQ(fromStdin.status, 0);
  EXPECT_EQ(fromStdin.out, fromFile.out);
  EXPECT_NE(fromStdin.err.find("Chosen File: STDIN\nread 64 lines\nfilter lower,upper = 0.0, 63.0, 0, 63\n"),
            std::string::npos);
  const auto bad = run({"-"}, "1\n");
  EXPECT_EQ(bad.status, 255);
  EXPECT_EQ(bad.err, kBanner + "ERROR: file file://" + dir_ +
                         "/-, line #1 has less than 2 columns. Aborting.\n Original line = '[\"1\"]'\n");
}

// Each case ends with 255 and a message on standard output, while standard error holds only the
// banner. The window from 1.2 to 1.8 holds no integer abscissa, and one line is a single point. At
// a sample spacing of 1, the bins of the length-128 transform lie 1/128 apart: 0.296875 and
// 0.3046875 surround 0.3, so the narrow band holds none, and 40 to 41 lies far above 0.5.
TEST_F(Kestrin, OrderlyStopsPrintOnStandardOutput) {
  const std::string data = file("c.tsv", cosine(100, 0.1));
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {"a window between two samples", {"-s", "1.2", "-e", "1.8", data}, kTooFew},
      {"a window wholly above the data", {"-s", "1e6", data}, kTooFew},
      {"a window wholly below the data", {"-e", "-1e6", data}, kTooFew},
      {"a single data line", {file("one.tsv", "4\t1\n")}, kTooFew},
      {"a band that holds no bin",
       {"-l", "0.3", "-u", "0.3001", data},
       "could not do analysis, Taner threw error: Error Domain=Accelerate Code=-3 \"No frequency bin lies in "
       "the "
       "band from 0.3 to 0.3001 for the transform length 128\"\n"},
      {"a band far above the Nyquist frequency",
       {"-l", "40", "-u", "41", data},
       "could not do analysis, Taner threw error: Error Domain=Accelerate Code=-3 \"No frequency bin lies in "
       "the "
       "band from 40.0 to 41.0 for the transform length 128\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, c.out);
    EXPECT_EQ(p.err, kBanner);
  }
}

// The sunspot tables are compared with their golden files using compareWithGolden's default third
// argument; standard error must hold the banner alone.
TEST_F(Kestrin, TablesOfTheExampleSeries) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    const char* golden;
  };
  const Case cases[] = {
      {"the eleven-year band", {"-l", "0.07", "-u", "0.11", kSunspots}, "kestrin_sunspots_band.txt"},
      {"second pass on the envelope",
       {"-l", "0.07", "-u", "0.11", "-l2", "0", "-u2", "0.02", kSunspots},
       "kestrin_sunspots_two_passes.txt"},
      {"window, decimation and detrending",
       {"-s", "1800", "-e", "1900", "-n", "2", "-d", "1", kSunspots},
       "kestrin_sunspots_window_detrended.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, kBanner);
    EXPECT_EQ(cli::compareWithGolden(p.out, c.golden), "");
  }
}

// A single limit of the second band is warned about even without -v. The run then makes one pass
// only, so the table equals the plain one-pass table.
TEST_F(Kestrin, OneLimitOfTheSecondBandIsSaidAndMakesNoSecondPass) {
  const std::string onePass = run({"-l", "0.07", "-u", "0.11", kSunspots}).out;
  struct Case {
    std::vector<std::string> limit;
    std::string warning;
  };
  const Case cases[] = {
      {{"-l2", "0"}, "WARNING: lowerFreqLimit2 option was set but upperFreqLimit2 option was not set\n"},
      {{"-u2", "0.02"}, "WARNING: upperFreqLimit2 option was set but lowerFreqLimit2 option was not set\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit.front());
    std::vector<std::string> args = {"-l", "0.07", "-u", "0.11"};
    args.insert(args.end(), c.limit.begin(), c.limit.end());
    args.push_back(kSunspots);
    const auto p = run(args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, kBanner + c.warning);  // without -v
    EXPECT_EQ(p.out, onePass);
  }
  // Said before the settings are checked, as orvane's notes are: the file count follows.
  EXPECT_EQ(run({"-u2", "0.02"}).err, kBanner + cases[1].warning +
                                          "Please provide exactly one file name argument\n" +
                                          golden("kestrin_short_usage.txt"));
}

// A bound beyond the data's end selects samples up to that end. The table is the same as with the
// bound left out. Rows begin with the abscissa right-aligned to four decimals, so the row for 50
// is present and the row for 49 is absent, and the lower run keeps abscissa 0.
TEST_F(Kestrin, ABoundBeyondOneEndSelectsUpToThatEnd) {
  const std::string data = file("c.tsv", cosine(100, 0.1));
  const auto upper = run({"-s", "50", "-e", "1e6", data});
  EXPECT_EQ(upper.status, 0);
  EXPECT_EQ(upper.out, run({"-s", "50", data}).out);
  EXPECT_EQ(upper.out.find("\n       49.0000\t"), std::string::npos);
  EXPECT_NE(upper.out.find("\n       50.0000\t"), std::string::npos);
  const auto lower = run({"-s", "-1e6", "-e", "49", data});
  EXPECT_EQ(lower.status, 0);
  EXPECT_EQ(lower.out, run({"-e", "49", data}).out);
  EXPECT_NE(lower.out.find("\n        0.0000\t"), std::string::npos);
}

TEST_F(Kestrin, DescendingAndScaledAbscissas) {
  // Negative days, newest first: converted to thousands of years and printed in ascending order.
  const auto p = run({"--time_scaling", file("d.tsv", "-1095.75\t1\n-730.5\t2\n-365.25\t3\n0\t4\n")});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(cli::compareWithGolden(p.out, "kestrin_time_scaling.txt"), "");
}

// Under a pseudo terminal, the header row is blue and the rows stay plain.
TEST_F(Kestrin, ColourUnderATerminal) {
  auto r = request({file("c.tsv", cosine(16, 0.25))});
  r.pseudoTerminal = true;
  const auto p = cli::runProcess(r);
  EXPECT_EQ(p.status, 0);
  // rfind with position 0 is a starts-with test: standard output must open with the blue header.
  EXPECT_EQ(p.out.rfind("\x1b[34m    time\t            x\t", 0), 0u);
  // The search starts at position 1 to skip the header's opening escape. The next escape must be
  // the reset that ends the header line, so no later row holds an escape.
  EXPECT_EQ(p.out.find('\x1b', 1), p.out.find("\x1b[0m\n"));  // the rows are not styled
  // Log prefixes are stripped first; the banner is then grey and bold, with its version part
  // outside the styled text.
  EXPECT_NE(cli::withoutLogPrefixes(p.err).find("\x1b[90;1m# Welcome to kestrin Analysis\x1b[0m"),
            std::string::npos);
  EXPECT_EQ(cli::compareWithGolden(p.out, "kestrin_colour.txt"), "");
}

// Under a decimal-comma locale the table must equal one produced without that locale, so the
// numbers keep '.' as their decimal point.
TEST_F(Kestrin, NumbersKeepTheirPointUnderADecimalCommaLocale) {
  auto r = request({file("c.tsv", cosine(32, 0.125))});
  r.environment["LC_ALL"] = "de_DE.UTF-8";
  const auto p = cli::runProcess(r);
  EXPECT_EQ(p.status, 0);
  // The path built from dir_ reuses the file already written for this test.
  EXPECT_EQ(p.out, run({dir_ + "/c.tsv"}).out);
}

}  // namespace
