// End-to-end runs of both programs with option values that begin with "-" and hold letters that
// are flags of the programs (exponents, "inf", hexadecimal numbers). Such a value belongs to its
// option alone: each run must do exactly what the same value attached with "=" does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"

namespace {

const std::string kSunspots = std::string(ZV_SOURCE_DIR) + "/examples/sunspots_yearly.tsv";

class OptionValues : public cli::ProgramTest {
 protected:
  OptionValues() : ProgramTest(ORVANE_BINARY, "option-values-cli") {}

  cli::ProcessResult runProgram(const std::string& program, std::vector<std::string> args) {
    cli::ProcessRequest r = request(std::move(args));
    r.program = program;
    cli::ProcessResult p = cli::runProcess(r);
    p.err = cli::withoutLogPrefixes(p.err);
    return p;
  }
};

TEST_F(OptionValues, NegativeValuesWithFlagLettersGoToTheirOptionOnly) {
  struct Case {
    const char* why;
    std::string program;
    std::vector<std::string> separate;  // the value as the next argument
    std::vector<std::string> attached;  // the same value attached with "="
    int status;
  };
  const Case kCases[] = {
      // The "e" of the exponent is kestrin's -e; the value is refused by the filter, not the parser.
      {"kestrin rollOver -1e308", KESTRIN_BINARY, {"-r", "-1e308"}, {"-r=-1e308"}, 255},
      {"kestrin lower abscissa -1e3", KESTRIN_BINARY, {"-s", "-1e3"}, {"-s=-1e3"}, 0},
      {"kestrin lower frequency -1e-3", KESTRIN_BINARY, {"-l", "-1e-3"}, {"-l=-1e-3"}, 0},
      // "inf" holds orvane's -n, which needs a value it was not given; the value reaches -l, whose
      // refusal of a negative limit names it.
      {"orvane lower frequency -inf", ORVANE_BINARY, {"-l", "-inf"}, {"-l=-inf"}, 255},
      // A window from -inf starts at the first sample.
      {"orvane lower abscissa -inf", ORVANE_BINARY, {"-fAL", "-inf"}, {"-fAL=-inf"}, 0},
      // The "x" of a hexadecimal number is orvane's --ratios.
      {"orvane lower abscissa -0x1p-3", ORVANE_BINARY, {"-fAL", "-0x1p-3"}, {"-fAL=-0x1p-3"}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> separate = c.separate;
    separate.push_back(kSunspots);
    std::vector<std::string> attached = c.attached;
    attached.push_back(kSunspots);
    const cli::ProcessResult got = runProgram(c.program, separate);
    const cli::ProcessResult want = runProgram(c.program, attached);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(want.status, c.status);
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
    if (c.status == 0) {
      EXPECT_NE(got.out, "");
    }
  }
}

int headerRows(const std::string& out) {
  int rows = 0;
  for (size_t at = 0; (at = out.find("\n    # |", at)) != std::string::npos; ++at) ++rows;
  return rows;
}

TEST_F(OptionValues, HexadecimalValueDoesNotSwitchOnTheRatioMatrix) {
  const cli::ProcessResult plain = runProgram(ORVANE_BINARY, {"-fAL", "-0x1p-3", kSunspots});
  const cli::ProcessResult ratios = runProgram(ORVANE_BINARY, {"-x", "-fAL", "-0x1p-3", kSunspots});
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(ratios.status, 0);
  // The frequency table and the ratio matrix each have a header row that starts with "#".
  EXPECT_EQ(headerRows(plain.out), 1);
  EXPECT_EQ(headerRows(ratios.out), 2);
}

}  // namespace
