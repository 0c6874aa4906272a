// The option parser over both programs' option tables, with argument lists built from the input:
// byte 0 chooses the program and strict mode, the rest is cut at NUL bytes into arguments. After
// a successful parse the programs' own setting steps and checks run as they do before reading.
#include <algorithm>
#include <string>
#include <vector>

#include "Auxiliary/Log.hpp"
#include "Auxiliary/UsageColoring.hpp"
#include "FuzzSupport.hpp"
#include "Platform/TerminalStyle.hpp"
#include "kestrin/Options.hpp"
#include "kestrin/Steps.hpp"
#include "orvane/Options.hpp"
#include "orvane/Steps.hpp"

namespace {

// Fails the run unless the left-over arguments come in the order of the argument list. The search
// starts at index 1, so the program name is never matched. After each match it restarts just past
// that match, so a repeated value has to occur as a separate argument. Example: args {prog, a, -x,
// a} with left-overs {a, a} match at 1, then at 3.
void checkUnparsed(const flagwork::CommandLine& cli) {
  const auto& args = cli.arguments();
  const auto& unparsed = cli.unparsedArguments();
  // Argument 0, the program name, is always present and never left over, so there must be fewer
  // left-overs than arguments.
  FUZZ_CHECK(unparsed.size() < args.size());
  // Every left-over argument is a non-empty argument of the list, in order.
  std::size_t from = 1;
  for (const std::string& u : unparsed) {
    FUZZ_CHECK(!u.empty());
    auto it = std::find(args.begin() + static_cast<std::ptrdiff_t>(from), args.end(), u);
    FUZZ_CHECK(it != args.end());
    from = static_cast<std::size_t>(it - args.begin()) + 1;
  }
}

// Registers a fresh Options table on a command line built from the arguments and parses in strict
// or lenient mode. On an error, it checks that the error has a description and that the custom
// usage text begins with `usage`, prints the error form, and returns without running `afterParse`.
// On success, it checks the left-over arguments and then runs the program's setting steps.
template <class Options, class Step>
void parseWith(std::vector<std::string> arguments, bool strict, bool colorOn, const char* usage,
               Step afterParse) {
  // Stays alive for the whole call, so the parse and both usage printings run under the colour
  // setting chosen by the mode byte.
  platform::ScopedColorOutput color(colorOn);
  flagwork::CommandLine cli(std::move(arguments));
  auxiliary::installUsageColoring(cli, colorOn);
  Options options;
  cli.addOptions(options.all());
  if (auto error = cli.parse(strict)) {
    FUZZ_CHECK(!error->description().empty());
    fuzzsupport::StringStream usageText;
    cli.printCustomUsage(usage, usageText);
    // `rfind(usage, 0) == 0` holds only when the printed text starts with `usage`.
    FUZZ_CHECK(usageText.text().rfind(usage, 0) == 0);
    cli.printUsage(*error, usageText);
    return;
  }
  checkUnparsed(cli);
  afterParse(options, cli);
}

}  // namespace

// An empty input has no mode byte, so there is nothing to do.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // For the length of this call, every log message goes to a sink that drops it.
  auxiliary::ScopedLogSink quiet([](std::string_view) {});
  // Only the three lowest bits count. Example: mode 0x05 chooses kestrin, a lenient parse and
  // colour on.
  const std::uint8_t mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool kestrin = (mode & 1) != 0;
  const bool strict = (mode & 2) != 0;
  const bool colorOn = (mode & 4) != 0;

  // Argument 0 is the program name and never comes from the input, as in a real process.
  std::vector<std::string> arguments{kestrin ? "kestrin" : "orvane"};
  if (!rest.empty()) {
    for (std::string& a : fuzzsupport::splitBytes(rest, '\0', 200)) arguments.push_back(std::move(a));
  }

  // Follows the order of the orvane setup: derive the settings, check a given ratio list, compute
  // the column clash, stop where a settings error would stop the program, then check the input
  // settings and plan chunks for a fixed 1000 samples.
  if (!kestrin) {
    parseWith<orvane::OrvaneOptions>(arguments, strict, colorOn, orvane::kParseErrorUsageText,
                                     [](const orvane::OrvaneOptions& o, const flagwork::CommandLine&) {
                                       const orvane::Settings s = orvane::settingsFromOptions(o);
                                       if (o.ratio_list->value()) {
                                         const auto list = orvane::parseRatioList(*o.ratio_list->value());
                                         if (auto warning = orvane::ratioListWarning(list))
                                           FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(*warning));
                                       }
                                       (void)orvane::columnClashMessage(s);
                                       // Later steps take the settings as valid, so the steps stop
                                       // here, as the program would.
                                       if (orvane::settingsErrorMessage(s)) return;
                                       const seriesinput::InputSettings in = orvane::inputSettings(s);
                                       if (auto bad = seriesinput::checkInputSettings(in))
                                         FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(*bad));
                                       (void)orvane::planChunks(1000, s.chunkSize, s.windowOffset);
                                     });
  } else {
    // Passes the same usage text that runKestrin uses for parse errors, then runs the kestrin
    // setting steps in the driver's order.
    parseWith<kestrin::KestrinOptions>(arguments, strict, colorOn, kestrin::kLongUsageText,
                                       [](const kestrin::KestrinOptions& o, const flagwork::CommandLine&) {
                                         const kestrin::Settings s = kestrin::settingsFromOptions(o);
                                         (void)kestrin::columnClashMessage(s);
                                         // The step check and the input-settings check run only
                                         // after the settings have passed.
                                         if (kestrin::settingsErrorMessage(s)) return;
                                         (void)startup::deltaTErrorMessage(s.deltaT);
                                         const seriesinput::InputSettings in = kestrin::inputSettings(s);
                                         if (auto bad = seriesinput::checkInputSettings(in))
                                           FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(*bad));
                                       });
  }
  return 0;
}
