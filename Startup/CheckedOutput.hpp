#pragma once
// Result text on standard output that is either written or reported, and the one place where a
// program's run ends on an exception.
//
// A table that could not be written is lost: a full disk, a closed standard output or a reader
// that went away (EPIPE where SIGPIPE is ignored) must end the run with a message and status 255,
// not with status 0. Every write is checked as it happens, so a run stops at the first failure
// instead of computing what nobody can receive; the end of the run flushes and checks again.
// A failed write throws OutputWriteError, which passes up through the computation unchanged.
// Where SIGPIPE keeps its default action, a reader that closes the pipe early still ends the
// program through the signal, as it does other command-line tools.
//
//   int main(int argc, char** argv) {
//     startup::reserveStandardStreams();
//     try {
//       return run(argc, argv);  // output through startup::standardStreams()
//     } catch (...) {
//       return startup::statusAfterException(std::current_exception(), "analyse this input");
//     }
//   }

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace startup {

// Output that could not be written; what() is the system's reason ("No space left on device").
class OutputWriteError : public std::runtime_error {
 public:
  explicit OutputWriteError(int errorNumber);
  int errorNumber() const { return errorNumber_; }

 private:
  int errorNumber_;
};

// Writes all of `text` to the stream. Throws OutputWriteError when the stream refuses any of it.
void writeOutput(std::FILE* stream, std::string_view text);

// Hands everything buffered to the system and checks the stream's error state. Throws
// OutputWriteError when anything written to the stream so far is lost.
void finishOutput(std::FILE* stream);

// "ERROR: the output could not be written (<reason>). Aborting"
std::string outputWriteErrorMessage(const OutputWriteError& error);

// Gives each of the standard descriptors 0, 1 and 2 that is closed a stand-in that refuses its
// use (/dev/null opened the other way round): writes to a closed standard output then fail as
// they would on the closed descriptor, and no file the program opens later takes its number
// (an input file opened as descriptor 1 would otherwise receive the table). Call first in main.
void reserveStandardStreams();

// The end of a run that an exception left: output already written is handed on first, then the
// reason is logged with kind error (out of memory: "ERROR: not enough memory to <task>.
// Aborting"; a failed write: outputWriteErrorMessage; anything else its own text), and the
// answer is the exit status, 255. Never throws.
int statusAfterException(std::exception_ptr error, std::string_view task) noexcept;

}  // namespace startup
