/*
 * Checks the start-up steps: greet logs the banner and fixes the colour, parse turns arguments
 * into file names or a Stop, reviewed applies a SettingsReview, and read loads the series. report
 * writes a Stop's message, usage and output to the given streams and returns its status. The
 * StartUp fixture runs these steps in that order against a temporary three-row file and captures
 * standard output, error text and log. Further tests cover the texts for failed polynomial fits
 * and uneven abscissa steps.
 */
#include "Startup/Startup.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/TerminalStyle.hpp"
#include "Startup/Texts.hpp"

namespace {

// Returns static strings that ProgramTexts takes as the licence and reference texts.
const std::string& licensesText() {
  static const std::string text = "the licences";
  return text;
}
const std::string& referencesText() {
  static const std::string text = "the references";
  return text;
}

// A program of its own words, so that a text of the wrong kind shows where it lands.
const startup::ProgramTexts kTexts{
    "Welcome to Test",  "Test",           "(c) maker",  "PARSE USAGE",      "HELP USAGE",
    "FILE COUNT USAGE", "Test Licenses:", licensesText, "Test References:", referencesText};

// The test program's options: some of the shared ones, help first. Options keep their values across
// parses: each start-up makes its own.
struct Options {
  startup::SharedOptions shared;
  // help comes first, so every usage listing begins with "-h, --help".
  std::vector<std::shared_ptr<flagwork::Option>> all() const {
    return {shared.help, shared.decimate, shared.version, shared.licenses, shared.references};
  }
};

// A status of -1 means the start-up set none; reviews counts the runs that passed parsing.
struct Captured {
  int status = -1;
  std::string out, err;
  std::vector<std::string> log;
  int reviews = 0;
  startup::Input input;
};

class StartUp : public ::testing::Test {
 protected:
  // Writes three rows, abscissas 0 to 2 and values 1 to 3; the mkstemp descriptor is closed and
  // the file is rewritten through ofstream.
  void SetUp() override {
    char pattern[] = "/tmp/startup-test-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = pattern;
    std::ofstream(path_) << "0\t1\n1\t2\n2\t3\n";
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // One start-up of the test program, step by step as a program's run takes it; `review` is what
  // its settings say.
  Captured start(std::vector<std::string> args, startup::SettingsReview review = {}) {
    // Colour off, so captured texts carry no escape codes.
    platform::ScopedColorOutput colour(false);
    Captured c;
    const startup::Streams streams{[&](std::string_view t) { c.out += t; },
                                   [&](std::string_view t) { c.err += t; },
                                   [&](std::string_view m) { c.log.emplace_back(m); }};
    const startup::RunScope scope(streams);
    const startup::Opening opening = startup::greet(kTexts);
    const Options options;
    // The program name goes first, where parse expects it.
    args.insert(args.begin(), "test");
    const auto parsed = startup::parse(args, kTexts, options.all(), options.shared, opening);
    if (!parsed.ok()) {
      c.status = startup::report(parsed.stop(), streams);
      return c;
    }
    // Counted before the review, so it is 1 whenever parsing passed, even if a later step stops.
    ++c.reviews;
    const auto reading = startup::reviewed(*parsed, review);
    if (!reading.ok()) {
      c.status = startup::report(reading.stop(), streams);
      return c;
    }
    auto input = startup::read(*reading);
    if (!input.ok()) {
      c.status = startup::report(input.stop(), streams);
      return c;
    }
    c.status = 0;
    c.input = std::move(*input);
    return c;
  }

  std::string path_;
};

// The listing's first piece names which usage text was chosen; the options follow it.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(StartUp, EarlyExitsAnswerInTheirOrderBeforeTheSettingsAreLookedAt) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* errFirstLine;  // "": nothing on the error stream
  };
  // An unknown flag becomes a second file and fails the file count after the review (255, one
  // review). A non-numeric -n stops in parsing with 64. Help, version, licences and references
  // exit with 0 in that priority, whatever their order on the line.
  const Case cases[] = {
      {"a flag that names no option is a file argument", {"--nothing", path_}, 255, "", "FILE COUNT USAGE"},
      {"a decimation that is no number cannot be parsed", {"-h", "-n", "x"}, 64, "", "PARSE USAGE"},
      {"help comes first", {"--references", "--version", "-h"}, 0, "", "HELP USAGE"},
      {"version before licences",
       {"--licenses", "--version"},
       0,
       "Test (version unknown, build unknown) (c) maker.\n",
       ""},
      {"licences before references", {"--references", "--licenses"}, 0, "Test Licenses:\nthe licences\n", ""},
      {"references", {"--references"}, 0, "Test References:\nthe references\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Captured r = start(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(firstLine(r.err), c.errFirstLine);
    if (*c.errFirstLine != '\0') {
      EXPECT_NE(r.err.find("--references"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.reviews, c.status == 255 ? 1 : 0);
    ASSERT_FALSE(r.log.empty());
    // Version and build read "unknown" in this build, as Greet shows.
    EXPECT_EQ(r.log.front(), "Welcome to Test(version unknown, build unknown). (c) maker");
  }
}

// Stops after parsing come as column clash, file count, settings error, reading, spacing; each
// gives 255 and logs its message last.
TEST_F(StartUp, ChecksComeInTheirOrderAndEachStopsWithItsMessage) {
  startup::SettingsReview clash;
  clash.columnClash = "columns clash";
  clash.settingsError = "bad setting";
  startup::SettingsReview bad;
  bad.settingsError = "bad setting";
  startup::SettingsReview oddSpacing;
  // deltaT 0 passes the reading but fails the spacing check that follows it.
  oddSpacing.input.deltaT = 0.0;
  struct Case {
    const char* why;
    std::vector<std::string> args;
    startup::SettingsReview review;
    std::string lastLog;
    bool usage;  // the file-count usage follows the message
  };
  const Case cases[] = {
      {"the column clash comes before the file count", {}, clash, "columns clash", false},
      {"no file", {}, bad, "Please provide exactly one file name argument", true},
      {"two files", {path_, path_}, {}, "Please provide exactly one file name argument", true},
      {"the settings after the file count", {path_}, bad, "bad setting", false},
      {"the reading", {path_ + ".missing"}, {}, "ERROR: file file://" + path_ + ".missing", false},
      {"the spacing after the reading",
       {path_},
       oddSpacing,
       "ERROR: the sample spacing deltaT must be a finite number above 0 (it is 0.0 after the decimation). "
       "Aborting",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Captured r = start(c.args, c.review);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back().rfind(c.lastLog, 0), 0u) << r.log.back();
    // Only the file-count stops follow their message with the usage listing.
    EXPECT_EQ(firstLine(r.err), c.usage ? "FILE COUNT USAGE" : "");
  }
}

// Decimation 2 keeps rows 0 and 2 of the file, and deltaT 0.5 times 2 becomes 1.0.
TEST_F(StartUp, HandsOnTheSeriesAsRead) {
  startup::SettingsReview review;
  review.input.decimate = 2;
  review.input.deltaT = 0.5;
  const Captured r = start({path_}, review);
  ASSERT_EQ(r.status, 0) << (r.log.empty() ? "" : r.log.back());
  EXPECT_EQ(r.input.url, "file://" + path_);
  EXPECT_EQ(r.input.time, (std::vector<double>{0, 2}));
  EXPECT_EQ(r.input.data, (std::vector<double>{1, 3}));
  EXPECT_EQ(r.input.deltaT, 1.0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// The failed fit gives the number of points it needs, in the singular for one.
TEST(Texts, AFitWithTooFewPointsSaysHowManyItNeeds) {
  using startup::FitFailure;
  // Order n needs n + 1 points; for INT64_MAX the message shows 9223372036854775808, one above the
  // largest int64.
  EXPECT_EQ(startup::polynomialFitErrorMessage(0, 0, FitFailure::tooFewPoints),
            "ERROR: the polynomial fit of order 0 to 0 points needs at least 1 point. Aborting");
  EXPECT_EQ(startup::polynomialFitErrorMessage(2, 1, FitFailure::tooFewPoints, "chunk #3"),
            "ERROR: the polynomial fit of order 2 to 1 point of chunk #3 needs at least 3 points. Aborting");
  EXPECT_EQ(startup::polynomialFitErrorMessage(INT64_MAX, 5, FitFailure::tooFewPoints),
            "ERROR: the polynomial fit of order 9223372036854775807 to 5 points needs at least "
            "9223372036854775808 points. Aborting");
}

// The bounds of the two step warnings ("more than" 0.1 % and "more than" half the mean step), and
// the abscissas whose mean step is 0.
TEST(Texts, StepWarningsAtTheirBounds) {
  struct Case {
    const char* why;
    std::vector<double> time;
    double deltaT;
    std::vector<std::string> warnings;  // after "WARNING: "
  };
  const std::string spacing =
      " on average, but the analysis assumes the sample spacing 1.0; -t sets the spacing "
      "(times the decimation -n)";
  // The mean step warns when it differs from deltaT by more than 0.1 %: 1.0009 passes and 1.0011
  // warns. A step warns when it is more than half the mean away from the mean: 1.5 passes against
  // a mean of 1.0, while 1.625 warns and is named by the line of its later sample. A mean of 0
  // warns against any spacing.
  const Case cases[] = {
      {"no sample", {}, 1.0, {}},
      {"one sample", {5.0}, 1.0, {}},
      {"mean step within 0.1 %", {0.0, 1.0009}, 1.0, {}},
      {"mean step beyond 0.1 %", {0.0, 1.0011}, 1.0, {"the abscissa of file U steps by 1.0011" + spacing}},
      {"steps of half and one and a half times the mean", {0.0, 1.5, 2.0, 3.0, 4.0}, 1.0, {}},
      {"a step a little more",
       {0.0, 1.625, 2.0, 3.0, 4.0},
       1.0,
       {"file U, line #2 has an abscissa step of 1.625, against 1.0 on average; the analysis assumes equal "
        "steps"}},
      {"one abscissa throughout", {3.0, 3.0, 3.0}, 1.0, {"the abscissa of file U steps by 0.0" + spacing}},
      {"back to the first abscissa",
       {0.0, 1.0, 0.0},
       1.0,
       {"the abscissa of file U steps by 0.0" + spacing,
        "file U, line #2 has an abscissa step of 1.0, against 0.0 on average; the analysis assumes equal "
        "steps"}},
      // Steps and spacings show the fewest digits within a millionth, not their last binary digits.
      {"steps of 0.1 + 0.2 and a spacing of 0.1 times 3",
       {0.0, 0.1 + 0.2, 1.5},
       0.1 * 3,
       {"the abscissa of file U steps by 0.75 on average, but the analysis assumes the sample spacing 0.3; "
        "-t "
        "sets the spacing (times the decimation -n)",
        "file U, line #2 has an abscissa step of 0.3, against 0.75 on average; the analysis assumes equal "
        "steps"}},
      {"a twelfth, to a millionth",
       {2000.0, 2000.0 + 1.0 / 12.0},
       0.083,
       {"the abscissa of file U steps by 0.0833333 on average, but the analysis assumes the sample spacing "
        "0.083; -t sets the spacing (times the decimation -n)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> expected;
    for (const std::string& w : c.warnings) expected.push_back("WARNING: " + w);
    EXPECT_EQ(startup::abscissaStepWarnings(c.time, c.deltaT, {}, "U"), expected);
  }
}

// The early exits are answered as data: the parse writes and logs nothing itself, its Stop holds
// what the run says. The styling is the opening's colour, whatever the process decided.
TEST(Parse, EarlyExitsAreDataInTheOpeningsColour) {
  const platform::ScopedColorOutput processColour(false);
  // The opening asks for colour while the process colour is off, so any styling shown comes from
  // the opening.
  const startup::Opening opening{"1.2", "34", true};
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    std::string output;
    std::string usageStart;
  };
  const Case cases[] = {
      {"version",
       {"test", "--version"},
       0,
       "Test (version \x1b[31m1.2\x1b[0m, build \x1b[31m34\x1b[0m) (c) maker.\n",
       ""},
      {"licences",
       {"test", "--licenses"},
       0,
       "\x1b[1mTest Licenses:\x1b[0m\n\x1b[34mthe licences\x1b[0m\n",
       ""},
      {"references",
       {"test", "--references"},
       0,
       "\x1b[1mTest References:\x1b[0m\n\x1b[34mthe references\x1b[0m\n",
       ""},
      {"help", {"test", "-h"}, 0, "", "HELP USAGE\n  \x1b[35;4m-h, --help\x1b[0m"},
      {"a decimation that is no number",
       {"test", "-n", "x"},
       64,
       "",
       "PARSE USAGE\n  \x1b[35;4m-h, --help\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> log;
    const auxiliary::ScopedLogSink sink([&](std::string_view m) { log.emplace_back(m); });
    const Options options;
    const auto parsed = startup::parse(c.args, kTexts, options.all(), options.shared, opening);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.stop().status, c.status);
    // Early exits carry no message; their text is in output or usage.
    EXPECT_EQ(parsed.stop().message, "");
    EXPECT_EQ(parsed.stop().output, c.output);
    EXPECT_EQ(parsed.stop().usage.rfind(c.usageStart, 0), 0u) << parsed.stop().usage;
    if (c.usageStart.empty()) {
      EXPECT_EQ(parsed.stop().usage, "");
    }
    // parse itself logs nothing.
    EXPECT_TRUE(log.empty());
  }
}

TEST(Parse, LeavesTheFileArgumentsAndTheirUsageListing) {
  const Options options;
  const auto parsed =
      startup::parse({"test", "a", "-n", "3", "b"}, kTexts, options.all(), options.shared, {});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->files, (std::vector<std::string>{"a", "b"}));
  // The usage listing is kept ready in case the file count proves wrong later.
  EXPECT_EQ(parsed->fileCountUsage.rfind("FILE COUNT USAGE\n  -h, --help", 0), 0u) << parsed->fileCountUsage;
  EXPECT_EQ(options.shared.decimate->value(), 3);
}

// The colour is decided once, at the greeting, for the whole run.
TEST(Greet, LogsTheBannerAndAnswersTheColourOfTheProcess) {
  for (const bool colorOn : {false, true}) {
    SCOPED_TRACE(colorOn);
    const platform::ScopedColorOutput processColour(colorOn);
    std::vector<std::string> log;
    const auxiliary::ScopedLogSink sink([&](std::string_view m) { log.emplace_back(m); });
    // greet logs exactly one banner line and reports the process colour it found.
    const startup::Opening opening = startup::greet(kTexts);
    EXPECT_EQ(opening.version, "unknown");
    EXPECT_EQ(opening.build, "unknown");
    EXPECT_EQ(opening.colorOn, colorOn);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log.front().find("(c) maker"), std::string::npos);
  }
}

TEST(Report, SaysTheMessageThenTheUsageThenTheOutputLine) {
  std::vector<std::string> said;
  const startup::Streams streams{[&](std::string_view t) { said.push_back("out:" + std::string(t)); },
                                 [&](std::string_view t) { said.push_back("err:" + std::string(t)); },
                                 [&](std::string_view m) { said.push_back("log:" + std::string(m)); }};
  const startup::RunScope scope(streams);
  platform::ScopedColorOutput colour(false);
  // report logs the message, writes the usage to the error stream, then the output line, and
  // returns the Stop's status.
  EXPECT_EQ(startup::report(startup::Stop{7, "message", "line\n", "usage"}, streams), 7);
  EXPECT_EQ(said, (std::vector<std::string>{"log:message", "err:usage", "out:line\n"}));
  said.clear();
  // An Outcome with no stop says nothing and gives 0; printed writes its text to output with 255;
  // quietly says nothing and returns the given status.
  EXPECT_EQ(startup::report(startup::Outcome<>(), streams), 0);
  EXPECT_EQ(startup::report(startup::Stop::printed("too few\n"), streams), 255);
  EXPECT_EQ(startup::report(startup::Stop::quietly(0), streams), 0);
  EXPECT_EQ(said, (std::vector<std::string>{"out:too few\n"}));
}

}  // namespace
