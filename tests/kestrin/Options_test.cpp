/*
 * Tests kestrin's command-line options and the checks made on the settings they produce. A parsed
 * command line goes through settingsFromOptions into a Settings. review and inputSettings then
 * derive from it the settings for reading a series. settingsErrorMessage and columnClashMessage
 * refuse bad settings before any file is read, and startup::deltaTErrorMessage refuses bad sample
 * spacings. The last test pins the welcome banner and the version line, plain and with terminal
 * colour codes, as built from programTexts.
 */
#include "kestrin/Options.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Flagwork/CommandLine.hpp"
#include "Startup/Texts.hpp"
#include "kestrin/Auxiliary/licenses.hpp"

namespace {

using kestrin::Settings;

// Non-finite limits that the checks below must refuse or, for the rollOver, sometimes accept.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- options ----

// The settings and reading settings of a parsed command line: the shared options and kestrin's
// own reach the same settings as they would each on its own.
TEST(KestrinOptions, ReachTheSettingsAndTheReading) {
  kestrin::KestrinOptions options;
  // The line sets columns 3 and 4 with -a and -o, separator ",", 2 header lines, decimation 3,
  // spacing 0.5, detrending order 1, -v twice, time scaling and rollOver 5, and ends with one file
  // name.
  flagwork::CommandLine cli({"kestrin", "-a", "3",   "-o",  "4",  "-z", ",",  "-k", "2",
                             "-n",      "3",  "-t",  "0.5", "-d", "1",  "-v", "-v", "--time_scaling",
                             "-r",      "5",  "file"});
  cli.addOptions(options.all());
  // A well-formed line must parse with a false result, leaving only the file name unparsed for the
  // caller to take as input.
  ASSERT_FALSE(cli.parse(false));
  EXPECT_EQ(cli.unparsedArguments(), std::vector<std::string>{"file"});
  const Settings s = kestrin::settingsFromOptions(options);
  EXPECT_EQ(s.verbosity, 2);
  EXPECT_EQ(s.detrendOrder, 1);
  EXPECT_EQ(s.rollover, 5.0);
  const startup::SettingsReview review = kestrin::review(s);
  EXPECT_EQ(review.verbosity, 2);
  EXPECT_FALSE(review.columnClash);
  EXPECT_FALSE(review.settingsError);
  // Columns given as 3 and 4 arrive as 2 and 3: numbers on the command line count from 1, and the
  // input settings count from 0, as the defaults 0 and 1 below also show.
  EXPECT_EQ(review.input.abscissaColumn, 2);
  EXPECT_EQ(review.input.ordinateColumn, 3);
  EXPECT_FALSE(review.input.complex);
  EXPECT_EQ(review.input.columnSeparator, ",");
  EXPECT_EQ(review.input.skipHeaderLines, 2);
  EXPECT_EQ(review.input.decimate, 3);
  EXPECT_EQ(review.input.deltaT, 0.5);
  EXPECT_EQ(review.input.originalLine, seriesinput::OriginalLineForm::quotedFields);
  // The single --time_scaling flag turns on both abscissa conversions.
  EXPECT_TRUE(review.input.negativeDaysToKiloyears);
  EXPECT_TRUE(review.input.zeroAbscissaAsPositive);

  // Without options: the defaults.
  const Settings d = kestrin::settingsFromOptions(kestrin::KestrinOptions());
  const seriesinput::InputSettings in = kestrin::inputSettings(d);
  EXPECT_EQ(in.abscissaColumn, 0);
  EXPECT_EQ(in.ordinateColumn, 1);
  EXPECT_EQ(in.columnSeparator, "\t");
  EXPECT_EQ(in.decimate, 1);
  EXPECT_EQ(in.deltaT, 1.0);
  EXPECT_FALSE(in.negativeDaysToKiloyears);
  // Without -d there is no detrending at all, which differs from order 0, accepted further on.
  EXPECT_EQ(d.detrendOrder, std::nullopt);
  EXPECT_EQ(d.rollover, kestrin::krollOver);
}

// ---- settings ----

TEST(KestrinSettings, ChecksBeforeReading) {
  // Each helper changes one field of the defaults, so each case below tests one check alone.
  const auto withBand = [](double l, double u) {
    Settings s;
    s.lowerFreqLimit = l;
    s.upperFreqLimit = u;
    return s;
  };
  const auto withSecondBand = [](std::optional<double> l, std::optional<double> u) {
    Settings s;
    s.lowerFreqLimit2 = l;
    s.upperFreqLimit2 = u;
    return s;
  };
  Settings negativeOrder;
  negativeOrder.detrendOrder = -1;
  Settings zeroOrder;
  zeroOrder.detrendOrder = 0;
  Settings smallestColumn;
  smallestColumn.ordinateColumnNumber = std::numeric_limits<std::int64_t>::min();
  Settings columnZero;
  columnZero.abscissaColumnNumber = 0;
  const auto withRollover = [](double r) {
    Settings s;
    s.rollover = r;
    return s;
  };

  struct Case {
    const char* why;
    Settings settings;
    // A nullptr expects settingsErrorMessage to return no message at all.
    const char* expectedStart;  // nullptr: accepted
  };
  // Equal band limits and negative limits pass; only reversed or non-finite limits fail. For the
  // rollOver, -3 gives -3 × 2.3026 / 6.9315 + 1 ≈ 0.0034, still above 0, so it is accepted; -10
  // gives ≈ -2.32, so it is refused.
  const Case cases[] = {
      {"defaults", Settings{}, nullptr},
      {"a one-frequency band", withBand(0.1, 0.1), nullptr},
      {"a band that reaches below 0", withBand(-0.1, 0.1), nullptr},
      {"upper limit below the lower one", withBand(0.3, 0.2),
       "ERROR: the first frequency band from 0.3 to 0.2 cannot be used"},
      {"a limit that is not a number", withBand(kNaN, 0.2),
       "ERROR: the first frequency band from nan to 0.2"},
      {"an infinite limit", withBand(0.0, kInf), "ERROR: the first frequency band from 0.0 to inf"},
      {"second band reversed", withSecondBand(0.2, 0.1), "ERROR: the second frequency band from 0.2 to 0.1"},
      {"second band with one limit only is never used", withSecondBand(std::nullopt, -1.0), nullptr},
      {"negative detrending order", negativeOrder,
       "ERROR: the detrending order must be 0 or more (given -1)"},
      {"detrending order 0", zeroOrder, nullptr},
      {"column number without an index", smallestColumn,
       "ERROR: the ordinate column number -9223372036854775808 is out of range"},
      {"column 0 fails later, on each line", columnZero, nullptr},
      // The filter's exponent takes the logarithm of rollOver * ln 10 / (10 ln 2) + 1; where that is
      // not above 0 every filter value is NaN.
      {"rollOver of 0 gives a flat filter", withRollover(0.0), nullptr},
      {"small negative rollOver still has a logarithm", withRollover(-3.0), nullptr},
      {"infinite rollOver is a box", withRollover(kInf), nullptr},
      {"rollOver below the logarithm's domain", withRollover(-10.0),
       "ERROR: the rollOver -10.0 cannot be used"},
      {"rollOver that is not a number", withRollover(kNaN), "ERROR: the rollOver nan cannot be used"},
      {"rollOver of minus infinity", withRollover(-kInf), "ERROR: the rollOver -inf cannot be used"},
  };
  for (const Case& c : cases) {
    // Names the failing case in the test output.
    SCOPED_TRACE(c.why);
    const auto message = kestrin::settingsErrorMessage(c.settings);
    if (c.expectedStart == nullptr) {
      EXPECT_EQ(message, std::nullopt);
    } else {
      ASSERT_TRUE(message.has_value());
      // Only the start of each message is fixed; the rest may change without breaking the test.
      EXPECT_EQ(message->rfind(c.expectedStart, 0), 0u) << *message;
    }
  }
}

TEST(KestrinSettings, ColumnClashAndSpacing) {
  Settings s;
  s.abscissaColumnNumber = 2;
  // Setting only the abscissa to 2 collides with the ordinate's default of 2, the command-line
  // number of input column 1.
  EXPECT_EQ(kestrin::columnClashMessage(s),
            "ERROR: Specified abscissa(2, ordinate(2 columns cannot be the same ");
  s.abscissaColumnNumber = 3;
  s.ordinateColumnNumber = 1;
  EXPECT_EQ(kestrin::columnClashMessage(s), std::nullopt);

  // The spacing must be finite and above 0, so even 1e-300 is accepted.
  for (double bad : {0.0, -1.0, kNaN, kInf}) EXPECT_TRUE(startup::deltaTErrorMessage(bad).has_value()) << bad;
  EXPECT_EQ(startup::deltaTErrorMessage(1e-300), std::nullopt);
}

TEST(KestrinStartUp, BannerAndVersionLine) {
  const startup::ProgramTexts t = kestrin::programTexts();
  // Both helpers take the name, welcome and notice from programTexts, leaving version, build and
  // colour to each call.
  const auto banner = [&](const char* v, const char* b, bool colorOn) {
    return startup::bannerText(t.welcome, v, b, t.makersNotice, colorOn);
  };
  const auto version = [&](const char* v, const char* b, bool colorOn) {
    return startup::versionLine(t.name, v, b, t.makersNotice, colorOn);
  };
  // The banner has no blank before "(version" and ends with "). ", whereas the version line has a
  // blank and ends with a full stop.
  EXPECT_EQ(banner(KESTRIN_VERSION, KESTRIN_BUILD, false),
            "# Welcome to kestrin Analysis(version " KESTRIN_VERSION ", build " KESTRIN_BUILD "). " +
                std::string(kestrin::kMakersNotice));
  EXPECT_EQ(version(KESTRIN_VERSION, KESTRIN_BUILD, false), "kestrin (version " KESTRIN_VERSION
                                                            ", build " KESTRIN_BUILD ") " +
                                                                std::string(kestrin::kMakersNotice) + ".");
  // Colour on: the version is red inside the version line; in the banner the outer blue replaces it.
  EXPECT_EQ(version(KESTRIN_VERSION, KESTRIN_BUILD, true),
            "kestrin (version \x1b[31m" KESTRIN_VERSION "\x1b[0m, build \x1b[31m" KESTRIN_BUILD "\x1b[0m) " +
                std::string(kestrin::kMakersNotice) + ".");
  // Each piece is wrapped in its own bold-blue code and reset, so the version and build are not
  // red here.
  EXPECT_EQ(banner("v", "b", true),
            "\x1b[34;1m# Welcome to kestrin Analysis\x1b[0m\x1b[34;1m(version \x1b[0m\x1b[34;1mv\x1b[0m"
            "\x1b[34;1m, build \x1b[0m\x1b[34;1mb\x1b[0m\x1b[34;1m).\x1b[0m " +
                std::string(kestrin::kMakersNotice));
}

}  // namespace
