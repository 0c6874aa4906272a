#include "Platform/Precondition.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

void abortingHandler(const std::string& message) {
  if (!message.empty()) {
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());
    std::fflush(stderr);
  }
  std::abort();
}

void throwingHandler(const std::string& message) {
  throw PreconditionFailure(message.empty() ? "precondition failed" : message);
}

PreconditionHandler currentHandler = abortingHandler;

}  // namespace

PreconditionHandler setPreconditionHandler(PreconditionHandler handler) {
  PreconditionHandler previous = currentHandler;
  currentHandler = handler != nullptr ? handler : abortingHandler;
  return previous;
}

void fatalError(const std::string& message) {
  currentHandler(message);
  std::abort();  // a handler that returns does not resume the caller
}

void preconditionFailure() { fatalError(std::string()); }

ScopedThrowingPreconditions::ScopedThrowingPreconditions()
    : previous_(setPreconditionHandler(throwingHandler)) {}

ScopedThrowingPreconditions::~ScopedThrowingPreconditions() { setPreconditionHandler(previous_); }

}  // namespace platform
