// End-to-end runs where faults of the numeric library or the NAFF engine reach a user: lines
// that the frequency analysis lost, and a tone that the envelope filter let through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

class OrvaneLibrary : public cli::ProgramTest {
 protected:
  OrvaneLibrary() : ProgramTest(ORVANE_BINARY, "orvane-lib") {}
};

class KestrinLibrary : public cli::ProgramTest {
 protected:
  KestrinLibrary() : ProgramTest(KESTRIN_BINARY, "kestrin-lib") {}
};

TEST_F(OrvaneLibrary, LineWhoseSecondRefinementFindsNoDownhillDirectionIsKept) {
  // cos(2.5 i + 0.3) + 0.5 cos(1.3 i - 1) at dt = 0.1: the first refinement of the stronger
  // line ends on the top of the objective, and the second one finds nowhere to go from there.
  std::string text;
  for (int i = 0; i < 300; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%d\t%.17g\n", i,
                  std::cos(2.5 * i + 0.3) + 0.5 * std::cos(1.3 * i - 1.0));
    text += line;
  }
  const auto p = run({"-t", "0.1", "-u", "5", file("r2.tsv", text)});
  ASSERT_EQ(p.status, 0) << p.err;

  // The rule, the header, then one row per line: "# | chunk | t0 | points | frequency | ...".
  const std::vector<std::string> lines = split(p.out, '\n');
  ASSERT_GE(lines.size(), 5u) << p.out;
  const double want[] = {0.0, 2.5 / (2.0 * M_PI * 0.1), 1.3 / (2.0 * M_PI * 0.1)};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(lines[k + 2]);
    const std::vector<std::string> fields = split(lines[k + 2], '|');
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(std::atoi(fields[0].c_str()), static_cast<int>(k));
    EXPECT_NEAR(std::atof(fields[4].c_str()), want[k], 1e-6);
  }
}

TEST_F(KestrinLibrary, NyquistToneIsFilteredWithTheFilterValueAtTheNyquistFrequency) {
  // 64 samples of +1, -1, ...: a pure tone at the Nyquist frequency (dt = 1, 0.5 cycles).
  std::string text;
  for (int i = 0; i < 64; ++i) text += std::to_string(i) + (i % 2 == 0 ? "\t1\n" : "\t-1\n");
  const std::string data = file("nyquist.tsv", text);

  struct Case {
    const char* why;
    const char* lower;
    const char* upper;
    double tone;  // the filt column is +tone, -tone, ...
  };
  const Case cases[] = {
      {"a low-pass removes it", "0", "0.1", 0.0},
      {"a band of bin 0 alone removes it", "0", "0.001", 0.0},
      // The default band's filter is e^-1 at 0 Hz and at the Nyquist frequency alike.
      {"the default band, equal at both ends, keeps e^-1 of it", "0", "0.5", std::exp(-1.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run({"-l", c.lower, "-u", c.upper, data});
    ASSERT_EQ(p.status, 0) << p.err;
    const std::vector<std::string> rows = split(p.out, '\n');
    ASSERT_EQ(rows.size(), 65u) << p.out;
    double worst = 0.0;
    std::string worstRow;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::vector<std::string> fields = split(rows[i], '\t');
      ASSERT_EQ(fields.size(), 7u) << rows[i];
      const double want = (i % 2 == 1) ? c.tone : -c.tone;
      const double off = std::fabs(std::atof(fields[2].c_str()) - want);
      if (off > worst) {
        worst = off;
        worstRow = rows[i];
      }
    }
    EXPECT_LE(worst, 1e-9) << worstRow;
  }
}

}  // namespace
