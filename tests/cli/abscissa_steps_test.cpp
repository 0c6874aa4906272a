// End-to-end runs of both programs on abscissas whose steps are not the spacing the analysis
// assumes (-t times the decimation -n): in other units, with a -t that is a little off, with a
// gap, a repeated abscissa or one that turns back. Each such run goes on and warns, without -v and
// once per run; steps that agree with the spacing, descending ones included, give no warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"

namespace {

class AbscissaSteps : public cli::ProgramTest {
 protected:
  AbscissaSteps() : ProgramTest(ORVANE_BINARY, "abscissa-steps-cli") {}

  cli::ProcessResult runProgram(const char* binary, std::vector<std::string> args) {
    cli::ProcessRequest r = request(std::move(args));
    r.program = binary;
    cli::ProcessResult p = cli::runProcess(r);
    p.err = cli::withoutLogPrefixes(p.err);
    return p;
  }
};

// A cosine of 0.1 cycles per abscissa unit on the given abscissas, each written with all its
// digits so that it reads back as the same double.
std::string seriesText(const std::vector<double>& abscissas) {
  std::string text;
  for (const double t : abscissas) {
    char line[80];
    std::snprintf(line, sizeof line, "%.17g\t%.12g\n", t, std::cos(2 * M_PI * 0.1 * t));
    text += line;
  }
  return text;
}

// first, first + step, ... (n values), less those at the places in `leftOut`.
std::vector<double> abscissas(int n, double first, double step, std::vector<int> leftOut = {}) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    if (std::find(leftOut.begin(), leftOut.end(), i) == leftOut.end()) t.push_back(first + i * step);
  }
  return t;
}

// The lines of standard error about the abscissa's steps.
std::vector<std::string> stepWarnings(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(at, end - at);
    if (line.find("abscissa") != std::string::npos) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

TEST_F(AbscissaSteps, StepsThatAreNotTheSpacingAreWarnedOf) {
  // Monthly decimal years over 20 years: the first and last abscissa are whole years, so the mean
  // step is 1/12 as a double divides it.
  std::vector<double> months;
  for (int i = 0; i <= 240; ++i) months.push_back(2000.0 + i / 12.0);
  std::vector<double> turningBack = abscissas(10, 0.0, 1.0);
  turningBack[4] = 2.5;
  std::vector<double> repeated = abscissas(50, 0.0, 1.0);
  repeated[20] = 19.0;

  const std::string mean = " on average, but the analysis assumes the sample spacing ";
  const std::string spacing = "; -t sets the spacing (times the decimation -n)";
  const std::string equal = " on average; the analysis assumes equal steps";
  struct Case {
    const char* why;
    std::string input;
    std::vector<std::string> orvaneArgs, kestrinArgs;
    // After "WARNING: the abscissa of file <url> steps by " and "WARNING: file <url>, line #",
    // where a warning is expected; kestrin's line where its sort makes it another.
    std::optional<std::string> meanStep = std::nullopt, step = std::nullopt, kestrinStep = std::nullopt;
  };
  const Case cases[] = {
      {"seconds at 64 Hz without -t, in chunks for orvane",
       seriesText(abscissas(64, 100.0, 1.0 / 64)),
       {"-s", "16"},
       {},
       "0.015625" + mean + "1.0" + spacing},
      {"the same with -t",
       seriesText(abscissas(64, 100.0, 1.0 / 64)),
       {"-t", "0.015625"},
       {"-t", "0.015625"}},
      {"monthly decimal years with -t more than 0.1 % off",
       seriesText(months),
       {"-t", "0.083"},
       {"-t", "0.083"},
       "0.0833333" + mean + "0.083" + spacing},
      {"monthly decimal years with -t within 0.1 %", seriesText(months), {"-t", "0.0833"}, {"-t", "0.0833"}},
      {"five samples missing",
       seriesText(abscissas(200, 0.0, 1.0, {100, 101, 102, 103, 104})),
       {},
       {},
       "1.025773" + mean + "1.0" + spacing,
       "101 has an abscissa step of 6.0, against 1.025773" + equal},
      {"five samples missing, the window from sample 50: the line is still the file's",
       seriesText(abscissas(200, 0.0, 1.0, {100, 101, 102, 103, 104})),
       {"-fAL", "50"},
       {"-s", "50"},
       "1.034722" + mean + "1.0" + spacing,
       "101 has an abscissa step of 6.0, against 1.034722" + equal},
      {"five samples missing outside the window",
       seriesText(abscissas(200, 0.0, 1.0, {100, 101, 102, 103, 104})),
       {"-fAU", "99"},
       {"-e", "99"}},
      {"a repeated abscissa",
       seriesText(repeated),
       {},
       {},
       std::nullopt,
       "21 has an abscissa step of 0.0, against 1.0" + equal},
      {"an abscissa that turns back, which kestrin's sort puts in its place",
       seriesText(turningBack),
       {},
       {},
       std::nullopt,
       "5 has an abscissa step of -0.5, against 1.0" + equal,
       "6 has an abscissa step of 2.0, against 1.0" + equal},
      {"descending with equal steps", seriesText(abscissas(50, 49.0, -1.0)), {}, {}},
      {"descending with five samples missing, which kestrin's sort turns around",
       seriesText(abscissas(50, 49.0, -1.0, {19, 20, 21, 22, 23})),
       {},
       {},
       "1.113636" + mean + "1.0" + spacing,
       "20 has an abscissa step of -6.0, against -1.113636" + equal,
       "19 has an abscissa step of 6.0, against 1.113636" + equal},
      {"every other line kept, with the spacing that -t times -n gives",
       seriesText(abscissas(100, 0.0, 0.5)),
       {"-n", "2", "-t", "0.5"},
       {"-n", "2", "-t", "0.5"}},
      {"every other line kept, with a gap: lines count the kept ones after the header",
       "t\tx\n" + seriesText(abscissas(100, 0.0, 0.5, {40, 41})),
       {"-k", "1", "-n", "2", "-t", "0.5", "-fAU", "48"},
       {"-k", "1", "-n", "2", "-t", "0.5", "-e", "48"},
       "1.021277" + mean + "1.0" + spacing,
       "21 has an abscissa step of 2.0, against 1.021277" + equal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string data = file("d.tsv", c.input);
    const std::string url = "file://" + data;
    for (const char* binary : {ORVANE_BINARY, KESTRIN_BINARY}) {
      const bool orvane = binary == std::string(ORVANE_BINARY);
      SCOPED_TRACE(orvane ? "orvane" : "kestrin");
      std::vector<std::string> args = orvane ? c.orvaneArgs : c.kestrinArgs;
      args.push_back(data);
      const auto p = runProgram(binary, args);
      EXPECT_EQ(p.status, 0) << p.err;
      EXPECT_NE(p.out, "");
      std::vector<std::string> expected;
      if (c.meanStep) expected.push_back("WARNING: the abscissa of file " + url + " steps by " + *c.meanStep);
      const std::optional<std::string>& step = !orvane && c.kestrinStep ? c.kestrinStep : c.step;
      if (step) expected.push_back("WARNING: file " + url + ", line #" + *step);
      EXPECT_EQ(stepWarnings(p.err), expected) << p.err;
    }
  }
}

}  // namespace
