// A large valid input for both programs: a million lines, generated at test time. Both complete,
// print every sample's row (kestrin) or the table (orvane), and keep their peak memory within
// 3 bytes per input byte plus 100 bytes per sample; so do overlapping chunks, whatever their
// number, a polynomial detrending, and a detrending order that cannot be fitted. Ten million lines take about
// half a minute per program on a quiet machine; bench/large_input.sh runs that size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli/ProcessRunner.hpp"
#include "cli/TestData.hpp"

namespace {

using cli::kSanitized;

constexpr int kLines = 1000000;

class LargeInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = cli::makeTemporaryFolder("hostile-large");
    ASSERT_FALSE(dir_.empty());
    path_ = dir_;
    path_.append("/large.tsv");
    ASSERT_TRUE(cli::writeTwoSinesSeries(path_, kLines));
    bytes_ = static_cast<long>(std::filesystem::file_size(path_));
  }
  static void TearDownTestSuite() { cli::removeFolder(dir_); }

  cli::ProcessResult run(const char* program, std::vector<std::string> args) {
    cli::ProcessRequest r;
    r.program = program;
    r.arguments = std::move(args);
    r.environment.emplace("LC_ALL", std::optional<std::string>("C"));
    r.timeoutSeconds = 300;
    cli::ProcessResult p = cli::runProcess(r);
    EXPECT_FALSE(p.timedOut);
    return p;
  }

  long memoryBoundKb() const { return (3 * bytes_ + 100L * kLines) / 1024; }

  void expectWithinMemoryBound(const cli::ProcessResult& p) {
    RecordProperty("peak_memory_kb", std::to_string(p.peakMemoryKb));
    if (!kSanitized) {
      EXPECT_LE(p.peakMemoryKb, memoryBoundKb()) << "input " << bytes_ << " bytes, " << kLines << " samples";
    }
  }

  static std::string dir_;
  static std::string path_;
  static long bytes_;
};

std::string LargeInput::dir_;
std::string LargeInput::path_;
long LargeInput::bytes_ = 0;

#ifdef ORVANE_BINARY
TEST_F(LargeInput, OrvaneCompletes) {
  const auto p = run(ORVANE_BINARY, {"-m", "5", path_});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.out.find("    0 |     0 |         0.0000 |  1000000 |"), std::string::npos) << p.out;
  // The two sines: 0.2 / 2 pi and 0.05 / 2 pi cycles per sample.
  EXPECT_NE(p.out.find(" 0.031830989 "), std::string::npos) << p.out;
  EXPECT_NE(p.out.find(" 0.007957747 "), std::string::npos) << p.out;
  expectWithinMemoryBound(p);
}
#endif

#ifdef ORVANE_BINARY
TEST_F(LargeInput, OrvaneOverlappingChunksStayWithinTheBound) {
  // 27 chunks of half the series, 20000 samples apart: as copies they would take 27 x 500000
  // samples of data and time.
  const auto p = run(ORVANE_BINARY, {"-m", "1", "-s", "500000", "-w", "20000", path_});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.out.find("    0 |    26 |    520000.0000 |  480000 |"), std::string::npos) << p.out;
  expectWithinMemoryBound(p);
}

TEST_F(LargeInput, OrvaneDetrendingStaysWithinTheBound) {
  const auto p = run(ORVANE_BINARY, {"-m", "5", "-d", "5", path_});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.out.find(" 0.031830989 "), std::string::npos) << p.out;
  expectWithinMemoryBound(p);
}
#endif

#if defined(ORVANE_BINARY) && defined(KESTRIN_BINARY)
TEST_F(LargeInput, AnOrderWhosePowersOverflowIsRefusedAtOnce) {
  // 999999^100 lies beyond the double range: the fit could only give non-numbers, so it is not
  // even begun (a design matrix of that order would take 2.4 GB).
  for (const char* program : {ORVANE_BINARY, KESTRIN_BINARY}) {
    SCOPED_TRACE(program);
    const auto p = run(program, {"-d", "100", path_});
    EXPECT_EQ(p.status, 255);
    EXPECT_NE(p.err.find("ERROR: the polynomial fit of order 100 to 1000000 points is refused: the powers of "
                         "the sample index overflow at that order. Aborting"),
              std::string::npos)
        << p.err;
    expectWithinMemoryBound(p);
  }
}
#endif

#ifdef KESTRIN_BINARY
TEST_F(LargeInput, KestrinDetrendingStaysWithinTheBound) {
  const auto p = run(KESTRIN_BINARY, {"-l", "0.02", "-u", "0.04", "-d", "5", path_});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(std::count(p.out.begin(), p.out.end(), '\n'), kLines + 1);
  expectWithinMemoryBound(p);
}

TEST_F(LargeInput, KestrinCompletes) {
  const auto p = run(KESTRIN_BINARY, {"-l", "0.02", "-u", "0.04", path_});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(std::count(p.out.begin(), p.out.end(), '\n'), kLines + 1);
  EXPECT_EQ(p.out.find("nan"), std::string::npos);
  expectWithinMemoryBound(p);
}
#endif

}  // namespace
