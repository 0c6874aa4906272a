// Both programs spread their work over the CPUs they may run on; what they print must not depend
// on how many there are. Each case runs a program under `taskset` on one CPU and on four (or on
// all the process may use, when it has fewer) and compares standard output, standard error
// (without the log prefixes, whose process and thread numbers differ) and the exit status byte
// for byte. The inputs are long enough to take the parallel paths: long series for orvane's
// engine and kestrin (with transforms long enough to run in parts on the pool), many chunks for
// orvane's chunked runs. Runs under limits (address space, stack) and with every new thread
// refused must give the bytes of the run on one CPU too.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"

namespace {

// The CPUs this process may run on, in increasing order.
std::vector<int> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  }
  return cpus;
}

// A CPU list for `taskset -c`: the first `count` allowed CPUs.
std::string cpuList(const std::vector<int>& cpus, std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count && i < cpus.size(); ++i) list += (i ? "," : "") + std::to_string(cpus[i]);
  return list;
}

// The path of `taskset` on PATH; "" when there is none.
std::string tasksetPath() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/taskset";
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return std::string();
}

// Noise in [-0.5, 0.5) from a fixed linear congruential sequence, the same on every machine.
class Noise {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53 - 0.5;
  }

 private:
  std::uint64_t state_ = 20240611;
};

// n samples at abscissae 0 .. n-1 of a few lines of unrelated frequencies and amplitudes plus
// noise; with `complex` a third column holds the imaginary part, turning the lines into complex
// exponentials of both signs.
std::string linesSeriesText(int n, bool complex) {
  struct Line {
    double frequency, amplitude, phase;
  };
  const Line lines[] = {{0.0312345, 3.0, 0.3},
                        {0.1234567, 1.7, -1.1},
                        {-0.2468024, 0.9, 2.0},
                        {0.3333777, 0.45, 0.7},
                        {0.0071003, 0.2, -2.6}};
  Noise noise;
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * (complex ? 48 : 30));
  for (int i = 0; i < n; ++i) {
    double re = 0.5, im = -0.25;
    for (const Line& l : lines) {
      const double angle = 2 * M_PI * l.frequency * i + l.phase;
      re += l.amplitude * std::cos(angle);
      im += l.amplitude * std::sin(angle);
    }
    re += 0.3 * noise.next();
    im += 0.3 * noise.next();
    char line[96];
    if (complex) {
      std::snprintf(line, sizeof line, "%d\t%.12g\t%.12g\n", i, re, im);
    } else {
      std::snprintf(line, sizeof line, "%d\t%.12g\n", i, re);
    }
    text += line;
  }
  return text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each chunk's table starts with this header line.
const std::string kTableHeader = "    # | chunk |";

class Threads : public cli::ProgramTest {
 protected:
  Threads() : ProgramTest(ORVANE_BINARY, "threads-cli") {}

  void SetUp() override {
    ProgramTest::SetUp();
    taskset_ = tasksetPath();
    ASSERT_NE(taskset_, "") << "taskset (Debian package util-linux) is needed on PATH";
    const std::vector<int> cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    oneCpu_ = cpuList(cpus, 1);
    // Four CPUs, or all there are on a smaller machine (on one CPU both runs are the same).
    manyCpus_ = cpuList(cpus, 4);
  }

  // A run of the program restricted to the CPUs, with standard error without the log prefixes.
  cli::ProcessResult runOn(const std::string& cpus, const std::string& program,
                           const std::vector<std::string>& args) {
    cli::ProcessRequest r = request({});
    r.program = taskset_;
    r.arguments = {"-c", cpus, program};
    r.arguments.insert(r.arguments.end(), args.begin(), args.end());
    return finished(r);
  }

  // The same through `sh -c "<shellPrefix>exec taskset ..."` (for ulimit), with the library
  // `preload` (nullptr: none) preloaded.
  cli::ProcessResult runLimited(const std::string& shellPrefix, const char* preload, const std::string& cpus,
                                const std::string& program, const std::vector<std::string>& args) {
    cli::ProcessRequest r = request({});
    r.program = "/bin/sh";
    r.arguments = {"-c", shellPrefix + "exec \"$@\"", "sh", taskset_, "-c", cpus, program};
    r.arguments.insert(r.arguments.end(), args.begin(), args.end());
    if (preload != nullptr) {
      r.environment["LD_PRELOAD"] = preload;
      // AddressSanitizer wants its runtime first among the libraries; the preloaded one needs none.
      const char* asan = std::getenv("ASAN_OPTIONS");
      r.environment["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    }
    return finished(r);
  }

  cli::ProcessResult finished(const cli::ProcessRequest& r) {
    cli::ProcessRequest timed = r;
    // A deadlock fails the test instead of stopping the suite; sanitizer builds run slowly.
    timed.timeoutSeconds = 600;
    cli::ProcessResult p = cli::runProcess(timed);
    EXPECT_FALSE(p.timedOut);
    p.err = cli::withoutLogPrefixes(p.err);
    return p;
  }

  // Runs the program on one CPU and on several; expects the same bytes and status from both and
  // answers the one-CPU run for the checks that the run did what the case is about.
  cli::ProcessResult sameOnOneAndManyCpus(const std::string& program, const std::vector<std::string>& args) {
    const cli::ProcessResult one = runOn(oneCpu_, program, args);
    const cli::ProcessResult many = runOn(manyCpus_, program, args);
    EXPECT_EQ(one.status, many.status) << "CPUs " << manyCpus_ << ", standard error:\n" << many.err;
    // Whole texts of megabytes make unreadable failures: say where they part instead.
    expectSameText("standard output", one.out, many.out);
    expectSameText("standard error", one.err, many.err);
    return one;
  }

  void expectSameText(const char* what, const std::string& one, const std::string& many) {
    if (one == many) return;
    std::size_t at = 0;
    while (at < one.size() && at < many.size() && one[at] == many[at]) ++at;
    const std::size_t lineStart = one.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    const std::size_t line = occurrences(one.substr(0, from), "\n") + 1;
    ADD_FAILURE() << what << " differs between CPU " << oneCpu_ << " and CPUs " << manyCpus_ << " on line "
                  << line << " (sizes " << one.size() << " and " << many.size()
                  << "):\n  one:  " << one.substr(from, one.find('\n', from) - from)
                  << "\n  many: " << many.substr(from, many.find('\n', from) - from);
  }

  std::string taskset_;
  std::string oneCpu_;
  std::string manyCpus_;
};

// The transforms of these lengths (2^18 and 5 2^16 values) run in parts on the pool.
TEST_F(Threads, OrvaneOnOneLongSeries) {
  const int n = 1 << 18;
  const int longer = 300000;
  const std::string real = file("real.tsv", linesSeriesText(longer, false));
  const std::string complex = file("complex.tsv", linesSeriesText(n, true));
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int points;
    std::size_t rows;  // the constant term and the lines found
  };
  const Case cases[] = {
      {"real series, whole-set detrending, finer refinement",
       {"-m", "8", "-d", "1", "-f", "1e-10", real},
       longer,
       9},
      {"complex series: the five lines of both signs and one of the noise, then the RMS rule",
       {"-C", "-m", "8", complex},
       n,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = sameOnOneAndManyCpus(ORVANE_BINARY, c.args);
    EXPECT_EQ(p.status, 0) << p.err;
    // One table, each row with the point count.
    EXPECT_EQ(occurrences(p.out, kTableHeader), 1u);
    EXPECT_EQ(occurrences(p.out, " " + std::to_string(c.points) + " | "), c.rows);
  }
}

TEST_F(Threads, OrvaneChunksComeOutInOrder) {
  const int n = 100000;
  const std::string real = file("real.tsv", linesSeriesText(n, false));
  const std::string complex = file("complex.tsv", linesSeriesText(40000, true));
  // Chunks of 1001 samples every 1000 over 1000 * 60 + 1 samples: 60 full chunks, then one of a
  // single sample that cannot take the fit of each chunk.
  std::string lastOneShort = linesSeriesText(60001, false);
  const std::string failing = file("failing.tsv", lastOneShort);
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    std::size_t tables;
    std::size_t chunkLogLines;  // lines of chunks' detrending coefficients on standard error
    const char* lastErrLine;    // nullptr: not checked
  };
  const Case cases[] = {
      {"overlapping windows with a shorter last chunk, each detrended and logged, with ratios",
       {"-s", "4096", "-w", "1500", "-m", "6", "-dC", "-d", "1", "-x", "-vv", real},
       0,
       65,
       65,
       nullptr},
      {"complex overlapping windows; the warning of each chunk in its place",
       {"-C", "-s", "2000", "-w", "700", "-m", "5", "-dC", "-vv", complex},
       0,
       56,
       2 * 56,
       nullptr},
      {"many chunks of the default offset, no logs", {"-s", "512", "-m", "4", real}, 0, 196, 0, nullptr},
      {"an error in the last chunk ends the run after the tables of all chunks before it",
       {"-s", "1001", "-w", "1000", "-m", "3", "-dC", "-d", "1", "-vv", failing},
       255,
       60,
       60,
       "ERROR: the polynomial fit of order 1 to 1 point of chunk #60 needs at least 2 points. Aborting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = sameOnOneAndManyCpus(ORVANE_BINARY, c.args);
    EXPECT_EQ(p.status, c.status) << p.err;
    EXPECT_EQ(occurrences(p.out, kTableHeader), c.tables);
    EXPECT_EQ(occurrences(p.err, "\nChunk #") - occurrences(p.err, "lines asked for: "), c.chunkLogLines);
    if (c.lastErrLine) {
      const std::string last = c.lastErrLine;
      ASSERT_GE(p.err.size(), last.size());
      EXPECT_EQ(p.err.substr(p.err.size() - last.size()), last);
    }
  }
}

TEST_F(Threads, KestrinOnOneLongSeries) {
  const int n = 150000;
  const int million = 1000000;
  const std::string data = file("s.tsv", linesSeriesText(n, false));
  const std::string large = file("large.tsv", linesSeriesText(million, false));
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int samples;
  };
  const Case cases[] = {
      {"one pass, detrended, with the steps logged", {"-l", "0.1", "-u", "0.15", "-d", "2", "-vv", data}, n},
      {"two passes: the envelope filtered again",
       {"-l", "0.02", "-u", "0.2", "-l2", "0.0", "-u2", "0.01", data},
       n},
      {"a million samples", {"-l", "0.1", "-u", "0.15", large}, million},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = sameOnOneAndManyCpus(KESTRIN_BINARY, c.args);
    EXPECT_EQ(p.status, 0) << p.err;
    // The header and one line per sample.
    EXPECT_EQ(occurrences(p.out, "\n"), static_cast<std::size_t>(c.samples) + 1);
  }
}

// Under a limit on the address space the programs work on one thread; under a small stack the
// pool's threads get small stacks too; with every new thread refused the pool has none. Each
// time the work is cut as on any other run and the bytes are those of the run on one CPU. Nor
// does any thread, the calling one or the pool's, record a destructor of a thread_local object
// with the C library, which ends the process when it has no memory to record one.
TEST_F(Threads, UnderLimitsAndWithThreadsRefusedTheOutputIsThatOfOneCpu) {
  const int n = 1 << 18;
  const std::string real = file("real.tsv", linesSeriesText(n, false));
  const std::string complex = file("complex.tsv", linesSeriesText(n, true));
  struct Run {
    const char* what;
    std::string program;
    std::vector<std::string> args;
  };
  const Run runs[] = {
      {"orvane, real", ORVANE_BINARY, {"-m", "8", real}},
      {"orvane, complex", ORVANE_BINARY, {"-C", "-m", "8", complex}},
      {"orvane, chunks", ORVANE_BINARY, {"-s", "20000", "-m", "4", real}},
      {"kestrin", KESTRIN_BINARY, {"-l", "0.1", "-u", "0.15", real}},
  };
  struct Limit {
    const char* what;
    std::string shellPrefix;
    const char* preload;  // nullptr: none
    bool plainBuildOnly;  // the sanitizers need more than the limit leaves
  };
  const Limit limits[] = {
      {"address space limited", "ulimit -v 2000000 && ", nullptr, true},
      {"a stack of 40 KB", "ulimit -s 40 && ", nullptr, true},
      {"every new thread refused", "", REFUSE_THREADS_LIBRARY, false},
      {"every destructor of a thread_local object refused", "", REFUSE_TLS_DESTRUCTORS_LIBRARY, false},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    const cli::ProcessResult one = runOn(oneCpu_, run.program, run.args);
    ASSERT_EQ(one.status, 0) << one.err;
    for (const Limit& limit : limits) {
      if (limit.plainBuildOnly && cli::kSanitized) continue;
      SCOPED_TRACE(limit.what);
      const cli::ProcessResult p =
          runLimited(limit.shellPrefix, limit.preload, manyCpus_, run.program, run.args);
      EXPECT_EQ(p.status, 0) << p.err;
      expectSameText("standard output", one.out, p.out);
      expectSameText("standard error", one.err, p.err);
    }
  }
}

}  // namespace
