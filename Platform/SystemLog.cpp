#include "Platform/SystemLog.hpp"

#include <errno.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

SystemLogStamp currentStamp() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  SystemLogStamp stamp{};
  stamp.year = local.tm_year + 1900;
  stamp.month = local.tm_mon + 1;
  stamp.day = local.tm_mday;
  stamp.hour = local.tm_hour;
  stamp.minute = local.tm_min;
  stamp.second = local.tm_sec;
  stamp.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  stamp.programName = program_invocation_short_name;
  stamp.processId = ::getpid();
  stamp.threadId = static_cast<int64_t>(::syscall(SYS_gettid));
  return stamp;
}

}  // namespace

std::string systemLogLine(std::string_view message, const SystemLogStamp& stamp) {
  // Only integer conversions: they do not depend on the process locale.
  char time[64];
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", stamp.year, stamp.month, stamp.day,
                stamp.hour, stamp.minute, stamp.second, stamp.millisecond);
  char ids[64];
  std::snprintf(ids, sizeof ids, "[%lld:%lld] ", static_cast<long long>(stamp.processId),
                static_cast<long long>(stamp.threadId));
  std::string line = time;
  line += stamp.programName;
  line += ids;
  line += message;
  if (line.back() != '\n') line += '\n';
  return line;
}

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void systemLog(std::string_view message, int fd) {
  // One write for the whole line, so that lines of different writers never interleave; more
  // only where the kernel cut a write short.
  writeAll(fd, systemLogLine(message, currentStamp()));
}

}  // namespace platform
