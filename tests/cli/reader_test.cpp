// The input reader as a user meets it, in both programs: standard input that cannot be read or
// whose data comes late, very long lines and fields in messages, inputs that are small on disk but
// could ask for much memory, invisible characters, a leading byte-order mark, and the line count of
// the header-skip message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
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
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class Reader : public cli::ProgramTest, public ::testing::WithParamInterface<Program> {
 protected:
  Reader() : ProgramTest(GetParam().binary, std::string("reader-") + GetParam().name) {}

  std::string url(const std::string& name) const { return "file://" + dir_ + "/" + name; }

  // The program run by a shell that first applies `setup` (a redirection or a limit) and then
  // replaces itself by the program with the given arguments.
  cli::ProcessResult runInShell(const std::string& setup, std::vector<std::string> args) {
    cli::ProcessRequest r = request({});
    r.arguments = {"-c", setup + " exec \"$0\" \"$@\"", GetParam().binary};
    r.arguments.insert(r.arguments.end(), args.begin(), args.end());
    r.program = "/bin/sh";
    r.timeoutSeconds = 120;
    cli::ProcessResult p = cli::runProcess(r);
    EXPECT_FALSE(p.timedOut);
    p.err = cli::withoutLogPrefixes(p.err);
    return p;
  }

  // The program reading "-" from a pipe in non-blocking mode, as some tools hand one over: the
  // first part is written at once, the rest only after the program has read the first part and
  // found the pipe empty.
  cli::ProcessResult runWithLateInput(const std::string& first, const std::string& rest) {
    cli::ProcessResult result;
    int in[2];
    if (pipe(in) != 0) return result;
    fcntl(in[0], F_SETFL, O_NONBLOCK);
    const std::string outPath = dir_ + "/late.out";
    const std::string errPath = dir_ + "/late.err";
    const char* const binary = GetParam().binary;
    char env0[] = "LC_ALL=C";
    char* const envp[] = {env0, nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || chdir(dir_.c_str()) != 0) _exit(126);
      dup2(in[0], STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      close(in[0]);
      close(in[1]);
      execle(binary, binary, "-", static_cast<char*>(nullptr), envp);
      _exit(127);
    }
    close(in[0]);
    auto writeAll = [&](const std::string& text) {
      for (std::size_t done = 0; done < text.size();) {
        const ssize_t w = write(in[1], text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        done += static_cast<std::size_t>(w);
      }
    };
    writeAll(first);
    for (int waited = 0; waited < 3000; ++waited) {
      int pending = 0;
      if (ioctl(in[1], FIONREAD, &pending) != 0 || pending == 0) break;
      usleep(10000);
    }
    usleep(200000);
    writeAll(rest);
    close(in[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = cli::readFile(outPath);
    result.err = cli::withoutLogPrefixes(cli::readFile(errPath));
    return result;
  }
};

std::string programName(const ::testing::TestParamInfo<Program>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(BothPrograms, Reader,
                         ::testing::Values(Program{"orvane", ORVANE_BINARY},
                                           Program{"kestrin", KESTRIN_BINARY}),
                         programName);

// Standard input that cannot be read ends the run like a file that cannot be read, instead of
// being analysed as an empty input.
TEST_P(Reader, StandardInputThatCannotBeReadIsAnError) {
  struct Case {
    const char* why;
    std::string redirection;
    const char* reason;
  };
  const Case cases[] = {
      {"a directory on standard input", "exec <" + dir_ + ";", "Is a directory"},
      {"standard input closed", "exec <&-;", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = runInShell(c.redirection, {"-"});
    EXPECT_EQ(p.status, 255) << p.err;
    EXPECT_EQ(p.out, "");
    const std::string message = "ERROR: file " + url("-") + " cannot be read (" + c.reason + "). Aborting\n";
    EXPECT_NE(p.err.find(message), std::string::npos) << p.err;
  }
}

// Data that reaches a non-blocking standard input late is waited for: the result is that of the
// whole input, not of the part that had arrived (once a row cut inside a number).
TEST_P(Reader, LateDataOnANonBlockingPipeIsWaitedFor) {
  const std::string text = cli::cosineSeriesText(309, 0.05);
  const auto whole = run({file("whole.tsv", text)});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::size_t cut = text.size() / 2 + 3;
  const auto late = runWithLateInput(text.substr(0, cut), text.substr(cut));
  EXPECT_EQ(late.status, 0) << late.err;
  EXPECT_EQ(late.out, whole.out);
  EXPECT_EQ(late.err.find("ERROR"), std::string::npos) << late.err;
}

// A message shows at most 200 characters of a line or field and says how much it left out, so
// that a huge line costs a short message instead of gigabytes of memory and output.
TEST_P(Reader, MessagesShowOnlyTheStartOfLongLinesAndFields) {
  const bool kestrin = std::string(GetParam().name) == "kestrin";
  std::string nulShown;
  for (int i = 0; i < 200; ++i) nulShown += kestrin ? "\\0" : "\\u{00}";
  std::string manyFields = "x";
  for (int i = 0; i < 500000; ++i) manyFields += "\ty";
  // kestrin's list of the fields within the first 200 characters: "x" and 99 times "y" (with the
  // separator after the last of them).
  std::string manyShown;
  for (int i = 0; i < 100; ++i) manyShown += i == 0 ? "\"x\"" : ", \"y\"";
  struct Case {
    const char* why;
    std::string contents;
    std::vector<std::string> options;
    std::string shown;  // what the message shows of the line or field, and the marker after it
  };
  const Case cases[] = {
      {"two megabytes of NUL bytes",
       std::string(2000000, '\0'),
       {},
       kestrin ? "[\"" + nulShown + "\"]'... (1999800 more bytes)\n"
               : nulShown + "'... (1999800 more bytes)\n"},
      {"one field of a million letters",
       std::string(1000000, 'q') + "\n",
       {},
       kestrin ? "[\"" + std::string(200, 'q') + "\"]'... (999800 more bytes)\n"
               : std::string(200, 'q') + "'... (999800 more bytes)\n"},
      {"half a million fields, a column beyond them",
       manyFields + "\n",
       {"-o", "600000"},
       (kestrin ? "[" + manyShown + "]" : manyFields.substr(0, 200)) + "'... (" +
           std::to_string(manyFields.size() - 200) + " more bytes)\n"},
      {"a long field that is no number",
       "1\t" + std::string(1000000, 'z') + "\n",
       {},
       "[1, " + std::string(200, 'z') + "... (999800 more bytes)]"},
      {"one character beyond the 200",
       std::string(201, 'w') + "\n",
       {},
       (kestrin ? "[\"" + std::string(200, 'w') + "\"]" : std::string(200, 'w')) + "'... (1 more byte)\n"},
      {"a long separator value, cut as a line is",
       "1\t2\n",
       {"-z", std::string(100000, ';')},
       "character, not '" + std::string(200, ';') + "'... (99800 more bytes). The default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.options;
    args.push_back(file("long.txt", c.contents));
    const auto p = run(args);
    EXPECT_EQ(p.status, 255);
    EXPECT_EQ(p.out, "");
    EXPECT_LT(p.err.size(), 4000u);
    EXPECT_NE(p.err.find(c.shown), std::string::npos) << p.err;
  }
}

// Inputs that are small on disk need little memory: blank lines reserve no room for samples, and
// a line of ten million fields is split only as far as the run needs. The old reader needed over
// 300 MB of address space for each.
TEST_P(Reader, SmallInputsNeedLittleMemory) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
  const std::string data = cli::cosineSeriesText(64, 0.1);
  std::string wideFirstLine = data.substr(0, data.find('\n'));
  wideFirstLine.reserve(wideFirstLine.size() + 20000001);
  for (int i = 0; i < 10000000; ++i) wideFirstLine += "\t7";
  struct Case {
    const char* why;
    std::string contents;
  };
  const Case cases[] = {
      {"twenty million blank lines before the data", std::string(20000000, '\n') + data},
      {"a first line of ten million fields", wideFirstLine + data.substr(data.find('\n'))},
  };
  const auto plain = run({file("plain.tsv", data)});
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string path = file("big.tsv", c.contents);
    const auto p = runInShell("ulimit -v 150000 &&", {path});
    EXPECT_EQ(p.status, 0) << p.err.substr(0, 2000);
    EXPECT_EQ(p.out, plain.out);
  }
}

// Invisible characters are shown: a zero-width space would make the list look like two numbers,
// a Hangul filler like a number and a blank. A byte-order mark at the start of a file or of
// standard input is skipped.
TEST_P(Reader, InvisibleCharactersAreShownAndAByteOrderMarkIsSkipped) {
  const auto zeroWidth = run({file("zw.tsv", "0\xE2\x80\x8B\t1\n")});
  EXPECT_EQ(zeroWidth.status, 255);
  EXPECT_NE(zeroWidth.err.find("ERROR: file " + url("zw.tsv") +
                               ", line #1 has column data that cannot be parsed as a number [0\\u{200B}, 1]. "
                               "Aborting\n"),
            std::string::npos)
      << zeroWidth.err;

  struct Case {
    const char* why;
    const char* character;  // UTF-8
    const char* shown;
  };
  const Case invisible[] = {
      {"Hangul filler", "\xE3\x85\xA4", "\\u{3164}"},
      {"combining grapheme joiner", "\xCD\x8F", "\\u{034F}"},
      {"variation selector-16", "\xEF\xB8\x8F", "\\u{FE0F}"},
      {"Hangul choseong filler", "\xE1\x85\x9F", "\\u{115F}"},
      {"Hangul jungseong filler", "\xE1\x85\xA0", "\\u{1160}"},
      {"halfwidth Hangul filler", "\xEF\xBE\xA0", "\\u{FFA0}"},
      {"Braille pattern blank", "\xE2\xA0\x80", "\\u{2800}"},
  };
  for (const Case& c : invisible) {
    SCOPED_TRACE(c.why);
    const auto p = run({"-"}, std::string("0\t1\n1\t1") + c.character + "\n");
    EXPECT_EQ(p.status, 255);
    EXPECT_TRUE(p.err.ends_with("ERROR: file " + url("-") +
                                ", line #2 has column data that cannot be parsed as a number [1, 1" +
                                c.shown + "]. Aborting\n"))
        << p.err;
  }

  const std::string data = cli::cosineSeriesText(64, 0.1);
  const auto plain = run({file("plain.tsv", data)});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto marked = run({file("bom.tsv", "\xEF\xBB\xBF" + data)});
  EXPECT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(marked.out, plain.out);
  const auto piped = run({"-"}, "\xEF\xBB\xBF" + data);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, plain.out);
}

// The header-skip message counts the lines a user sees: a final line end ends the last line.
TEST_P(Reader, HeaderSkipMessageCountsTheLinesOfTheFile) {
  const std::string eleven = cli::cosineSeriesText(11, 0.1);
  std::string crlf;
  for (const char ch : eleven) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  struct Case {
    const char* why;
    std::string name;
    std::string contents;
    const char* lines;
  };
  const Case cases[] = {
      {"line feeds", "lf.tsv", eleven, "11 lines"},
      {"carriage returns with line feeds", "crlf.tsv", crlf, "11 lines"},
      {"one line is one line", "one.tsv", "0\t1\n", "1 line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = run({"-k", "30", file(c.name, c.contents)});
    EXPECT_EQ(p.status, 255);
    EXPECT_NE(p.err.find("ERROR: file " + url(c.name) + " has " + c.lines +
                         ", fewer than the 30 header lines to skip. Aborting\n"),
              std::string::npos)
        << p.err;
  }
}

}  // namespace
