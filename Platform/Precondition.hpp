#pragma once
// Violated preconditions: mistakes of the calling code, not of the user.
//
// A failed precondition goes through one replaceable handler, which is told what failed: the
// checked condition's text or a message (either may be empty) and the place in the source. The
// default handler writes one line about it to standard error and aborts the process (status
// 134), so that a stop deep inside the numeric code still says where it happened, for example:
//
//   Precondition failed: x.size() == y.size(): file Zolvec/Arithmetic.cpp, line 42
//   Fatal error: setup of FFT failed: file Zolvec/Ext/Envelope.cpp, line 107
//
// Source paths are shown relative to the source tree. Tests install a handler that throws
// PreconditionFailure, so they can check a stop without death tests.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// What a failed precondition tells its handler.
struct PreconditionReport {
  std::string_view message;    // the stop's own message, or empty
  std::string_view condition;  // the text of the condition that failed, or empty
  const char* file;            // as the compiler names it (__FILE__)
  unsigned line;
};

using PreconditionHandler = void (*)(const PreconditionReport& report);

// Installs a handler (nullptr: the default one) and returns the previous one. A handler that
// returns does not resume the caller: the process is aborted after it.
PreconditionHandler setPreconditionHandler(PreconditionHandler handler);

// The one line the default handler writes, without its line feed.
std::string preconditionText(const PreconditionReport& report);

// The place of a stop is that of the call: the defaults below are taken where the function is
// called (std::source_location would do the same, but clang 14 cannot build it with libstdc++).

// Stops the process (or calls the installed handler) with a message.
[[noreturn]] void fatalError(const std::string& message, const char* file = __builtin_FILE(),
                             unsigned line = __builtin_LINE());

// Stops the process (or calls the installed handler) without a message, for checks written out by
// hand.
[[noreturn]] void preconditionFailure(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

// The same with the text of the condition that failed; what ZV_PRECONDITION calls.
[[noreturn]] void failedPrecondition(const char* condition, const char* file, unsigned line);

// Thrown by the test handler below. what() is the stop's message, else "precondition failed"
// followed by the condition's text when there is one.
struct PreconditionFailure : std::runtime_error {
  PreconditionFailure(const std::string& what, std::string conditionText, std::string fileName,
                      unsigned lineNumber)
      : std::runtime_error(what),
        condition(std::move(conditionText)),
        file(std::move(fileName)),
        line(lineNumber) {}

  std::string condition;  // empty for a stop with a message or without a condition
  std::string file;       // relative to the source tree, as the default handler shows it
  unsigned line;
};

// Installs a handler that throws PreconditionFailure for the lifetime of the object.
class ScopedThrowingPreconditions {
 public:
  ScopedThrowingPreconditions();
  ~ScopedThrowingPreconditions();
  ScopedThrowingPreconditions(const ScopedThrowingPreconditions&) = delete;
  ScopedThrowingPreconditions& operator=(const ScopedThrowingPreconditions&) = delete;

 private:
  PreconditionHandler previous_;
};

}  // namespace platform

// Always on, also in release builds.
#define ZV_PRECONDITION(cond)                                    \
  do {                                                           \
    if (!(cond)) [[unlikely]]                                    \
      ::platform::failedPrecondition(#cond, __FILE__, __LINE__); \
  } while (false)
