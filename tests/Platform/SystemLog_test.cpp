/*
 * Checks system log output. systemLogLine builds one line from a stamp: the date, the time to
 * milliseconds, the program name, [pid:tid], the message, and exactly one line feed. systemLog
 * sends each message as a single write to a given descriptor, which a sequenced-packet socket pair
 * lets the test count write by write.
 */
#include "Platform/SystemLog.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

namespace {

TEST(SystemLog, LineLayout) {
  // The fields are year, month, day, hour, minute, second, millisecond, name, pid and thread id; 7
  // ms prints as ".007".
  const platform::SystemLogStamp stamp{2026, 12, 6, 9, 1, 2, 7, "orvane", 4242, 4243};
  struct Case {
    std::string message;
    std::string expected;
  };
  // A trailing line feed is not doubled, an empty message still gets the prefix, percent signs are
  // copied as they are, and inner line feeds are kept.
  const Case kCases[] = {
      {"hello", "2026-12-06 09:01:02.007 orvane[4242:4243] hello\n"},
      {"ends\n", "2026-12-06 09:01:02.007 orvane[4242:4243] ends\n"},  // no second line feed
      {"", "2026-12-06 09:01:02.007 orvane[4242:4243] \n"},
      {"100% %s %n", "2026-12-06 09:01:02.007 orvane[4242:4243] 100% %s %n\n"},  // never a format
      {"a\n Original line", "2026-12-06 09:01:02.007 orvane[4242:4243] a\n Original line\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    EXPECT_EQ(platform::systemLogLine(c.message, stamp), c.expected);
  }
}

// A sequenced-packet socket keeps the boundaries of writes: each receive returns exactly one write.
std::vector<std::string> packetsWrittenBy(void (*writer)(int fd)) {
  int fds[2];
  // On failure this returns no packets, which the size assertion in the test then reports.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return {};
  writer(fds[0]);
  ::close(fds[0]);
  std::vector<std::string> packets;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::recv(fds[1], buffer, sizeof buffer, 0);
    // Once the writing end is closed and the queue is drained, recv returns 0 and the loop ends.
    if (n <= 0) break;
    packets.emplace_back(buffer, static_cast<size_t>(n));
  }
  ::close(fds[1]);
  return packets;
}

TEST(SystemLog, OneWritePerMessageWithPrefix) {
  const auto packets = packetsWrittenBy([](int fd) {
    // The expected packet contains "first %d" literally: the message is not treated as a format,
    // and fd is only the destination.
    platform::systemLog("first %d", fd);
    platform::systemLog("two\nlines\n", fd);
    platform::systemLog("", fd);
  });
  ASSERT_EQ(packets.size(), 3u);
  std::string prefix = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )";
  // This is the short program name from glibc, so the pattern matches whatever the test binary is
  // called.
  prefix.append(program_invocation_short_name).append(R"(\[\d+:\d+\] )");
  EXPECT_TRUE(std::regex_match(packets[0], std::regex(prefix + "first %d\n"))) << packets[0];
  EXPECT_TRUE(std::regex_match(packets[1], std::regex(prefix + "two\nlines\n"))) << packets[1];
  EXPECT_TRUE(std::regex_match(packets[2], std::regex(prefix + "\n"))) << packets[2];
  std::string pid = "[";
  pid.append(std::to_string(::getpid())).append(":");
  // The pid in the prefix must be this process's own.
  EXPECT_NE(packets[0].find(pid), std::string::npos);
}

}  // namespace
