#include "kestrin/Steps.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "Auxiliary/Log.hpp"
#include "Platform/MemoryPolicy.hpp"
#include "Platform/Precondition.hpp"
#include "Zolvec/Ext/Fitting.hpp"
#include "Zolvec/Statistics.hpp"
#include "kestrin/Auxiliary/Utilities.hpp"

namespace kestrin {

using auxiliary::logMessageType;
using auxiliary::OrvaneLog;
using startup::Outcome;
using startup::Stop;

namespace {

const char* const kTooFewPointsLine = "Analysis needs at least 2 points. Exiting.\n";
const char* const kRoutineFailedPrefix = "could not do analysis, Taner threw error: ";

}  // namespace

Series sortedByAbscissa(std::vector<double> time, std::vector<double> data) {
  ZV_PRECONDITION(time.size() == data.size());
  // A plain "<" on abscissas is no strict weak order once a NaN is present (it is neither before
  // nor after anything), and the sort may then run outside the array. NaN goes last instead.
  auto before = [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
  // Most series come in ascending order already: they are handed on as they are, without the
  // pairs (pairs of equal abscissas may come out in any order, so keeping theirs is one of them).
  if (std::is_sorted(time.begin(), time.end(), before)) return Series{std::move(time), std::move(data), {}};
  // The abscissas are sorted with the index of their sample, which then fetches the ordinates and
  // is kept for the messages that name a sample's line.
  std::vector<std::pair<double, std::size_t>> record;
  record.reserve(time.size());
  for (std::size_t i = 0; i < time.size(); ++i) record.emplace_back(time[i], i);
  time = {};
  std::sort(record.begin(), record.end(),
            [&before](const auto& a, const auto& b) { return before(a.first, b.first); });
  std::vector<double> sortedData(data.size());
  for (std::size_t i = 0; i < record.size(); ++i) sortedData[i] = data[record[i].second];
  data = {};
  auto [sortedTime, order] = unzip(record);
  return Series{std::move(sortedTime), std::move(sortedData), std::move(order)};
}

WindowChoice chooseWindow(const std::vector<double>& sortedTime, std::optional<double> lower,
                          std::optional<double> upper) {
  WindowChoice w;
  w.filterLower = lower ? *lower : zolvec::min(sortedTime);
  w.filterUpper = upper ? *upper : zolvec::max(sortedTime);
  const auto n = static_cast<std::int64_t>(sortedTime.size());
  // A bound that no sample meets (the range lies wholly beyond one end of the data, or the bound
  // is not a number) leaves its index past that end, and the window empty: the samples at the
  // other end are not in the range asked for.
  w.lowerIndex = n;
  for (std::int64_t i = 0; i < n; ++i) {
    if (sortedTime[static_cast<std::size_t>(i)] >= w.filterLower) {
      w.lowerIndex = i;
      break;
    }
  }
  w.upperIndex = -1;
  for (std::int64_t i = n - 1; i >= 0; --i) {
    if (sortedTime[static_cast<std::size_t>(i)] <= w.filterUpper) {
      w.upperIndex = i;
      break;
    }
  }
  return w;
}

std::optional<std::string> detrendedValuesErrorMessage(const std::vector<double>& data) {
  for (const double v : data) {
    if (!std::isfinite(v)) {
      return std::string(
          "ERROR: the ordinate values are too large for the detrending: a detrended value overflows. "
          "Aborting");
    }
  }
  return std::nullopt;
}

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

std::string errorText(const zolvec::ZolvecError& error) {
  return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" + error.description +
         "\"";
}

Outcome<Series> windowed(const Settings& s, Series sorted) {
  const WindowChoice w = chooseWindow(sorted.time, s.filterAbscissaLower, s.filterAbscissaUpper);
  OrvaneLog(startup::windowLogLine(w.filterLower, w.filterUpper, w.lowerIndex, w.upperIndex),
            logMessageType::info, s.verbosity);
  if (w.empty()) return Stop::printed(kTooFewPointsLine);
  const auto from = static_cast<std::ptrdiff_t>(w.lowerIndex);
  const auto to = static_cast<std::ptrdiff_t>(w.upperIndex) + 1;
  // A window over the whole series (the usual case) takes the arrays over instead of copying them.
  if (from == 0 && to == static_cast<std::ptrdiff_t>(sorted.time.size())) return sorted;
  return Series{std::vector<double>(sorted.time.begin() + from, sorted.time.begin() + to),
                std::vector<double>(sorted.data.begin() + from, sorted.data.begin() + to),
                std::move(sorted.order), sorted.first + static_cast<std::size_t>(from)};
}

Outcome<> checked(const Series& series, std::string_view url, double deltaT) {
  if (auto bad = startup::ordinateValuesErrorMessage(series.data, {}, series.lines(), url)) {
    return Stop::error(std::move(*bad));
  }
  for (const std::string& warning : startup::abscissaStepWarnings(series.time, deltaT, series.lines(), url)) {
    OrvaneLog(warning, logMessageType::error, 0);
  }
  return {};
}

Outcome<> detrended(const Settings& s, Series& series) {
  std::vector<double>& data = series.data;
  // A window too short for the fit ends in the too-few-points stop when it holds fewer than two
  // samples anyway; otherwise a fit that cannot be made is an input error.
  if (s.detrendOrder) {
    const std::int64_t order = *s.detrendOrder;
    const zolvec::FitRefusal refusal =
        zolvec::indexFitRefusal(static_cast<std::ptrdiff_t>(data.size()), order);
    std::optional<zolvec::Detrended> fit;
    if (refusal == zolvec::FitRefusal::none) fit = zolvec::detrend(std::span<const double>(data), order);
    if (!fit) {
      if (data.size() < 2) return Stop::printed(kTooFewPointsLine);
      const auto why = refusal == zolvec::FitRefusal::tooFewPoints ? startup::FitFailure::tooFewPoints
                       : refusal == zolvec::FitRefusal::powersOverflow
                           ? startup::FitFailure::powersOverflow
                           : startup::FitFailure::noFiniteSolution;
      return Stop::error(startup::polynomialFitErrorMessage(order, data.size(), why));
    }
    OrvaneLog("Detrending coefficients order (high to low) " + std::to_string(order) + " : " +
                  startup::coefficientsText(fit->coefficients),
              logMessageType::info, s.verbosity);
    data = std::move(fit->detrended);
  }
  if (data.size() < 2) return Stop::printed(kTooFewPointsLine);
  if (s.detrendOrder) {
    if (auto bad = detrendedValuesErrorMessage(data)) return Stop::error(std::move(*bad));
  }
  return {};
}

Outcome<zolvec::KestrinResult> envelopePasses(const Settings& s, const std::vector<double>& data,
                                              double deltaT) {
  zolvec::KestrinOutcome outcome =
      zolvec::kestrin(data, deltaT, s.lowerFreqLimit, s.upperFreqLimit, s.rollover, true, false);
  if (const auto* err = std::get_if<zolvec::ZolvecError>(&outcome)) {
    return Stop::printed(kRoutineFailedPrefix + errorText(*err) + "\n");
  }
  if (s.lowerFreqLimit2 && s.upperFreqLimit2) {
    OrvaneLog("performing second filter on output of first.", logMessageType::info, s.verbosity);
    const std::vector<double> envelope = std::move(std::get<zolvec::KestrinResult>(outcome).hilbAmp);
    // The first pass's other arrays are not needed any more: they go, and their memory back to
    // the system, before the second pass's come.
    outcome = zolvec::KestrinResult{};
    platform::releaseFreedMemory();
    outcome =
        zolvec::kestrin(envelope, deltaT, *s.lowerFreqLimit2, *s.upperFreqLimit2, s.rollover, true, false);
    if (const auto* err = std::get_if<zolvec::ZolvecError>(&outcome)) {
      return Stop::printed(kRoutineFailedPrefix + errorText(*err) + "\n");
    }
  }
  return std::move(std::get<zolvec::KestrinResult>(outcome));
}

Outcome<> resultTable(const Series& series, const zolvec::KestrinResult& r, bool colorOn,
                      const startup::TextFunction& out) {
  const TableColumns columns{series.time, series.data, r.filteredData, r.hilbAmp,
                             r.instPhase, r.instFreq,  r.unwrapped};
  if (auto bad = resultOverflowMessage(columns)) return Stop::error(std::move(*bad));
  writeTable(columns, colorOn, out);
  return {};
}

}  // namespace kestrin
