#include "Startup/Startup.hpp"

#include <cstdio>

#include "Auxiliary/UsageColoring.hpp"
#include "Flagwork/CommandLine.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/TerminalStyle.hpp"
#include "SeriesInput/MessageText.hpp"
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

std::string usageListing(flagwork::CommandLine& cli, std::string_view firstPiece) {
  UsageText usage;
  cli.printCustomUsage(firstPiece, usage);
  return std::move(usage.text);
}

// Parses the command line (not strict) and answers the early exits in their order: help, version,
// licences, references. Answers the file arguments when the program goes on.
Outcome<std::vector<std::string>> answerCommandLine(flagwork::CommandLine& cli, const ProgramTexts& texts,
                                                    const OptionTable& options, const std::string& version,
                                                    const std::string& build, bool colorOn,
                                                    const TextFunction& out) {
  // The parse error itself is not shown: the usage text tells the user what the program takes.
  if (cli.parse(false)) {
    Stop stop = Stop::quietly(kStatusParseError);
    stop.usage = usageListing(cli, texts.parseErrorUsage);
    return stop;
  }
  if (options.help->value()) {
    Stop stop = Stop::quietly(0);
    stop.usage = usageListing(cli, texts.helpUsage);
    return stop;
  }
  if (options.version->value()) {
    out(versionLine(texts.name, version, build, texts.makersNotice, colorOn) + "\n");
    return Stop::quietly(0);
  }
  if (options.showLicenses->value()) {
    writeTitledText(texts.licensesTitle, texts.licenses(), colorOn, out);
    return Stop::quietly(0);
  }
  if (options.showReferences->value()) {
    writeTitledText(texts.referencesTitle, texts.references(), colorOn, out);
    return Stop::quietly(0);
  }
  return cli.unparsedArguments();
}

// The reading, with its notes logged, and the checks of what was read.
Outcome<Input> readInput(const std::string& fileName, const SettingsReview& review) {
  seriesinput::SeriesReadResult read = seriesinput::readSeries(fileName, review.input);
  for (const std::string& note : read.infoMessages) OrvaneLog(note, logMessageType::info, review.verbosity);
  if (read.error) return Stop::error(std::move(*read.error));
  const std::string url = seriesinput::fileURLText(fileName);
  if (auto bad = sampleValuesErrorMessage(read.time, read.data, read.cplxdata, url)) {
    return Stop::error(std::move(*bad));
  }
  if (auto bad = deltaTErrorMessage(read.deltaT)) return Stop::error(std::move(*bad));
  return Input{fileName, std::move(read.time), std::move(read.data), std::move(read.cplxdata), read.deltaT};
}

}  // namespace

Streams standardStreams(bool flushEachWrite) {
  Streams streams;
  if (flushEachWrite) {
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
  if (streams.log) sink_.emplace(streams.log);
}

RunScope::~RunScope() = default;

int report(const Stop& stop, const Streams& streams) {
  if (!stop.message.empty()) OrvaneLog(stop.message, logMessageType::error, 0);
  if (!stop.usage.empty()) streams.err(stop.usage);
  if (!stop.output.empty()) streams.out(stop.output);
  return stop.status;
}

int report(const Outcome<>& outcome, const Streams& streams) {
  return outcome.ok() ? 0 : report(outcome.stop(), streams);
}

Outcome<Input> start(const std::vector<std::string>& arguments, const ProgramTexts& texts,
                     const OptionTable& options, const std::function<SettingsReview()>& review,
                     const Streams& streams) {
  const std::string version = platform::mainBundleString("CFBundleShortVersionString");
  const std::string build = platform::mainBundleString("CFBundleVersion");
  const bool colorOn = platform::colorOutputEnabled();
  OrvaneLog(bannerText(texts.welcome, version, build, texts.makersNotice, colorOn), logMessageType::standard, 0);

  flagwork::CommandLine cli(arguments);
  auxiliary::installUsageColoring(cli);
  cli.addOptions(options.all);
  auto fileNames = answerCommandLine(cli, texts, options, version, build, colorOn, streams.out);
  if (!fileNames.ok()) return fileNames.stop();

  const SettingsReview settings = review();
  if (settings.columnClash) return Stop::error(*settings.columnClash);
  if (fileNames->size() != 1) {
    Stop stop = Stop::error("Please provide exactly one file name argument");
    stop.usage = usageListing(cli, texts.fileCountUsage);
    return stop;
  }
  if (settings.settingsError) return Stop::error(*settings.settingsError);
  return readInput(fileNames->front(), settings);
}

}  // namespace startup
