/*
 * Runs kestrin from a list of arguments. It parses the options, answers help, version, licence and
 * reference requests, turns the options into checked settings, and reads the series. It then
 * checks the abscissas and the step, sorts by abscissa, cuts the abscissa window, optionally
 * detrends, runs the envelope routine once or twice, rejects overflowing results and writes the
 * table. Each failing step logs or prints its message and returns kStatusInputError at once, so
 * the order of the checks decides which error the user sees. The setting and window helpers are
 * public so they can also be run on their own.
 */
#include "kestrin/Driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "Auxiliary/CheckedOutput.hpp"
#include "Auxiliary/DriverSupport.hpp"
#include "Auxiliary/Log.hpp"
#include "Auxiliary/UsageColoring.hpp"
#include "Flagwork/CommandLine.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/MemoryPolicy.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/TerminalStyle.hpp"
#include "SeriesInput/MessageText.hpp"
#include "Zolvec/Ext/Fitting.hpp"
#include "Zolvec/Statistics.hpp"
#include "kestrin/Auxiliary/Utilities.hpp"
#include "kestrin/Auxiliary/licenses.hpp"

namespace kestrinapp {

using auxiliary::both;
using auxiliary::kStatusInputError;
using auxiliary::logMessageType;
using auxiliary::longOnly;
using auxiliary::OrvaneLog;
using platform::plainNumberText;

// Used by StartUp both for help and after a parse error; the short form appears after a wrong
// count of file names.
const char* const kLongUsageText =
    "Usage: kestrin [options] file\nfile format: tab separated columns, data must be equidistantly spaced. "
    "Instead of file can specify '-' for stdin.";
const char* const kShortUsageText =
    "Usage: kestrin [options] file\nfile format: tab separated columns, data must be equidistantly spaced.";

namespace {

// Written to the output function, not logged, wherever the series is too short.
const char* const kTooFewPointsLine = "Analysis needs at least 2 points. Exiting.\n";
const char* const kRoutineFailedPrefix = "could not do analysis, Taner threw error: ";

// Refuses a band with an infinite or NaN limit, or with its upper limit below the lower. Equal
// limits pass. Example: 0.3 to 0.1 is refused, 0.1 to 0.1 is kept.
std::optional<std::string> bandErrorMessage(const char* which, double lower, double upper) {
  // A band that is not a band gives no filter at all: the routine would print not-a-number values.
  if (!std::isfinite(lower) || !std::isfinite(upper) || upper < lower) {
    return std::string("ERROR: the ") + which + " frequency band from " + plainNumberText(lower) + " to " +
           plainNumberText(upper) +
           " cannot be used: both limits must be finite numbers and the upper one must not lie below the "
           "lower one. Aborting";
  }
  return std::nullopt;
}

// The envelope routine shapes its filter with the logarithm of this; where it is not above 0 (or is
// not a number) every filter value becomes NaN, and the table would be NaN throughout.
std::optional<std::string> rolloverErrorMessage(double rollover) {
  constexpr double kLn10 = 2.302585092994046;
  constexpr double kTenLn2 = 6.931471805599455;
  // The test is written negated so that NaN, which fails every comparison, is refused too.
  // Example: rollover -4 gives -4·2.3026/6.9315+1 ≈ -0.33, which is refused; the bound in the
  // message is -kTenLn2/kLn10 ≈ -3.01.
  if (!((rollover * kLn10) / kTenLn2 + 1.0 > 0.0)) {
    return "ERROR: the rollOver " + plainNumberText(rollover) +
           " cannot be used: the filter's steepness is defined only for values above " +
           plainNumberText(-kTenLn2 / kLn10) + ". Aborting";
  }
  return std::nullopt;
}

}  // namespace

// Each option gets a short and a long flag, or a long flag only; settingsFromOptions fills in any
// value that is not given.
KestrinOptions::KestrinOptions()
    : help_option(both<flagwork::BoolOption>("h", "help", "Displays help message.")),
      lowerFreqLimit_option(both<flagwork::DoubleOption>("l", "lowerFreqLimit",
                                                         "Lower frequency for taner bandpass. Default: 0.0")),
      upperFreqLimit_option(both<flagwork::DoubleOption>(
          "u", "upperFreqLimit", "Upper frequency for taner bandpass. Default: 0.5 (NYQUIST if deltaT = 1)")),
      lowerFreqLimit_option2(both<flagwork::DoubleOption>(
          "l2", "lowerFreqLimit2", "Lower frequency for second taner bandpass. Default: 0.0")),
      upperFreqLimit_option2(both<flagwork::DoubleOption>(
          "u2", "upperFreqLimit2",
          "Upper frequency for second taner bandpass. Default: 0.5 (NYQUIST if deltaT = 1)")),
      rollover_option(
          both<flagwork::DoubleOption>("r", "rollOver", "rollOver. Default: 1e12 roll-off/octave")),
      detrending_option(both<flagwork::IntOption>("d", "detrendingOrder",
                                                  "Order for polynomial detrending. 0 removes DC only. >0 "
                                                  "removes a polynomial fit. Default: not set")),
      filterAbscissaLower(both<flagwork::DoubleOption>(
          "s", "filterAbscissaLower",
          "filter on Abscissa (x-axis) data greater or equal than value specified.")),
      filterAbscissaUpper(both<flagwork::DoubleOption>(
          "e", "filterAbscissaUpper",
          "filter on Abscissa (x-axis) data lesser or equal than value specified.")),
      columnSeparator_option(both<flagwork::StringOption>(
          "z", "columnSeparator",
          "Use this as columns separtor for input file instead of default tab \\t. Default: \\t")),
      skipHeaderLines_option(both<flagwork::IntOption>(
          "k", "skipHeaderLines", "Specify number of (header)lines to be skipped. Default: 0")),
      abscissa_option(both<flagwork::IntOption>(
          "a", "abscissaColumn", "Specify column number for abscissa (time or depth). Default: 1")),
      ordinate_option(both<flagwork::IntOption>("o", "ordinateColumn",
                                                "Specify column number for ordinate (data). Default: 2")),
      deltat_option(both<flagwork::DoubleOption>("t", "deltat",
                                                 "Specify time/depth offset between data. Default: 1.0")),
      t0_option(
          both<flagwork::DoubleOption>("O", "timeOrigin", "Specify time/depth origin. Default: first time")),
      ems_option(longOnly<flagwork::BoolOption>(
          "time_scaling", "Specify if time column is in negative days, and convert to kyr. Default: false")),
      decimate_option(both<flagwork::IntOption>(
          "n", "decimate", "Specify decimation of input data. Default: 1 (take every value)")),
      version_option(
          longOnly<flagwork::BoolOption>("version", "Shows current version and build of this software")),
      verbosity(both<flagwork::CounterOption>(
          "v", "verbose", "Print verbose messages. Specify multiple times to increase verbosity.")),
      display_references(
          longOnly<flagwork::BoolOption>("references", "Shows references to papers and sources.")),
      display_licenses(longOnly<flagwork::BoolOption>(
          "licenses", "Shows licenses of code components used in this software.")) {}

// This order is the order in which cli.addOptions receives the options.
std::vector<std::shared_ptr<flagwork::Option>> KestrinOptions::all() const {
  return {help_option,
          lowerFreqLimit_option,
          upperFreqLimit_option,
          lowerFreqLimit_option2,
          upperFreqLimit_option2,
          rollover_option,
          detrending_option,
          filterAbscissaLower,
          filterAbscissaUpper,
          columnSeparator_option,
          skipHeaderLines_option,
          abscissa_option,
          ordinate_option,
          deltat_option,
          t0_option,
          ems_option,
          decimate_option,
          version_option,
          verbosity,
          display_references,
          display_licenses};
}

std::string bannerText(const std::string& version, const std::string& build, bool colorOn) {
  return auxiliary::bannerText("# Welcome to kestrin Analysis", version, build, kMakersNotice, colorOn);
}

std::string versionLine(const std::string& version, const std::string& build, bool colorOn) {
  return auxiliary::versionLine("kestrin", version, build, kMakersNotice, colorOn);
}

// An absent option takes its k-constant default. The second band, the detrending order, the
// abscissa bounds and the time scaling stay as given, so an absent one means that step is skipped.
Settings settingsFromOptions(const KestrinOptions& o) {
  Settings s;
  s.lowerFreqLimit = o.lowerFreqLimit_option->value().value_or(klowerFreqLimit);
  s.upperFreqLimit = o.upperFreqLimit_option->value().value_or(kupperFreqLimit);
  // The second band is used only when both of its limits are given.
  s.lowerFreqLimit2 = o.lowerFreqLimit_option2->value();
  s.upperFreqLimit2 = o.upperFreqLimit_option2->value();
  s.rollover = o.rollover_option->value().value_or(krollOver);
  s.detrendOrder = o.detrending_option->value();
  s.decimate = o.decimate_option->value().value_or(kDecimate);
  s.columnSeparator = o.columnSeparator_option->value().value_or(kcolumnSeparator);
  s.skipHeaderLines = o.skipHeaderLines_option->value().value_or(kskipHeaderLines);
  s.abscissaColumnNumber = o.abscissa_option->value().value_or(kabscissaColumn);
  s.ordinateColumnNumber = o.ordinate_option->value().value_or(kordinateColumn);
  s.deltaT = o.deltat_option->value().value_or(kdeltaT);
  s.timeScaling = o.ems_option->value();
  s.filterAbscissaLower = o.filterAbscissaLower->value();
  s.filterAbscissaUpper = o.filterAbscissaUpper->value();
  s.verbosity = o.verbosity->value();
  return s;
}

// Compares the raw one-based numbers before any range check. runKestrin calls it before counting
// the file names, so a clash is the first error reported.
std::optional<std::string> columnClashMessage(const Settings& s) {
  if (s.abscissaColumnNumber == s.ordinateColumnNumber) {
    return "ERROR: Specified abscissa(" + std::to_string(s.abscissaColumnNumber) + ", ordinate(" +
           std::to_string(s.ordinateColumnNumber) + " columns cannot be the same ";
  }
  return std::nullopt;
}

// Runs the checks in a fixed order and returns the first failure: the two column numbers, the
// detrending order, the first band, the rollover, and then the second band, but only when both of
// its limits are set.
std::optional<std::string> settingsErrorMessage(const Settings& s) {
  const std::pair<const char*, std::int64_t> columns[] = {{"abscissa", s.abscissaColumnNumber},
                                                          {"ordinate", s.ordinateColumnNumber}};
  for (const auto& [name, number] : columns) {
    if (auto bad = auxiliary::columnNumberErrorMessage(name, number)) return bad;
  }
  if (auto bad = auxiliary::detrendOrderErrorMessage(s.detrendOrder)) return bad;
  if (auto bad = bandErrorMessage("first", s.lowerFreqLimit, s.upperFreqLimit)) return bad;
  if (auto bad = rolloverErrorMessage(s.rollover)) return bad;
  if (s.lowerFreqLimit2 && s.upperFreqLimit2) {
    if (auto bad = bandErrorMessage("second", *s.lowerFreqLimit2, *s.upperFreqLimit2)) return bad;
  }
  return std::nullopt;
}

// Builds the reader settings for kestrin: one-based columns become zero-based indices (column 1
// becomes index 0), input is never complex, messages quote fields, and a zero abscissa counts as
// positive.
seriesinput::InputSettings inputSettings(const Settings& s) {
  seriesinput::InputSettings in;
  in.skipHeaderLines = s.skipHeaderLines;
  in.decimate = s.decimate;
  in.deltaT = s.deltaT;
  in.columnSeparator = s.columnSeparator;
  // settingsErrorMessage() has refused the one number whose index cannot be formed.
  in.abscissaColumn = s.abscissaColumnNumber - 1;
  in.ordinateColumn = s.ordinateColumnNumber - 1;
  in.complex = false;
  in.originalLine = seriesinput::OriginalLineForm::quotedFields;
  in.negativeDaysToKiloyears = s.timeScaling;
  in.zeroAbscissaAsPositive = true;
  return in;
}

// Requires arrays of equal length. An already sorted series is moved through without copying.
// Otherwise the values are sorted as (time, datum) pairs with NaN abscissas last. Example: times
// {3, NaN, 1} become {1, 3, NaN}, and each datum moves with its time.
Series sortedByAbscissa(std::vector<double> time, std::vector<double> data) {
  ZV_PRECONDITION(time.size() == data.size());
  // A plain "<" on abscissas is no strict weak order once a NaN is present (it is neither before
  // nor after anything), and the sort may then run outside the array. NaN goes last instead.
  auto before = [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
  // Most series come in ascending order already: they are handed on as they are, without the
  // pairs (pairs of equal abscissas may come out in any order, so keeping theirs is one of them).
  if (std::is_sorted(time.begin(), time.end(), before)) return Series{std::move(time), std::move(data)};
  std::vector<std::pair<double, double>> record;
  record.reserve(time.size());
  for (std::size_t i = 0; i < time.size(); ++i) record.emplace_back(time[i], data[i]);
  // The input arrays are emptied once the pairs hold their values, so only one copy exists during
  // the sort.
  time = {};
  data = {};
  // std::sort is not stable, so samples with equal abscissas may change their order.
  std::sort(record.begin(), record.end(),
            [&before](const auto& a, const auto& b) { return before(a.first, b.first); });
  auto [sortedtime, sorteddata] = unzip(record);
  return Series{std::move(sortedtime), std::move(sorteddata)};
}

// A bound that is not given defaults to the series minimum or maximum. lowerIndex is the first
// index whose time is at or above the lower bound; upperIndex is the last index whose time is at
// or below the upper bound. Example: times {1,2,3,4} with bounds 2.5 and 3.5 give indices 2 and 2.
// Bounds 3 and 2 give 2 and 1, which is why callers test w.empty() before using the indices.
WindowChoice chooseWindow(const std::vector<double>& sortedTime, std::optional<double> lower,
                          std::optional<double> upper) {
  WindowChoice w;
  w.filterLower = lower ? *lower : zolvec::min(sortedTime);
  w.filterUpper = upper ? *upper : zolvec::max(sortedTime);
  const auto n = static_cast<std::int64_t>(sortedTime.size());
  w.lowerIndex = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (sortedTime[static_cast<std::size_t>(i)] >= w.filterLower) {
      w.lowerIndex = i;
      break;
    }
  }
  w.upperIndex = n - 1;
  for (std::int64_t i = n - 1; i >= 0; --i) {
    if (sortedTime[static_cast<std::size_t>(i)] <= w.filterUpper) {
      w.upperIndex = i;
      break;
    }
  }
  return w;
}

// Names the first non-finite ordinate together with its index.
std::optional<std::string> seriesValuesErrorMessage(const std::vector<double>& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (!std::isfinite(data[i])) return auxiliary::nonFiniteValueMessage("ordinate", data[i], i);
  }
  return std::nullopt;
}

// Reads each of the five result columns for time.size() entries, so every column must be at least
// that long. Any non-finite entry counts as an overflow.
std::optional<std::string> resultOverflowMessage(const TableColumns& c) {
  for (const std::span<const double> column : {c.filt, c.amp, c.instPhase, c.instFreq, c.unwrapped}) {
    for (std::size_t i = 0; i < c.time.size(); ++i) {
      if (!std::isfinite(column[i])) {
        return std::string(
            "ERROR: the ordinate values are too large for the envelope analysis: an intermediate result "
            "overflows. Aborting");
      }
    }
  }
  return std::nullopt;
}

// Example: domain X, code 3 and description bad give: Error Domain=X Code=3 "bad".
std::string errorText(const zolvec::ZolvecError& error) {
  return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" + error.description +
         "\"";
}

// Returns 0 after writing the table. Every failure returns kStatusInputError, and the status from
// answerCommandLine is returned as it is.
int runKestrin(const std::vector<std::string>& arguments, const OutputFunction& out) {
  const std::string version = platform::mainBundleString("CFBundleShortVersionString");
  const std::string version2 = platform::mainBundleString("CFBundleVersion");
  // Logged before parsing, at verbosity 0, because the -v count is not known yet.
  OrvaneLog(bannerText(version, version2, platform::colorOutputEnabled()), logMessageType::standard, 0);

  flagwork::CommandLine cli(arguments);
  auxiliary::installUsageColoring(cli);
  KestrinOptions o;
  cli.addOptions(o.all());
  const bool colorOn = platform::colorOutputEnabled();
  const auxiliary::StartUp startUp{kLongUsageText, kLongUsageText, versionLine(version, version2, colorOn),
                                   "kestrin Licenses:", licenses, "kestrin Notes and References:", references,
                                   o.help_option, o.version_option, o.display_licenses, o.display_references};
  // A status means the command line has already been answered (a parse error, help, version,
  // licences or references); nullopt means the analysis should run.
  if (const auto status = auxiliary::answerCommandLine(cli, startUp, colorOn, out)) return *status;
  // The arguments the parser left over are taken as the file names.
  const std::vector<std::string> fileNames = cli.unparsedArguments();

  const Settings s = settingsFromOptions(o);
  const auto v = s.verbosity;
  if (auto clash = columnClashMessage(s)) {
    OrvaneLog(*clash, logMessageType::error, v);
    return kStatusInputError;
  }
  // Exactly one name is allowed; per the usage text, '-' reads standard input.
  if (fileNames.size() != 1) {
    OrvaneLog("Please provide exactly one file name argument", logMessageType::error, v);
    cli.printCustomUsage(kShortUsageText);
    return kStatusInputError;
  }
  if (auto bad = settingsErrorMessage(s)) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }

  // Input.
  seriesinput::SeriesReadResult read = seriesinput::readSeries(fileNames[0], inputSettings(s));
  // The reader's notes are logged before its error, so they appear even when reading fails.
  for (const std::string& note : read.infoMessages) OrvaneLog(note, logMessageType::info, v);
  if (read.error) {
    OrvaneLog(*read.error, logMessageType::error, v);
    return kStatusInputError;
  }
  if (auto bad = auxiliary::abscissaValuesErrorMessage(read.time, seriesinput::fileURLText(fileNames[0]))) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }
  // The step is taken from the read result, not from s.deltaT, and that is the value checked and
  // used.
  const double deltaT = read.deltaT;
  if (auto bad = deltaTErrorMessage(deltaT)) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }

  // Sort, then the abscissa window.
  Series sorted = sortedByAbscissa(std::move(read.time), std::move(read.data));
  // Releases whatever is left in `read` once time and data have been moved out.
  read = {};
  const WindowChoice w = chooseWindow(sorted.time, s.filterAbscissaLower, s.filterAbscissaUpper);
  OrvaneLog(auxiliary::windowLogLine(w.filterLower, w.filterUpper, w.lowerIndex, w.upperIndex),
            logMessageType::info, v);
  // An empty window stops with the too-few-points line.
  if (w.empty()) {
    out(kTooFewPointsLine);
    return kStatusInputError;
  }
  // `to` is one past the last sample. Example: window indices 2..5 give from 2 and to 6, which is
  // four samples.
  const auto from = static_cast<std::ptrdiff_t>(w.lowerIndex);
  const auto to = static_cast<std::ptrdiff_t>(w.upperIndex) + 1;
  // A window over the whole series (the usual case) takes the arrays over instead of copying them.
  const bool whole = from == 0 && to == static_cast<std::ptrdiff_t>(sorted.time.size());
  const std::vector<double> time =
      whole ? std::move(sorted.time)
            : std::vector<double>(sorted.time.begin() + from, sorted.time.begin() + to);
  std::vector<double> data = whole
                                 ? std::move(sorted.data)
                                 : std::vector<double>(sorted.data.begin() + from, sorted.data.begin() + to);
  // Frees the sorted arrays; after a move they are already empty.
  sorted = {};

  // Detrending. A window too short for the fit ends in the too-few-points stop when it holds
  // fewer than two samples anyway; otherwise a fit that cannot be made is an input error.
  if (s.detrendOrder) {
    // indexFitRefusal decides before fitting whether a fit can be made; detrend can still give no
    // result, and that case counts as noFiniteSolution.
    const std::int64_t order = *s.detrendOrder;
    const zolvec::FitRefusal refusal =
        zolvec::indexFitRefusal(static_cast<std::ptrdiff_t>(data.size()), order);
    std::optional<zolvec::Detrended> fit;
    if (refusal == zolvec::FitRefusal::none) fit = zolvec::detrend(std::span<const double>(data), order);
    if (!fit) {
      // A window of fewer than two samples stops the same way as it would without detrending.
      if (data.size() < 2) {
        out(kTooFewPointsLine);
        return kStatusInputError;
      }
      const auto why = refusal == zolvec::FitRefusal::tooFewPoints ? auxiliary::FitFailure::tooFewPoints
                       : refusal == zolvec::FitRefusal::powersOverflow
                           ? auxiliary::FitFailure::powersOverflow
                           : auxiliary::FitFailure::noFiniteSolution;
      OrvaneLog(auxiliary::polynomialFitErrorMessage(order, data.size(), why), logMessageType::error, v);
      return kStatusInputError;
    }
    OrvaneLog("Detrending coefficients order (high to low) " + std::to_string(order) + " : " +
                  coefficientsText(fit->coefficients),
              logMessageType::info, v);
    // The detrended values replace the data; the time column stays as it was.
    data = std::move(fit->detrended);
  }
  // Example: a one-sample window without detrending stops here.
  if (data.size() < 2) {
    out(kTooFewPointsLine);
    return kStatusInputError;
  }
  // Non-finite ordinates are refused before they reach the envelope routine.
  if (auto bad = seriesValuesErrorMessage(data)) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }

  // Envelope passes.
  zolvec::KestrinOutcome outcome =
      zolvec::kestrin(data, deltaT, s.lowerFreqLimit, s.upperFreqLimit, s.rollover, true, false);
  // The routine returns either a result or an error; the error is printed to the output with its
  // prefix.
  if (const auto* err = std::get_if<zolvec::ZolvecError>(&outcome)) {
    out(kRoutineFailedPrefix + errorText(*err) + "\n");
    return kStatusInputError;
  }
  // The second pass filters the first pass's envelope with the second band, using the same step
  // and rollover.
  if (s.lowerFreqLimit2 && s.upperFreqLimit2) {
    OrvaneLog("performing second filter on output of first.", logMessageType::info, v);
    // The envelope is moved out before `outcome` is reset, because resetting it would drop the
    // array.
    const std::vector<double> envelope = std::move(std::get<zolvec::KestrinResult>(outcome).hilbAmp);
    // The first pass's other arrays are not needed any more: they go, and their memory back to
    // the system, before the second pass's come.
    outcome = zolvec::KestrinResult{};
    platform::releaseFreedMemory();
    outcome =
        zolvec::kestrin(envelope, deltaT, *s.lowerFreqLimit2, *s.upperFreqLimit2, s.rollover, true, false);
    if (const auto* err = std::get_if<zolvec::ZolvecError>(&outcome)) {
      out(kRoutineFailedPrefix + errorText(*err) + "\n");
      return kStatusInputError;
    }
  }
  // Each error was returned above, so `outcome` now holds the result of the last pass.
  const auto& r = std::get<zolvec::KestrinResult>(outcome);
  // Time and data are the windowed and possibly detrended series; the other columns come from the
  // last pass.
  const TableColumns columns{time, data, r.filteredData, r.hilbAmp, r.instPhase, r.instFreq, r.unwrapped};
  // Checked before anything is written, so an overflow gives no partial table.
  if (auto bad = resultOverflowMessage(columns)) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }
  writeTable(columns, colorOn, out);
  return 0;
}

// Turns argv into strings, sends every output text to stdout, and finishes stdout before returning
// the run's status.
int runKestrin(int argc, const char* const* argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  const int status =
      runKestrin(arguments, [](std::string_view text) { auxiliary::writeOutput(stdout, text); });
  auxiliary::finishOutput(stdout);
  return status;
}

}  // namespace kestrinapp
