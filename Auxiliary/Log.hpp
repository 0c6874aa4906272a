#pragma once
// The levelled, coloured log of both programs.
//
// OrvaneLog(message, kind, verbosity) decides by kind and verbosity whether the message is shown,
// styles the whole text in the colour of its kind (only when the process has colour output on,
// see Platform/TerminalStyle.hpp) and hands it in one call to the log sink:
//
//   kind       shown when        colour
//   standard   always            light black
//   error      always            red
//   warn       verbosity >= 1    light red
//   info       verbosity >= 2    light blue
//
// A message that is not shown has no effect at all. The message is plain text: "%" and every other
// character reach the sink unchanged. The call returns normally in every case: when no memory is
// left to style the message, it is written plain, on a line of its own, to standard error. The default sink
// is the system log line on standard error (Platform/SystemLog.hpp); tests install their own with
// ScopedLogSink.
//
//   auxiliary::OrvaneLog("Reading " + file, auxiliary::logMessageType::info, verbose->value());

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace auxiliary {

enum class logMessageType { standard, error, warn, info };

// Declared beside the message kinds for callers that want to throw a missing-input error; the
// programs themselves report such errors through the log.
class OrvaneError : public std::exception {
 public:
  enum class Kind { missingInputFileError, unknownError };

  static OrvaneError missingInputFileError(std::string text) {
    return OrvaneError(Kind::missingInputFileError, std::move(text));
  }
  static OrvaneError unknownError() { return OrvaneError(Kind::unknownError, std::string()); }

  Kind kind() const { return kind_; }
  // The text carried by missingInputFileError; empty for unknownError.
  const std::string& text() const { return text_; }
  const char* what() const noexcept override {
    return kind_ == Kind::unknownError ? "unknownError" : text_.c_str();
  }

 private:
  OrvaneError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

// Receives every shown message, already styled, exactly once.
using LogSink = std::function<void(std::string_view styledMessage)>;

void OrvaneLog(std::string_view message, logMessageType messageKind = logMessageType::standard,
               int64_t verbosity = 0);

// Whether a message of this kind is shown at this verbosity.
bool logMessageShown(logMessageType messageKind, int64_t verbosity);

// Installs a sink and returns the previous one; an empty sink restores the system log.
LogSink setLogSink(LogSink sink);

// Installs a sink for the lifetime of the object.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink sink) : previous_(setLogSink(std::move(sink))) {}
  ~ScopedLogSink() { setLogSink(std::move(previous_)); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink previous_;
};

}  // namespace auxiliary
