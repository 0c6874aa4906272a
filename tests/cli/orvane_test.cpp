// End-to-end runs of the orvane program: exit statuses, standard output against golden files,
// standard error without the log prefix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/LicenseListing.hpp"
#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"

namespace {

// Every run's standard error opens with this banner, so tests compare against kBanner plus the
// expected text or cut kBanner.size() characters off. It is joined at compile time from the same
// version and build macros the binary is built with.
const std::string kBanner = "Welcome to Orvane Analysis(version " ORVANE_VERSION ", build " ORVANE_BUILD
                            "). (c) 2024 the Orvane developers\n";
// Yearly sunspot series from the source tree's examples, read only by
// SunspotCyclesInChunksWithRatios.
const std::string kSunspots = std::string(ZV_SOURCE_DIR) + "/examples/sunspots_yearly.tsv";

// Fixture for the tests below: run starts the binary with arguments and optional standard input,
// file writes a file under dir_ and returns its path, and request builds a run description whose
// fields can be changed before cli::runProcess.
class Orvane : public cli::ProgramTest {
 protected:
  // Binds the common process-test machinery to the orvane binary given by the build.
  Orvane() : ProgramTest(ORVANE_BINARY, "orvane-cli") {}

  // A clean sine of period 10 samples plus a weaker one of period 4, on abscissae 0 .. n-1.
  std::string sines(int n) {
    // One tab-separated "abscissa<TAB>value" line per sample; the constant 1.0 gives the table a
    // nonzero constant term.
    std::string text;
    for (int i = 0; i < n; ++i) {
      // At i = 0 this is 2·1 + 0.5·0 + 1 = 3, written as "0\t3.000000000000"; over a multiple of
      // 20 samples both waves finish whole cycles, so the mean is exactly 1.
      const double v = 2.0 * std::cos(2 * M_PI * 0.1 * i) + 0.5 * std::sin(2 * M_PI * 0.25 * i) + 1.0;
      char line[64];
      // Twelve decimals keep the text fixed, so golden files built from it stay byte-exact; 64
      // bytes hold the longest line.
      std::snprintf(line, sizeof line, "%d\t%.12f\n", i, v);
      text += line;
    }
    return text;
  }
};

// The usage text differs between a plain help request and a parse error, so each has its own
// golden file.
std::string helpListing(bool parseError) {
  return cli::goldenText(parseError ? "orvane_parse_error_usage.txt" : "orvane_help_usage.txt");
}

// Early-exit options are ranked help, version, licences, references: when several are given, only
// the highest one acts, and every such exit returns status 0.
TEST_F(Orvane, EarlyExitsInTheirOrder) {
  const std::string data = file("d.tsv", "1\t2\n");
  // why names the case in the trace; usageOnStderr says whether the help listing follows the
  // banner on standard error.
  struct Case {
    const char* why;
    std::vector<std::string> args;
    const char* golden;  // standard output, or nullptr for the text `out`
    bool usageOnStderr;
    // Defaults to empty, so the cases compared against a golden file need not give it.
    const char* out = "";
  };
  // The first case also passes -m 3 and a data file, showing that help ignores analysis arguments,
  // file included.
  const Case cases[] = {
      {"help wins over everything",
       {"-h", "--version", "--licenses", "--references", "-m", "3", data},
       nullptr,
       true},
      {"version wins over licenses and references",
       {"--references", "--licenses", "--version"},
       nullptr,
       false,
       "Orvane (version " ORVANE_VERSION ", build " ORVANE_BUILD ") (c) 2024 the Orvane developers.\n"},
      {"licenses win over references", {"--references", "--licenses"}, "orvane_licenses_frame.txt", false},
      {"references", {"--references"}, "orvane_references.txt", false},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts why into every failure message inside this iteration.
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, 0);
    if (c.golden) {
      // The licence texts stand as markers; the rest is compared byte for byte.
      EXPECT_EQ(cli::compareWithGolden(cli::withLicenseTextsMarked(p.out), c.golden, true), "");
    } else {
      EXPECT_EQ(p.out, c.out);
    }
    // Only help writes the usage listing to standard error; the other early exits leave just the
    // banner there.
    EXPECT_EQ(p.err, kBanner + (c.usageOnStderr ? helpListing(false) : ""));
  }
  // The help listing itself, byte for byte (colour off).
  EXPECT_EQ(cli::compareWithGolden(run({"--help"}).err.substr(kBanner.size()), "orvane_help_usage.txt", true),
            "");
}

// Under a terminal the colour decided at the start styles every early exit: the texts on standard
// output and the usage listing on standard error alike.
TEST_F(Orvane, EarlyExitsInColourUnderATerminal) {
  // Each entry gives the arguments, the exit status and text for standard output and standard
  // error; the last entry shows that a parse error (status 64) still colours its usage listing.
  expectColouredExits({
      {{"--version"},
       0,
       "Orvane (version \x1b[31m" ORVANE_VERSION "\x1b[0m, build \x1b[31m" ORVANE_BUILD
       "\x1b[0m) (c) 2024 the Orvane developers.\n",
       ""},
      {{"--licenses"}, 0, "\x1b[1mOrvane Licenses:\x1b[0m\n\x1b[34m", ""},
      {{"--references"}, 0, "\x1b[1mOrvane Notes and References:\x1b[0m\n\x1b[34m", ""},
      {{"--help"},
       0,
       "",
       "\n  \x1b[35;4m-h, --help\x1b[0m       :\n      \x1b[34mDisplays help message.\x1b[0m\n"},
      {{"-m", "x"}, 64, "", "\n  \x1b[35;4m-h, --help\x1b[0m       :\n"},
  });
}

// A value that fails to parse outranks -h: both argument lists end with status 64, nothing on
// standard output and the parse-error listing after the banner.
TEST_F(Orvane, ParseErrorShowsTheUsageAndEndsWith64) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-m", "abc", "data.txt"}, std::vector<std::string>{"-h", "-m", "abc"}}) {
    const auto p = run(args);
    EXPECT_EQ(p.status, 64);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, kBanner + helpListing(true));
  }
  // A run with -c x gets the same parse-error listing, compared with the golden file byte for byte
  // once the banner is cut off.
  EXPECT_EQ(cli::compareWithGolden(run({"-c", "x"}).err.substr(kBanner.size()),
                                   "orvane_parse_error_usage.txt", true),
            "");
}

// Failures found before any analysis: each case expects status 255, empty standard output and the
// exact standard error.
TEST_F(Orvane, StartUpErrorsAndWarnings) {
  const std::string data = file("d.tsv", "1\t2\n");
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The same message follows no file, two files, or a flag that is not recognised, since such a
  // flag is taken as a file name.
  const std::string fileCount =
      kBanner + "Please provide exactly one file name argument\n" + helpListing(false);
  // Kept verbatim as the program prints it, because the comparison is exact.
  const std::string clash =
      kBanner +
      "ERROR: Specified abscissa(2, ordinate(2, and complex ordinate (2) columns cannot be the same \n";
  // The order of these messages is part of the contract: warnings come before the error they
  // precede, the column check runs before the file count, and the negative-value checks run before
  // input is read, so missing.tsv is never opened. The last case passes the smallest 64-bit
  // integer.
  const Case cases[] = {
      {"no arguments at all", {}, 255, fileCount},
      {"two files", {data, data}, 255, fileCount},
      {"an unknown flag counts as a file", {"-q", data}, 255, fileCount},
      {"column clash wins over the file count",
       {"-a", "2", "-o", "2", "-Co", "2", data, data},
       255,
       kBanner + "WARNING: ComplexOrdinateColumn option was set but complex option was not set\n" +
           clash.substr(kBanner.size())},
      {"a complex series with its imaginary part from the ordinate column (-Co left at 3)",
       {"-C", "-o", "3", data, data},
       255,
       kBanner + "ERROR: Specified ordinate (-o 3) and complex ordinate (-Co 3) columns cannot be the same. "
                 "Aborting\n"},
      {"a complex series with its imaginary part from the abscissa column (-Co left at 3)",
       {"-C", "-a", "3", "-o", "1", data},
       255,
       kBanner + "ERROR: Specified abscissa (-a 3) and complex ordinate (-Co 3) columns cannot be the same. "
                 "Aborting\n"},
      {"ratio list without -x, offset without -s: warnings, then the file count",
       {"--ratio_list", "2", "-w", "10"},
       255,
       kBanner + "WARNING: ratio_list option was set but ratio_option was not set\n" +
           "WARNING: windowing option was set but chunking_option was not set\n" +
           "Please provide exactly one file name argument\n" + helpListing(false)},
      {"negative detrending order, before the input is read",
       {"-d", "-1", "missing.tsv"},
       255,
       kBanner + "ERROR: the detrending order must be 0 or more (given -1). Aborting\n"},
      {"negative maxFrequencies",
       {"-m", "-1", data},
       255,
       kBanner + "ERROR: maxFrequencies must be 0 or more (given -1). Aborting\n"},
      {"negative upper frequency limit",
       {"-u", "-1", data},
       255,
       kBanner + "ERROR: upperFreqLimit must be 0 or more (given -1.0). Aborting\n"},
      {"upper frequency limit not a number",
       {"-u", "nan", data},
       255,
       kBanner + "ERROR: upperFreqLimit must be 0 or more (given nan). Aborting\n"},
      {"lower frequency limit not a number",
       {"-l", "nan", data},
       255,
       kBanner + "ERROR: lowerFreqLimit must be 0 or more (given nan). Aborting\n"},
      {"negative lower frequency limit, before the input is read",
       {"-l", "-1e-3", "missing.tsv"},
       255,
       kBanner + "ERROR: lowerFreqLimit must be 0 or more (given -0.001). Aborting\n"},
      {"smallest column number",
       {"-a", "-9223372036854775808", data},
       255,
       kBanner + "ERROR: the abscissa column number -9223372036854775808 is out of range. Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, c.err);
  }
}

// Options that change nothing as given are said in a warning, without -v, and the run goes on as
// it would without them.
TEST_F(Orvane, OptionsGivenInVainAreSaid) {
  // Forty samples hold whole cycles of both waves.
  const std::string data = file("s.tsv", sines(40));
  struct Case {
    const char* why;
    // sameAs lists the options that should produce the very same standard output without any
    // warning.
    std::vector<std::string> args, sameAs;
    std::string warning;
  };
  const Case cases[] = {
      {"an imaginary ordinate column for a real series",
       {"-Co", "4"},
       {},
       "WARNING: ComplexOrdinateColumn option was set but complex option was not set\n"},
      {"a ratio after a blank",
       {"-x", "--ratio_list", "1.5, 2"},
       {"-x", "--ratio_list", "1.5"},
       "WARNING: ratio_list entry ' 2' is not a number; Ignoring it\n"},
      {"ratios that are no numbers, quoted as input text is, empty pieces unsaid",
       {"-x", "--ratio_list", "x,2.5,\x1b[2J,," + std::string(201, 'y')},
       {"-x", "--ratio_list", "2.5"},
       "WARNING: ratio_list entries 'x', '\\u{1B}[2J', '" + std::string(200, 'y') +
           "'... (1 more byte) are not numbers; Ignoring them\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both runs begin with -m 2 and end with the data file, so the two outputs differ only if the
    // extra options changed something.
    std::vector<std::string> args = {"-m", "2"}, sameAs = {"-m", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    sameAs.insert(sameAs.end(), c.sameAs.begin(), c.sameAs.end());
    args.push_back(data);
    sameAs.push_back(data);
    const auto p = run(args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, kBanner + c.warning);
    // Standard output must match the run without the vain option, which shows the option was
    // ignored.
    EXPECT_EQ(p.out, run(sameAs).out);
  }
}

TEST_F(Orvane, InputMessagesNameTheFileTheLineAndTheContent) {
  // Messages name the input as a file URL of its absolute path, so the expected text puts dir_ in
  // front of each bare file name passed.
  const std::string url = "file://" + dir_ + "/";
  struct Case {
    const char* why;
    std::string name, contents;
    std::vector<std::string> options;
    std::string message;  // after the banner
  };
  const Case cases[] = {
      {"A",
       "a.tsv",
       "1\t2\n3\n",
       {},
       "ERROR: file " + url + "a.tsv, line #2 has less than 2 columns. Aborting.\n Original line = '3'\n"},
      {"B",
       "b.tsv",
       "1\t2\n",
       {"-o", "3"},
       "ERROR: file " + url +
           "b.tsv, line #1 does not contain columns for requested abscissa(1), and ordinate(3). Line has 2 "
           "columns. "
           "\n Original line = '1\t2'\n"},
      {"C",
       "c.tsv",
       "1\t2\n",
       {"-C"},
       "ERROR: file " + url +
           "c.tsv, line #1 does not contain columns for requested abscissa(1), ordinate(2) and complex "
           "ordinate(3). "
           "Line has 2 columns. \n Original line = '1\t2'\n"},
      // Message D needs two of the three columns alike; the column check refuses each such pair
      // before the reading (the reader's own tests keep the message).
      {"D: the imaginary part from the abscissa column is refused before the line is read",
       "d.tsv",
       "1\t2\n",
       {"-C", "-Co", "1"},
       "ERROR: Specified abscissa (-a 1) and complex ordinate (-Co 1) columns cannot be the same. "
       "Aborting\n"},
      {"E",
       "e.tsv",
       "1\t2,5\n",
       {},
       "ERROR: file " + url +
           "e.tsv, line #1 has column data that cannot be parsed as a number [1, 2,5]. Aborting\n"},
      {"F",
       "f.tsv",
       "1\tx\t3\n",
       {"-C"},
       "ERROR: file " + url +
           "f.tsv, line #1 has column data that cannot be parsed as a number [1, x, 3]. Aborting\n"},
      {"an escape sequence in a line",
       "esc.tsv",
       "1\x1b]0;owned\x07\n",
       {},
       "ERROR: file " + url +
           "esc.tsv, line #1 has less than 2 columns. Aborting.\n Original line = "
           "'1\\u{1B}]0;owned\\u{07}'\n"},
      {"an escape sequence in the file name",
       "n\x1b[2J.tsv",
       "x\t1\n",
       {},
       "ERROR: file " + url +
           "n%1B%5B2J.tsv, line #1 has column data that cannot be parsed as a number [x, 1]. Aborting\n"},
      {"CRLF: skip 2 keeps the second header line",
       "crlf.tsv",
       "t\tv\r\nu\tw\r\n1\t2\r\n",
       {"-k", "2"},
       "ERROR: file " + url +
           "crlf.tsv, line #1 has column data that cannot be parsed as a number [u, w]. Aborting\n"},
      {"not UTF-8",
       "latin1.tsv",
       "1\t2\xE9\n",
       {},
       "ERROR: file " + url + "latin1.tsv is not UTF-8 text. Aborting\n"},
      {"a separator of two characters",
       "sep.tsv",
       "1\t2\n",
       {"-z", "\\t"},
       "ERROR: the column separator must be exactly one character, not '\\t'. The default is a real tab "
       "character; to give one, type it or write $'\\t' in the shell. Aborting\n"},
      {"an imaginary ordinate that is no finite number, with its line",
       "imag.tsv",
       "0\t1\t0\n1\t2\t-inf\n2\t1\t0\n",
       {"-C"},
       "ERROR: file " + url +
           "imag.tsv, line #2 has an imaginary ordinate that is not a finite number (-inf); the analysis "
           "needs finite ordinates. Aborting\n"},
      {"header skip beyond the file",
       "skip.tsv",
       "1\t2\n",
       {"-k", "5"},
       "ERROR: file " + url + "skip.tsv has 1 line, fewer than the 5 header lines to skip. Aborting\n"},
      {"decimation 0",
       "dec.tsv",
       "1\t2\n",
       {"-n", "0"},
       "ERROR: the decimation must be 1 or more (given 0). Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The file is written and then passed by bare name; every case must fail with status 255 and
    // nothing on standard output.
    file(c.name, c.contents);
    std::vector<std::string> args = c.options;
    args.push_back(c.name);
    const auto p = run(args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, kBanner + c.message);
  }
  // A file that does not exist reports the system error text inside parentheses.
  const auto missing = run({"nothere.tsv"});
  EXPECT_EQ(missing.status, 255);
  EXPECT_EQ(missing.err, kBanner + "ERROR: file " + url +
                             "nothere.tsv cannot be read (No such file or directory). Aborting\n");
}

TEST_F(Orvane, InfoMessagesOfReadingAndWindow) {
  const std::string data = file("s.tsv", "h1\nh2\n" + sines(11));
  // Two header lines skipped, 11 samples at abscissae 0..10; decimation 3 keeps 0, 3, 6 and 9
  // ("read 4 lines") and triples deltaT. The window [3, 7.5] covers the kept samples 3 and 6, at
  // indices 1 and 2 of the four, which the filter note prints after the bounds. -m 0 seeks no
  // line.
  const auto p = run({"-vv", "-k", "2", "-n", "3", "-fAL", "3", "-fAU", "7.5", "-m", "0", data});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, kBanner + "Chosen File: " + data +
                       "\nDecimate option set to 3. Adjusting deltaT from 1.0 to 3.0\n" +
                       "read 4 lines\nfilter lower,upper = 3.0, 7.5, 1, 2\n");
  EXPECT_EQ(cli::compareWithGolden(p.out, "orvane_window_decimated.txt"), "");
}

TEST_F(Orvane, WindowAndSpacingErrors) {
  const std::string data = file("s.tsv", sines(11));
  // Here the path written by file is compared as a URL, so file returns an absolute path.
  const std::string url = "file://" + dir_ + "/s.tsv";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string message;
  };
  // When -fAU is absent the window's upper end is the last abscissa (10, or 4 for one.tsv). The
  // deltaT checks look at the value after decimation, and a fit of order k needs k + 1 points.
  const Case cases[] = {
      {"lower bound above every abscissa",
       {"-fAL", "11", data},
       "ERROR: cannot obtain indices of the abscissa window from 11.0 to 10.0 in file " + url +
           " (11 samples). Aborting\n"},
      {"a window beyond a single sample",
       {"-fAL", "5", file("one.tsv", "4\t1\n")},
       "ERROR: cannot obtain indices of the abscissa window from 5.0 to 4.0 in file file://" + dir_ +
           "/one.tsv (1 sample). Aborting\n"},
      {"a file without data lines",
       {"-k", "0", file("empty.tsv", "")},
       "ERROR: file file://" + dir_ + "/empty.tsv holds no samples to analyse. Aborting\n"},
      {"deltaT nan",
       {"-t", "nan", data},
       "ERROR: the sample spacing deltaT must be a finite number above 0 (it is nan after the decimation). "
       "Aborting\n"},
      {"deltaT 0",
       {"-t", "0", data},
       "ERROR: the sample spacing deltaT must be a finite number above 0 (it is 0.0 after the decimation). "
       "Aborting\n"},
      {"window offset 0 while chunking",
       {"-s", "4", "-w", "0", data},
       "ERROR: the window offset must be 1 or more when chunking (given 0). Aborting\n"},
      {"a degree far beyond the points fails at once",
       {"-d", "1000000000", data},
       "ERROR: the polynomial fit of order 1000000000 to 11 points needs at least 1000000001 points. "
       "Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, kBanner + c.message);
  }
}

TEST_F(Orvane, OneSampleAfterTheWindowPrintsNothing) {
  // The sample at abscissa 4 holds 2 cos(0.8 pi) + 1. Its detrending is still made and logged
  // where a fit can be made; a fit that cannot be made ends nothing, as no table follows anyway.
  const std::string data = file("s.tsv", sines(11));
  // A window from 4 to 4 keeps exactly one sample of the eleven.
  const std::string window[] = {"-fAL", "4", "-fAU", "4"};
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string messages;
  };
  // With one sample, order 2 (three points) or a chunk fit of order 1 (two points) cannot be made
  // and is silently dropped. An order-0 fit is the sample itself, 2·cos(0.8π) + 1 ≈ -0.618, logged
  // as the coefficient. None of these runs prints a table.
  const Case cases[] = {
      {"a fit it cannot take", {"-d", "2"}, ""},
      {"chunk fit it cannot take", {"-dC", "-d", "1", "-vv"}, ""},
      {"whole-set mean",
       {"-d", "0", "-vv"},
       "Detrending coefficients order (high to low) 0 : [-0.61803398875]\n"},
      {"chunk mean by default",
       {"-dC", "-vv"},
       "Detrending coefficients order not set, using default of 0\n"
       "Chunk #0, detrending coefficients order 0 : [-0.61803398875]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args(std::begin(window), std::end(window));
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(data);
    const auto p = run(args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, "");
    // The -vv notes are cut out so the comparison sees only detrending messages.
    std::string err = p.err;
    // Only the detrending messages matter here, not the reading and window notes of -vv.
    for (const char* note : {"Chosen File: ", "read ", "filter lower,upper = "}) {
      // Each note is searched after a newline; the banner ends in one, so a note right after it is
      // still found.
      const auto at = err.find(std::string("\n") + note);
      // Erases from just after that newline through the note's own newline, so no blank line
      // remains; only the first occurrence of each note is removed.
      if (at != std::string::npos) err.erase(at + 1, err.find('\n', at + 1) - at);
    }
    EXPECT_EQ(err, kBanner + c.messages);
  }
}

TEST_F(Orvane, ChunksWithWarningsAndDetrending) {
  const std::string data = file("s.tsv", sines(40));
  // A chunk larger than half the 40 samples (21 > 20) is refused with a warning, and the whole set
  // is analysed instead.
  const auto tooBig = run({"-s", "21", "-m", "2", data});
  EXPECT_EQ(tooBig.status, 0);
  EXPECT_EQ(
      tooBig.err,
      kBanner + "WARNING: requested chunk size 21 > data.count/2 (20); Ignoring and using whole data set\n");
  EXPECT_EQ(cli::compareWithGolden(tooBig.out, "orvane_whole_40.txt"), "");

  // Chunks of 16 starting every 8 samples, each detrended on its own, with -v.
  const auto chunks = run({"-v", "-s", "16", "-w", "8", "-dC", "-m", "2", data});
  EXPECT_EQ(chunks.status, 0);
  const std::string warn = "Detrending coefficients order not set, using default of 0\n";
  // Full chunks start at 0, 8, 16 and 24; the elements from 32 on make a fifth, shorter one.
  EXPECT_EQ(chunks.err, kBanner + warn + warn + warn + warn + warn);
  EXPECT_EQ(cli::compareWithGolden(chunks.out, "orvane_chunks_detrended.txt"), "");

  // Order 0 removes the mean, which is 1.0 for sines(40) because both waves complete whole cycles.
  const auto whole = run({"-vv", "-d", "0", "--output_detrended_data", "x.tsv", "-m", "1", data});
  EXPECT_EQ(whole.status, 0);
  EXPECT_NE(whole.err.find("Detrending coefficients order (high to low) 0 : [1.0"), std::string::npos)
      << whole.err;
  EXPECT_EQ(whole.err.find("Option to output detrended value set"), std::string::npos);
  // Although a name was given, no detrended-data file is written and no message about it appears.
  EXPECT_EQ(access((dir_ + "/x.tsv").c_str(), F_OK), -1);  // no output file
}

TEST_F(Orvane, ADefaultSearchLimitBelowTheNyquistFrequencyIsSaid) {
  // cos(2 pi 10 t) + 0.5 cos(2 pi 0.3 t) at a spacing of 0.01: the default -u 0.5 misses the
  // stronger line at 10.
  std::string text;
  // 2000 samples from t = 0 to 19.99; the sample spacing 0.01 gives a Nyquist frequency of 1 /
  // (2·0.01) = 50.
  for (int i = 0; i < 2000; ++i) {
    const double t = 0.01 * i;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f\t%.17g\n", t,
                  std::cos(2 * M_PI * 10 * t) + 0.5 * std::cos(2 * M_PI * 0.3 * t));
    text += line;
  }
  const std::string data = file("two.tsv", text);
  // The arguments are the Nyquist frequency at full precision, the sample spacing, and the rounded
  // value the message suggests for -u.
  const auto warning = [](const std::string& nyquist, const std::string& spacing, const std::string& typed) {
    return "WARNING: upperFreqLimit not set: searching only up to its default 0.5, below the Nyquist "
           "frequency " +
           nyquist + " of the sample spacing " + spacing + ". Set -u " + typed +
           " to search up to the Nyquist frequency\n";
  };
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string err;
    bool findsTheLineAt10;
  };
  // With -t 0.03 the Nyquist frequency is 1/0.06 = 16.666666666666668, suggested as 16.67, and a
  // second warning says that the abscissa steps by 0.01. Decimation 2 doubles the spacing to 0.02,
  // so Nyquist is 25. The warning is absent whenever -u is given, even as 0.5, and when -m 0 seeks
  // nothing; a chunked run warns once.
  const Case cases[] = {
      {"the default limit", {"-t", "0.01", "-m", "3"}, kBanner + warning("50.0", "0.01", "50.0"), false},
      {"the limit to set as a user types it (with the abscissa's steps, which -t does not match)",
       {"-t", "0.03", "-m", "1"},
       kBanner + "WARNING: the abscissa of file file://" + data +
           " steps by 0.01 on average, but the analysis assumes the sample spacing 0.03; -t "
           "sets the spacing (times the decimation -n)\n" +
           warning("16.666666666666668", "0.03", "16.67"),
       false},
      {"no line sought", {"-t", "0.01", "-m", "0"}, kBanner, false},
      {"-u widens the search", {"-t", "0.01", "-m", "3", "-u", "50"}, kBanner, true},
      {"-u inf: no limit", {"-t", "0.01", "-m", "3", "-u", "inf"}, kBanner, true},
      {"-u given as the default", {"-t", "0.01", "-m", "3", "-u", "0.5"}, kBanner, false},
      {"once for a run of chunks",
       {"-t", "0.01", "-m", "1", "-s", "500"},
       kBanner + warning("50.0", "0.01", "50.0"),
       false},
      {"the spacing after the decimation",
       {"-t", "0.01", "-n", "2", "-m", "1"},
       kBanner + warning("25.0", "0.02", "25.0"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.args;
    args.push_back(data);
    const auto p = run(args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, c.err);
    // A row whose frequency starts with 9.99999 shows that the line at 10 was found.
    EXPECT_EQ(p.out.find("|  9.99999") != std::string::npos, c.findsTheLineAt10) << p.out;
  }
  // Nor is a single sample searched: it is not analysed; nor are chunks of one sample.
  const auto one = run({"-t", "0.01", file("one.tsv", "0\t1\n")});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, kBanner);
  const auto ones = run({"-t", "0.01", "-s", "1", file("four.tsv", "0\t1\n0.01\t2\n0.02\t3\n0.03\t5\n")});
  EXPECT_EQ(ones.status, 0);
  EXPECT_EQ(ones.err, kBanner);
  // The warning leaves the table as it is.
  EXPECT_EQ(run({"-t", "0.01", "-m", "3", data}).out, run({"-t", "0.01", "-m", "3", "-u", "0.5", data}).out);
}

TEST_F(Orvane, PhasesStayFiniteHoweverFarTheOriginLies) {
  // Lines a whole number of turns from the origin at the first sample: 2 pi f t0 used to overflow
  // and print -nan. The phases are those of the same samples from abscissa 0 on.
  const auto withoutT0 = [](const std::string& table) {
    // Drops the field between the second and third " | " separators of each line, so tables that
    // differ only there compare equal.
    std::string rows;
    std::size_t at = 0;
    while (at < table.size()) {
      const std::size_t end = table.find('\n', at);
      std::string line = table.substr(at, end - at);
      // first is the position of the second separator; the search starts three characters past the
      // first one.
      const std::size_t first = line.find(" | ", line.find(" | ") + 3);
      if (first != std::string::npos) line.erase(first, line.find(" | ", first + 3) - first);
      rows += line + "\n";
      at = end + 1;
    }
    return rows;
  };
  // The far file starts at abscissa 1e308 and then runs 1..7; the near one has the same ordinates
  // with 0 first. Each ordinate is (i + 1) % 3, so the first eight are 1, 2, 0, 1, 2, 0, 1, 2.
  std::string farOff = "1e308\t1\n", nearBy = "0\t1\n";
  for (int i = 1; i < 8; ++i) {
    farOff += std::to_string(i) + "\t" + std::to_string((i + 1) % 3) + "\n";
  }
  nearBy += farOff.substr(farOff.find('\n') + 1);
  std::string late, early;
  // 64 samples at 0.2 cycles per sample, with the abscissa starting at 1e9 or at 0.
  for (int i = 0; i < 64; ++i) {
    const std::string value = std::to_string(std::cos(2 * M_PI * 0.2 * i));
    late += std::to_string(1000000000 + i) + "\t" + value + "\n";
    early += std::to_string(i) + "\t" + value + "\n";
  }
  struct Case {
    const char* why;
    std::vector<std::string> options;
    std::string far, near;
  };
  // In the second case -t 1e-300 puts the line at about 0.2 / 1e-300 = 2e299 per unit, so f·t0 ≈
  // 2e299 · 1e9 = 2e308, beyond the largest double; -u 5e299 is the Nyquist frequency of that
  // spacing.
  const Case cases[] = {
      {"an abscissa of 1e308", {"-m", "1"}, farOff, nearBy},
      {"f t0 beyond the largest double", {"-t", "1e-300", "-u", "5e299"}, late, early},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.options;
    // "-" makes orvane read the text handed to run as standard input.
    args.push_back("-");
    const auto far = run(args, c.far);
    EXPECT_EQ(far.status, 0);
    EXPECT_EQ(far.out.find("nan"), std::string::npos) << far.out;
    // A row numbered 1 must exist, so at least one line was found.
    EXPECT_NE(far.out.find("\n    1 |"), std::string::npos) << far.out;
    EXPECT_EQ(withoutT0(far.out), withoutT0(run(args, c.near).out));
  }
}

// The rows of orvane's tables: frequency, amplitude and phase of each, the constant term first.
struct TableRow {
  // Filled with atof, so a field that holds no number reads as 0.
  double frequency, amplitude, phase;
};

// Splits each line on '|'. Lines with fewer than seven fields, or whose first field holds '#', are
// skipped. Frequency, amplitude and phase are fields 4, 5 and 6.
std::vector<TableRow> tableRows(const std::string& out) {
  std::vector<TableRow> rows;
  std::size_t at = 0;
  while (at < out.size()) {
    // A last line without a newline ends at out.size(), and at then passes the end, which stops
    // the loop.
    const std::size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> fields;
    // Using <= keeps the empty field after a trailing bar: a line with k bars gives k + 1 fields.
    for (std::size_t from = 0; from <= line.size();) {
      const std::size_t bar = std::min(line.find('|', from), line.size());
      fields.push_back(line.substr(from, bar - from));
      from = bar + 1;
    }
    if (fields.size() < 7 || fields[0].find('#') != std::string::npos) continue;
    rows.push_back(
        {std::atof(fields[4].c_str()), std::atof(fields[5].c_str()), std::atof(fields[6].c_str())});
  }
  return rows;
}

// Angle difference brought into [0, pi].
double phaseDistance(double a, double b) {
  // std::remainder returns a value in [-π, π]. For a = 3.1 and b = -3.1 the difference 6.2 becomes
  // 6.2 - 2π ≈ -0.083, so the distance is about 0.083 and not 6.2.
  const double d = std::remainder(a - b, 2.0 * M_PI);
  return std::fabs(d);
}

TEST_F(Orvane, EveryLineOfTheSeries) {
  // Series whose lines used to be merged or lost without a word: a complex line with its mirror
  // at minus its frequency, a line on a bin in seconds (the same in milliseconds), and weak lines
  // beside a strong slow one whose partial last cycle moves the mean.
  std::string mirror, seconds, milliseconds, strongSlow;
  char line[160];
  // The complex series holds 1·e^{i(2π·0.1t + 0.3)}, 0.5·e^{-i·2π·0.1t} (frequency -0.1, phase 0)
  // and 0.2·e^{i(2π·0.0377t - 1)}, with the real part in column 2 and the imaginary part in column
  // 3.
  for (int i = 0; i < 4000; ++i) {
    const double t = i;
    const double re = std::cos(2 * M_PI * 0.1 * t + 0.3) + 0.5 * std::cos(2 * M_PI * 0.1 * t) +
                      0.2 * std::cos(2 * M_PI * 0.0377 * t - 1.0);
    const double im = std::sin(2 * M_PI * 0.1 * t + 0.3) - 0.5 * std::sin(2 * M_PI * 0.1 * t) +
                      0.2 * std::sin(2 * M_PI * 0.0377 * t - 1.0);
    std::snprintf(line, sizeof line, "%d\t%.17g\t%.17g\n", i, re, im);
    mirror += line;
  }
  // 20000 samples 0.01 apart span 200 s, so the 30 Hz line makes 6000 whole cycles and falls
  // exactly on a bin. The millisecond file writes the abscissa as 10·i, which divides every
  // frequency by 1000.
  for (int i = 0; i < 20000; ++i) {
    const double t = 0.01 * i;
    const double v = std::cos(2 * M_PI * 30 * t) + 0.7 * std::cos(2 * M_PI * 1.23 * t + 0.5);
    std::snprintf(line, sizeof line, "%.17g\t%.17g\n", t, v);
    seconds += line;
    std::snprintf(line, sizeof line, "%d\t%.17g\n", 10 * i, v);
    milliseconds += line;
  }
  // 30000 samples at 0.00123 cycles per sample make 36.9 cycles of the amplitude-1000 line. -r 0
  // lets the search go on to the weak lines.
  for (int i = 0; i < 30000; ++i) {
    const double t = i;
    const double v = 1000 * std::cos(2 * M_PI * 0.00123 * t + 0.4) + 0.01 * std::cos(2 * M_PI * 0.2345 * t) +
                     0.005 * std::cos(2 * M_PI * 0.3456 * t + 1.0);
    std::snprintf(line, sizeof line, "%d\t%.17g\n", i, v);
    strongSlow += line;
  }
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::vector<TableRow> lines;  // in the order found
  };
  // For milliseconds the spacing is 10, so -u 0.05 is its Nyquist frequency, just as -u 50 is for
  // 0.01 s.
  const Case cases[] = {
      {"a complex line and its mirror",
       {"-C", "-m", "3", file("mirror.tsv", mirror)},
       {{0.1, 1.0, 0.3}, {-0.1, 0.5, 0.0}, {0.0377, 0.2, -1.0}}},
      {"a line on a bin, in seconds",
       {"-m", "2", "-t", "0.01", "-u", "50", file("seconds.tsv", seconds)},
       {{30.0, 1.0, 0.0}, {1.23, 0.7, 0.5}}},
      {"the same in milliseconds",
       {"-m", "2", "-t", "10", "-u", "0.05", file("milliseconds.tsv", milliseconds)},
       {{0.03, 1.0, 0.0}, {0.00123, 0.7, 0.5}}},
      {"weak lines beside a strong slow one",
       {"-m", "3", "-r", "0", file("strong.tsv", strongSlow)},
       {{0.00123, 1000.0, 0.4}, {0.2345, 0.01, 0.0}, {0.3456, 0.005, 1.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, 0);
    const std::vector<TableRow> rows = tableRows(p.out);
    // One row more than the lines, for the constant term in row 0; the found lines are therefore
    // rows[k + 1].
    ASSERT_EQ(rows.size(), c.lines.size() + 1) << p.out;
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      SCOPED_TRACE(k);
      const TableRow& found = rows[k + 1];
      const TableRow& truth = c.lines[k];
      EXPECT_NEAR(found.frequency, truth.frequency, 1e-7);
      // The strong line's amplitude carries what the window leaves of its neighbours.
      EXPECT_NEAR(found.amplitude, truth.amplitude, truth.amplitude > 100 ? 1e-3 : 1e-6);
      EXPECT_LT(phaseDistance(found.phase, truth.phase), 1e-5);
    }
  }
}

// The rows of every chunk's table, chunk by chunk.
std::vector<std::vector<TableRow>> chunkTables(const std::string& out) {
  // Each table starts at a header line with "# | chunk |". Its text runs up to the next such
  // header, or to the end of the output, and is parsed by tableRows.
  std::vector<std::vector<TableRow>> tables;
  std::size_t at = 0;
  const std::string header = "\n    # | chunk |";
  while ((at = out.find(header, at)) != std::string::npos) {
    const std::size_t end = out.find(header, at + 1);
    tables.push_back(tableRows(out.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    // Stepping past the header makes the next search find the following table.
    at += header.size();
  }
  return tables;
}

TEST_F(Orvane, ADescendingAbscissaGivesTheLinesOfTheAscendingOne) {
  // The same samples written with the abscissa counting down: every line refers to the abscissa as
  // given, and the samples are chunked, detrended, windowed and decimated as those of the
  // ascending file are, so the table is that file's.
  std::vector<std::string> ascending(1000), complexAscending(1000);
  char line[128];
  for (int i = 0; i < 1000; ++i) {
    const double t = i;
    std::snprintf(line, sizeof line, "%d\t%.17g\n", i,
                  std::cos(2 * M_PI * 0.1234 * t + 0.3) + 0.5 * std::cos(2 * M_PI * 0.0311 * t - 1.0));
    ascending[i] = line;
    std::snprintf(line, sizeof line, "%d\t%.17g\t%.17g\n", i, std::cos(2 * M_PI * 0.1234 * t + 0.3),
                  std::sin(2 * M_PI * 0.1234 * t + 0.3));
    complexAscending[i] = line;
  }
  const auto joined = [](const std::vector<std::string>& lines, bool reversed) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[reversed ? lines.size() - 1 - i : i];
    return text;
  };
  const std::string up = file("up.tsv", joined(ascending, false));
  const std::string down = file("down.tsv", joined(ascending, true));
  const std::string complexUp = file("cup.tsv", joined(complexAscending, false));
  const std::string complexDown = file("cdown.tsv", joined(complexAscending, true));
  struct Case {
    const char* why;
    std::vector<std::string> options;
    std::string up, down;
    std::size_t chunks;
  };
  // Chunk counts for 1000 samples: -s 300 starts at 0, 300, 600 and 900 (4 chunks). With -w 200
  // they start at 0, 200, 400, 600 and 800 (5). The window 100..849.5 keeps 750 samples, which are
  // 3 chunks of 250. Every third line leaves 334 samples, so -s 100 gives 4 chunks.
  const Case cases[] = {
      {"real series", {"-m", "2"}, up, down, 1},
      {"complex series", {"-C", "-m", "2"}, complexUp, complexDown, 1},
      {"real chunks, the last one shorter", {"-m", "2", "-s", "300"}, up, down, 4},
      {"complex chunks that overlap", {"-C", "-m", "1", "-s", "300", "-w", "200"}, complexUp, complexDown, 5},
      {"each chunk detrended", {"-m", "2", "-d", "1", "-dC", "-s", "300"}, up, down, 4},
      {"the whole set detrended", {"-C", "-m", "1", "-d", "2"}, complexUp, complexDown, 1},
      {"an abscissa window", {"-m", "2", "-fAL", "100", "-fAU", "849.5", "-s", "250"}, up, down, 3},
      {"every third line", {"-m", "2", "-n", "3", "-s", "100"}, up, down, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.options;
    args.push_back(c.up);
    const auto fromUp = run(args);
    args.back() = c.down;
    const auto fromDown = run(args);
    ASSERT_EQ(fromUp.status, 0) << fromUp.err;
    ASSERT_EQ(fromDown.status, 0) << fromDown.err;
    // The chunks, their samples and their t0 are those of the ascending file: the same table.
    EXPECT_EQ(chunkTables(fromUp.out).size(), c.chunks) << fromUp.out;
    // The descending file's output must equal the ascending one byte for byte.
    EXPECT_EQ(fromDown.out, fromUp.out);
  }
  // The phases are those of the lines that made the series: 0.3 and -1.
  const std::vector<TableRow> rows = tableRows(run({"-m", "2", down}).out);
  // The constant term plus two lines; the stronger line at 0.1234 comes first.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(rows[1].frequency, 0.1234, 1e-9);
  EXPECT_LT(phaseDistance(rows[1].phase, 0.3), 1e-5);
  EXPECT_LT(phaseDistance(rows[2].phase, -1.0), 1e-5);
  const std::vector<TableRow> complexRows = tableRows(run({"-C", "-m", "1", complexDown}).out);
  ASSERT_EQ(complexRows.size(), 2u);
  EXPECT_NEAR(complexRows[1].frequency, 0.1234, 1e-9);
  EXPECT_LT(phaseDistance(complexRows[1].phase, 0.3), 1e-5);
  // An abscissa that goes both ways (two lines swapped) is neither turned round nor sorted: the
  // ordinates are analysed in the file's order, as if their abscissa rose evenly, and the step
  // warning says so.
  std::vector<std::string> swapped = ascending;
  // Swapping two lines leaves abscissae that go down once between 500 and 501.
  std::swap(swapped[500], swapped[501]);
  const auto both = run({"-m", "2", file("both.tsv", joined(swapped, false))});
  std::vector<std::string> inFileOrder = ascending;  // the ordinates swapped instead
  // substr(3) drops the three-digit abscissa, so this keeps the abscissa in place and swaps only
  // the ordinates; this equals the file-order reading of the swapped file.
  inFileOrder[500] = "500" + ascending[501].substr(3);
  inFileOrder[501] = "501" + ascending[500].substr(3);
  EXPECT_EQ(both.out, run({"-m", "2", file("order.tsv", joined(inFileOrder, false))}).out);
  EXPECT_NE(both.out, run({"-m", "2", up}).out);
  EXPECT_NE(both.err.find("has an abscissa step of"), std::string::npos) << both.err;
}

TEST_F(Orvane, TheConstantTermOfAComplexSeriesIsComplex) {
  // e^(i 2 pi 0.1 t) over whole cycles plus 0.3 - 0.4 i: row 0 holds the complex mean as its
  // modulus and argument; a real series keeps its mean, sign and all.
  std::string complex, real;
  char line[128];
  // 1000 samples of a period-10 wave hold 100 whole cycles, so the wave adds nothing to the mean.
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(line, sizeof line, "%d\t%.17g\t%.17g\n", i, std::cos(2 * M_PI * 0.1 * i) + 0.3,
                  std::sin(2 * M_PI * 0.1 * i) - 0.4);
    complex += line;
    std::snprintf(line, sizeof line, "%d\t%.17g\n", i, std::cos(2 * M_PI * 0.1 * i) - 0.3);
    real += line;
  }
  const std::vector<TableRow> cplx = tableRows(run({"-C", "-m", "1", file("c.tsv", complex)}).out);
  ASSERT_EQ(cplx.size(), 2u);
  // The complex mean 0.3 - 0.4i has modulus 0.5 and argument atan2(-0.4, 0.3).
  EXPECT_NEAR(cplx[0].amplitude, 0.5, 1e-8);
  EXPECT_NEAR(cplx[0].phase, std::atan2(-0.4, 0.3), 1e-8);
  const std::vector<TableRow> rows = tableRows(run({"-m", "1", file("r.tsv", real)}).out);
  ASSERT_EQ(rows.size(), 2u);
  // The real mean -0.3 is printed as a signed amplitude with phase 0, not as modulus 0.3 with
  // phase π.
  EXPECT_NEAR(rows[0].amplitude, -0.3, 1e-8);
  EXPECT_EQ(rows[0].phase, 0.0);
}

TEST_F(Orvane, VerboseSaysWhyFewerLinesThanAskedWereFound) {
  const std::string data = file("s.tsv", sines(40));
  // A series of 1, -1 alternating sits exactly at the Nyquist frequency 0.5.
  const std::string alternating = file("alt.tsv", "0\t1\n1\t-1\n2\t1\n3\t-1\n4\t1\n5\t-1\n");
  // 1000 samples 1e14 apart: one bin is 6e-17 in angular frequency.
  std::string wideText;
  // The span 1000·1e14 gives an angular bin of 2π / 1e17 ≈ 6.3e-17, as the comment above says; -t
  // 1e14 with -u 5e-15 sets that spacing and its Nyquist frequency.
  for (int i = 0; i < 1000; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%.17g\t%.17g\n", 1e14 * i, std::cos(2 * M_PI * 0.1234 * i + 0.3));
    wideText += line;
  }
  const std::string wide = file("wide.tsv", wideText);
  const std::string note = "Chunk #0: found ";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string said;  // empty: nothing said
  };
  // For sines(40) a bin is 1/40 = 0.025, so -u 0.01 leaves only the zero bin, and -l 0.6 lies
  // above the Nyquist frequency 0.5 of spacing 1. The RMS case quotes the default -r as 2e-06.
  const Case cases[] = {
      {"the RMS rule",
       {"-v", "-m", "30", data},
       note +
           "12 of the 30 lines asked for: the last line changed the residual's RMS by less than -r 2e-06 of "
           "its first value"},
      {"no bin inside the limits",
       {"-v", "-m", "5", "-l", "0.6", "-u", "1", data},
       note + "0 of the 5 lines asked for: no bin with power is left inside the frequency limits"},
      {"only the zero bin inside the limits",
       {"-v", "-m", "5", "-u", "0.01", data},
       note +
           "0 of the 5 lines asked for: the residual stays strongest at the zero frequency with its constant "
           "taken out"},
      {"a bin too narrow to refine",
       {"-v", "-m", "2", "-t", "1e14", "-u", "5e-15", wide},
       note +
           "0 of the 2 lines asked for: one bin is too small a step for the refinement in this unit of the "
           "abscissa (a larger unit helps)"},
      {"the Nyquist bound",
       {"-v", "-m", "3", alternating},
       note + "0 of the 3 lines asked for: a refinement reached the edge of the Nyquist range"},
      {"every line asked for found", {"-v", "-m", "2", data}, ""},
      {"not without -v", {"-m", "30", data}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run(c.args);
    EXPECT_EQ(p.status, 0);
    // An empty said means the note must be absent altogether; otherwise the whole sentence must
    // appear as a line of its own.
    if (c.said.empty()) {
      EXPECT_EQ(p.err.find(note), std::string::npos) << p.err;
    } else {
      EXPECT_NE(p.err.find(c.said + "\n"), std::string::npos) << p.err;
    }
  }
}

TEST_F(Orvane, StandardInputIsReadLikeAFile) {
  const std::string text = sines(40);
  const auto fromFile = run({"-m", "2", file("s.tsv", text)});
  // "-" reads standard input; with -vv the chosen file is named STDIN, and the table matches the
  // one read from a file.
  const auto fromStdin = run({"-vv", "-m", "2", "-"}, text);
  EXPECT_EQ(fromStdin.status, 0);
  EXPECT_EQ(fromStdin.out, fromFile.out);
  EXPECT_NE(fromStdin.err.find("Chosen File: STDIN\n"), std::string::npos);
  const auto bad = run({"-"}, "1\n");
  // Errors on standard input name it as "-" in the current directory, here dir_.
  EXPECT_EQ(bad.err, kBanner + "ERROR: file file://" + dir_ +
                         "/-, line #1 has less than 2 columns. Aborting.\n"
                         " Original line = '1'\n");
}

TEST_F(Orvane, SunspotCyclesInChunksWithRatios) {
  // 309 yearly values: chunks of 128 years every 64 years; the main cycle near 0.09 per year
  // (about 11 years) leads every chunk.
  const auto p = run({"-s", "128", "-w", "64", "-m", "5", "-x", "--ratio_list", "2,0.5", kSunspots});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, kBanner);
  EXPECT_EQ(cli::compareWithGolden(p.out, "orvane_sunspots_chunks_ratios.txt"), "");
}

TEST_F(Orvane, RatioHighlightsInColourUnderATerminal) {
  // request returns the run description, so it can be set to a pseudo-terminal before
  // cli::runProcess starts it.
  auto r = request({"-m", "2", "-x", "--ratio_list", "2.5", file("s.tsv", sines(40))});
  r.pseudoTerminal = true;
  const auto p = cli::runProcess(r);
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(cli::compareWithGolden(p.out, "orvane_ratios_colour.txt"), "");
  // Frequencies near 0.1 and 0.25: their ratio (2.501) is red, the diagonal light blue.
  EXPECT_NE(p.out.find("\x1b[31m   2.501\x1b[0m"), std::string::npos);
  EXPECT_NE(p.out.find("\x1b[94m   1.000\x1b[0m"), std::string::npos);
  // Dumb terminals get no colour.
  r.environment["TERM"] = "DUMB";
  EXPECT_EQ(cli::runProcess(r).out.find('\x1b'), std::string::npos);
}

TEST_F(Orvane, NumbersKeepTheirPointUnderADecimalCommaLocale) {
  // Under a decimal-comma locale the table must still match the default-locale run, points and
  // all.
  auto r = request({"-m", "2", file("s.tsv", sines(40))});
  r.environment["LC_ALL"] = "de_DE.UTF-8";
  const auto p = cli::runProcess(r);
  EXPECT_EQ(p.status, 0);
  // The second run reuses the s.tsv written for the first.
  EXPECT_EQ(p.out, run({"-m", "2", dir_ + "/s.tsv"}).out);
}

}  // namespace
