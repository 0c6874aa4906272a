/*
 * Tests how a parsed command line becomes orvane's settings and how those settings are checked.
 * The options from OrvaneOptions::all are registered on a flagwork command line and parsed.
 * settingsFromOptions turns them into Settings, which review, inputSettings, columnClashMessage
 * and settingsErrorMessage then read. Further cases check the banner and version texts. They also
 * check that run, given a help request, a value that is no number or two file names, writes the
 * usage listing to the error stream, returns the matching status and logs the banner first.
 */
#include "orvane/Options.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Flagwork/CommandLine.hpp"
#include "Platform/TerminalStyle.hpp"
#include "Startup/Texts.hpp"
#include "orvane/Run.hpp"

namespace {

// The settings and reading settings of a parsed command line: the shared options and orvane's own
// reach the same settings as they would each on its own.
TEST(OrvaneOptions, ReachTheSettingsAndTheReading) {
  orvane::OrvaneOptions options;
  // Each column is typed from one: -a 3, -o 4 and -Co 5 come back from the review as 2, 3 and 4.
  // Two -v give verbosity 2, and -C makes the input complex.
  flagwork::CommandLine cli({"orvane", "-a", "3",   "-o", "4", "-Co", "5",  "-z", ",",  "-k", "2",   "-n",
                             "3",      "-t", "0.5", "-d", "1", "-v",  "-v", "-C", "-m", "7",  "file"});
  cli.addOptions(options.all());
  // The options must be added before parsing, and this command line must parse with parse(false)
  // returning false.
  ASSERT_FALSE(cli.parse(false));
  // The lone word left over is the file name, of which run later requires exactly one.
  EXPECT_EQ(cli.unparsedArguments(), std::vector<std::string>{"file"});
  const orvane::Settings s = orvane::settingsFromOptions(options);
  EXPECT_EQ(s.verbosity, 2);
  EXPECT_EQ(s.detrendOrder, 1);
  EXPECT_EQ(s.maxFrequencies, 7);
  const startup::SettingsReview review = orvane::review(s);
  EXPECT_EQ(review.verbosity, 2);
  EXPECT_FALSE(review.columnClash);
  EXPECT_FALSE(review.settingsError);
  EXPECT_EQ(review.input.abscissaColumn, 2);
  EXPECT_EQ(review.input.ordinateColumn, 3);
  EXPECT_EQ(review.input.ordinateComplexColumn, 4);
  EXPECT_TRUE(review.input.complex);
  EXPECT_EQ(review.input.columnSeparator, ",");
  EXPECT_EQ(review.input.skipHeaderLines, 2);
  EXPECT_EQ(review.input.decimate, 3);
  EXPECT_EQ(review.input.deltaT, 0.5);
  EXPECT_EQ(review.input.originalLine, seriesinput::OriginalLineForm::rawLine);

  // Without options: the defaults.
  const orvane::Settings d = orvane::settingsFromOptions(orvane::OrvaneOptions());
  const seriesinput::InputSettings in = orvane::inputSettings(d);
  EXPECT_EQ(in.abscissaColumn, 0);
  EXPECT_EQ(in.ordinateColumn, 1);
  EXPECT_EQ(in.ordinateComplexColumn, 2);
  EXPECT_FALSE(in.complex);
  EXPECT_EQ(in.columnSeparator, "\t");
  EXPECT_EQ(in.decimate, 1);
  EXPECT_EQ(in.deltaT, 1.0);
  EXPECT_EQ(d.detrendOrder, std::nullopt);
  EXPECT_EQ(d.maxFrequencies, orvane::kmaxFrequencies);
}

TEST(OrvaneOptions, RatioListKeepsOnlyNumbers) {
  struct Case {
    const char* text;
    std::vector<double> ratios;
    std::vector<std::string_view> dropped;
  };
  // Empty pieces are skipped without being listed as dropped. A piece with a leading space, or one
  // out of range such as 1e999, is dropped, while a hexadecimal float such as 0x1p-2 is kept as
  // 0.25.
  const Case cases[] = {
      {"0.5,1.5,,x", {0.5, 1.5}, {"x"}},  // an empty piece drops nothing
      {"2, 3", {2}, {" 3"}},              // " 3" is no number text
      {"", {}, {}},
      {",", {}, {}},
      {"1e999,0x1p-2", {0.25}, {"1e999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const orvane::RatioList list = orvane::parseRatioList(c.text);
    EXPECT_EQ(list.ratios, c.ratios);
    EXPECT_EQ(list.dropped, c.dropped);
  }
}

TEST(OrvaneSettings, ColumnClashes) {
  struct Case {
    const char* why;
    std::int64_t abscissa, ordinate, imaginary;
    bool complex;
    std::optional<std::string> message;
  };
  // All three columns equal give this one message whether or not the series is complex.
  const std::string allThree =
      "ERROR: Specified abscissa(2, ordinate(2, and complex ordinate (2) columns cannot be the same ";
  // A clash needs all three columns equal, or a complex series whose imaginary column equals the
  // ordinate or the abscissa column. Abscissa and ordinate alike beside a different third column
  // pass.
  const Case cases[] = {
      {"two equal columns beside a third pass", 2, 2, 3, false, std::nullopt},
      {"all three equal", 2, 2, 2, false, allThree},
      {"all three equal, complex: the same message", 2, 2, 2, true, allThree},
      {"complex imaginary part from the ordinate column would be x + i x", 1, 3, 3, true,
       "ERROR: Specified ordinate (-o 3) and complex ordinate (-Co 3) columns cannot be the same. Aborting"},
      {"a real series does not read the imaginary column", 1, 3, 3, false, std::nullopt},
      {"complex imaginary part from the abscissa column would be x + i t", 3, 1, 3, true,
       "ERROR: Specified abscissa (-a 3) and complex ordinate (-Co 3) columns cannot be the same. Aborting"},
      {"a real series does not read the imaginary column, whichever it is", 3, 1, 3, false, std::nullopt},
      {"abscissa and ordinate alike beside the imaginary column pass", 2, 2, 3, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvane::Settings s;
    s.abscissaColumnNumber = c.abscissa;
    s.ordinateColumnNumber = c.ordinate;
    s.ordinateComplexColumnNumber = c.imaginary;
    s.complex = c.complex;
    EXPECT_EQ(orvane::columnClashMessage(s), c.message);
  }
}

TEST(OrvaneSettings, ThatNoRunCanUse) {
  struct Case {
    const char* why;
    void (*change)(orvane::Settings&);
    const char* message;
  };
  // Each case breaks one field of a default Settings. The second case breaks two fields and
  // expects the imaginary-column message, so that check comes before the detrending-order check.
  const Case cases[] = {
      {"smallest column number", [](orvane::Settings& s) { s.ordinateColumnNumber = INT64_MIN; },
       "ERROR: the ordinate column number -9223372036854775808 is out of range. Aborting"},
      {"the imaginary column after the shared ones, before the detrending order",
       [](orvane::Settings& s) {
         s.ordinateComplexColumnNumber = INT64_MIN;
         s.detrendOrder = -1;
       },
       "ERROR: the complex ordinate column number -9223372036854775808 is out of range. Aborting"},
      {"negative detrending order", [](orvane::Settings& s) { s.detrendOrder = -1; },
       "ERROR: the detrending order must be 0 or more (given -1). Aborting"},
      {"negative maxFrequencies", [](orvane::Settings& s) { s.maxFrequencies = -3; },
       "ERROR: maxFrequencies must be 0 or more (given -3). Aborting"},
      {"negative freqCycleLimit", [](orvane::Settings& s) { s.freqCycleLimit = -1; },
       "ERROR: freqCycleLimit must be 0 or more (given -1). Aborting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvane::Settings s;
    c.change(s);
    // The ASSERT ends a case before the next line dereferences an empty optional.
    ASSERT_TRUE(orvane::settingsErrorMessage(s));
    EXPECT_EQ(*orvane::settingsErrorMessage(s), c.message);
  }
  // Untouched default Settings give no error.
  EXPECT_FALSE(orvane::settingsErrorMessage(orvane::Settings{}));
}

TEST(OrvaneStartUp, BannerAndVersionLine) {
  const startup::ProgramTexts t = orvane::programTexts();
  // With colour off, the banner and the version line are plain text around the version and build
  // macros.
  EXPECT_EQ(startup::bannerText(t.welcome, ORVANE_VERSION, ORVANE_BUILD, t.makersNotice, false),
            "Welcome to Orvane Analysis(version " ORVANE_VERSION ", build " ORVANE_BUILD
            "). (c) 2024 the Orvane developers");
  EXPECT_EQ(startup::versionLine(t.name, ORVANE_VERSION, ORVANE_BUILD, t.makersNotice, false),
            "Orvane (version " ORVANE_VERSION ", build " ORVANE_BUILD ") (c) 2024 the Orvane developers.");
  // With colour on, the version and build values are each wrapped in a terminal colour sequence
  // and its reset.
  EXPECT_EQ(startup::versionLine(t.name, "unknown", "unknown", t.makersNotice, true),
            "Orvane (version \x1b[31munknown\x1b[0m, build \x1b[31munknown\x1b[0m) (c) 2024 the Orvane "
            "developers.");
}

// A run in this process: the usage listing reaches the error stream with the text of its cause.
TEST(OrvaneStartUp, UsageListingsByCause) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    const char* usage;
  };
  // Help ends with status 0, a bad number with 64 and two files with 255. The help and two-file
  // cases print the help listing, and the bad number prints the parse-error listing.
  const Case cases[] = {
      {"help", {"orvane", "--help"}, 0, orvane::kHelpUsageText},
      {"a value that is no number", {"orvane", "-m", "x"}, 64, orvane::kParseErrorUsageText},
      {"two files", {"orvane", "a", "b"}, 255, orvane::kHelpUsageText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Colour is switched off so the captured listing compares as plain text.
    platform::ScopedColorOutput colour(false);
    std::string out, err;
    std::vector<std::string> log;
    // run takes three sinks: standard output, the error stream and log lines. Each sink appends to
    // its capture here.
    const int status =
        orvane::run(c.args, {[&](std::string_view t) { out += t; }, [&](std::string_view t) { err += t; },
                             [&](std::string_view m) { log.emplace_back(m); }});
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, "");
    // rfind(..., 0) == 0 checks that err begins with the usage text directly followed by the help
    // option line.
    EXPECT_EQ(err.rfind(std::string(c.usage) + "\n  -h, --help", 0), 0u) << err;
    ASSERT_FALSE(log.empty());
    // The first log line is the banner, even on a path that ends with an error.
    EXPECT_EQ(log.front().rfind("Welcome to Orvane Analysis(version ", 0), 0u);
    if (c.status == 255) {
      EXPECT_EQ(log.back(), "Please provide exactly one file name argument");
    }
  }
}

}  // namespace
