/*
 * Routes every failed precondition and fatal error through one process-wide handler pointer. The
 * public entry points build a PreconditionReport and pass it to stop, which calls the installed
 * handler and aborts if that handler returns. The default handler prints preconditionText to
 * standard error and aborts. The throwing handler, installed by ScopedThrowingPreconditions, turns
 * the report into a PreconditionFailure instead.
 */
#include "Platform/Precondition.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// The path of a source file below the source tree's root, found from this file's own path; a
// path outside the tree (or a build that already shortened the paths) is shown as given.
std::string_view sourcePath(const char* name) {
  std::string_view file = name != nullptr ? name : "";
  constexpr std::string_view kThisFile = "Platform/Precondition.cpp";
  const std::string_view self = __FILE__;
  if (self.size() > kThisFile.size() && self.ends_with(kThisFile)) {
    const std::string_view root = self.substr(0, self.size() - kThisFile.size());
    if (file.starts_with(root)) file.remove_prefix(root.size());
  }
  return file;
}

void abortingHandler(const PreconditionReport& report) {
  const std::string text = preconditionText(report) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  // Flushed before aborting, since abort need not flush the standard streams.
  std::fflush(stderr);
  std::abort();
}

void throwingHandler(const PreconditionReport& report) {
  std::string what;
  if (!report.message.empty()) {
    what = report.message;
  } else {
    what = "precondition failed";
    if (!report.condition.empty()) what += ": " + std::string(report.condition);
  }
  // Unlike preconditionText, the message carries no place; file and line go to their own fields,
  // with the file shortened by sourcePath.
  throw PreconditionFailure(what, std::string(report.condition), std::string(sourcePath(report.file)),
                            report.line);
}

PreconditionHandler currentHandler = abortingHandler;

[[noreturn]] void stop(const PreconditionReport& report) {
  currentHandler(report);
  std::abort();  // a handler that returns does not resume the caller
}

}  // namespace

PreconditionHandler setPreconditionHandler(PreconditionHandler handler) {
  PreconditionHandler previous = currentHandler;
  // nullptr brings back the default rather than leaving no handler, so stop always has a function
  // to call.
  currentHandler = handler != nullptr ? handler : abortingHandler;
  return previous;
}

std::string preconditionText(const PreconditionReport& report) {
  std::string text;
  if (!report.message.empty()) {
    text = "Fatal error: ";
    text += report.message;
  } else {
    text = "Precondition failed";
    if (!report.condition.empty()) {
      text += ": ";
      text += report.condition;
    }
  }
  text += ": file ";
  text += sourcePath(report.file);
  text += ", line ";
  text += std::to_string(report.line);
  return text;
}

void fatalError(const std::string& message, const char* file, unsigned line) {
  stop(PreconditionReport{message, {}, file, line});
}

void preconditionFailure(const char* file, unsigned line) { stop(PreconditionReport{{}, {}, file, line}); }

void failedPrecondition(const char* condition, const char* file, unsigned line) {
  stop(PreconditionReport{{}, condition != nullptr ? condition : "", file, line});
}

ScopedThrowingPreconditions::ScopedThrowingPreconditions()
    : previous_(setPreconditionHandler(throwingHandler)) {}

ScopedThrowingPreconditions::~ScopedThrowingPreconditions() { setPreconditionHandler(previous_); }

}  // namespace platform
