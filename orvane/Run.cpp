#include "orvane/Run.hpp"

#include <cstdio>
#include <utility>

#include "Startup/CheckedOutput.hpp"
#include "orvane/Options.hpp"
#include "orvane/Steps.hpp"

namespace orvane {
namespace {

// Everything after the start-up: the window, the detrending, the chunks and their analysis.
startup::Outcome<> analyse(const Settings& settings, startup::Input input, bool colorOn,
                           const startup::TextFunction& out) {
  const double deltaT = input.deltaT;
  auto series = windowedSeries(settings, std::move(input));
  if (!series.ok()) return series.stop();
  if (auto detrended = detrendWholeSet(settings, *series); !detrended.ok()) return detrended;
  const auto total = static_cast<std::int64_t>(series->data.size());
  const auto plan = plannedChunks(settings, total);
  if (!plan.ok()) return plan.stop();
  warnOfSearchLimit(settings, deltaT, *plan, total);
  return analyseChunks(settings, *series, *plan, deltaT, colorOn, out);
}

}  // namespace

int run(const std::vector<std::string>& arguments, const startup::Streams& streams) {
  const startup::RunScope scope(streams);
  const startup::ProgramTexts texts = programTexts();
  const startup::Opening opening = startup::greet(texts);
  OrvaneOptions options;
  const auto parsed = startup::parse(arguments, texts, options.all(), options.shared, opening);
  if (!parsed.ok()) return startup::report(parsed.stop(), streams);
  const Settings settings = settingsWithNotes(options);
  const auto reading = startup::reviewed(*parsed, review(settings));
  if (!reading.ok()) return startup::report(reading.stop(), streams);
  auto input = startup::read(*reading);
  if (!input.ok()) return startup::report(input.stop(), streams);
  return startup::report(analyse(settings, std::move(*input), opening.colorOn, streams.out), streams);
}

int run(int argc, const char* const* argv) {
  // Each chunk's block reaches the reader as soon as it is its turn, and a block that cannot be
  // written ends the run there (the chunks already under analysis are dropped) instead of after
  // every chunk.
  const int status = run(std::vector<std::string>(argv, argv + argc), startup::standardStreams(true));
  startup::finishOutput(stdout);
  return status;
}

}  // namespace orvane
