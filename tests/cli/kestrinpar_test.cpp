// kestrin reads its input, forms its envelope values and formats its table in blocks on as many
// threads as it may use. A run on one CPU (taskset -c 0) and a run on every CPU of this process
// must give the same bytes on standard output and error and the same status, on inputs large
// enough for many blocks, including the messages of bad lines (the first bad line in the file
// is the one reported, with its line number) and the ways lines are skipped and kept.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/ProgramTest.hpp"

namespace {

constexpr const char* kTaskset = "/usr/bin/taskset";

class KestrinThreads : public cli::ProgramTest {
 protected:
  KestrinThreads() : ProgramTest(KESTRIN_BINARY, "kestrin-threads") {}

  // Runs the program on CPU 0 alone and on every CPU; expects the same result of both.
  cli::ProcessResult runBoth(const std::vector<std::string>& args) {
    cli::ProcessRequest one = request({});
    one.program = kTaskset;
    one.arguments = {"-c", "0", KESTRIN_BINARY};
    one.arguments.insert(one.arguments.end(), args.begin(), args.end());
    cli::ProcessResult single = cli::runProcess(one);
    single.err = cli::withoutLogPrefixes(single.err);
    const cli::ProcessResult all = run(args);
    EXPECT_EQ(single.status, all.status);
    EXPECT_EQ(single.err, all.err);
    EXPECT_TRUE(single.out == all.out)
        << "standard output differs: " << single.out.size() << " against " << all.out.size() << " bytes";
    return all;
  }
};

// n lines "i<TAB>value" of a modulated cosine; every `crlfEvery`-th line ends in CR LF.
std::vector<std::string> seriesLines(int n, int crlfEvery = 0) {
  std::vector<std::string> lines;
  char text[64];
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    std::snprintf(text, sizeof text, "%d\t%.10f", i,
                  (1.0 + 0.5 * std::cos(0.003 * t)) * std::cos(0.6 * t) + 0.1 * std::sin(0.05 * t));
    lines.push_back(std::string(text) + (crlfEvery > 0 && i % crlfEvery == 0 ? "\r\n" : "\n"));
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

constexpr int kLines = 60000;  // some 1.2 MB of text

TEST_F(KestrinThreads, OneAndAllCpusGiveTheSameTables) {
  if (access(kTaskset, X_OK) != 0) GTEST_SKIP() << "no taskset";
  std::vector<std::string> lines = seriesLines(kLines, 7);
  for (int at = 1000; at < kLines; at += 9000) lines.insert(lines.begin() + at, "\n\n");
  lines.insert(lines.begin(), {"# a header\n", "time\tvalue\n"});
  const std::string mixed = file("mixed.tsv", joined(lines));
  const std::string plain = file("plain.tsv", joined(seriesLines(kLines)));
  struct Case {
    const char* why;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"one pass", {"-l", "0.08", "-u", "0.11", plain}},
      {"two passes", {"-l", "0.08", "-u", "0.11", "-l2", "0.001", "-u2", "0.004", plain}},
      {"header skipped, every third line", {"-l", "0.08", "-u", "0.11", "-k", "2", "-n", "3", mixed}},
      {"two passes over every second line",
       {"-l", "0.08", "-u", "0.11", "-l2", "0", "-u2", "0.01", "-k", "2", "-n", "2", mixed}},
      {"detrended window", {"-l", "0.08", "-u", "0.11", "-d", "2", "-s", "1000", "-e", "50000", plain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const cli::ProcessResult p = runBoth(c.args);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_GT(p.out.size(), 1000000u);
  }
}

TEST_F(KestrinThreads, OneAndAllCpusReportTheFirstBadLine) {
  if (access(kTaskset, X_OK) != 0) GTEST_SKIP() << "no taskset";
  auto withBadLines = [](std::vector<std::pair<int, std::string>> bad) {
    std::vector<std::string> lines = seriesLines(kLines);
    for (const auto& [at, text] : bad) lines[static_cast<std::size_t>(at)] = text;
    return joined(lines);
  };
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> options;
    std::string message;  // the end of standard error
  };
  const Case cases[] = {
      {"an early bad line",
       withBadLines({{3, "3\tx\n"}}),
       {},
       "line #4 has column data that cannot be parsed as a number [3, x]. Aborting\n"},
      {"the first of three",
       withBadLines({{59000, "1\n"}, {31234, "7\tq\n"}, {45000, "\t\n"}}),
       {},
       "line #31235 has column data that cannot be parsed as a number [7, q]. Aborting\n"},
      {"the last line",
       withBadLines({{kLines - 1, "1\t2\t\n"}, {kLines - 2, "9\n"}}),
       {},
       "line #59999 has less than 2 columns. Aborting.\n Original line = '[\"9\"]'\n"},
      {"a kept line under decimation",
       withBadLines({{40000, "z\n"}, {40001, "y\n"}}),
       {"-n", "3", "-k", "1"},
       "line #13334 has less than 2 columns. Aborting.\n Original line = '[\"z\"]'\n"},
      {"a dropped line under decimation",
       withBadLines({{40001, "y\n"}, {50000, "w\n"}}),
       {"-n", "2"},
       "line #25001 has less than 2 columns. Aborting.\n Original line = '[\"w\"]'\n"},
      {"a byte that is no UTF-8 near the end",
       withBadLines({{55000, "55000\t\xFF\n"}}),
       {},
       "is not UTF-8 text. Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.options;
    args.push_back(file("bad.tsv", c.text));
    const cli::ProcessResult p = runBoth(args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_TRUE(p.err.ends_with(c.message)) << p.err;
  }
}

}  // namespace
