#include "Startup/CheckedOutput.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "Auxiliary/Log.hpp"
#include "Startup/Outcome.hpp"

namespace startup {
namespace {

// The reason of the last failed call, or EIO where the stream's error state is all there is.
int lastErrorNumber() { return errno != 0 ? errno : EIO; }

// Logs the composed message with kind error; where even composing it fails (no memory left), the
// fixed text instead. OrvaneLog itself returns normally in every case.
template <class Compose>
void logError(Compose compose, const char* fallback) noexcept {
  try {
    auxiliary::OrvaneLog(compose(), auxiliary::logMessageType::error, 0);
    return;
  } catch (...) {
  }
  try {
    auxiliary::OrvaneLog(fallback, auxiliary::logMessageType::error, 0);
  } catch (...) {
  }
}

}  // namespace

OutputWriteError::OutputWriteError(int errorNumber)
    : std::runtime_error(std::strerror(errorNumber)), errorNumber_(errorNumber) {}

void writeOutput(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size())
    throw OutputWriteError(lastErrorNumber());
}

void finishOutput(std::FILE* stream) {
  errno = 0;
  // The error state also covers a write that failed earlier without being noticed.
  if (std::fflush(stream) != 0 || std::ferror(stream)) throw OutputWriteError(lastErrorNumber());
}

std::string outputWriteErrorMessage(const OutputWriteError& error) {
  return std::string("ERROR: the output could not be written (") + error.what() + "). Aborting";
}

void reserveStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: fd itself, as the ones below it are open by now.
    const int standIn = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (standIn >= 0 && standIn != fd) {
      ::dup2(standIn, fd);
      ::close(standIn);
    }
  }
}

int statusAfterException(std::exception_ptr error, std::string_view task) noexcept {
  // Output that cannot be written any more is dropped, so that the exit does not try again.
  auto dropOutput = [] { __fpurge(stdout); };
  // Hands on what was written before the run ended; answers 0 when all of it went out, else the
  // reason why not.
  auto lostOnFlush = [&] {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const int reason = lastErrorNumber();
    dropOutput();
    return reason;
  };
  int lostOutput = 0;
  try {
    std::rethrow_exception(error);
  } catch (const OutputWriteError& e) {
    dropOutput();
    logError([&] { return outputWriteErrorMessage(e); }, "ERROR: the output could not be written. Aborting");
  } catch (const std::bad_alloc&) {
    lostOutput = lostOnFlush();
    logError([&] { return "ERROR: not enough memory to " + std::string(task) + ". Aborting"; },
             "ERROR: not enough memory. Aborting");
  } catch (const std::exception& e) {
    lostOutput = lostOnFlush();
    logError([&] { return "ERROR: " + std::string(e.what()) + ". Aborting"; },
             "ERROR: the run failed. Aborting");
  } catch (...) {
    lostOutput = lostOnFlush();
    logError([] { return std::string("ERROR: the run failed. Aborting"); },
             "ERROR: the run failed. Aborting");
  }
  if (lostOutput != 0) {
    logError([&] { return outputWriteErrorMessage(OutputWriteError(lostOutput)); },
             "ERROR: the output could not be written. Aborting");
  }
  return kStatusInputError;
}

}  // namespace startup
