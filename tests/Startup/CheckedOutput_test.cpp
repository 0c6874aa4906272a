/*
 * Checks that writes which fail raise OutputWriteError carrying the errno, and that
 * statusAfterException turns any exception into exit status 255 and a single logged message while
 * output written earlier still arrives. StandardOutputInFile points file descriptor 1 at a
 * temporary file so that the test can read back what reached standard output.
 */
#include "Startup/CheckedOutput.hpp"

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Auxiliary/Log.hpp"
#include "Platform/TerminalStyle.hpp"

namespace {

using startup::OutputWriteError;

TEST(CheckedOutput, AStreamThatRefusesItsBytesThrowsWithTheReason) {
  struct Case {
    const char* why;
    const char* path;
    const char* mode;
    int errorNumber;
  };
  const Case cases[] = {
      // Buffered: the write goes into the buffer, the flush at the end finds the full device.
      {"a full device", "/dev/full", "w", ENOSPC},
      // A stream not open for writing refuses at once.
      {"a stream open for reading only", "/dev/null", "r", EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::FILE* stream = std::fopen(c.path, c.mode);
    ASSERT_NE(stream, nullptr);
    try {
      startup::writeOutput(stream, "a table\n");
      startup::finishOutput(stream);
      // Reached only if neither call threw: a full device fails at the flush, while a read-only
      // stream fails at once.
      ADD_FAILURE() << "no error reported";
    } catch (const OutputWriteError& e) {
      EXPECT_EQ(e.errorNumber(), c.errorNumber);
      EXPECT_EQ(startup::outputWriteErrorMessage(e), "ERROR: the output could not be written (" +
                                                         std::string(std::strerror(c.errorNumber)) +
                                                         "). Aborting");
    }
    // Closed whether or not an exception was caught.
    std::fclose(stream);
  }
}

TEST(CheckedOutput, WritesThatArriveAreNoError) {
  std::FILE* stream = std::fopen("/dev/null", "w");
  ASSERT_NE(stream, nullptr);
  EXPECT_NO_THROW(startup::writeOutput(stream, ""));
  // A megabyte written to /dev/null, and an empty string, must both succeed.
  EXPECT_NO_THROW(startup::writeOutput(stream, std::string(1 << 20, 'x')));
  EXPECT_NO_THROW(startup::finishOutput(stream));
  std::fclose(stream);
}

// Standard output of this process goes into a file for the lifetime of the object.
class StandardOutputInFile {
 public:
  // mkstemp creates the file and fills in the X's. stdout is flushed before the swap so that
  // earlier text goes to the old target; descriptor 1 is then saved in saved_ and replaced by the
  // file.
  StandardOutputInFile() {
    char pattern[] = "/tmp/checked-output-XXXXXX";
    const int fd = mkstemp(pattern);
    path_ = pattern;
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(fd, 1);
    close(fd);
  }
  // Flushes into the file before restoring the saved descriptor, then deletes the file.
  ~StandardOutputInFile() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    std::remove(path_.c_str());
  }
  // Reads the file by path without flushing stdout, so text shows here only if the code under test
  // flushed it.
  std::string contents() const {
    std::string text;
    std::FILE* f = std::fopen(path_.c_str(), "r");
    for (int c; f != nullptr && (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    if (f != nullptr) std::fclose(f);
    return text;
  }

 private:
  std::string path_;
  int saved_ = -1;
};

TEST(CheckedOutput, AnExceptionThatEndsTheRunIsReportedAfterTheOutputIsHandedOn) {
  struct Case {
    const char* why;
    std::exception_ptr error;
    const char* message;
  };
  const Case cases[] = {
      {"out of memory", std::make_exception_ptr(std::bad_alloc()),
       "ERROR: not enough memory to read the input. Aborting"},
      {"any other exception: its own text", std::make_exception_ptr(std::runtime_error("the plan broke")),
       "ERROR: the plan broke. Aborting"},
      {"not even an exception", std::make_exception_ptr(42), "ERROR: the run failed. Aborting"},
  };
  // Colour is off so that logged messages carry no escape codes.
  platform::ScopedColorOutput plain(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> log;
    auxiliary::ScopedLogSink sink([&](std::string_view m) { log.emplace_back(m); });
    StandardOutputInFile out;
    startup::writeOutput(stdout, "the first chunk's table\n");
    // Every kind of exception gives 255, and the table written before it must already be in the
    // file.
    EXPECT_EQ(startup::statusAfterException(c.error, "read the input"), 255);
    EXPECT_EQ(out.contents(), "the first chunk's table\n");
    EXPECT_EQ(log, std::vector<std::string>{c.message});
  }
}

TEST(CheckedOutput, AFailedWriteIsReportedOnce) {
  platform::ScopedColorOutput plain(false);
  std::vector<std::string> log;
  auxiliary::ScopedLogSink sink([&](std::string_view m) { log.emplace_back(m); });
  // The reason text comes from strerror(EPIPE), and the message is logged only once.
  EXPECT_EQ(startup::statusAfterException(std::make_exception_ptr(OutputWriteError(EPIPE)), "x"), 255);
  EXPECT_EQ(log, std::vector<std::string>{"ERROR: the output could not be written (Broken pipe). Aborting"});
}

}  // namespace
