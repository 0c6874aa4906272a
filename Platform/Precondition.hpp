#pragma once
// Violated preconditions: mistakes of the calling code, not of the user.
//
// A failed precondition goes through one replaceable handler. The default
// handler writes the message (when there is one) to standard error and aborts
// the process. Tests install a handler that throws PreconditionFailure, so they
// can check a stop without death tests.

#include <stdexcept>
#include <string>

namespace platform {

// Called with the message of the stop, or an empty string when the stop carries none.
using PreconditionHandler = void (*)(const std::string& message);

// Installs a handler and returns the previous one.
PreconditionHandler setPreconditionHandler(PreconditionHandler handler);

// Stops the process (or calls the installed handler) with a message.
[[noreturn]] void fatalError(const std::string& message);

// Stops the process (or calls the installed handler) without a message.
[[noreturn]] void preconditionFailure();

// Thrown by the test handler below.
struct PreconditionFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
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
#define ZV_PRECONDITION(cond)                \
  do {                                       \
    if (!(cond)) ::platform::preconditionFailure(); \
  } while (false)
