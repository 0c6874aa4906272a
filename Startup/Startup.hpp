#pragma once
// The start-up both programs share, from the arguments to the series that the program's own steps
// work on:
//
//   banner -> parse -> early exits (help, version, licences, references) -> the program's settings
//   -> column clash -> file count -> settings checks -> reading -> value check -> spacing check
//
// The words of the start-up are the same for both programs; each program tells it its own texts
// (ProgramTexts), its options (OptionTable) and, after the parse, what its settings say
// (SettingsReview). A step that cannot go on ends the run with a Stop (Outcome.hpp), which
// report() says: the one place where the failure of any step is logged.
//
// Streams are passed in: result text to `out` (standard output in the programs), usage listings
// to `err` (standard error), log lines through auxiliary::OrvaneLog to `log` where it is set and
// to the process's log sink (the system log line on standard error) where it is not.
//
//   int run(const std::vector<std::string>& arguments, const startup::Streams& streams) {
//     const startup::RunScope scope(streams);
//     Options options;
//     Settings settings;
//     auto input = startup::start(arguments, texts(), options.table(), [&] { ...; return review; }, streams);
//     if (!input.ok()) return startup::report(input.stop(), streams);
//     return startup::report(analyse(settings, std::move(*input), streams.out), streams);
//   }

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Auxiliary/Log.hpp"
#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"
#include "Startup/Outcome.hpp"

namespace startup {

// Receives text, possibly in several pieces.
using TextFunction = std::function<void(std::string_view text)>;

struct Streams {
  TextFunction out;        // result text
  TextFunction err;        // usage listings
  auxiliary::LogSink log;  // the run's log lines; empty: the process's log sink
};

// Standard output, written through writeOutput() (CheckedOutput.hpp) and, with `flushEachWrite`,
// handed to the system after every piece; standard error, one write per piece; the process's log.
Streams standardStreams(bool flushEachWrite);

// Installs the streams' log sink, where it is set, for the lifetime of the object.
class RunScope {
 public:
  explicit RunScope(const Streams& streams);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  std::optional<auxiliary::ScopedLogSink> sink_;
};

// Says how the run ends: the message logged with kind error, then the usage listing on the error
// stream, then the line on the output. Answers the exit status.
int report(const Stop& stop, const Streams& streams);
// 0 for a run that went through, else as above.
int report(const Outcome<>& outcome, const Streams& streams);

// An option with a short and a long flag, or with a long flag only; neither is required.
template <class T>
std::shared_ptr<T> both(const char* shortFlag, const char* longFlag, std::string help) {
  return std::make_shared<T>(flagwork::ShortFlag{shortFlag}, flagwork::LongFlag{longFlag}, false,
                             std::move(help));
}
template <class T>
std::shared_ptr<T> longOnly(const char* longFlag, std::string help) {
  return std::make_shared<T>(flagwork::LongFlag{longFlag}, false, std::move(help));
}

// A program's own words in its start-up.
struct ProgramTexts {
  std::string_view welcome;          // the banner's opening: "Welcome to Orvane Analysis"
  std::string_view name;             // the version line's opening: "Orvane"
  std::string_view makersNotice;     // after the banner and in the version line
  std::string_view parseErrorUsage;  // first piece of the usage listing after a parse error
  std::string_view helpUsage;        // ... for the help option
  std::string_view fileCountUsage;   // ... when not exactly one file is named
  std::string_view licensesTitle;
  const std::string& (*licenses)();
  std::string_view referencesTitle;
  const std::string& (*references)();
};

// A program's options: all of them in registration order, and the four of the early exits.
struct OptionTable {
  std::vector<std::shared_ptr<flagwork::Option>> all;
  std::shared_ptr<flagwork::BoolOption> help, version, showLicenses, showReferences;
};

// What the program makes of its options after the parse, for the checks and the reading.
struct SettingsReview {
  std::int64_t verbosity = 0;
  std::optional<std::string> columnClash;    // the column check's message, when the columns clash
  std::optional<std::string> settingsError;  // the first value that no run can use
  seriesinput::InputSettings input;          // made only when settingsError is empty
};

// The series as read and checked, for the program's steps.
struct Input {
  std::string fileName;  // the file argument as given ("-" for standard input)
  std::vector<double> time, data, cplxdata;  // every value a finite number
  double deltaT = 1.0;  // the sample spacing after the decimation, finite and above 0
};

// The start-up from the arguments (program name first) to the series. `review` is called once,
// after the early exits; it may log notes on the options. The early exits' texts are written to
// `streams.out` here; every other word of the start-up is in the Stop it answers, or in the log.
Outcome<Input> start(const std::vector<std::string>& arguments, const ProgramTexts& texts,
                     const OptionTable& options, const std::function<SettingsReview()>& review,
                     const Streams& streams);

}  // namespace startup
