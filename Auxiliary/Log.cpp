#include "Auxiliary/Log.hpp"

#include <new>

#include "Platform/SystemLog.hpp"
#include "Platform/TerminalStyle.hpp"

namespace auxiliary {
namespace {

void systemLogSink(std::string_view styledMessage) { platform::systemLog(styledMessage); }

LogSink& currentSink() {
  static LogSink sink = systemLogSink;
  return sink;
}

void writePlainLine(std::string_view message) {
  platform::writeAll(2, message);
  platform::writeAll(2, "\n");
}

platform::TextColor colorOf(logMessageType kind) {
  switch (kind) {
    case logMessageType::standard:
      return platform::TextColor::lightBlack;
    case logMessageType::error:
      return platform::TextColor::red;
    case logMessageType::warn:
      return platform::TextColor::lightRed;
    case logMessageType::info:
      return platform::TextColor::lightBlue;
  }
  return platform::TextColor::lightBlack;
}

}  // namespace

bool logMessageShown(logMessageType messageKind, int64_t verbosity) {
  switch (messageKind) {
    case logMessageType::standard:
    case logMessageType::error:
      return true;
    case logMessageType::warn:
      return verbosity >= 1;
    case logMessageType::info:
      return verbosity >= 2;
  }
  return false;
}

void OrvaneLog(std::string_view message, logMessageType messageKind, int64_t verbosity) {
  if (!logMessageShown(messageKind, verbosity)) return;
  try {
    const std::string styled =
        platform::StyledText(std::string(message)).with(colorOf(messageKind)).rendered();
    currentSink()(styled);
  } catch (const std::bad_alloc&) {
    // No memory for the styled text or the log line: the message itself still reaches standard
    // error, plain and without the prefix, since it is most likely the one that says why.
    writePlainLine(message);
  }
}

LogSink setLogSink(LogSink sink) {
  LogSink previous = std::move(currentSink());
  currentSink() = sink ? std::move(sink) : LogSink(systemLogSink);
  return previous;
}

}  // namespace auxiliary
