#pragma once
// The system log line: one message, one write to standard error.
//
// Each message is written in a single write call, behind a prefix of local date and time with
// milliseconds, the program name and the process and thread numbers:
//   2026-12-16 22:01:42.123 orvane[4242:4242] message
// The message is plain text (never read as a format); a line feed is added when it does not end
// with one. A message may span several lines; they all follow the one prefix.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Writes the message with its prefix to the given file descriptor (standard error by default).
void systemLog(std::string_view message, int fd = 2);

// Writes all of the text to the file descriptor, finishing writes the kernel cut short and
// retrying interrupted ones; gives up silently on any other failure (there is nowhere left to
// report it). Allocates nothing, so it serves when memory has run out.
void writeAll(int fd, std::string_view text);

// The parts of the prefix, split out so that the layout can be checked without a clock.
struct SystemLogStamp {
  int year, month, day, hour, minute, second, millisecond;
  std::string_view programName;
  int64_t processId;
  int64_t threadId;
};

// The whole line as systemLog writes it.
std::string systemLogLine(std::string_view message, const SystemLogStamp& stamp);

}  // namespace platform
