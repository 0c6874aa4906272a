#pragma once
// The texts of the start-up that both programs share: the banner and version line, the titled
// texts of the early exits, the messages of the checks whose words are the same in both, and the
// plain printing of numbers in messages.
//
// Every text made here is the same for both programs; the program's own words (its name, its
// welcome, its notice) are passed in. Where one program words a message its own way, it keeps its
// own code for it. Numbers in messages print as platform::plainNumberText and std::to_string do,
// but for the steps of the step warnings (abscissaStepWarnings).
//
//   if (auto bad = startup::deltaTErrorMessage(deltaT)) return startup::Stop::error(*bad);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace startup {

// "[a, b, c]" in the plain printing of doubles.
std::string coefficientsText(const std::vector<double>& coefficients);

// "<welcome>(version V, build B)." with the welcome green and V and B red, the whole in bold blue
// (which replaces the inner colours), then " <notice>" unstyled.
std::string bannerText(std::string_view welcome, const std::string& version, const std::string& build,
                       std::string_view notice, bool colorOn);

// "<name> (version V, build B) <notice>." with V and B red.
std::string versionLine(std::string_view name, const std::string& version, const std::string& build,
                        std::string_view notice, bool colorOn);

// The title in bold and the body in blue, each with its line feed.
std::string titledText(std::string_view title, std::string_view body, bool colorOn);

// The one column number (the smallest 64-bit number) whose index cannot be formed; every other
// number below 1 is reported with the input line it cannot be found in.
std::optional<std::string> columnNumberErrorMessage(std::string_view name, std::int64_t number);

// A detrending order below 0.
std::optional<std::string> detrendOrderErrorMessage(std::optional<std::int64_t> order);

// Why a polynomial fit for the detrending could not be made.
enum class FitFailure {
  tooFewPoints,      // fewer points than order + 1 (the text gives that number)
  powersOverflow,    // the powers of the sample index overflow at that order: refused before any work
  noFiniteSolution,  // the fit was made and gave no finite coefficients
};

// The one text both programs give for a failed fit: "ERROR: the polynomial fit of order D to N
// points <why>. Aborting" ("1 point" for one). A part that is not empty ("chunk #3") follows the
// points as " of <part>".
std::string polynomialFitErrorMessage(std::int64_t order, std::size_t points, FitFailure why,
                                      std::string_view part = {});

// The sample spacing after the decimation must be a finite number above 0.
std::optional<std::string> deltaTErrorMessage(double deltaT);

// The refusal of the first abscissa read that is no finite number: one that no abscissa window,
// sort or chunk start can place, so every line is checked, inside the window or not. `time` holds
// the abscissas of the kept lines in input order, so sample i is line #(i + 1) of the input
// messages of the file named by `urlText`.
std::optional<std::string> abscissaValuesErrorMessage(std::span<const double> time, std::string_view urlText);

// Where the samples that a program analyses stand among those read, so that a message names the
// line of the input messages that a sample came from: sample i is sample `first + i` of the
// input, or sample `order[first + i]` where a sort moved the samples (`order` not empty; it maps
// each place of the sorted series to the sample read).
struct SampleLines {
  std::size_t first = 0;
  std::span<const std::size_t> order;

  // The line number of sample i: the input sample's index plus 1.
  std::int64_t line(std::size_t i) const {
    return static_cast<std::int64_t>((order.empty() ? first + i : order[first + i]) + 1);
  }
};

// The refusal of the first line, among the samples that enter the analysis, whose ordinate or
// imaginary ordinate (`cplxdata`, empty for real input) is no finite number: no detrending or
// analysis can take it. A sample left out by the abscissa window is not looked at. Of two bad
// values on one line the ordinate is named; of bad values on several lines, the one of the first
// line in the input, wherever a sort has put it.
std::optional<std::string> ordinateValuesErrorMessage(std::span<const double> data,
                                                      std::span<const double> cplxdata,
                                                      const SampleLines& lines, std::string_view urlText);

// Both programs take the samples as equal steps of the spacing deltaT (-t times the decimation),
// whatever the abscissa says: an abscissa in other units, or with gaps, gives frequencies and
// phases that are wrong without a sign of it. The warnings, at most one of each and in this order:
// - the mean step |last - first| / (count - 1) differs from deltaT by more than 0.1 %;
// - a step differs from the mean step (last - first) / (count - 1) by more than half of it (a gap,
//   a repeated abscissa, an abscissa that turns back): the first such step, with the line of the
//   sample it leads to.
// `time` holds the abscissas of the analysed samples, in the order of the analysis. A series of
// fewer than 2 samples has no steps, and no warning. One pass, and nothing copied. The steps and
// the spacing print at the fewest digits that keep them within a millionth (0.01, not
// 0.009999999999999995), far closer than the 0.1 % the warnings look for.
std::vector<std::string> abscissaStepWarnings(std::span<const double> time, double deltaT,
                                              const SampleLines& lines, std::string_view urlText);

// "filter lower,upper = L, U, lo, hi": the bounds of the abscissa window and the indexes they select.
std::string windowLogLine(double filterLower, double filterUpper, std::int64_t lowerIndex,
                          std::int64_t upperIndex);

}  // namespace startup
