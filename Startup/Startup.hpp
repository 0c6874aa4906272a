#pragma once
// The start-up both programs share, from the arguments to the series that the program's own steps
// work on, as plain calls that each answer data or the Stop that ends the run:
//
//   greet     the banner logged; the version, the build and the colour decision for the run
//   parse     the command line; the early exits (help, version, licences, references) as a Stop
//   (the program makes its settings of the parsed options, logging its notes on them, and
//    reviews them: SettingsReview)
//   reviewed  column clash -> file count -> settings checks: what to read, and how
//   read      the reading, its notes logged -> abscissa check -> spacing check (the ordinates
//             are checked by the program, after its abscissa window)
//
// The words of the start-up are the same for both programs; each program hands it its own texts
// (ProgramTexts), its options (the shared ones among them: SharedOptions.hpp) and its review. A
// step that cannot go on ends the run with a Stop (Outcome.hpp), which report() says: the one
// place where the failure of any step, and the text of an early exit, is written.
//
// Streams are passed in: result text to `out` (standard output in the programs), usage listings
// to `err` (standard error), log lines through auxiliary::OrvaneLog to `log` where it is set and
// to the process's log sink (the system log line on standard error) where it is not.
//
//   int run(const std::vector<std::string>& arguments, const startup::Streams& streams) {
//     const startup::RunScope scope(streams);
//     const startup::Opening opening = startup::greet(texts());
//     Options options;
//     const auto parsed = startup::parse(arguments, texts(), options.all(), options.shared, opening);
//     if (!parsed.ok()) return startup::report(parsed.stop(), streams);
//     const Settings settings = settingsFromOptions(options);
//     const auto reading = startup::reviewed(*parsed, review(settings));
//     if (!reading.ok()) return startup::report(reading.stop(), streams);
//     auto input = startup::read(*reading);
//     if (!input.ok()) return startup::report(input.stop(), streams);
//     return startup::report(analyse(settings, std::move(*input), opening.colorOn, streams.out), streams);
//   }

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Auxiliary/Log.hpp"
#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"
#include "Startup/Outcome.hpp"
#include "Startup/SharedOptions.hpp"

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
// stream, then the text on the output. Answers the exit status.
int report(const Stop& stop, const Streams& streams);
// 0 for a run that went through, else as above.
int report(const Outcome<>& outcome, const Streams& streams);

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

// What the run knows before its arguments are looked at.
struct Opening {
  std::string version;  // of the program, from its bundle
  std::string build;
  bool colorOn = false;  // whether text is styled: decided here, once for the run
};

// Logs the program's banner and answers the opening.
Opening greet(const ProgramTexts& texts);

// The arguments left after the parse.
struct Arguments {
  std::vector<std::string> files;  // the file arguments, in order
  std::string fileCountUsage;      // the usage listing for a count of them other than one
};

// Parses the command line (program name first, not strict) into the program's options, all of
// them in the order of its usage listing, the shared ones among them. The early exits are shared
// options; in their order they answer a Stop that holds all they say: a command line that cannot
// be parsed (status 64) and help (status 0) the usage listing, version, licences and references
// (status 0) the text for the output.
Outcome<Arguments> parse(const std::vector<std::string>& arguments, const ProgramTexts& texts,
                         const std::vector<std::shared_ptr<flagwork::Option>>& options,
                         const SharedOptions& shared, const Opening& opening);

// What the program makes of its options after the parse, for the checks and the reading.
struct SettingsReview {
  std::int64_t verbosity = 0;
  std::optional<std::string> columnClash;    // the column check's message, when the columns clash
  std::optional<std::string> settingsError;  // the first value that no run can use
  seriesinput::InputSettings input;          // made only when settingsError is empty
};

// What the start-up reads.
struct Reading {
  std::string file;  // the file argument as given ("-" for standard input)
  seriesinput::InputSettings settings;
  std::int64_t verbosity = 0;  // of the reader's notes
};

// The checks of the review and the file count, in their order: the column clash, exactly one file
// argument, the settings.
Outcome<Reading> reviewed(const Arguments& arguments, const SettingsReview& review);

// The series as read and checked, for the program's steps.
struct Input {
  std::string url;                           // the input's file URL, as the reader made it, for messages
  std::vector<double> time, data, cplxdata;  // every abscissa a finite number; the ordinates as read
  double deltaT = 1.0;                       // the sample spacing after the decimation, finite and above 0
};

// The reading, with the reader's notes logged, and the checks of what was read: every abscissa a
// finite number, the sample spacing finite and above 0.
Outcome<Input> read(const Reading& reading);

}  // namespace startup
