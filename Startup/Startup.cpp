/*
 * Carries out the shared start-up steps: the streams, the log sink scope, the banner, the parse
 * with its early exits, the review checks, and the reading with its checks. Each step that cannot
 * go on returns a Stop instead of writing anything. report() then writes the Stop's message, usage
 * and output in that order and returns its status. Usage listings are captured into strings so
 * they can travel inside a Stop and reach the run's err stream later.
 */
#include "Startup/Startup.hpp"

#include <cstdio>
#include <utility>

#include "Auxiliary/UsageColoring.hpp"
#include "Flagwork/CommandLine.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/TerminalStyle.hpp"
#include "Startup/CheckedOutput.hpp"
#include "Startup/Texts.hpp"

namespace startup {
namespace {

using auxiliary::logMessageType;
using auxiliary::OrvaneLog;

// Collects the pieces of a usage listing, as the error stream would receive them one by one.
class UsageText : public flagwork::TextOutputStream {
 public:
  void write(std::string_view piece) override { text.append(piece); }
  std::string text;
};

// Capturing the pieces lets parse() put the listing in a Stop instead of printing it while the
// command line still exists.
std::string usageListing(flagwork::CommandLine& cli, std::string_view firstPiece) {
  UsageText usage;
  cli.printCustomUsage(firstPiece, usage);
  return std::move(usage.text);
}

// The run ends after an early exit with status 0, and with what it says.
Stop answered(std::string output) { return Stop{0, {}, std::move(output), {}}; }

}  // namespace

Streams standardStreams(bool flushEachWrite) {
  Streams streams;
  if (flushEachWrite) {
    // With flushEachWrite, every piece is handed on to the system right after it is written.
    streams.out = [](std::string_view text) {
      writeOutput(stdout, text);
      finishOutput(stdout);
    };
  } else {
    streams.out = [](std::string_view text) { writeOutput(stdout, text); };
  }
  streams.err = [](std::string_view text) { flagwork::StderrOutputStream::stream.write(text); };
  return streams;
}

RunScope::RunScope(const Streams& streams) {
  // Only a set sink is installed, and it stays installed while this object lives; otherwise log
  // lines go to the process's sink.
  if (streams.log) sink_.emplace(streams.log);
}

RunScope::~RunScope() = default;

// For a parse error the message and output are empty, so only the usage listing is written and 64
// is returned.
int report(const Stop& stop, const Streams& streams) {
  if (!stop.message.empty()) OrvaneLog(stop.message, logMessageType::error, 0);
  if (!stop.usage.empty()) streams.err(stop.usage);
  if (!stop.output.empty()) streams.out(stop.output);
  return stop.status;
}

int report(const Outcome<>& outcome, const Streams& streams) {
  // A passed check writes nothing and returns 0.
  return outcome.ok() ? 0 : report(outcome.stop(), streams);
}

Opening greet(const ProgramTexts& texts) {
  // The colour decision is made once here, so the banner and every later text of the run are
  // styled alike.
  Opening opening{platform::mainBundleString("CFBundleShortVersionString"),
                  platform::mainBundleString("CFBundleVersion"), platform::colorOutputEnabled()};
  OrvaneLog(bannerText(texts.welcome, opening.version, opening.build, texts.makersNotice, opening.colorOn),
            logMessageType::standard, 0);
  return opening;
}

Outcome<Arguments> parse(const std::vector<std::string>& arguments, const ProgramTexts& texts,
                         const std::vector<std::shared_ptr<flagwork::Option>>& options,
                         const SharedOptions& shared, const Opening& opening) {
  flagwork::CommandLine cli(arguments);
  auxiliary::installUsageColoring(cli, opening.colorOn);
  cli.addOptions(options);
  // The parse error itself is not shown: the usage text tells the user what the program takes.
  if (cli.parse(false)) {
    Stop stop = Stop::quietly(kStatusParseError);
    stop.usage = usageListing(cli, texts.parseErrorUsage);
    return stop;
  }
  // The early exits are checked only after a successful parse, in a fixed order: with both -h and
  // --version, only the help listing is given.
  if (shared.help->value()) {
    Stop stop = Stop::quietly(0);
    stop.usage = usageListing(cli, texts.helpUsage);
    return stop;
  }
  if (shared.version->value()) {
    return answered(
        versionLine(texts.name, opening.version, opening.build, texts.makersNotice, opening.colorOn) + "\n");
  }
  if (shared.licenses->value()) {
    return answered(titledText(texts.licensesTitle, texts.licenses(), opening.colorOn));
  }
  if (shared.references->value()) {
    return answered(titledText(texts.referencesTitle, texts.references(), opening.colorOn));
  }
  // The file-count listing is built now, while the command line exists, because reviewed() has
  // none; it is used only when the count is not one.
  return Arguments{cli.unparsedArguments(), usageListing(cli, texts.fileCountUsage)};
}

Outcome<Reading> reviewed(const Arguments& arguments, const SettingsReview& review) {
  // A column clash is reported before the file count, so a clash with no file named gives only the
  // clash message.
  if (review.columnClash) return Stop::error(*review.columnClash);
  if (arguments.files.size() != 1) {
    Stop stop = Stop::error("Please provide exactly one file name argument");
    stop.usage = arguments.fileCountUsage;
    return stop;
  }
  if (review.settingsError) return Stop::error(*review.settingsError);
  return Reading{arguments.files.front(), review.input, review.verbosity};
}

Outcome<Input> read(const Reading& reading) {
  // The reader's notes are logged at info level before the error check, so they appear even when
  // the reading fails.
  seriesinput::SeriesReadResult series = seriesinput::readSeries(reading.file, reading.settings);
  for (const std::string& note : series.infoMessages)
    OrvaneLog(note, logMessageType::info, reading.verbosity);
  if (series.error) return Stop::error(std::move(*series.error));
  // The ordinates are the program's to check, after its abscissa window: a value that no window
  // keeps does not stop the run.
  if (auto bad = abscissaValuesErrorMessage(series.time, series.url)) return Stop::error(std::move(*bad));
  // The spacing after decimation is checked here; a spacing of 0 or NaN ends the run.
  if (auto bad = deltaTErrorMessage(series.deltaT)) return Stop::error(std::move(*bad));
  return Input{std::move(series.url), std::move(series.time), std::move(series.data),
               std::move(series.cplxdata), series.deltaT};
}

}  // namespace startup
