#include "kestrin/Run.hpp"

#include <cstdio>
#include <utility>

#include "Platform/TerminalStyle.hpp"
#include "Startup/CheckedOutput.hpp"
#include "kestrin/Options.hpp"
#include "kestrin/Steps.hpp"

namespace kestrin {
namespace {

// Everything after the start-up: sort, window, detrending, the envelope passes and the table.
startup::Outcome<> analyse(const Settings& settings, startup::Input input, const startup::TextFunction& out) {
  auto series = windowed(settings, sortedByAbscissa(std::move(input.time), std::move(input.data)));
  if (!series.ok()) return series.stop();
  if (auto fit = detrended(settings, *series); !fit.ok()) return fit;
  const auto envelope = envelopePasses(settings, series->data, input.deltaT);
  if (!envelope.ok()) return envelope.stop();
  return resultTable(*series, *envelope, platform::colorOutputEnabled(), out);
}

}  // namespace

int run(const std::vector<std::string>& arguments, const startup::Streams& streams) {
  const startup::RunScope scope(streams);
  KestrinOptions options;
  Settings settings;
  auto input = startup::start(
      arguments, programTexts(), options.table(),
      [&] {
        settings = settingsFromOptions(options);
        return review(settings);
      },
      streams);
  if (!input.ok()) return startup::report(input.stop(), streams);
  return startup::report(analyse(settings, std::move(*input), streams.out), streams);
}

int run(int argc, const char* const* argv) {
  const int status = run(std::vector<std::string>(argv, argv + argc), startup::standardStreams(false));
  startup::finishOutput(stdout);
  return status;
}

}  // namespace kestrin
