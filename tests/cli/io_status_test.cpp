// End-to-end runs where a table cannot come about, or cannot reach its reader: every such run
// ends with a message on standard error and status 255, never with status 0 or an abort.
// - an abscissa that is no finite number is refused with its line, before any step, and so is an
//   ordinate that the abscissa window keeps, before any other step;
// - output that cannot be written (a full device, a closed standard output, a reader gone while
//   SIGPIPE is ignored) is reported with the system's reason, and the run stops there;
// - running out of memory (under `ulimit -v`, in the child's shell) ends with the memory message,
//   wherever it happens: reading, the analysis or the transform setups.
// The programs run under /bin/sh, which sets up the redirection or the limit and then execs them.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/ProgramTest.hpp"
#include "cli/TestData.hpp"

namespace {

using cli::kSanitized;

struct Program {
  const char* name;
  const char* binary;
  const char* memoryMessage;
};
const Program kOrvane{"orvane", ORVANE_BINARY,
                      "ERROR: not enough memory to read and analyse the input. Aborting\n"};
const Program kKestrin{"kestrin", KESTRIN_BINARY,
                       "ERROR: not enough memory to read and filter the input. Aborting\n"};
const Program kPrograms[] = {kOrvane, kKestrin};

const std::string kSunspots = std::string(ZV_SOURCE_DIR) + "/examples/sunspots_yearly.tsv";

class IoStatus : public cli::ProgramTest {
 protected:
  IoStatus() : ProgramTest("/bin/sh", "io-status") {}

  // Runs `script` in sh with the program and its arguments as "$@".
  cli::ProcessResult shell(const std::string& script, const Program& program, std::vector<std::string> args,
                           std::string stdinText = "") {
    args.insert(args.begin(), {"-c", script, "sh", program.binary});
    cli::ProcessRequest r = request(std::move(args), std::move(stdinText));
    r.timeoutSeconds = 60;
    cli::ProcessResult p = cli::runProcess(r);
    EXPECT_FALSE(p.timedOut);
    p.err = cli::withoutLogPrefixes(p.err);
    return p;
  }

  // The program under a limit of `kilobytes` of address space.
  cli::ProcessResult limited(long kilobytes, const Program& program, std::vector<std::string> args,
                             const std::string& redirection = "") {
    return shell("ulimit -v " + std::to_string(kilobytes) + " && exec \"$@\"" + redirection, program,
                 std::move(args));
  }
};

// The line is the one of the input messages (header lines, blank lines and lines the decimation
// passes over are not counted), never a place in the window or in kestrin's sorted series.
TEST_F(IoStatus, ValuesThatAreNoFiniteNumberAreRefusedWithTheirLine) {
  const std::string abscissas = "; the analysis needs finite abscissas. Aborting\n";
  const std::string ordinates = "; the analysis needs finite ordinates. Aborting\n";
  struct Case {
    const char* why;
    std::string input;  // on standard input
    std::vector<std::string> orvaneArgs, kestrinArgs;
    std::string message;            // after "ERROR: file file://<dir>/-, line #"
    const Program* only = nullptr;  // the one program to run (a complex series is orvane's)
  };
  const Case cases[] = {
      {"minus infinity on the first line: t0 of the table",
       "-inf\t0\n1\t1\n2\t0\n3\t-1\n4\t0\n5\t1\n6\t0\n7\t-1\n",
       {},
       {},
       "1 has an abscissa that is not a finite number (-inf)" + abscissas},
      {"NaN at the start of the second chunk",
       "0\t0\n1\t1\n2\t0\n3\t-1\nnan\t0\n5\t1\n6\t0\n7\t-1\n",
       {"-s", "4"},
       {},
       "5 has an abscissa that is not a finite number (nan)" + abscissas},
      {"infinity inside, with a header line skipped",
       "t\tx\n0\t0\n1\t1\ninf\t0\n3\t-1\n4\t0\n",
       {"-k", "1"},
       {"-k", "1"},
       "3 has an abscissa that is not a finite number (inf)" + abscissas},
      {"a NaN ordinate on line 2 of descending abscissas, which kestrin's sort makes sample 4",
       "4\t1\n3\tnan\n2\t0\n1\t1\n0\t2\n",
       {},
       {},
       "2 has an ordinate that is not a finite number (nan)" + ordinates},
      {"an infinite ordinate under detrending, before any fit",
       "0\t1\n1\t2\n2\t0\n3\tinf\n4\t2\n5\t0\n",
       {"-d", "1"},
       {"-d", "1"},
       "4 has an ordinate that is not a finite number (inf)" + ordinates},
      {"an ordinate inside the abscissa window, after one outside it",
       "0\t-inf\n1\t2\n2\tnan\n3\t1\n4\t2\n5\t0\n",
       {"-fAL", "1"},
       {"-s", "1"},
       "3 has an ordinate that is not a finite number (nan)" + ordinates},
      {"of two in the window the earlier line, which kestrin's sort puts last",
       "5\t1\n4\tnan\n3\t2\n2\tinf\n1\t1\n0\t-inf\n",
       {"-fAL", "1", "-fAU", "4"},
       {"-s", "1", "-e", "4"},
       "2 has an ordinate that is not a finite number (nan)" + ordinates},
      {"lines counted after the header, a blank line and the decimation",
       "t\tx\n0\t1\nnan\tnan\n\n2\t2\n3\t0\n4\tnan\n",
       {"-k", "1", "-n", "2"},
       {"-k", "1", "-n", "2"},
       "3 has an ordinate that is not a finite number (nan)" + ordinates},
      {"in one line the abscissa first",
       "0\t1\n1\t2\nnan\tinf\n3\t1\n",
       {},
       {},
       "3 has an abscissa that is not a finite number (nan)" + abscissas},
      {"an abscissa on any line, before an ordinate of an earlier line in the window",
       "0\t1\n1\tnan\n2\t1\n3\t2\ninf\t1\n",
       {"-fAU", "3"},
       {"-e", "3"},
       "5 has an abscissa that is not a finite number (inf)" + abscissas},
      {"an imaginary ordinate inside the window, after one outside it",
       "0\t1\tinf\n1\t2\t0\n2\t0\tnan\n3\t1\t0\n",
       {"-C", "-fAL", "1"},
       {},
       "3 has an imaginary ordinate that is not a finite number (nan)" + ordinates,
       &kOrvane},
      {"an imaginary ordinate on a line before an ordinate",
       "0\t1\t0\n1\t2\t-inf\n2\tinf\t0\n3\t1\t0\n",
       {"-C"},
       {},
       "2 has an imaginary ordinate that is not a finite number (-inf)" + ordinates,
       &kOrvane},
      {"in one line the ordinate before the imaginary one",
       "0\t1\t0\n1\tnan\tinf\n2\t0\t0\n",
       {"-C", "-fAL", "1"},
       {},
       "2 has an ordinate that is not a finite number (nan)" + ordinates,
       &kOrvane},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const Program& program : kPrograms) {
      if (c.only != nullptr && c.only->binary != program.binary) continue;
      SCOPED_TRACE(program.name);
      std::vector<std::string> args = program.binary == kOrvane.binary ? c.orvaneArgs : c.kestrinArgs;
      args.push_back("-");
      const auto p = shell("exec \"$@\"", program, args, c.input);
      EXPECT_EQ(p.status, 255);
      EXPECT_EQ(p.out, "");
      EXPECT_TRUE(p.err.ends_with("ERROR: file file://" + dir_ + "/-, line #" + c.message)) << p.err;
    }
  }
}

// Only the samples that enter the analysis need finite ordinates: one that the abscissa window
// leaves out (kestrin's after its sort) neither stops the run nor shows in its table.
TEST_F(IoStatus, OrdinatesOutsideTheWindowAreNotLookedAt) {
  struct Case {
    const char* why;
    const Program& program;
    std::string input;
    std::vector<std::string> args;
    std::string window;  // the piece of the table that shows the window's first sample (and its size)
  };
  const std::string early = "0\tinf\n1\t1\n2\t3\n3\t4\n";
  const std::string late = "0\t1\t0\n1\t0\t1\n2\t-1\t0\n3\t0\t-inf\n";
  const std::string chunks = "0\t-inf\n1\t2\n2\t0\n3\t1\n4\t2\n5\t0\n";
  const std::string kestrinRow = "\n        1.0000\t 1.000000000\t";
  const Case cases[] = {
      {"an infinite first ordinate", kOrvane, early, {"-fAL", "1"}, "|         1.0000 |      3 |"},
      {"an infinite first ordinate", kKestrin, early, {"-s", "1"}, kestrinRow},
      {"an infinite imaginary ordinate after the window",
       kOrvane,
       late,
       {"-C", "-fAU", "2"},
       "|         0.0000 |      3 |"},
      {"an ordinate and an imaginary ordinate that are NaN before the window",
       kOrvane,
       "-1\tnan\tnan\n" + late,
       {"-C", "-fAL", "0", "-fAU", "2"},
       "|         0.0000 |      3 |"},
      {"under detrending of each chunk",
       kOrvane,
       chunks,
       {"-fAL", "2", "-s", "2", "-dC"},
       "|         2.0000 |      2 |"},
      {"under detrending", kKestrin, chunks, {"-s", "1", "-d", "0"}, "\n        1.0000\t 1.000000000\t"},
      {"the last line, whose abscissa the sort puts first",
       kKestrin,
       "4\t1\n3\t2\n2\t0\n1\t1\n0\tnan\n",
       {"-s", "1"},
       kestrinRow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SCOPED_TRACE(c.program.name);
    std::vector<std::string> args = c.args;
    args.push_back("-");
    const auto p = shell("exec \"$@\"", c.program, args, c.input);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.err.find("ERROR"), std::string::npos) << p.err;
    EXPECT_NE(p.out.find(c.window), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("nan"), std::string::npos) << p.out;
  }
}

TEST_F(IoStatus, OutputThatCannotBeWrittenIsReported) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    const char* redirection;
    const char* message;  // the last line of standard error; nullptr: a run that writes nothing there
  };
  const Case cases[] = {
      {"a table onto a full device",
       {kSunspots},
       " > /dev/full",
       "ERROR: the output could not be written (No space left on device). Aborting\n"},
      {"the version line onto a full device",
       {"--version"},
       " > /dev/full",
       "ERROR: the output could not be written (No space left on device). Aborting\n"},
      {"the licences onto a full device",
       {"--licenses"},
       " > /dev/full",
       "ERROR: the output could not be written (No space left on device). Aborting\n"},
      {"a table onto a closed standard output",
       {kSunspots},
       " >&-",
       "ERROR: the output could not be written (Bad file descriptor). Aborting\n"},
      {"the references onto a closed standard output",
       {"--references"},
       " >&-",
       "ERROR: the output could not be written (Bad file descriptor). Aborting\n"},
      // Help goes to standard error: standard output is never used.
      {"help with a closed standard output", {"-h"}, " >&-", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const Program& program : kPrograms) {
      SCOPED_TRACE(program.name);
      const auto p = shell(std::string("exec \"$@\"") + c.redirection, program, c.args);
      if (c.message == nullptr) {
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.err.find("ERROR"), std::string::npos) << p.err;
        continue;
      }
      EXPECT_EQ(p.status, 255);
      EXPECT_TRUE(p.err.ends_with(c.message)) << p.err;
    }
  }
}

TEST_F(IoStatus, AReaderThatWentAwayEndsTheRunWhereSigpipeIsIgnored) {
  const std::string data = file("d.tsv", cli::cosineSeriesText(10000, 0.05));
  // The reader takes one byte and goes; the program's status is kept in a file.
  const std::string script = "trap '' PIPE; { \"$@\"; echo $? > status; } | head -c 1 > /dev/null";
  // orvane: 1991 chunks, each logging its detrending; the pipe holds fewer than a hundred blocks
  // once the reader is gone, so a run that stops at the first failed write logs far fewer.
  const auto o = shell(script, kOrvane, {"-m", "2", "-s", "50", "-w", "5", "-dC", "-d", "0", "-vv", data});
  EXPECT_EQ(cli::readFile(dir_ + "/status"), "255\n");
  EXPECT_TRUE(o.err.ends_with("ERROR: the output could not be written (Broken pipe). Aborting\n")) << o.err;
  std::size_t chunksAnalysed = 0;
  for (std::size_t at = o.err.find("\nChunk #"); at != std::string::npos;
       at = o.err.find("\nChunk #", at + 1))
    ++chunksAnalysed;
  EXPECT_GT(chunksAnalysed, 0u);
  EXPECT_LT(chunksAnalysed, 500u);

  const auto k = shell(script, kKestrin, {data});
  EXPECT_EQ(cli::readFile(dir_ + "/status"), "255\n");
  EXPECT_TRUE(k.err.ends_with("ERROR: the output could not be written (Broken pipe). Aborting\n")) << k.err;
}

TEST_F(IoStatus, EndlessInputWithoutALineFeedEndsWithTheMemoryMessage) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not apply to sanitized programs";
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const auto fromDevice = limited(200000, program, {"/dev/zero"});
    EXPECT_EQ(fromDevice.status, 255);
    EXPECT_EQ(fromDevice.out, "");
    EXPECT_TRUE(fromDevice.err.ends_with(program.memoryMessage)) << fromDevice.err;

    const auto fromStdin = limited(200000, program, {"-"}, " < /dev/zero");
    EXPECT_EQ(fromStdin.status, 255);
    EXPECT_TRUE(fromStdin.err.ends_with(program.memoryMessage)) << fromStdin.err;
  }
}

TEST_F(IoStatus, AMillionLinesInTooLittleMemoryEndWithTheMemoryMessage) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not apply to sanitized programs";
  const std::string path = dir_ + "/million.tsv";
  ASSERT_TRUE(cli::writeTwoSinesSeries(path, 1000000));
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const auto p = limited(60000, program, {path});
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_TRUE(p.err.ends_with(program.memoryMessage)) << p.err;
  }
}

// Whatever the limit, from the least a program needs to start up to what its analysis needs,
// the run ends with the whole table or with the memory message: never in an abort (of the
// runtime, or of the transform library when its own allocation fails while it sets up its planner
// or plans), never in a stop that hides the cause (kestrin's "could not do analysis" line for a
// setup that memory could not serve). Small inputs are swept in steps of 32 KB: on them the first
// transform's set-up comes within half a megabyte of what the program needs to start. A complex
// series of 2^16 samples, whose transform runs in parts, is swept in steps of 128 KB, which still
// land several times within the set-up of its first transform (FFTW's planner and threads, then a
// plan in parts: over 400 KB).
TEST_F(IoStatus, EveryLimitEndsInTheTableOrTheMemoryMessage) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not apply to sanitized programs";
  const std::string series = dir_ + "/series.tsv";
  ASSERT_TRUE(cli::writeTwoSinesSeries(series, 131072));
  const auto complexSeries = [&](const std::string& name, int samples) {
    std::string text;
    for (int i = 0; i < samples; ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "%d\t%.9f\t%.9f\n", i, std::cos(0.2 * i) + 0.3 * std::sin(0.05 * i),
                    std::sin(0.2 * i) - 0.2 * std::cos(0.07 * i));
      text += line;
    }
    return file(name, text);
  };
  const std::string complex = complexSeries("complex.tsv", 4096);
  const std::string complexInParts = complexSeries("complex-in-parts.tsv", 65536);
  struct Case {
    const char* why;
    const Program& program;
    std::vector<std::string> args;
    long stepKb;
  };
  const Case cases[] = {
      {"2^17 samples", kOrvane, {"-m", "3", series}, 2000},
      {"2^17 samples", kKestrin, {series}, 2000},
      {"the sunspots", kOrvane, {"-m", "3", kSunspots}, 32},
      {"a complex series", kOrvane, {"-C", "-m", "3", complex}, 32},
      {"a complex series transformed in parts", kOrvane, {"-C", "-m", "3", complexInParts}, 128},
      {"the sunspots in overlapping chunks", kOrvane, {"-m", "3", "-s", "100", "-w", "50", kSunspots}, 32},
      {"the sunspots", kKestrin, {kSunspots}, 32},
  };
  // The least limit, to 32 KB, under which each program starts.
  std::map<std::string, long> startKb;
  for (const Program& program : kPrograms) {
    const auto starts = [&](long kilobytes) {
      return limited(kilobytes, program, {"--version"}, " > /dev/null").status == 0;
    };
    long limit = 4096;
    while (!starts(limit)) {
      limit += 1024;
      ASSERT_LT(limit, 400000) << program.name << " does not start under any limit tried";
    }
    while (starts(limit - 32)) limit -= 32;
    startKb[program.name] = limit;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + " on " + c.why);
    const auto unlimited = shell("exec \"$@\"", c.program, c.args);
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    int refused = 0;
    for (long limit = startKb[c.program.name];; limit += c.stepKb) {
      ASSERT_LT(limit, 1000000) << "no limit tried was enough for the analysis";
      SCOPED_TRACE("ulimit -v " + std::to_string(limit));
      const auto p = limited(limit, c.program, c.args);
      if (p.status == 0) {
        EXPECT_EQ(p.out, unlimited.out);
        break;
      }
      ASSERT_EQ(p.status, 255) << p.err;
      // A run in chunks has printed the tables of the chunks before.
      EXPECT_TRUE(unlimited.out.starts_with(p.out)) << p.out;
      EXPECT_TRUE(p.err.ends_with(c.program.memoryMessage)) << p.err;
      ++refused;
    }
    EXPECT_GT(refused, 0) << "every limit tried was enough: the scan saw no refusal";
  }
}

// Under a limit on the address space or on the data segment a run fits it or not whatever the
// CPUs it may use: threads would each cost memory that the limit counts (stacks, allocator
// arenas) and that a run on one CPU does not need.
TEST_F(IoStatus, AMemoryLimitIsMetAlikeOnOneAndOnEveryCpu) {
  if (kSanitized) GTEST_SKIP() << "memory limits do not apply to sanitized programs";
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  int first = 0;
  while (!CPU_ISSET(first, &set)) ++first;
  const std::string path = dir_ + "/million.tsv";
  ASSERT_TRUE(cli::writeTwoSinesSeries(path, 1000000));
  const std::vector<std::string> args = {"-l", "0.02", "-u", "0.2", "-l2", "0", "-u2", "0.01", path};
  struct Case {
    const char* why;
    const char* limit;  // one that a run on one CPU fits
  };
  const Case cases[] = {
      {"address space", "ulimit -v 300000 && "},
      {"data segment, which counts thread stacks and arenas too", "ulimit -d 220000 && "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string limit = c.limit;
    const auto everyCpu = shell(limit + "exec \"$@\" | cksum", kKestrin, args);
    const auto oneCpu =
        shell(limit + "exec taskset -c " + std::to_string(first) + " \"$@\" | cksum", kKestrin, args);
    EXPECT_EQ(oneCpu.err, everyCpu.err);
    EXPECT_EQ(oneCpu.out, everyCpu.out);
    EXPECT_EQ(oneCpu.err.find("not enough memory"), std::string::npos) << oneCpu.err;
  }
}

}  // namespace
