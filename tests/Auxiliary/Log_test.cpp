/*
 * Tests how OrvaneLog decides whether to show a message and what text it writes. Each case
 * installs a ScopedLogSink through Captured, so every written message lands in a vector.
 * ScopedColorOutput fixes colour on or off, so the expected text does not depend on the terminal.
 * Cases are tables run under SCOPED_TRACE, each with a fresh Captured, so one case's calls never
 * reach the next. The last test points descriptor 2 at a temporary file to see what reaches
 * standard error when the sink throws.
 */
#include "Auxiliary/Log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "Platform/TerminalStyle.hpp"

namespace {

using auxiliary::logMessageType;
using auxiliary::OrvaneLog;

// calls is declared before sink, so it is built first and destroyed last. The sink can never write
// into a vector that does not exist yet or is already gone.
struct Captured {
  std::vector<std::string> calls;
  auxiliary::ScopedLogSink sink{[this](std::string_view text) { calls.emplace_back(text); }};
};

TEST(OrvaneLog, GateByKindAndVerbosity) {
  struct Case {
    logMessageType kind;
    int64_t verbosity;
    bool shown;
  };
  // Standard and error lines show at any verbosity, warn needs 1 or more and info needs 2 or more.
  // The int64_t extremes check the comparison at its limits.
  const Case kCases[] = {
      {logMessageType::standard, 0, true},
      {logMessageType::standard, -1, true},  // negative verbosity never hides standard lines
      {logMessageType::error, 0, true},
      {logMessageType::error, std::numeric_limits<int64_t>::min(), true},
      {logMessageType::warn, -1, false},
      {logMessageType::warn, 0, false},
      {logMessageType::warn, 1, true},
      {logMessageType::warn, 5, true},
      {logMessageType::info, -1, false},
      {logMessageType::info, 1, false},
      {logMessageType::info, 2, true},
      {logMessageType::info, std::numeric_limits<int64_t>::max(), true},
  };
  platform::ScopedColorOutput off(false);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " at " << c.verbosity);
    Captured captured;
    OrvaneLog("message", c.kind, c.verbosity);
    EXPECT_EQ(captured.calls, c.shown ? std::vector<std::string>{"message"} : std::vector<std::string>{});
    // The gate is checked twice, through what the sink received and through logMessageShown
    // directly, and the two must agree.
    EXPECT_EQ(auxiliary::logMessageShown(c.kind, c.verbosity), c.shown);
  }
}

TEST(OrvaneLog, ColourOfEachKindWhenColourIsOn) {
  struct Case {
    logMessageType kind;
    const char* expected;
  };
  const Case kCases[] = {
      {logMessageType::standard, "\x1b[90mline\x1b[0m"},
      {logMessageType::error, "\x1b[31mline\x1b[0m"},
      {logMessageType::warn, "\x1b[91mline\x1b[0m"},
      {logMessageType::info, "\x1b[94mline\x1b[0m"},
  };
  platform::ScopedColorOutput on(true);
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Captured captured;
    // Verbosity 2 passes the gate for every kind in the table above, so each kind's colour reaches
    // the sink.
    OrvaneLog("line", c.kind, 2);
    EXPECT_EQ(captured.calls, std::vector<std::string>{c.expected});
  }
}

// A message composed of styled pieces (the welcome banner) takes the colour of its kind in every
// piece, keeping the pieces' styles; the unstyled rest is coloured too.
TEST(OrvaneLog, StyledMessageMergesWithTheColourOfItsKind) {
  platform::ScopedColorOutput on(true);
  Captured captured;
  OrvaneLog("\x1b[34;1mWelcome\x1b[0m notice", logMessageType::standard);
  // The colour number in the piece's escape is swapped for the kind's, while the attribute after
  // the semicolon stays. The plain tail gets its own colour and reset.
  EXPECT_EQ(captured.calls, std::vector<std::string>{"\x1b[90;1mWelcome\x1b[0m\x1b[90m notice\x1b[0m"});
}

TEST(OrvaneLog, TextReachesTheSinkUnchangedInOneCall) {
  const std::string kMessages[] = {
      "100%",                                         // a lone percent sign
      "%s %d %n %@ %%",                               // format directives are not read
      "Could not parse line 3\n Original line: 1,5",  // several lines, one call
      "",                                             // empty still makes one call
  };
  platform::ScopedColorOutput off(false);
  for (const std::string& message : kMessages) {
    SCOPED_TRACE(testing::PrintToString(message));
    Captured captured;
    // The error kind is never gated. The sink must receive the bytes exactly, percent signs and
    // line feeds included, in a single call.
    OrvaneLog(message, logMessageType::error);
    EXPECT_EQ(captured.calls, std::vector<std::string>{message});
  }
  // Defaults: standard kind, verbosity 0.
  Captured captured;
  OrvaneLog("default");
  EXPECT_EQ(captured.calls, std::vector<std::string>{"default"});
}

TEST(OrvaneLog, SinkIsRestored) {
  std::vector<std::string> outer;
  // first stays installed for the whole test. The inner Captured stacks on top of it, and its end
  // must hand the messages back to first.
  auxiliary::ScopedLogSink first([&](std::string_view text) { outer.emplace_back(text); });
  {
    Captured inner;
    OrvaneLog("inner");
    EXPECT_EQ(inner.calls.size(), 1u);
  }
  platform::ScopedColorOutput off(false);
  OrvaneLog("outer");
  EXPECT_EQ(outer, std::vector<std::string>{"outer"});
}

// The message that says the memory ran out must not be lost for want of memory to style it: it
// reaches standard error plain, and the call returns normally.
TEST(OrvaneLog, WithoutMemoryTheMessageStillReachesStandardError) {
  char path[] = "/tmp/log-fallback-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Keeping a duplicate of descriptor 2 lets standard error be put back afterwards. Without it,
  // later tests would keep writing into the temporary file.
  const int savedErr = dup(2);
  dup2(fd, 2);
  {
    // A sink that throws bad_alloc stands for running out of memory. OrvaneLog must catch it and
    // write the text plain to descriptor 2.
    auxiliary::ScopedLogSink noMemory([](std::string_view) { throw std::bad_alloc(); });
    EXPECT_NO_THROW(OrvaneLog("ERROR: not enough memory to read the input. Aborting", logMessageType::error));
  }
  dup2(savedErr, 2);
  close(savedErr);
  std::string written(256, '\0');
  // pread reads from offset 0 because the file position, shared with descriptor 2, sits after the
  // written line.
  const ssize_t n = pread(fd, written.data(), written.size(), 0);
  close(fd);
  std::remove(path);
  // n is -1 when pread fails, which leaves written empty so the comparison fails rather than
  // reading garbage.
  written.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(written, "ERROR: not enough memory to read the input. Aborting\n");
}

// Each factory keeps its kind, and missingInputFileError also keeps the file name as its text.
TEST(OrvaneError, CasesAndText) {
  const auto missing = auxiliary::OrvaneError::missingInputFileError("data.txt");
  EXPECT_EQ(missing.kind(), auxiliary::OrvaneError::Kind::missingInputFileError);
  EXPECT_EQ(missing.text(), "data.txt");
  EXPECT_EQ(auxiliary::OrvaneError::unknownError().kind(), auxiliary::OrvaneError::Kind::unknownError);
}

}  // namespace
