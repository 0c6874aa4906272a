/*
 * Drives one kestrin run through a fixed sequence of stages: greeting, option parsing, settings,
 * review, input reading and analysis. Each stage returns an outcome; the first one that stops is
 * passed to report, which yields the exit status. A complete run also ends in report.
 */
#include "kestrin/Run.hpp"

#include <cstdio>
#include <utility>

#include "Startup/CheckedOutput.hpp"
#include "kestrin/Options.hpp"
#include "kestrin/Steps.hpp"

namespace kestrin {
namespace {

// Everything after the start-up: sort, window and the check of its values and steps, detrending,
// the envelope passes and the table.
startup::Outcome<> analyse(const Settings& settings, startup::Input input, bool colorOn,
                           const startup::TextFunction& out) {
  auto series = windowed(settings, sortedByAbscissa(std::move(input.time), std::move(input.data)));
  if (!series.ok()) return series.stop();
  // This step stops only on bad ordinate values; abscissa step problems are logged as warnings and
  // the run continues.
  if (auto values = checked(*series, input.url, input.deltaT); !values.ok()) return values;
  if (auto fit = detrended(settings, *series); !fit.ok()) return fit;
  // The envelope is computed from the windowed and possibly detrended data, using the deltaT that
  // came with the input.
  const auto envelope = envelopePasses(settings, series->data, input.deltaT);
  if (!envelope.ok()) return envelope.stop();
  return resultTable(*series, *envelope, colorOn, out);
}

}  // namespace

int run(const std::vector<std::string>& arguments, const startup::Streams& streams) {
  const startup::RunScope scope(streams);
  const startup::ProgramTexts texts = programTexts();
  const startup::Opening opening = startup::greet(texts);
  KestrinOptions options;
  const auto parsed = startup::parse(arguments, texts, options.all(), options.shared, opening);
  if (!parsed.ok()) return startup::report(parsed.stop(), streams);
  // This must come after parse, because parsing is what fills the option values that the settings
  // are read from.
  const Settings settings = settingsWithNotes(options);
  const auto reading = startup::reviewed(*parsed, review(settings));
  if (!reading.ok()) return startup::report(reading.stop(), streams);
  auto input = startup::read(*reading);
  if (!input.ok()) return startup::report(input.stop(), streams);
  return startup::report(analyse(settings, std::move(*input), opening.colorOn, streams.out), streams);
}

int run(int argc, const char* const* argv) {
  const int status = run(std::vector<std::string>(argv, argv + argc), startup::standardStreams(false));
  // Standard output is finished only after the run has produced its status.
  startup::finishOutput(stdout);
  return status;
}

}  // namespace kestrin
