#pragma once
// Runs a built program as a child process for end-to-end tests, and helpers to compare its output.
//
//   cli::ProcessRequest r{ORVANE_BINARY, {"-n", "5", "data.tsv"}};
//   r.stdinText = "1\t2\n";              // standard input (default: empty)
//   r.environment["LC_ALL"] = "C";       // set; std::nullopt unsets
//   cli::ProcessResult p = cli::runProcess(r);   // p.status, p.out, p.err
//
// The child starts from this process's environment without TERM, then the changes are applied.
// With pseudoTerminal set, standard output is a pseudo-terminal (with output post-processing off,
// so "\n" stays "\n") and TERM defaults to "xterm"; standard error stays a pipe of its own.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct ProcessRequest {
  std::string program;
  std::vector<std::string> arguments;  // without the program name
  std::string stdinText;
  std::map<std::string, std::optional<std::string>> environment;
  std::string workingDirectory;  // empty: this process's
  bool pseudoTerminal = false;
  // Seconds the child may run; past them it is killed and the result says timedOut. 0: no limit.
  int timeoutSeconds = 0;
};

struct ProcessResult {
  int status = -1;  // the exit status, or 128 + signal number
  std::string out;
  std::string err;
  bool timedOut = false;
  long peakMemoryKb = 0;  // the child's largest resident set
};

ProcessResult runProcess(const ProcessRequest& request);

// Standard error without the log prefix (date, time, program[pid:tid] ) at the start of lines.
std::string withoutLogPrefixes(const std::string& err);

// Contents of a file ("" when missing), and writing one.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// Compares text against a golden file under tests/cli/golden. Numbers may differ in their last
// printed digits (relative 1e-7 or absolute 1e-8); every other character must match. With the
// environment variable ZV_UPDATE_GOLDEN=1 the golden file is written instead. Answers an empty
// string when they agree, else a description of the first difference.
std::string compareWithGolden(const std::string& actual, const std::string& goldenName, bool exact = false);

}  // namespace cli
