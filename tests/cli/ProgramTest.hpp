#pragma once
// The fixture of end-to-end runs of one program: each test gets a working folder of its own,
// writes its input files there and runs the program in it, in the "C" locale, with standard
// error handed back without the log prefixes.
//
//   class Orvane : public cli::ProgramTest {
//    protected:
//     Orvane() : ProgramTest(ORVANE_BINARY, "orvane-cli") {}
//   };
//   TEST_F(Orvane, X) { auto p = run({file("d.tsv", "1\t2\n")}); EXPECT_EQ(p.status, 0); }

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/TestData.hpp"

namespace cli {

// The contents of tests/cli/golden/<name>.
inline std::string goldenText(const std::string& name) {
  return readFile(std::string(ZV_SOURCE_DIR) + "/tests/cli/golden/" + name);
}

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest(std::string program, std::string folderPrefix)
      : program_(std::move(program)), folderPrefix_(std::move(folderPrefix)) {}

  void SetUp() override {
    dir_ = makeTemporaryFolder(folderPrefix_);
    ASSERT_NE(dir_, "");
  }
  void TearDown() override { removeFolder(dir_); }

  // Writes the file into the working folder; answers its path.
  std::string file(const std::string& name, const std::string& contents) {
    const std::string path = dir_ + "/" + name;
    writeFile(path, contents);
    return path;
  }

  // A run of the program in the working folder, for tests that change it before running it.
  ProcessRequest request(std::vector<std::string> args, std::string stdinText = "") {
    ProcessRequest r;
    r.program = program_;
    r.arguments = std::move(args);
    r.stdinText = std::move(stdinText);
    r.environment["LC_ALL"] = "C";
    r.workingDirectory = dir_;
    return r;
  }

  ProcessResult run(std::vector<std::string> args, std::string stdinText = "") {
    ProcessResult p = runProcess(request(std::move(args), std::move(stdinText)));
    p.err = withoutLogPrefixes(p.err);
    return p;
  }

  // An early exit run under a pseudo-terminal: its status, how its standard output starts (empty:
  // it prints nothing there) and a piece of its standard error.
  struct ColouredExit {
    std::vector<std::string> args;
    int status;
    const char* outStart;
    const char* errPiece;
  };
  void expectColouredExits(const std::vector<ColouredExit>& cases) {
    for (const ColouredExit& c : cases) {
      SCOPED_TRACE(c.args.front());
      auto r = request(c.args);
      r.pseudoTerminal = true;
      const auto p = runProcess(r);
      EXPECT_EQ(p.status, c.status);
      EXPECT_EQ(p.out.rfind(c.outStart, 0), 0u) << p.out;
      EXPECT_EQ(p.out.empty(), *c.outStart == '\0');
      EXPECT_NE(p.err.find(c.errPiece), std::string::npos) << p.err;
    }
  }

  std::string dir_;

 private:
  std::string program_;
  std::string folderPrefix_;
};

}  // namespace cli
