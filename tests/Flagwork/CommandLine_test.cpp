#include "Flagwork/CommandLine.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

using namespace flagwork;
using Kind = CommandLine::ParseError::Kind;
using OutputType = CommandLine::OutputType;
using Strings = std::vector<std::string>;

// Collects what a listing writes, piece by piece.
struct CaptureStream : TextOutputStream {
  Strings pieces;
  void write(std::string_view text) override { pieces.emplace_back(text); }
  std::string all() const {
    std::string out;
    for (const auto& piece : pieces) out += piece;
    return out;
  }
};

// The options of a typical driver: integer, number, text, counter and switch.
struct Drivers {
  std::shared_ptr<IntOption> a = std::make_shared<IntOption>(ShortFlag{"a"}, LongFlag{"abscissaColumn"}, "A");
  std::shared_ptr<DoubleOption> l =
      std::make_shared<DoubleOption>(ShortFlag{"l"}, LongFlag{"lowerFreqLimit"}, "L");
  std::shared_ptr<StringOption> z =
      std::make_shared<StringOption>(ShortFlag{"z"}, LongFlag{"columnSeparator"}, "Z");
  std::shared_ptr<CounterOption> v =
      std::make_shared<CounterOption>(ShortFlag{"v"}, LongFlag{"verbose"}, "V");
  std::shared_ptr<BoolOption> C = std::make_shared<BoolOption>(ShortFlag{"C"}, LongFlag{"complex"}, "C");

  CommandLine commandLine(const Strings& arguments) {
    Strings all{"/usr/local/bin/orvane"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    CommandLine cli(all);
    cli.addOptions(a, l, z, v, C);
    return cli;
  }
};

TEST(CommandLineParse, DriverOptionTable) {
  struct Case {
    Strings arguments;
    bool strict;
    std::optional<Kind> error;
    std::optional<int64_t> a;
    std::optional<double> l;
    std::optional<std::string> z;
    int64_t v;
    bool C;
    Strings unparsed;         // checked on success only
    std::string description;  // checked when not empty
  };
  const Case kCases[] = {
      // The program name never counts as unparsed.
      {{"-a", "3", "data.txt"}, false, {}, 3, {}, {}, 0, false, {"data.txt"}, ""},
      // Attached values, with either prefix.
      {{"--abscissaColumn=3", "data.txt"}, false, {}, 3, {}, {}, 0, false, {"data.txt"}, ""},
      {{"-a=3", "data.txt"}, false, {}, 3, {}, {}, 0, false, {"data.txt"}, ""},
      // -vv names no option as a whole and is read as the group v, v.
      {{"-v", "-vv", "--verbose"}, false, {}, {}, {}, {}, 4, false, {}, ""},
      {{"-Cv"}, false, {}, {}, {}, {}, 1, true, {}, ""},
      // A long prefix may name a short flag, and a short prefix a long one.
      {{"--v"}, false, {}, {}, {}, {}, 1, false, {}, ""},
      {{"-complex"}, false, {}, {}, {}, {}, 0, true, {}, ""},
      // A negative number is a value.
      {{"-l", "-0.5", "data.txt"}, false, {}, {}, -0.5, {}, 0, false, {"data.txt"}, ""},
      // A consumed value is no stray argument, so strict mode accepts it too.
      {{"-l", "-0.5", "data.txt"}, true, {}, {}, -0.5, {}, 0, false, {"data.txt"}, ""},
      {{"-a", "x"},
       false,
       Kind::invalidValueForOption,
       {},
       {},
       {},
       0,
       false,
       {},
       "Invalid value(s) for option -a, --abscissaColumn: x"},
      {{"-a"},
       false,
       Kind::invalidValueForOption,
       {},
       {},
       {},
       0,
       false,
       {},
       "Invalid value(s) for option -a, --abscissaColumn: "},
      // -q ends the collection, so a is offered nothing.
      {{"-a", "-q"},
       false,
       Kind::invalidValueForOption,
       {},
       {},
       {},
       0,
       false,
       {},
       "Invalid value(s) for option -a, --abscissaColumn: "},
      {{"-q", "data.txt"}, false, {}, {}, {}, {}, 0, false, {"-q", "data.txt"}, ""},
      {{"-q", "data.txt"}, true, Kind::invalidArgument, {}, {}, {}, 0, false, {}, "Invalid argument: -q"},
      {{"--quiet"}, true, Kind::invalidArgument, {}, {}, {}, 0, false, {}, "Invalid argument: --quiet"},
      {{"--quiet"}, false, {}, {}, {}, {}, 0, false, {"--quiet"}, ""},
      // The stopper ends the scan and stays, with everything after it.
      {{"data.txt", "--", "-v"}, false, {}, {}, {}, {}, 0, false, {"data.txt", "--", "-v"}, ""},
      // "-" is never a value and stays unparsed.
      {{"-a", "3", "-"}, false, {}, 3, {}, {}, 0, false, {"-"}, ""},
      {{"-z", "="}, false, {}, {}, {}, "=", 0, false, {}, ""},
      {{"-z=="}, false, {}, {}, {}, "=", 0, false, {}, ""},
      {{"-z", ",", "data.txt"}, false, {}, {}, {}, ",", 0, false, {"data.txt"}, ""},
      // The last occurrence wins.
      {{"-a", "3", "-a", "4"}, false, {}, 4, {}, {}, 0, false, {}, ""},
      // Only the last character of a group receives values.
      {{"-ax", "5"},
       false,
       Kind::invalidValueForOption,
       {},
       {},
       {},
       0,
       false,
       {},
       "Invalid value(s) for option -a, --abscissaColumn: "},
      {{"-xa", "5"}, false, {}, 5, {}, {}, 0, false, {}, ""},
      {{"-xa", "5"}, true, {}, 5, {}, {}, 0, false, {}, ""},  // one character matched is enough
      // Empty arguments never show up.
      {{"", "data.txt", ""}, false, {}, {}, {}, {}, 0, false, {"data.txt"}, ""},
      // Leading attachers are dropped: -=a acts like -a; -a= has no value.
      {{"-=a", "7"}, false, {}, 7, {}, {}, 0, false, {}, ""},
      {{"-a=", "8"}, false, {}, 8, {}, {}, 0, false, {}, ""},
      // Only attachers: names no flag, stays unparsed, refused in strict mode.
      {{"-=", "--=="}, false, {}, {}, {}, {}, 0, false, {"-=", "--=="}, ""},
      {{"--=="}, true, Kind::invalidArgument, {}, {}, {}, 0, false, {}, "Invalid argument: --=="},
      // An attached value for an option that takes none is ignored; the flag is still consumed.
      {{"--complex=yes", "data.txt"}, false, {}, {}, {}, {}, 0, true, {"data.txt"}, ""},
      {{"-Cv=1", "data.txt"}, false, {}, {}, {}, {}, 1, true, {"data.txt"}, ""},
      // Negative integers and "inf" as values.
      {{"-a", "-2", "-l", "-inf"}, false, {}, -2, -1.0 / 0.0, {}, 0, false, {}, ""},
      // A stopper passed over while collecting takes up a consumed position.
      {{"-z", "--", "x", "y"}, false, {}, {}, {}, "x", 0, false, {"x", "y"}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + (c.strict ? " strict" : ""));
    Drivers d;
    CommandLine cli = d.commandLine(c.arguments);
    std::optional<CommandLine::ParseError> error = cli.parse(c.strict);
    ASSERT_EQ(error.has_value(), c.error.has_value()) << (error ? error->description() : "");
    if (error) {
      EXPECT_EQ(error->kind(), *c.error);
      EXPECT_TRUE(cli.unparsedArguments().empty());
    } else {
      EXPECT_EQ(cli.unparsedArguments(), c.unparsed);
    }
    if (!c.description.empty()) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->description(), c.description);
      EXPECT_STREQ(error->what(), c.description.c_str());
    }
    EXPECT_EQ(d.a->value(), c.a);
    EXPECT_EQ(d.l->value(), c.l);
    EXPECT_EQ(d.z->value(), c.z);
    EXPECT_EQ(d.v->value(), c.v);
    EXPECT_EQ(d.C->value(), c.C);
  }
}

// Options named by letters that number texts hold: e (exponents), i and n (inf, nan), x and p
// (hexadecimal), as the drivers have them.
struct LetterFlags {
  std::shared_ptr<DoubleOption> l =
      std::make_shared<DoubleOption>(ShortFlag{"l"}, LongFlag{"lowerFreqLimit"}, "L");
  std::shared_ptr<DoubleOption> e =
      std::make_shared<DoubleOption>(ShortFlag{"e"}, LongFlag{"filterAbscissaUpper"}, "E");
  std::shared_ptr<IntOption> n = std::make_shared<IntOption>(ShortFlag{"n"}, LongFlag{"decimate"}, "N");
  std::shared_ptr<BoolOption> x = std::make_shared<BoolOption>(ShortFlag{"x"}, LongFlag{"ratios"}, "X");
  std::shared_ptr<IntOption> a = std::make_shared<IntOption>(ShortFlag{"a"}, "A");
  std::shared_ptr<CounterOption> v = std::make_shared<CounterOption>(ShortFlag{"v"}, "V");
  std::shared_ptr<DoubleOption> fAL = std::make_shared<DoubleOption>(ShortFlag{"fAL"}, "F");
  std::shared_ptr<MultiStringOption> m = std::make_shared<MultiStringOption>(ShortFlag{"m"}, "M");
  // Named like the value -1e3 without its prefix: only a consumed value must not reach it.
  std::shared_ptr<BoolOption> oneE3 = std::make_shared<BoolOption>(LongFlag{"1e3"}, "1E3");

  CommandLine commandLine(const Strings& arguments) {
    Strings all{"prog"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    CommandLine cli(all);
    cli.addOptions(l, e, n, x, a, v, fAL, m, oneE3);
    return cli;
  }
};

TEST(CommandLineParse, ConsumedValuesNeverReachAnotherOption) {
  struct Case {
    Strings arguments;
    bool strict;
    std::optional<double> l;
    std::optional<double> fAL;
    Strings unparsed;
  };
  const double inf = 1.0 / 0.0;
  const Case kCases[] = {
      // Exponents hold e, the hexadecimal form x and p, "inf" and "nan" hold i and n.
      {{"-l", "-1e308", "data.txt"}, false, -1e308, {}, {"data.txt"}},
      {{"-l", "-1e-3", "data.txt"}, false, -1e-3, {}, {"data.txt"}},
      {{"-l", "-inf", "data.txt"}, false, -inf, {}, {"data.txt"}},
      {{"-l", "-0x1p-3", "data.txt"}, false, -0.125, {}, {"data.txt"}},
      {{"--lowerFreqLimit", "-1E3", "data.txt"}, false, -1000.0, {}, {"data.txt"}},
      // A multi-character short flag, matched as a whole.
      {{"-fAL", "-inf", "data.txt"}, false, {}, -inf, {"data.txt"}},
      // The whole value equals a long flag: still a value only.
      {{"-l", "-1e3"}, false, -1000.0, {}, {}},
      // A consumed value is no stray argument in strict mode either.
      {{"-l", "-1e3", "-fAL", "-0x1p-3", "data.txt"}, true, -1000.0, -0.125, {"data.txt"}},
      // A value attached with "=" was never a separate argument.
      {{"-l=-1e3", "data.txt"}, true, -1000.0, {}, {"data.txt"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + (c.strict ? " strict" : ""));
    LetterFlags f;
    CommandLine cli = f.commandLine(c.arguments);
    std::optional<CommandLine::ParseError> error = cli.parse(c.strict);
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(cli.unparsedArguments(), c.unparsed);
    EXPECT_EQ(f.l->value(), c.l);
    EXPECT_EQ(f.fAL->value(), c.fAL);
    EXPECT_FALSE(f.e->wasSet());
    EXPECT_FALSE(f.n->wasSet());
    EXPECT_FALSE(f.x->wasSet());
    EXPECT_FALSE(f.oneE3->wasSet());
  }
}

TEST(CommandLineParse, OnlyConsumedPositionsArePassedOver) {
  // Every value of a multi-text option is consumed.
  {
    LetterFlags f;
    CommandLine cli = f.commandLine({"-m", "-1e3", "-nan", "-0x1p1", "-v"});
    ASSERT_FALSE(cli.parse(true));
    EXPECT_EQ(f.m->value(), (Strings{"-1e3", "-nan", "-0x1p1"}));
    EXPECT_EQ(f.v->value(), 1);
    EXPECT_FALSE(f.e->wasSet() || f.n->wasSet() || f.x->wasSet());
  }
  // A number after an option that claims no values was not consumed: it is read as a group
  // as before (here x of -0x1p1 sets the switch; strict mode counts it as matched).
  {
    LetterFlags f;
    CommandLine cli = f.commandLine({"-v", "-0x1p1", "data.txt"});
    ASSERT_FALSE(cli.parse(true));
    EXPECT_EQ(f.v->value(), 1);
    EXPECT_TRUE(f.x->wasSet());
    EXPECT_EQ(cli.unparsedArguments(), (Strings{"data.txt"}));
  }
  // Only the first value counts as consumed by a one-value option; the next one is scanned and
  // names no option here, so it stays unparsed (and is refused in strict mode).
  {
    LetterFlags f;
    CommandLine cli = f.commandLine({"-a", "-2", "-3", "data.txt"});
    ASSERT_FALSE(cli.parse());
    EXPECT_EQ(f.a->value(), -2);
    EXPECT_EQ(cli.unparsedArguments(), (Strings{"-3", "data.txt"}));
    LetterFlags g;
    auto error = g.commandLine({"-a", "-2", "-3", "data.txt"}).parse(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Invalid argument: -3");
  }
  // The stopper still ends the scan where an option counted it among its positions.
  {
    LetterFlags f;
    CommandLine cli = f.commandLine({"-m", "--", "-x", "-v"});
    ASSERT_FALSE(cli.parse());
    EXPECT_EQ(f.m->value(), (Strings{"-x", "-v"}));
    EXPECT_FALSE(f.x->wasSet());
    EXPECT_EQ(f.v->value(), 0);
    EXPECT_EQ(cli.unparsedArguments(), (Strings{"-v"}));
  }
}

TEST(CommandLineParse, InvalidValueCarriesTheOptionAndExactlyTheOfferedTexts) {
  Drivers d;
  CommandLine cli = d.commandLine({"-a", "x", "y", "--", "-v"});
  auto error = cli.parse();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->option(), d.a);
  EXPECT_EQ(error->values(), (Strings{"x", "y", "-v"}));
  EXPECT_EQ(error->description(), "Invalid value(s) for option -a, --abscissaColumn: x, y, -v");
}

TEST(CommandLineParse, MultiStringConsumesWhatItClaims) {
  auto m = std::make_shared<MultiStringOption>(ShortFlag{"m"}, "M");
  auto v = std::make_shared<CounterOption>(ShortFlag{"v"}, "V");
  CommandLine cli({"prog", "-m=a", "b", "-1", "-v", "c"});
  cli.addOptions({m, v});
  ASSERT_FALSE(cli.parse());
  EXPECT_EQ(m->value(), (Strings{"a", "b", "-1"}));
  EXPECT_EQ(v->value(), 1);
  EXPECT_EQ(cli.unparsedArguments(), (Strings{"c"}));
}

TEST(CommandLineParse, FirstRegisteredOptionWinsASharedFlag) {
  auto first = std::make_shared<IntOption>(ShortFlag{"n"}, "1");
  auto second = std::make_shared<IntOption>(LongFlag{"n"}, "2");
  CommandLine cli({"prog", "--n", "5"});
  cli.addOption(first);
  cli.addOption(second);
  ASSERT_FALSE(cli.parse());
  EXPECT_EQ(first->value(), 5);
  EXPECT_FALSE(second->wasSet());
}

TEST(CommandLineParse, MissingRequiredOptionsAfterACompleteScan) {
  auto a = std::make_shared<IntOption>(ShortFlag{"a"}, LongFlag{"abs"}, true, "A");
  auto q = std::make_shared<StringOption>(LongFlag{"q\"'\\\n\t\x01"}, true, "Q");
  auto v = std::make_shared<CounterOption>(ShortFlag{"v"}, "V");
  CommandLine cli({"prog", "-v", "file"});
  cli.addOptions(a, q, v);
  auto error = cli.parse();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Kind::missingRequiredOptions);
  ASSERT_EQ(error->options().size(), 2u);
  EXPECT_EQ(error->options()[0], a);
  EXPECT_EQ(error->description(),
            "Missing required options: [\"-a, --abs\", \"--q\\\"\\'\\\\\\n\\t\\u{1}\"]");
  EXPECT_EQ(v->value(), 1);  // the scan ran to the end
  EXPECT_TRUE(cli.unparsedArguments().empty());
}

TEST(CommandLineParse, ReparseKeepsValuesAndUnparsedOnlyChangesOnSuccess) {
  Drivers d;
  CommandLine cli = d.commandLine({"-v", "-a", "2", "file"});
  ASSERT_FALSE(cli.parse());
  EXPECT_EQ(cli.unparsedArguments(), (Strings{"file"}));
  ASSERT_FALSE(cli.parse());
  EXPECT_EQ(d.v->value(), 2);  // counters accumulate across parses
  EXPECT_EQ(d.a->value(), 2);
  ASSERT_TRUE(cli.parse(true) == std::nullopt);
  EXPECT_EQ(d.v->value(), 3);

  CommandLine failing = d.commandLine({"-v", "file", "-a"});
  auto error = failing.parse();
  ASSERT_TRUE(error);
  EXPECT_EQ(d.v->value(), 4);  // received before the error: kept
  EXPECT_TRUE(failing.unparsedArguments().empty());
}

TEST(CommandLineParse, EmptyArgumentListStopsParseAndStandardUsage) {
  platform::ScopedThrowingPreconditions guard;
  CommandLine cli(Strings{});
  EXPECT_THROW((void)cli.parse(), platform::PreconditionFailure);
  CaptureStream out;
  EXPECT_THROW(cli.printUsage(out), platform::PreconditionFailure);
  // The custom forms do not read the arguments.
  cli.printCustomUsage("Custom", out);
  EXPECT_EQ(out.all(), "Custom\n");
}

// Without a test handler the stop says which check failed, and where.
TEST(CommandLineParseDeathTest, EmptyArgumentListStopsWithTheCheckNamed) {
  EXPECT_EXIT(
      (void)CommandLine(Strings{}).parse(), testing::KilledBySignal(SIGABRT),
      "^Precondition failed: !arguments_\\.empty\\(\\): file Flagwork/CommandLine\\.cpp, line [0-9]+\n$");
}

TEST(CommandLineUsage, DefaultLayoutWidthAndFill) {
  CommandLine cli({"prog"});
  EXPECT_EQ(cli.maxFlagDescriptionWidth(), 0);
  cli.addOptions(std::make_shared<BoolOption>(ShortFlag{"h"}, LongFlag{"help"}, "Show help"),
                 std::make_shared<BoolOption>(LongFlag{"version"}, "Show version"));
  EXPECT_EQ(cli.maxFlagDescriptionWidth(), 10);
  CaptureStream out;
  cli.printCustomUsage("orvane [options] file", out);
  EXPECT_EQ(out.all(),
            "orvane [options] file\n"
            "  -h, --help:\n"
            "      Show help\n"
            "  --version :\n"
            "      Show version\n");
  // One write per piece, nothing between them.
  EXPECT_EQ(out.pieces.size(), 5u);

  // A wider option added later widens the column.
  cli.addOption(std::make_shared<IntOption>(ShortFlag{"a"}, LongFlag{"abscissaColumn"}, "Column"));
  EXPECT_EQ(cli.maxFlagDescriptionWidth(), 20);
  EXPECT_EQ(cli.defaultFormat("--version", OutputType::optionFlag), "  --version           :\n");
  // Longer than the column: no fill, nothing cut.
  EXPECT_EQ(cli.defaultFormat(std::string(25, 'x'), OutputType::optionFlag),
            "  " + std::string(25, 'x') + ":\n");
}

TEST(CommandLineUsage, DefaultFormatPieces) {
  CommandLine cli({"prog"});
  cli.addOption(std::make_shared<BoolOption>(ShortFlag{"h"}, "H"));
  struct Case {
    std::string text;
    OutputType type;
    std::string expected;
  };
  const Case kCases[] = {
      {"first", OutputType::about, "first\n"},
      {"first\n", OutputType::about, "first\n\n"},  // a final line feed leaves an empty line
      {"two\nlines", OutputType::about, "two\nlines\n"},
      {"bad", OutputType::error, "bad\n\n"},
      {"-h", OutputType::optionFlag, "  -h:\n"},
      {"", OutputType::optionFlag, "    :\n"},  // an option without flags: two blanks and the fill
      {"help text", OutputType::optionHelp, "      help text\n"},
      {"\xc3\xa9", OutputType::optionFlag, "  \xc3\xa9 :\n"},  // counts characters, not bytes
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(cli.defaultFormat(c.text, c.type), c.expected);
  }
}

TEST(CommandLineUsage, StandardAndErrorForms) {
  struct Case {
    std::string argument0;
    std::string usageLine;
  };
  const Case kCases[] = {
      {"/usr/local/bin/prog", "Usage: prog [options]\n"},
      {"prog", "Usage: prog [options]\n"},
      {"./build/prog/", "Usage: prog [options]\n"},  // a trailing "/" is ignored
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argument0);
    CommandLine cli({c.argument0, "-a", "x"});
    auto a = std::make_shared<IntOption>(ShortFlag{"a"}, LongFlag{"abscissaColumn"}, "Column");
    cli.addOption(a);
    CaptureStream plain;
    cli.printUsage(plain);
    EXPECT_EQ(plain.all(), c.usageLine + "  -a, --abscissaColumn:\n      Column\n");

    auto error = cli.parse();
    ASSERT_TRUE(error);
    CaptureStream withError;
    cli.printUsage(*error, withError);
    EXPECT_EQ(withError.all(), "Invalid value(s) for option -a, --abscissaColumn: x\n\n" + plain.all());
  }

  // No option: only the first piece (and the error before it).
  CommandLine bare({"prog"});
  CaptureStream out;
  bare.printUsage(std::runtime_error("oops"), out);
  EXPECT_EQ(out.all(), "oops\n\nUsage: prog [options]\n");
}

TEST(CommandLineUsage, FormatterIsUsedForEveryPiece) {
  CommandLine cli({"prog"});
  cli.addOption(std::make_shared<BoolOption>(ShortFlag{"h"}, "Help"));
  cli.formatOutput = [&cli](const std::string& s, OutputType type) {
    return "<" + cli.defaultFormat(s, type) + ">";
  };
  CaptureStream out;
  cli.printUsage(std::runtime_error("E"), out);
  EXPECT_EQ(out.all(), "<E\n\n><Usage: prog [options]\n><  -h:\n><      Help\n>");
}

// Standard error, swapped for a pipe while the object lives.
class StderrToPipe {
 public:
  StderrToPipe() {
    if (::pipe(fds_) != 0) return;
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fds_[1], STDERR_FILENO);
  }
  ~StderrToPipe() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  std::string drain() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(fds_[1]);  // no write end left: the read below ends
    fds_[1] = -1;
    std::string out;
    char buffer[1024];
    for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<size_t>(n));
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(CommandLineUsage, StandardErrorFormsWriteThePiecesUnchanged) {
  CommandLine cli({"dir/prog"});
  cli.addOption(std::make_shared<BoolOption>(ShortFlag{"h"}, "Help"));
  StderrToPipe pipe;
  cli.printUsage();
  cli.printCustomUsage("Custom");
  cli.printUsage(std::runtime_error("E"));
  StderrOutputStream::stream.write(std::string_view("ab\0cd", 5));  // stops at the NUL
  EXPECT_EQ(pipe.drain(),
            "Usage: prog [options]\n  -h:\n      Help\n"
            "Custom\n  -h:\n      Help\n"
            "E\n\nUsage: prog [options]\n  -h:\n      Help\n"
            "ab");
}

}  // namespace
