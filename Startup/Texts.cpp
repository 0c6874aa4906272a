#include "Startup/Texts.hpp"

#include <cmath>
#include <limits>

#include "Platform/NumberText.hpp"
#include "Platform/TerminalStyle.hpp"
#include "SeriesInput/MessageText.hpp"

namespace startup {
namespace {

using platform::plainNumberText;
using platform::StyledText;
using platform::TextColor;
using platform::TextStyle;

std::string red(const std::string& text, bool colorOn) {
  return StyledText(text).with(TextColor::red).rendered(colorOn);
}

// "(version V, build B" with V and B red.
std::string versionPart(const std::string& version, const std::string& build, bool colorOn) {
  return "(version " + red(version, colorOn) + ", build " + red(build, colorOn);
}

}  // namespace

std::string coefficientsText(const std::vector<double>& coefficients) {
  std::string out = "[";
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    if (i > 0) out += ", ";
    out += plainNumberText(coefficients[i]);
  }
  return out + "]";
}

std::string bannerText(std::string_view welcome, const std::string& version, const std::string& build,
                       std::string_view notice, bool colorOn) {
  // The styled text merges the outer colour and style into each sequence the inner parts carry,
  // so the whole banner is bold blue while each part keeps a sequence of its own.
  const std::string inner =
      StyledText(std::string(welcome)).with(TextColor::green).with(TextStyle::bold).rendered(colorOn) +
      versionPart(version, build, colorOn) + ").";
  return StyledText(inner).with(TextColor::blue).with(TextStyle::bold).rendered(colorOn) + " " +
         std::string(notice);
}

std::string versionLine(std::string_view name, const std::string& version, const std::string& build,
                        std::string_view notice, bool colorOn) {
  return std::string(name) + " " + versionPart(version, build, colorOn) + ") " + std::string(notice) + ".";
}

std::string titledText(std::string_view title, std::string_view body, bool colorOn) {
  return StyledText(std::string(title)).with(TextStyle::bold).rendered(colorOn) + "\n" +
         StyledText(std::string(body)).with(TextColor::blue).rendered(colorOn) + "\n";
}

std::optional<std::string> columnNumberErrorMessage(std::string_view name, std::int64_t number) {
  if (number == std::numeric_limits<std::int64_t>::min()) {
    return "ERROR: the " + std::string(name) + " column number " + std::to_string(number) +
           " is out of range. Aborting";
  }
  return std::nullopt;
}

std::optional<std::string> detrendOrderErrorMessage(std::optional<std::int64_t> order) {
  if (order && *order < 0) {
    return "ERROR: the detrending order must be 0 or more (given " + std::to_string(*order) + "). Aborting";
  }
  return std::nullopt;
}

std::string polynomialFitErrorMessage(std::int64_t order, std::size_t points, FitFailure why,
                                      std::string_view part) {
  std::string text = "ERROR: the polynomial fit of order " + std::to_string(order) + " to " +
                     seriesinput::countText(points, "point", "points");
  if (!part.empty()) text += " of " + std::string(part);
  switch (why) {
    case FitFailure::tooFewPoints:
      // The order is 0 or more: order + 1 cannot overflow as an unsigned count.
      text += " needs at least " +
              seriesinput::countText(static_cast<std::uint64_t>(order) + 1, "point", "points");
      break;
    case FitFailure::powersOverflow:
      text += " is refused: the powers of the sample index overflow at that order";
      break;
    case FitFailure::noFiniteSolution:
      text += " has no finite solution";
      break;
  }
  return text + ". Aborting";
}

std::optional<std::string> deltaTErrorMessage(double deltaT) {
  if (!std::isfinite(deltaT) || !(deltaT > 0.0)) {
    return "ERROR: the sample spacing deltaT must be a finite number above 0 (it is " +
           plainNumberText(deltaT) + " after the decimation). Aborting";
  }
  return std::nullopt;
}

namespace {

// "ERROR: file <url>, line #n has <value> that is not a finite number (x); the analysis needs
// finite <values>. Aborting"
std::string nonFiniteRefusal(std::string_view urlText, std::int64_t line, std::string_view value,
                             double number, std::string_view values) {
  return "ERROR: file " + std::string(urlText) + ", line #" + std::to_string(line) + " has " +
         std::string(value) + " that is not a finite number (" + plainNumberText(number) +
         "); the analysis needs finite " + std::string(values) + ". Aborting";
}

}  // namespace

std::optional<std::string> abscissaValuesErrorMessage(std::span<const double> time,
                                                      std::string_view urlText) {
  for (std::size_t i = 0; i < time.size(); ++i) {
    if (!std::isfinite(time[i])) {
      return nonFiniteRefusal(urlText, static_cast<std::int64_t>(i + 1), "an abscissa", time[i], "abscissas");
    }
  }
  return std::nullopt;
}

std::optional<std::string> ordinateValuesErrorMessage(std::span<const double> data,
                                                      std::span<const double> cplxdata,
                                                      const SampleLines& lines, std::string_view urlText) {
  const bool complex = !cplxdata.empty();
  // In input order the first bad sample is the answer; in sorted order the bad sample of the
  // earliest line is, wherever it lies.
  std::optional<std::size_t> first;
  bool imaginary = false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool badReal = !std::isfinite(data[i]);
    if (!badReal && !(complex && !std::isfinite(cplxdata[i]))) continue;
    if (!first || lines.line(i) < lines.line(*first)) {
      first = i;
      imaginary = !badReal;
    }
    if (lines.order.empty()) break;
  }
  if (!first) return std::nullopt;
  if (imaginary) {
    return nonFiniteRefusal(urlText, lines.line(*first), "an imaginary ordinate", cplxdata[*first],
                            "ordinates");
  }
  return nonFiniteRefusal(urlText, lines.line(*first), "an ordinate", data[*first], "ordinates");
}

namespace {

// A step or spacing as a user reads it: the fewest significant digits that keep the value within
// a millionth of it, so that the steps a double cannot hold exactly (0.01 summed from 100.0 on,
// a -t of 0.1 times 3) do not show their last binary digits (0.009999999999999995,
// 0.30000000000000004). A millionth is far below the 0.1 % the warnings look for: two values
// that differ by that much never print alike.
std::string stepText(double value) {
  return plainNumberText(platform::fewestDigits(
      value, false, [&](double d) { return std::fabs(d - value) <= 1e-6 * std::fabs(value); }));
}

}  // namespace

std::vector<std::string> abscissaStepWarnings(std::span<const double> time, double deltaT,
                                              const SampleLines& lines, std::string_view urlText) {
  std::vector<std::string> warnings;
  const std::size_t n = time.size();
  if (n < 2) return warnings;
  const double meanStep = (time[n - 1] - time[0]) / static_cast<double>(n - 1);
  if (std::fabs(std::fabs(meanStep) - deltaT) > 0.001 * deltaT) {
    warnings.push_back("WARNING: the abscissa of file " + std::string(urlText) + " steps by " +
                       stepText(std::fabs(meanStep)) +
                       " on average, but the analysis assumes the sample spacing " + stepText(deltaT) +
                       "; -t sets the spacing (times the decimation -n)");
  }
  // A step of the other sign than the mean, or of none, lies at least the whole mean step from
  // it: one comparison finds a gap, a repeated abscissa and an abscissa that turns back.
  const double tolerance = 0.5 * std::fabs(meanStep);
  for (std::size_t i = 1; i < n; ++i) {
    const double step = time[i] - time[i - 1];
    if (std::fabs(step - meanStep) > tolerance) {
      warnings.push_back("WARNING: file " + std::string(urlText) + ", line #" +
                         std::to_string(lines.line(i)) + " has an abscissa step of " + stepText(step) +
                         ", against " + stepText(meanStep) + " on average; the analysis assumes equal steps");
      break;
    }
  }
  return warnings;
}

std::string windowLogLine(double filterLower, double filterUpper, std::int64_t lowerIndex,
                          std::int64_t upperIndex) {
  return "filter lower,upper = " + plainNumberText(filterLower) + ", " + plainNumberText(filterUpper) + ", " +
         std::to_string(lowerIndex) + ", " + std::to_string(upperIndex);
}

}  // namespace startup
