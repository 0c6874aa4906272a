// The colour decision for real: a child process writes a log line and a usage listing to standard
// error with a pseudo-terminal as its terminal, and the parent reads what reached the terminal.
//
// The child is a fork of this test process, so the process-wide decision is taken fresh in the
// child only as long as nothing in this file's process has asked for it before: keep every test
// here free of colorOutputEnabled() in the parent.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Auxiliary/Log.hpp"
#include "Auxiliary/UsageColoring.hpp"
#include "Platform/TerminalStyle.hpp"

namespace {

struct TerminalRun {
  std::string terminal;    // what reached the pseudo-terminal
  std::string fileOutput;  // standard output, when it went to a file
  int status = -1;
};

[[noreturn]] void childWrites(const char* term, const char* stdoutFile) {
  if (term != nullptr) {
    ::setenv("TERM", term, 1);
  } else {
    ::unsetenv("TERM");
  }
  if (stdoutFile != nullptr) {
    int fd = ::open(stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(3);
    ::close(fd);
  }
  auxiliary::OrvaneLog("log line 100%", auxiliary::logMessageType::error);
  flagwork::CommandLine cli({"/some/where/prog"});
  cli.addOption(std::make_shared<flagwork::BoolOption>(flagwork::ShortFlag{"h"}, "Help"));
  auxiliary::installUsageColoring(cli, platform::colorOutputEnabled());
  cli.printUsage(std::runtime_error("bad"));
  ::_exit(0);
}

TerminalRun runUnderTerminal(const char* term, bool stdoutToFile) {
  TerminalRun run;
  std::string file;
  if (stdoutToFile) {
    char path[] = "/tmp/zv-terminal-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) return run;
    ::close(fd);
    file = path;
  }
  termios raw{};
  ::cfmakeraw(&raw);  // no line-feed translation: the bytes arrive as written
  int master = -1;
  pid_t child = ::forkpty(&master, nullptr, &raw, nullptr);
  if (child < 0) return run;
  if (child == 0) childWrites(term, stdoutToFile ? file.c_str() : nullptr);

  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.terminal.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed its side
    }
  }
  ::close(master);
  ::waitpid(child, &run.status, 0);
  if (stdoutToFile) {
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF) run.fileOutput += static_cast<char>(c);
      std::fclose(f);
    }
    ::unlink(file.c_str());
  }
  return run;
}

TEST(TerminalColour, DecidedByTermAndStandardOutput) {
  struct Case {
    const char* term;
    bool stdoutToFile;
    bool colour;
  };
  const Case kCases[] = {
      {"xterm-256color", false, true},
      {"DUMB", false, false},
      {nullptr, false, false},
      // Standard error is still the terminal, but standard output decides.
      {"xterm-256color", true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.term ? c.term : "(unset)")
                                    << (c.stdoutToFile ? ", stdout to file" : ""));
    const TerminalRun run = runUnderTerminal(c.term, c.stdoutToFile);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    ASSERT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_TRUE(run.fileOutput.empty());

    // The log line: one prefix with the program name, the text, one line feed.
    std::string logLine = c.colour ? "\x1b[31mlog line 100%\x1b[0m\n" : "log line 100%\n";
    std::string prefix = program_invocation_short_name;
    prefix += "[";
    const size_t at = run.terminal.find(logLine);
    ASSERT_NE(at, std::string::npos) << testing::PrintToString(run.terminal);
    EXPECT_NE(run.terminal.rfind(prefix, at), std::string::npos);

    const std::string usage = c.colour ? "\x1b[31;1mbad\x1b[0m\n\n"
                                         "Usage: prog [options]\n"
                                         "  \x1b[35;4m-h\x1b[0m:\n"
                                         "      \x1b[34mHelp\x1b[0m\n"
                                       : "bad\n\n"
                                         "Usage: prog [options]\n"
                                         "  -h:\n"
                                         "      Help\n";
    EXPECT_EQ(run.terminal.substr(at + logLine.size()), usage);
    if (!c.colour) {
      EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos);
    }
  }
}

}  // namespace
