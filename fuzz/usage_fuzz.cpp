// Styling and the usage layout: options with flags and help texts from the input, a program
// name from the input, the listing in its standard, custom and error forms with colour on and
// off; styled texts built by a sequence of colours and styles; the log gate.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "Auxiliary/Log.hpp"
#include "Auxiliary/UsageColoring.hpp"
#include "FuzzSupport.hpp"
#include "Platform/TerminalStyle.hpp"

namespace {

using flagwork::CommandLine;

constexpr platform::TextColor kColors[] = {platform::TextColor::red,        platform::TextColor::green,
                                           platform::TextColor::blue,       platform::TextColor::magenta,
                                           platform::TextColor::lightBlack, platform::TextColor::lightRed,
                                           platform::TextColor::lightBlue};

void styling(FuzzedDataProvider& in) {
  platform::StyledText styled(in.ConsumeRandomLengthString(64));
  const int steps = in.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < steps; ++i) {
    if (in.ConsumeBool()) {
      styled = styled.with(kColors[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kColors) - 1)]);
    } else {
      styled = styled.with(in.ConsumeBool() ? platform::TextStyle::bold : platform::TextStyle::underline);
    }
  }
  const std::string escaped = styled.escaped();
  // A text that carries escape sequences of its own is merged run by run; a plain one gets
  // exactly one sequence.
  if (styled.text().find('\x1b') != std::string::npos) return;
  FUZZ_CHECK(styled.rendered(false) == styled.text());
  if (!styled.color() && styled.styles().empty()) {
    FUZZ_CHECK(escaped == styled.text());
    return;
  }
  // One opening sequence, the text, one reset.
  FUZZ_CHECK(escaped.rfind("\x1b[", 0) == 0);
  const std::size_t m = escaped.find('m');
  FUZZ_CHECK(m != std::string::npos);
  FUZZ_CHECK(escaped.compare(m + 1, styled.text().size(), styled.text()) == 0);
  FUZZ_CHECK(escaped.size() == m + 1 + styled.text().size() + 4);
  FUZZ_CHECK(escaped.compare(escaped.size() - 4, 4, "\x1b[0m") == 0);
  FUZZ_CHECK(styled.styles().size() <= 2);
}

// Neither a process argument nor a flag written in a program holds a NUL byte.
std::string argument(FuzzedDataProvider& in, std::size_t maxLength) {
  std::string text = in.ConsumeRandomLengthString(maxLength);
  std::erase(text, '\0');
  return text;
}

void usage(FuzzedDataProvider& in) {
  std::vector<std::string> arguments{argument(in, 32)};
  CommandLine cli(arguments);
  const bool colorOn = in.ConsumeBool();
  platform::ScopedColorOutput color(colorOn);
  if (in.ConsumeBool()) auxiliary::installUsageColoring(cli, colorOn);

  const int count = in.ConsumeIntegralInRange<int>(0, 8);
  std::vector<std::shared_ptr<flagwork::Option>> options;
  for (int i = 0; i < count; ++i) {
    std::optional<std::string> shortFlag, longFlag;
    if (in.ConsumeBool()) shortFlag = argument(in, 8);
    if (in.ConsumeBool()) longFlag = argument(in, 16);
    const bool required = in.ConsumeBool();
    std::string help = in.ConsumeRandomLengthString(48);
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        options.push_back(std::make_shared<flagwork::BoolOption>(shortFlag, longFlag, required, help));
        break;
      case 1:
        options.push_back(std::make_shared<flagwork::IntOption>(shortFlag, longFlag, required, help));
        break;
      case 2:
        options.push_back(std::make_shared<flagwork::DoubleOption>(shortFlag, longFlag, required, help));
        break;
      default:
        options.push_back(std::make_shared<flagwork::MultiStringOption>(shortFlag, longFlag, required, help));
        break;
    }
    cli.addOption(options.back());
  }
  // The width counts characters; for ASCII flags that is their length in bytes.
  std::int64_t widest = 0;
  bool ascii = true;
  for (const auto& o : options) {
    const std::string flag = o->flagDescription();
    widest = std::max<std::int64_t>(widest, static_cast<std::int64_t>(flag.size()));
    for (char c : flag) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }
  if (ascii) FUZZ_CHECK(cli.maxFlagDescriptionWidth() == widest);
  FUZZ_CHECK(cli.maxFlagDescriptionWidth() <= widest);

  const std::string about = in.ConsumeRandomLengthString(64);
  fuzzsupport::StringStream custom;
  cli.printCustomUsage(about, custom);
  FUZZ_CHECK(custom.text().rfind(about, 0) == 0);
  if (!colorOn || !cli.formatOutput) {
    // Plain layout: every option gives its flag line and its help line, nothing is cut.
    std::size_t at = about.size() + 1;
    for (const auto& o : options) {
      const std::string flag = o->flagDescription();
      FUZZ_CHECK(custom.text().compare(at, 2 + flag.size(), "  " + flag) == 0);
      at = custom.text().find(":\n", at + 2 + flag.size());
      FUZZ_CHECK(at != std::string::npos);
      at += 2;
      FUZZ_CHECK(custom.text().compare(at, 6 + o->helpMessage().size() + 1,
                                       "      " + o->helpMessage() + "\n") == 0);
      at += 6 + o->helpMessage().size() + 1;
    }
    FUZZ_CHECK(at == custom.text().size());
  }

  fuzzsupport::StringStream standard;
  cli.printUsage(standard);
  FUZZ_CHECK(standard.text().rfind("Usage: ", 0) == 0);

  // A parse over arguments from the input, then its error printed before the listing.
  for (int i = in.ConsumeIntegralInRange<int>(0, 6); i > 0; --i) arguments.push_back(argument(in, 16));
  CommandLine again(arguments);
  again.addOptions(options);
  if (auto error = again.parse(in.ConsumeBool())) {
    fuzzsupport::StringStream withError;
    again.printUsage(*error, withError);
    FUZZ_CHECK(withError.text().rfind(error->description(), 0) == 0);
  }
}

void logGate(FuzzedDataProvider& in) {
  const auto kind = static_cast<auxiliary::logMessageType>(in.ConsumeIntegralInRange<int>(0, 3));
  const std::int64_t verbosity = in.ConsumeIntegral<std::int64_t>();
  const std::string message = in.ConsumeRandomLengthString(64);
  int calls = 0;
  std::string seen;
  {
    auxiliary::ScopedLogSink sink([&](std::string_view m) {
      ++calls;
      seen = m;
    });
    platform::ScopedColorOutput color(false);
    auxiliary::OrvaneLog(message, kind, verbosity);
  }
  FUZZ_CHECK(calls == (auxiliary::logMessageShown(kind, verbosity) ? 1 : 0));
  if (calls == 1) FUZZ_CHECK(seen == message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      styling(in);
      break;
    case 1:
      usage(in);
      break;
    default:
      logGate(in);
      break;
  }
  return 0;
}
