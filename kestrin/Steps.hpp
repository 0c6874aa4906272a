#pragma once
// The steps of a kestrin run after the start-up, each with plain inputs and outputs:
//
//   series -> sort by abscissa -> abscissa window (and the check of its values and steps) ->
//   detrending -> envelope routine (once, or twice with the second band on the envelope) ->
//   per-sample table on the output.
//
// A step that ends the run answers a startup::Stop (Startup/Outcome.hpp) and logs nothing of it;
// its notes along the way (the window, the step warnings, the coefficients, the second pass) it
// logs itself. The two stops without a table (too few points, a failed envelope routine) answer
// on the output, so that a script can tell them from a table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Startup/Startup.hpp"
#include "Startup/Texts.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"
#include "kestrin/Options.hpp"
#include "kestrin/Output.hpp"

namespace kestrin {

struct Series {
  std::vector<double> time;
  std::vector<double> data;
  // Where each sample was read, for the messages that name its line: sample i is sample
  // `first + i` of the input, or sample order[first + i] where the sort moved the samples.
  std::vector<std::size_t> order;  // empty: in input order
  std::size_t first = 0;

  startup::SampleLines lines() const { return {first, order}; }
};

// The (abscissa, ordinate) pairs ordered by ascending abscissa, NaN abscissas after every number;
// pairs with equal abscissas come out in no defined order. A series already in that order is
// handed on as it is, without an order; one that is moved keeps the input sample of each place.
Series sortedByAbscissa(std::vector<double> time, std::vector<double> data);

struct WindowChoice {
  double filterLower = 0.0;
  double filterUpper = 0.0;
  std::int64_t lowerIndex = 0;  // first sample at or above filterLower, else the sample count
  std::int64_t upperIndex = 0;  // last sample at or below filterUpper, else -1
  bool empty() const { return upperIndex < lowerIndex; }
};

// The bounds (given, or the smallest and largest abscissa) and the samples of an ascending
// abscissa they select. A bound beyond one end of the data selects up to that end; a range that
// holds no sample (beyond the data, between two samples, or with a bound that is not a number)
// selects none.
WindowChoice chooseWindow(const std::vector<double>& sortedTime, std::optional<double> lower,
                          std::optional<double> upper);

// The envelope routine transforms the whole series at once: one value that is no finite number
// would spread over every row. The values read are finite numbers, but the detrending can make
// one overflow (values near the largest double, less a fit of the other sign). Answers the
// message that refuses such a detrended series, or nothing.
std::optional<std::string> detrendedValuesErrorMessage(const std::vector<double>& data);

// A table value that is no finite number although every sample was finite means that an
// intermediate result overflowed (samples near the largest double). Answers the message that
// refuses the result, or nothing.
std::optional<std::string> resultOverflowMessage(const TableColumns& columns);

// "[a, b, c]" in the plain printing of doubles.
using startup::coefficientsText;

// The envelope routine's error as the line after "could not do analysis, Taner threw error: ".
std::string errorText(const zolvec::ZolvecError& error);

// ---- the steps ----

// The samples inside the abscissa window of the sorted series; a window of no sample stops.
startup::Outcome<Series> windowed(const Settings& settings, Series sorted);

// The samples of the window refused where an ordinate is no finite number (one outside the window
// is not looked at), and the warnings of an abscissa whose steps are not the spacing deltaT that
// the analysis assumes (startup::abscissaStepWarnings) logged, whatever the verbosity. `url`
// names the file in the messages.
startup::Outcome<> checked(const Series& series, std::string_view url, double deltaT);

// The detrending, when an order is given, and the checks that the envelope routine can take the
// series: at least two samples, every detrended value a finite number.
startup::Outcome<> detrended(const Settings& settings, Series& series);

// The envelope routine on the series, and again on the envelope with the second band when both
// of its limits are given.
startup::Outcome<zolvec::KestrinResult> envelopePasses(const Settings& settings,
                                                       const std::vector<double>& data, double deltaT);

// The per-sample table of the series and the routine's result, unless a value of it overflowed.
startup::Outcome<> resultTable(const Series& series, const zolvec::KestrinResult& result, bool colorOn,
                               const startup::TextFunction& out);

}  // namespace kestrin
