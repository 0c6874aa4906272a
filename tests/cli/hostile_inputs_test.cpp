// Hostile input for both programs, end to end: whatever the user gives, the run ends within its
// time in an orderly way (a message and status 64 or 255, kestrin's too-few-points stop, or a
// result), never in a precondition stop, a crash or a hang, and nothing it prints carries a raw
// control character.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/ProcessRunner.hpp"
#include "cli/TestData.hpp"

namespace {

enum class Program { orvane, kestrin };

// Answers the path of the program's binary from the build macros, or nullptr when that macro is
// not defined; when ORVANE_BINARY itself is not defined, both programs answer nullptr.
// requirePrograms relies on the nullptr to skip.
const char* binary(Program p) {
#if defined(ORVANE_BINARY) && defined(KESTRIN_BINARY)
  return p == Program::orvane ? ORVANE_BINARY : KESTRIN_BINARY;
#elif defined(ORVANE_BINARY)
  return p == Program::orvane ? ORVANE_BINARY : nullptr;
#else
  (void)p;
  return nullptr;
#endif
}

// The same spelling appears in the traces and in the usage line that OptionValuesThatAreNoNumbers
// expects, "Usage: <name> [options] file", so it must match what each program prints.
const char* name(Program p) { return p == Program::orvane ? "orvane" : "kestrin"; }

// Sanitized programs run several times slower; the limit still catches a hang.
constexpr int kTimeoutSeconds = 60;

// Kestrin's whole standard output when it stops for too few points. The tests compare it with
// EXPECT_EQ, so the text and its closing line feed must match exactly.
constexpr const char* kTooFewPoints = "Analysis needs at least 2 points. Exiting.\n";

// Bytes that could drive a terminal: C0 controls except tab and line feed, DEL, C1 controls
// (encoded C2 80..C2 9F) and, with colour off, no escape character at all.
std::string firstControlCharacter(const std::string& text) {
  // Walks the text byte by byte and reports the first offending byte with its offset, for example
  // "ab\x1b" gives "byte 0x1B at 2". The empty answer means none was found, which is what run's
  // EXPECT_EQ against "" wants. Carriage return (0x0D) counts as a control; tab and line feed do
  // not.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A C1 control is the pair C2 followed by 80..9F. The bound check comes before the next byte
    // is read, so a lone C2 at the very end is not flagged. A flagged pair is reported by its C2
    // byte and that byte's offset.
    const bool c1 = b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F || c1) {
      char where[64];
      std::snprintf(where, sizeof where, "byte 0x%02X at %zu", b, i);
      return where;
    }
  }
  return std::string();
}

std::string sines(int n, double amplitude = 1.0) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    // A cosine of 0.1 cycles per sample plus a quarter-height sine of 0.25 cycles per sample, both
    // scaled by amplitude. With amplitude 1e154 the values stay finite, but their squares reach
    // about 1e308 and can overflow.
    const double v = amplitude * (std::cos(2 * M_PI * 0.1 * i) + 0.25 * std::sin(2 * M_PI * 0.25 * i));
    char line[96];
    // %.12g switches to exponent form for large amplitudes, so a line stays well inside the
    // 96-byte buffer.
    std::snprintf(line, sizeof line, "%d\t%.12g\n", i, v);
    text += line;
  }
  return text;
}

// Unlike ProgramTest, this fixture has no fixed program: each run names orvane or kestrin. Every
// test still gets a fresh folder under /tmp, removed with its contents in TearDown.
class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = cli::makeTemporaryFolder("hostile-cli");
    // The ASSERT stops the test here, before its body writes into a folder that does not exist.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { cli::removeFolder(dir_); }

  // A second call with the same name overwrites the file, so the table-driven test can reuse one
  // input name for every case.
  std::string file(const std::string& fileName, const std::string& contents) {
    const std::string path = dir_ + "/" + fileName;
    cli::writeFile(path, contents);
    return path;
  }

  // Runs the program with colour off and checks what every run must satisfy.
  cli::ProcessResult run(Program p, std::vector<std::string> args, std::string stdinText = "",
                         std::map<std::string, std::optional<std::string>> env = {}) {
    cli::ProcessRequest r;
    r.program = binary(p);
    r.arguments = std::move(args);
    r.stdinText = std::move(stdinText);
    r.environment["LC_ALL"] = "C";
    // The caller's entries are applied after LC_ALL=C, so a caller's LC_ALL replaces it;
    // DecimalCommaLocaleGivesTheSameBytes depends on this.
    for (auto& [k, v] : env) r.environment[k] = v;
    r.workingDirectory = dir_;
    // The limit gives a hang a bounded end; the child is killed and timedOut is set.
    r.timeoutSeconds = kTimeoutSeconds;
    cli::ProcessResult result = cli::runProcess(r);
    // The program name and its arguments, used only to label failure messages.
    std::string shown = name(p);
    for (const auto& a : r.arguments) shown += " " + a;
    EXPECT_FALSE(result.timedOut) << shown << ": still running after " << kTimeoutSeconds << " s";
    // Only 0, 64 and 255 pass. A crash or a kill on timeout is reported as 128 plus the signal
    // number, so it fails here.
    EXPECT_TRUE(result.status == 0 || result.status == 64 || result.status == 255)
        << shown << ": status " << result.status << "\n"
        << result.err;
    // Both streams are checked before the log prefixes are removed, so the prefixes themselves
    // must also be free of control bytes.
    EXPECT_EQ(firstControlCharacter(result.out), "") << shown << ": standard output";
    EXPECT_EQ(firstControlCharacter(result.err), "") << shown << ": standard error";
    // The prefixes are stripped only after the checks, so callers can search standard error for
    // the message text alone.
    result.err = cli::withoutLogPrefixes(result.err);
    return result;
  }

  // Marks the test skipped, naming the first requested program whose binary is not built.
  void requirePrograms(std::initializer_list<Program> programs) {
    for (Program p : programs) {
      if (binary(p) == nullptr) GTEST_SKIP() << name(p) << " is not built";
    }
  }

  std::string dir_;
};

// What one hostile run must end with.
struct Expect {
  int status;
  const char* err;  // a part of standard error, or nullptr
  const char* out;  // all of standard output, or nullptr for "not checked"
};

// One input file, options added before its path, and a separate expected ending for each program,
// since they differ on some inputs.
struct InputCase {
  const char* why;
  std::string contents;
  std::vector<std::string> extraArgs;
  Expect orvane;
  Expect kestrin;
};

TEST_F(Hostile, InputFilesEndInOrder) {
  requirePrograms({Program::orvane, Program::kestrin});
  // One line whose first field "1" is followed by 2^20 tabs and then "2", plus two ordinary lines
  // after it.
  const std::string mbLine = "1" + std::string(1 << 20, '\t') + "2\n2\t3\n3\t4\n";
  // The second field is 1048576 digits followed by 'x', so it never parses as a number.
  const std::string mbField = "1\t" + std::string(1 << 20, '7') + "x\n";
  std::string crOnly;
  // Forty lines ended by carriage return alone, with no line feed anywhere in the file.
  for (int i = 0; i < 40; ++i) crOnly += std::to_string(i) + "\t" + std::to_string(std::sin(0.7 * i)) + "\r";
  std::string constant;
  for (int i = 0; i < 40; ++i) constant += std::to_string(i) + "\t5\n";
  std::string decreasing;
  for (int i = 0; i < 40; ++i)
    decreasing += std::to_string(40 - i) + "\t" + std::to_string(std::cos(0.6 * i)) + "\n";
  std::string huge;
  // Alternating -1e308 and 1e308: each value is finite, but their squares or differences are not,
  // and both programs must refuse them as "too large".
  for (int i = 0; i < 40; ++i) huge += std::to_string(i) + (i % 2 ? "\t1e308\n" : "\t-1e308\n");

  const InputCase cases[] = {
      {"empty file", "", {}, {255, "holds no samples to analyse", ""}, {255, nullptr, kTooFewPoints}},
      {"only header lines",
       "time\tvalue\nunits\tunits\n",
       {"-k", "2"},
       {255, "holds no samples to analyse", ""},
       {255, nullptr, kTooFewPoints}},
      {"only blank lines",
       "\n\n\r\n\n",
       {},
       {255, "holds no samples to analyse", ""},
       {255, nullptr, kTooFewPoints}},
      {"NUL byte inside a field",
       std::string("1\t2\n2\t3\0004\n", 10),
       {},
       {255, "line #2 has column data that cannot be parsed as a number [2, 3\\u{00}4]", ""},
       {255, "line #2 has column data that cannot be parsed as a number [2, 3\\u{00}4]", ""}},
      {"CR-only line ends", crOnly, {"-m", "2"}, {0, nullptr, nullptr}, {0, nullptr, nullptr}},
      {"a line of 1 MB of separators", mbLine, {}, {0, nullptr, nullptr}, {0, nullptr, nullptr}},
      {"a field of 1 MB that is no number",
       mbField,
       {},
       {255, "cannot be parsed as a number", ""},
       {255, "cannot be parsed as a number", ""}},
      {"escape sequence in a field",
       "1\t2\n2\t\x1b[2J\x07\n",
       {},
       {255, "[2, \\u{1B}[2J\\u{07}]", ""},
       {255, "[2, \\u{1B}[2J\\u{07}]", ""}},
      {"invalid UTF-8",
       "1\t2\n2\t\xff\xfe\n",
       {},
       {255, "is not UTF-8 text", ""},
       {255, "is not UTF-8 text", ""}},
      {"constant series", constant, {}, {0, nullptr, nullptr}, {0, nullptr, nullptr}},
      {"two samples", "1\t2\n2\t5\n", {}, {0, nullptr, nullptr}, {0, nullptr, nullptr}},
      {"one sample", "1\t2\n", {}, {0, nullptr, ""}, {255, nullptr, kTooFewPoints}},
      {"duplicate abscissas",
       "1\t2\n1\t3\n2\t4\n2\t1\n3\t0\n",
       {},
       {0, nullptr, nullptr},
       {0, nullptr, nullptr}},
      {"decreasing abscissas", decreasing, {}, {0, nullptr, nullptr}, {0, nullptr, nullptr}},
      {"NaN abscissa",
       "0\t1\nnan\t2\n2\t0\n3\t1\n",
       {},
       {255, "line #2 has an abscissa that is not a finite number (nan)", ""},
       {255, "line #2 has an abscissa that is not a finite number (nan)", ""}},
      {"NaN ordinate",
       "0\t1\n1\tnan\n2\t0\n3\t1\n",
       {},
       {255, "not a finite number", ""},
       {255, "not a finite number", ""}},
      {"infinite ordinate",
       "0\t1\n1\t-inf\n2\t0\n3\t1\n",
       {},
       {255, "not a finite number", ""},
       {255, "not a finite number", ""}},
      {"infinite abscissa",
       "0\t1\n1\t2\n2\t0\ninf\t1\n",
       {},
       {255, "line #4 has an abscissa that is not a finite number (inf)", ""},
       {255, "line #4 has an abscissa that is not a finite number (inf)", ""}},
      {"values of 1e308", huge, {}, {255, "too large", ""}, {255, "too large", ""}},
      {"a subnormal value is no number",
       "1\t2\n2\t1e-320\n",
       {},
       {255, "[2, 1e-320]", ""},
       {255, "[2, 1e-320]", ""}},
      {"amplitude 1e154, squares overflow",
       sines(64, 1e154),
       {},
       {255, "too large", ""},
       {0, nullptr, nullptr}},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Every case rewrites the same in.tsv, and both programs then run on it.
    const std::string path = file("in.tsv", c.contents);
    for (Program p : {Program::orvane, Program::kestrin}) {
      SCOPED_TRACE(name(p));
      const Expect& e = p == Program::orvane ? c.orvane : c.kestrin;
      std::vector<std::string> args = c.extraArgs;
      // -m is orvane's option; it is dropped for kestrin only when it is the first extra argument,
      // as in the CR-only case.
      if (p == Program::kestrin && !args.empty() && args[0] == "-m") args.clear();  // orvane's option
      args.push_back(path);
      const auto r = run(p, args);
      EXPECT_EQ(r.status, e.status) << r.err;
      if (e.err != nullptr) {
        EXPECT_NE(r.err.find(e.err), std::string::npos) << r.err;
      }
      // A non-null out is the whole of standard output, so "" asserts that nothing was printed
      // there.
      if (e.out != nullptr) {
        EXPECT_EQ(r.out, e.out);
      }
      // A finished table holds numbers: a non-finite value there is a result nobody can use.
      if (e.status == 0 && e.out == nullptr) {
        EXPECT_FALSE(r.out.empty());
        // Only the lowercase substring "nan" is searched for.
        EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
      }
    }
  }
}

TEST_F(Hostile, InputsThatCannotBeRead) {
  requirePrograms({Program::orvane, Program::kestrin});
  for (Program p : {Program::orvane, Program::kestrin}) {
    SCOPED_TRACE(name(p));
    // The folder itself is passed as the input file, so the reported system error text is "Is a
    // directory".
    auto r = run(p, {dir_});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("cannot be read (Is a directory)"), std::string::npos) << r.err;
    r = run(p, {dir_ + "/missing.tsv"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("missing.tsv cannot be read (No such file or directory)"), std::string::npos)
        << r.err;
    // A 0-byte standard input is an input without data lines.
    r = run(p, {"-"});
    // Both programs end with 255 on an empty standard input: orvane says so on standard error,
    // kestrin prints kTooFewPoints on standard output.
    if (p == Program::orvane) {
      EXPECT_EQ(r.status, 255);
      EXPECT_NE(r.err.find("holds no samples to analyse"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.status, 255);
      EXPECT_EQ(r.out, kTooFewPoints);
    }
  }
}

TEST_F(Hostile, FileWithoutReadPermission) {
  requirePrograms({Program::orvane, Program::kestrin});
  const std::string locked = file("locked.tsv", "1\t2\n2\t3\n");
  ::chmod(locked.c_str(), 0);
  // Permission bits do not stop root, so when the file is still readable, the permission-denied
  // case cannot be reached and the test is skipped.
  if (::access(locked.c_str(), R_OK) == 0) {
    GTEST_SKIP() << "running as root: a file without read permission is still readable";
  }
  for (Program p : {Program::orvane, Program::kestrin}) {
    SCOPED_TRACE(name(p));
    const auto r = run(p, {locked});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("cannot be read (Permission denied)"), std::string::npos) << r.err;
  }
}

TEST_F(Hostile, FileNamesWithControlCharactersArePercentEncoded) {
  requirePrograms({Program::orvane, Program::kestrin});
  // The name holds ESC, '[', BEL, tab and carriage return. The expected encoding below also
  // percent-encodes '[' (%5B), while the letters and the dot stay as they are.
  const std::string evil = "evil\x1b[31m\x07\tname\r.tsv";
  for (Program p : {Program::orvane, Program::kestrin}) {
    SCOPED_TRACE(name(p));
    // Missing: the read error names it.
    auto r = run(p, {"-v", "-v", evil});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("/evil%1B%5B31m%07%09name%0D.tsv cannot be read"), std::string::npos) << r.err;
    // Present with a bad line: the line message names it the same way.
    file(evil, "1\t2\nx\ty\n");
    r = run(p, {"-v", "-v", evil});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("/evil%1B%5B31m%07%09name%0D.tsv, line #2"), std::string::npos) << r.err;
    // Removing the file makes the next program's first run see the name missing again.
    std::filesystem::remove(dir_ + "/" + evil);
  }
}

// One option list, the status it must end with and, optionally, a piece of the message.
struct OptionCase {
  std::vector<std::string> args;  // the input file follows
  int status;
  const char* err;    // a part of standard error (kestrin: or of standard output), or nullptr
  bool table = true;  // orvane: a finished run prints a table
};

TEST_F(Hostile, OrvaneOptionValuesEndInOrder) {
  requirePrograms({Program::orvane});
  const std::string data = file("s.tsv", sines(128));
  // The values test the extremes of a 64-bit integer (9223372036854775807 and
  // -9223372036854775808), NaN, infinities and inverted bounds. Every run must end with a message
  // or a result. With -n at the largest integer, decimation leaves one sample, so status is 0 but
  // no table is printed, hence table=false.
  const OptionCase cases[] = {
      {{"-t", "nan"}, 255, "deltaT must be a finite number above 0"},
      {{"-t", "0", "-u", "inf"}, 255, "deltaT must be a finite number above 0"},
      {{"-t", "-1"}, 255, "deltaT must be a finite number above 0"},
      {{"-f", "0", "-c", "1000000000000"}, 0, nullptr},
      {{"-m", "9223372036854775807"}, 0, nullptr},
      {{"-c", "4611686018427387904"}, 0, nullptr},
      {{"-m", "-1"}, 255, "maxFrequencies must be 0 or more"},
      {{"-c", "-1"}, 255, "freqCycleLimit must be 0 or more"},
      {{"-d", "60"}, 0, nullptr},
      {{"-d", "1000000000"}, 255, nullptr},
      {{"-d", "-1"}, 255, "detrending order must be 0 or more"},
      {{"-d", "2", "-dC", "-s", "3"}, 255, "fit of order 2 to 2 points of chunk #42 needs at least 3 points"},
      {{"-s", "10", "-w", "0"}, 255, "window offset must be 1 or more"},
      {{"-s", "10", "-w", "-5"}, 255, "window offset must be 1 or more"},
      {{"-s", "-3"}, 0, nullptr},
      {{"-s", "9223372036854775807", "-w", "9223372036854775807"}, 0, nullptr},
      {{"-l", "0.4", "-u", "0.1"}, 0, nullptr},
      {{"-l", "nan", "-u", "nan"}, 255, "lowerFreqLimit must be 0 or more (given nan)"},
      {{"-fAL", "nan"}, 255, "cannot obtain indices"},
      {{"-fAL", "1e308", "-fAU", "-1e308"}, 255, "cannot obtain indices"},
      {{"-a", "0"}, 255, "requested abscissa(0), and ordinate(2)"},
      {{"-a", "-7"}, 255, "requested abscissa(-7), and ordinate(2)"},
      {{"-o", "3"}, 255, "requested abscissa(1), and ordinate(3)"},
      {{"-o", "9223372036854775807"}, 255, "ordinate(9223372036854775807)"},
      {{"-a", "-9223372036854775808"}, 255, "-9223372036854775808"},
      {{"-C", "-Co", "0"}, 255, "complex ordinate(0)"},
      {{"-k", "-1"}, 255, "header lines to skip must be 0 or more (given -1)"},
      {{"-k", "9223372036854775807"}, 255, "header lines to skip"},
      {{"-n", "0"}, 255, "decimation must be 1 or more"},
      {{"-n", "-9223372036854775808"}, 255, "decimation must be 1 or more"},
      {{"-n", "9223372036854775807"}, 0, nullptr, false},  // one sample left: nothing to analyse
      {{"-z", ""}, 255, "column separator must be exactly one character, not ''."},
      {{"-z", "\\t"}, 255, "column separator must be exactly one character, not '\\t'."},
      {{"-z", "\x1b\x07"}, 255, "not '\\u{1B}\\u{07}'."},
      {{"-z", "\x1b"}, 255, "has less than 2 columns"},
      {{"-m", "3", "-m", "4", "-v", "-v", "-v"}, 0, nullptr},
      {{"--ratio_list", "\x1b[2J,,1e999", "-x"}, 0, nullptr},
      {{"-x", "--ratio_list", "nan,inf,-0"}, 0, nullptr},
  };
  for (const OptionCase& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(data);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto r = run(Program::orvane, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err != nullptr) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A finished orvane run is taken to have printed its table when the row beginning "    0 |
    // 0 |" is present.
    if (r.status == 0 && c.table) {
      EXPECT_NE(r.out.find("    0 |     0 |"), std::string::npos) << r.out;
    }
  }
}

TEST_F(Hostile, KestrinOptionValuesEndInOrder) {
  requirePrograms({Program::kestrin});
  const std::string data = file("s.tsv", sines(128));
  // In kestrin, -s and -e bound the abscissa range. A bound that is NaN, or a range that holds
  // fewer than two samples, ends in the too-few-points stop rather than an option error.
  const OptionCase cases[] = {
      {{"-t", "nan"}, 255, "deltaT must be a finite number above 0"},
      {{"-t", "0", "-u", "inf"}, 255, nullptr},
      {{"-l", "0.3", "-u", "0.1"}, 255, "first frequency band"},
      {{"-l", "nan"}, 255, "first frequency band"},
      {{"-l2", "0.3", "-u2", "0.1"}, 255, "second frequency band"},
      {{"-l2", "0.01", "-u2", "0.2"}, 0, nullptr},
      {{"-u2", "0.2"}, 0, nullptr},
      {{"-r", "nan"}, 255, "rollOver nan cannot be used"},
      {{"-r", "-1e308"}, 255, "rollOver -1e+308 cannot be used"},  // the value is -r's alone
      {{"-r=-1e9"}, 255, "rollOver -1000000000.0 cannot be used"},
      {{"-r", "0"}, 0, nullptr},
      {{"-d", "60"}, 0, nullptr},
      {{"-d", "1000000000"}, 255, nullptr},
      {{"-d", "-1"}, 255, nullptr},
      {{"-s", "nan"}, 255, "Analysis needs at least 2 points"},  // a bound that is no number meets nothing
      {{"-s", "100", "-e", "-100"}, 255, "Analysis needs at least 2 points"},  // no sample up to -100
      {{"-s", "1.2", "-e", "1.8"}, 255, "Analysis needs at least 2 points"},
      {{"-O", "nan"}, 0, nullptr},
      {{"--time_scaling"}, 0, nullptr},
      {{"-a", "0"}, 255, "requested abscissa(0), and ordinate(2)"},
      {{"-a", "-7"}, 255, "requested abscissa(-7), and ordinate(2)"},
      {{"-o", "3"}, 255, "requested abscissa(1), and ordinate(3)"},
      {{"-a", "-9223372036854775808"}, 255, "-9223372036854775808"},
      {{"-k", "-1"}, 255, "header lines to skip must be 0 or more (given -1)"},
      {{"-n", "0"}, 255, "decimation must be 1 or more"},
      {{"-n", "9223372036854775807"}, 255, "Analysis needs at least 2 points"},
      {{"-z", ""}, 255, "column separator must be exactly one character"},
      {{"-l", "0.1", "-l", "0.05", "-v", "-v"}, 0, nullptr},
  };
  for (const OptionCase& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(data);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto r = run(Program::kestrin, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err != nullptr) {
      // Kestrin may print its stop message on standard output, so both streams are searched
      // together.
      EXPECT_NE((r.err + r.out).find(c.err), std::string::npos) << r.err << r.out;
    }
  }
}

// Every option that takes a number refuses a value that is no number, an empty value and a
// missing value with the parse-error usage (status 64).
TEST_F(Hostile, OptionValuesThatAreNoNumbers) {
  requirePrograms({Program::orvane, Program::kestrin});
  const std::string data = file("s.tsv", sines(16));
  // Each flag below is tried with every bad value in turn; the two lists differ because the
  // programs accept different options.
  const std::vector<std::string> orvaneFlags = {"-r", "-f", "-m", "-c", "-l", "-u", "-d",  "-fAL", "-fAU",
                                                "-s", "-w", "-k", "-n", "-a", "-o", "-Co", "-t"};
  const std::vector<std::string> kestrinFlags = {"-l", "-u", "-l2", "-u2", "-r", "-d", "-s",
                                                 "-e", "-k", "-a",  "-o",  "-t", "-O", "-n"};
  for (Program p : {Program::orvane, Program::kestrin}) {
    for (const std::string& flag : p == Program::orvane ? orvaneFlags : kestrinFlags) {
      // The values are letters, an empty string, a decimal comma ("1,5"), a leading space, a bare
      // hex prefix "0x", and no value at all.
      for (const std::vector<std::string>& value :
           std::vector<std::vector<std::string>>{{"abc"}, {""}, {"1,5"}, {" 1"}, {"0x"}, {}}) {
        std::vector<std::string> args{flag};
        args.insert(args.end(), value.begin(), value.end());
        if (value.empty()) {
          // With no value, -v comes right after the flag, so the parser meets another option where
          // it needs a number.
          args.push_back("-v");  // a flag right after: no value at all
        }
        args.push_back(data);
        SCOPED_TRACE(std::string(name(p)) + " " + flag + " '" + (value.empty() ? "(none)" : value[0]) + "'");
        const auto r = run(p, args);
        EXPECT_EQ(r.status, 64) << r.err;
        EXPECT_NE(r.err.find("Usage: " + std::string(name(p)) + " [options] file"), std::string::npos);
        // A parse error must print only the usage on standard error, and nothing on standard
        // output.
        EXPECT_EQ(r.out, "");
      }
    }
  }
}

TEST_F(Hostile, SameInputTwiceGivesTheSameBytes) {
  requirePrograms({Program::orvane, Program::kestrin});
  const std::string data = file("s.tsv", sines(200));
  for (Program p : {Program::orvane, Program::kestrin}) {
    SCOPED_TRACE(name(p));
    const std::vector<std::string> args =
        p == Program::orvane
            ? std::vector<std::string>{"-s", "64", "-w", "32", "-x", "-d", "1", data}
            : std::vector<std::string>{"-l", "0.05", "-u", "0.15", "-l2", "0.0", "-u2", "0.1", data};
    // Two identical runs must give byte-identical output, so nothing may depend on timing,
    // addresses or other run-to-run state.
    const auto first = run(p, args);
    const auto second = run(p, args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(first.out.empty());
    EXPECT_EQ(first.out, second.out);
    // From standard input the same bytes again.
    std::vector<std::string> fromStdin(args.begin(), args.end() - 1);
    fromStdin.push_back("-");
    const auto piped = run(p, fromStdin, cli::readFile(data));
    EXPECT_EQ(piped.out, first.out);
  }
}

// A locale generated into a folder of the test run (LOCPATH), so the system is left alone.
std::string decimalCommaLocaleFolder(const std::string& dir) {
  // mkdir's result is ignored. If the folder cannot be made, localedef fails, and the empty answer
  // makes the caller skip.
  const std::string folder = dir + "/locales";
  ::mkdir(folder.c_str(), 0755);
  // localedef writes the compiled locale inside the test's own folder, and its output is
  // discarded. The path is single-quoted for the shell, and dir_ comes from mkdtemp.
  const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::string();
  return folder;
}

TEST_F(Hostile, DecimalCommaLocaleGivesTheSameBytes) {
  requirePrograms({Program::orvane, Program::kestrin});
  const std::string folder = decimalCommaLocaleFolder(dir_);
  if (folder.empty()) GTEST_SKIP() << "cannot generate de_DE.UTF-8 (localedef or the locale sources missing)";
  // The generated locale really has a decimal comma (asked of a child: loading a locale from
  // LOCPATH keeps memory in the C library for the rest of the process).
  cli::ProcessRequest check;
  // The locale check runs only when /usr/bin/locale exists and is executable. It asks that tool
  // for decimal_point under the generated locale, and the answer should be ",\n".
  check.program = "/usr/bin/locale";
  check.arguments = {"decimal_point"};
  check.environment.emplace("LC_ALL", std::optional<std::string>("de_DE.UTF-8"));
  check.environment.emplace("LOCPATH", std::optional<std::string>(folder));
  check.timeoutSeconds = kTimeoutSeconds;
  if (::access(check.program.c_str(), X_OK) == 0) {
    EXPECT_EQ(cli::runProcess(check).out, ",\n");
  }

  const std::string data = file("s.tsv", sines(100));
  for (Program p : {Program::orvane, Program::kestrin}) {
    SCOPED_TRACE(name(p));
    const std::vector<std::string> args =
        p == Program::orvane
            ? std::vector<std::string>{"-x", "--ratio_list", "2.5,0.5", "-d", "1", "-t", "0.5", data}
            : std::vector<std::string>{"-l", "0.05", "-u", "0.15", "-t", "0.5", "-d", "1", data};
    const auto plain = run(p, args);
    // Same arguments, run once under C and once under the comma locale. Numbers must be read and
    // written the same way, so both outputs must be byte-identical.
    const auto comma = run(p, args, "", {{"LC_ALL", "de_DE.UTF-8"}, {"LOCPATH", folder}});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(comma.status, 0) << comma.err;
    EXPECT_FALSE(plain.out.empty());
    EXPECT_EQ(comma.out, plain.out);
  }
}

}  // namespace
