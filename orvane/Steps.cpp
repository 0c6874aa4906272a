#include "orvane/Steps.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>
#include <string_view>
#include <utility>

#include "Auxiliary/Log.hpp"
#include "Platform/Dft.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/OrderedPipeline.hpp"
#include "Platform/Parallel.hpp"
#include "SeriesInput/MessageText.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "Zolvec/Ext/Fitting.hpp"
#include "Zolvec/Statistics.hpp"
#include "orvane/CollectionChunk.hpp"
#include "orvane/Output.hpp"
#include "orvane/naff_math.hpp"

namespace orvane {

using auxiliary::logMessageType;
using auxiliary::OrvaneLog;
using startup::Outcome;
using startup::Stop;

namespace {

// detrend() of the library, with the reason why a fit cannot be made in words; `part` names the
// series in that message ("" for the ordinate of the whole set).
Outcome<zolvec::Detrended> fitted(std::span<const double> y, std::int64_t degree, std::string_view part) {
  const auto points = static_cast<std::ptrdiff_t>(y.size());
  const zolvec::FitRefusal refusal = zolvec::indexFitRefusal(points, degree);
  if (refusal != zolvec::FitRefusal::none) {
    const auto why = refusal == zolvec::FitRefusal::tooFewPoints ? startup::FitFailure::tooFewPoints
                                                                 : startup::FitFailure::powersOverflow;
    return Stop::error(startup::polynomialFitErrorMessage(degree, y.size(), why, part));
  }
  auto fit = zolvec::detrend(y, degree);
  if (!fit) {
    return Stop::error(
        startup::polynomialFitErrorMessage(degree, y.size(), startup::FitFailure::noFiniteSolution, part));
  }
  return std::move(*fit);
}

// Whether to fit a polynomial to `fitPoints` samples of a series of `seriesPoints`. A series of
// one sample is never analysed (nothing is printed for it): it is still fitted, and the fit
// logged, where a fit can be made, but a fit it cannot take ends nothing.
bool fitWanted(std::size_t seriesPoints, std::size_t fitPoints, std::int64_t degree) {
  return seriesPoints > 1 || zolvec::canFitPolynomial(static_cast<std::ptrdiff_t>(fitPoints), degree);
}

// The four searches of the window over an abscissa read in the given index order.
template <class At>
WindowChoice searchWindow(std::size_t n, At at, double lower, double upper) {
  WindowChoice w;
  w.filterLower = lower;
  w.filterUpper = upper;
  std::optional<std::size_t> start1, start2, end1, end2;
  for (std::size_t i = 0; i < n && !start1; ++i)
    if (at(i) >= lower) start1 = i;
  for (std::size_t i = n; i-- > 0 && !start2;)
    if (at(i) <= lower) start2 = i;
  for (std::size_t i = n; i-- > 0 && !end1;)
    if (at(i) <= upper) end1 = i;
  for (std::size_t i = 0; i < n && !end2; ++i)
    if (at(i) >= upper) end2 = i;
  // No sample at or above the lower bound, or none at or below the upper one: the range lies
  // wholly beyond one end of the data, or a bound is not a number.
  if (!start1 || !end1) return w;
  std::pair<std::size_t, std::size_t> pair(*start1, *end1);
  // A lower bound below every abscissa or an upper bound above every abscissa asks for the
  // samples from the first one, or up to the last one: the first pair holds them. Otherwise the
  // first pair is taken when its samples lie inside the range, and the two samples around the
  // range when none does.
  if (start2 && end2) {
    const double d = std::fabs(lower - upper);
    const double s = std::fabs(at(*end1) - at(*start1));
    if (!(d >= s)) pair = std::pair(*start2, *end2);
  }
  w.lowerIndex = std::min(pair.first, pair.second);
  w.upperIndex = std::max(pair.first, pair.second);
  return w;
}

bool isDecreasing(const std::vector<double>& t) {
  if (t.size() < 2) return false;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (!(t[i] <= t[i - 1])) return false;
  return t.front() > t.back();
}

}  // namespace

WindowChoice chooseWindow(const std::vector<double>& time, std::optional<double> lower,
                          std::optional<double> upper) {
  const double filterLower = lower ? *lower : zolvec::min(time);
  const double filterUpper = upper ? *upper : zolvec::max(time);
  const std::size_t n = time.size();
  if ((lower || upper) && isDecreasing(time)) {
    // A decreasing abscissa is searched from its end, so that the bounds cut it as they would cut
    // the same samples in increasing order; the indexes are mapped back to the input order.
    WindowChoice w = searchWindow(
        n, [&](std::size_t i) { return time[n - 1 - i]; }, filterLower, filterUpper);
    if (w.lowerIndex && w.upperIndex) {
      const std::size_t lo = n - 1 - *w.upperIndex;
      const std::size_t hi = n - 1 - *w.lowerIndex;
      w.lowerIndex = lo;
      w.upperIndex = hi;
    }
    return w;
  }
  return searchWindow(
      n, [&](std::size_t i) { return time[i]; }, filterLower, filterUpper);
}

void applyWindow(Series& series, std::size_t lowerIndex, std::size_t upperIndex, bool complex) {
  auto cut = [&](std::vector<double>& v) {
    v = std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(lowerIndex),
                            v.begin() + static_cast<std::ptrdiff_t>(upperIndex) + 1);
  };
  cut(series.time);
  cut(series.data);
  if (complex) cut(series.cplxdata);
}

std::optional<std::string> seriesValuesErrorMessage(const Series& series, bool complex) {
  auto check = [](const std::vector<double>& values, const std::string& part) -> std::optional<std::string> {
    // Every value is a finite number (windowedSeries refuses any other with its line first).
    double sumOfSquares = 0.0;
    for (const double v : values) sumOfSquares += v * v;
    // Removing the mean can double a value, and a projection sums n products: 4 n times the sum
    // of squares bounds every square the analysis forms.
    if (!std::isfinite(4.0 * static_cast<double>(values.size()) * sumOfSquares)) {
      return "ERROR: the " + part +
             " values are too large to analyse: the sums of their squares overflow. Aborting";
    }
    return std::nullopt;
  };
  if (auto bad = check(series.data, "ordinate")) return bad;
  if (complex) return check(series.cplxdata, "imaginary ordinate");
  return std::nullopt;
}

ChunkPlan planChunks(std::int64_t total, std::optional<std::int64_t> chunkSize,
                     std::optional<std::int64_t> windowOffset) {
  ChunkPlan plan;
  plan.chunkingSize = total;
  plan.windowOffset = total;
  if (chunkSize && *chunkSize <= total / 2) {
    plan.chunkingSize = *chunkSize;
    plan.windowOffset = windowOffset.value_or(*chunkSize);
  } else if (chunkSize) {
    plan.warning = "WARNING: requested chunk size " + std::to_string(*chunkSize) + " > data.count/2 (" +
                   std::to_string(total / 2) + "); Ignoring and using whole data set";
  }
  return plan;
}

double limitAsTyped(double frequency) {
  if (!(frequency > 0.0)) return frequency;
  // The fewest digits first; the first value within 0.1 % is the one. A value on the bound itself
  // counts as beyond it, whichever side of the decimal fraction the binary frequency lies on:
  // 7.15 is not given for 7.142857142857143 (50 / 7), nor 71.5 for 500 / 7.
  constexpr double kWithin = 1.000999999;
  return platform::fewestDigits(frequency, true, [&](double d) { return d < frequency * kWithin; });
}

std::optional<std::string> searchLimitWarning(const Settings& s, double deltaT, std::size_t samples) {
  // A run that seeks no line, or has a single sample (which is not analysed), searches nothing.
  if (s.maxFrequencies <= 0 || samples <= 1) return std::nullopt;
  if (s.upperFreqLimitGiven) return std::nullopt;
  const double nyquist = 0.5 / deltaT;
  if (!(s.upperFreqLimit < nyquist)) return std::nullopt;
  return "WARNING: upperFreqLimit not set: searching only up to its default " +
         platform::plainNumberText(s.upperFreqLimit) + ", below the Nyquist frequency " +
         platform::plainNumberText(nyquist) + " of the sample spacing " + platform::plainNumberText(deltaT) +
         ". Set -u " + platform::plainNumberText(limitAsTyped(nyquist)) +
         " to search up to the Nyquist frequency";
}

Outcome<Series> windowedSeries(const Settings& s, startup::Input input) {
  const auto v = s.verbosity;
  Series series{std::move(input.time), std::move(input.data), std::move(input.cplxdata)};
  if (series.time.empty()) {
    return Stop::error("ERROR: file " + input.url + " holds no samples to analyse. Aborting");
  }
  const WindowChoice w = chooseWindow(series.time, s.filterAbscissaLower, s.filterAbscissaUpper);
  if (!w.lowerIndex || !w.upperIndex) {
    return Stop::error("ERROR: cannot obtain indices of the abscissa window from " +
                       platform::plainNumberText(w.filterLower) + " to " +
                       platform::plainNumberText(w.filterUpper) + " in file " + input.url + " (" +
                       seriesinput::countText(series.time.size(), "sample", "samples") + "). Aborting");
  }
  OrvaneLog(startup::windowLogLine(w.filterLower, w.filterUpper, static_cast<std::int64_t>(*w.lowerIndex),
                                   static_cast<std::int64_t>(*w.upperIndex)),
            logMessageType::info, v);
  applyWindow(series, *w.lowerIndex, *w.upperIndex, s.complex);
  const startup::SampleLines lines{*w.lowerIndex, {}};
  if (auto bad = startup::ordinateValuesErrorMessage(series.data, series.cplxdata, lines, input.url)) {
    return Stop::error(std::move(*bad));
  }
  if (auto bad = seriesValuesErrorMessage(series, s.complex)) return Stop::error(std::move(*bad));
  for (const std::string& warning :
       startup::abscissaStepWarnings(series.time, input.deltaT, lines, input.url)) {
    OrvaneLog(warning, logMessageType::error, 0);
  }
  // The analysis takes each sample to lie one spacing after the one before. An abscissa that
  // counts down (ages before present, a file written newest first) is turned round here, once and
  // in place, so that the detrending, the chunks and their t0 are those of the same samples in
  // ascending order and every line is amplitude x cos(2 pi f x abscissa + phase) (a complex line
  // keeps the sign of its frequency). Nothing after this names a line of the file. An abscissa
  // that goes both ways keeps the file order (the step warning has said so).
  if (isDecreasing(series.time)) {
    std::reverse(series.time.begin(), series.time.end());
    std::reverse(series.data.begin(), series.data.end());
    if (s.complex) std::reverse(series.cplxdata.begin(), series.cplxdata.end());
  }
  return series;
}

Outcome<> detrendWholeSet(const Settings& s, Series& series) {
  const auto v = s.verbosity;
  if (s.detrendChunks) return {};
  if (!s.detrendOrder) {
    if (s.outputDetrendedGiven) {
      OrvaneLog("Option to output detrended value set, but no detrending requested.", logMessageType::warn,
                v);
    }
    return {};
  }
  if (!fitWanted(series.data.size(), series.data.size(), *s.detrendOrder)) return {};
  const std::string order = std::to_string(*s.detrendOrder);
  auto real = fitted(series.data, *s.detrendOrder, "");
  if (!real.ok()) return real.stop();
  if (!s.complex) {
    series.data = std::move(real->detrended);
    OrvaneLog("Detrending coefficients order (high to low) " + order + " : " +
                  startup::coefficientsText(real->coefficients),
              logMessageType::info, v);
    return {};
  }
  auto imag = fitted(series.cplxdata, *s.detrendOrder, "the imaginary ordinate");
  if (!imag.ok()) return imag.stop();
  series.data = std::move(real->detrended);
  series.cplxdata = std::move(imag->detrended);
  OrvaneLog("Detrending coefficients (REAL) order (high to low) " + order + " : " +
                startup::coefficientsText(real->coefficients),
            logMessageType::info, v);
  OrvaneLog("Detrending coefficients (IMAG) order (high to low) " + order + " : " +
                startup::coefficientsText(imag->coefficients),
            logMessageType::info, v);
  return {};
}

Outcome<ChunkPlan> plannedChunks(const Settings& s, std::int64_t total) {
  ChunkPlan plan = planChunks(total, s.chunkSize, s.windowOffset);
  if (plan.warning) OrvaneLog(*plan.warning, logMessageType::error, 0);
  if (plan.chunkingSize > 0 && plan.chunkingSize < total && plan.windowOffset <= 0) {
    return Stop::error("ERROR: the window offset must be 1 or more when chunking (given " +
                       std::to_string(plan.windowOffset) + "). Aborting");
  }
  return plan;
}

void warnOfSearchLimit(const Settings& s, double deltaT, const ChunkPlan& plan, std::int64_t total) {
  // A chunk size of 0 or below makes one chunk of the whole series (chunkRanges).
  const std::int64_t longest = plan.chunkingSize > 0 ? std::min(plan.chunkingSize, total) : total;
  if (auto warning =
          searchLimitWarning(s, deltaT, static_cast<std::size_t>(std::max<std::int64_t>(longest, 0)))) {
    OrvaneLog(*warning, logMessageType::error, 0);
  }
}

namespace {

// The arrays the analysis of one chunk needs, kept from chunk to chunk so that their memory is
// reused: a chunk is an index range into the series, copied only where the analysis wants an
// array of its own.
struct ChunkBuffers {
  std::vector<double> data;
  std::vector<double> imag;
};

// The series values of one chunk: the series itself when the chunk is all of it, else a copy into
// the buffer.
const std::vector<double>& chunkValues(const std::vector<double>& series, const ChunkRange& range,
                                       std::vector<double>& buffer) {
  if (range.start == 0 && range.count == series.size()) return series;
  const auto first = series.begin() + static_cast<std::ptrdiff_t>(range.start);
  buffer.assign(first, first + static_cast<std::ptrdiff_t>(range.count));
  return buffer;
}

// A log line made while a chunk is analysed, logged when the chunk's turn comes.
struct ChunkLogLine {
  std::string message;
  logMessageType kind;
};

// What the analysis of one chunk gives: its log lines, in the order they were made, and then its
// block for the output, or how it ends the run.
struct ChunkReport {
  std::vector<ChunkLogLine> log;
  std::optional<std::string> text;  // absent: nothing to print
  std::optional<Stop> stop;         // the run ends at this chunk ...
  std::exception_ptr error;         // ... or on this exception (no memory left, most likely)
};

// The block of chunk i on the output: its frequency table, and its ratio matrix when asked for.
std::string chunkText(const Settings& s, const Series& series, std::size_t i, const ChunkRange& range,
                      const NAFFResult& result, bool colorOn) {
  const FrequencyRows rows{result.frequencies, result.amplitudes, result.phases, result.significances};
  std::string text = frequencyTableText(static_cast<std::int64_t>(i), series.time[range.start],
                                        static_cast<std::int64_t>(range.count), rows, colorOn);
  if (s.ratioMatrix) text += ratioMatrixText(rows, s.ratios, colorOn);
  return text;
}

// Why the line search of a chunk ended before it found the lines asked for.
std::string searchEndText(NAFFEnd end, const Settings& s) {
  switch (end) {
    case NAFFEnd::rmsChange:
      return "the last line changed the residual's RMS by less than -r " +
             platform::plainNumberText(s.fracRMSChangeLimit) + " of its first value";
    case NAFFEnd::noPeak:
      return "no bin with power is left inside the frequency limits";
    case NAFFEnd::zeroFrequency:
      return "the residual stays strongest at the zero frequency with its constant taken out";
    case NAFFEnd::boundReached:
      return "a refinement reached the edge of the Nyquist range";
    case NAFFEnd::binTooNarrow:
      return "one bin is too small a step for the refinement in this unit of the abscissa (a larger unit "
             "helps)";
    case NAFFEnd::powerAdded:
      return "the next line would have added power to the residual";
    case NAFFEnd::noTransform:
      return "no transform of the chunk's length could be set up";
    case NAFFEnd::allFound:
      break;
  }
  return "the search ended";
}

// Detrending (when asked for each chunk), the analysis and the block of chunk i, with the lines
// for the log that are shown at the run's verbosity. Logs nothing itself and throws nothing: it
// may run on any thread, while the log and the output take the chunks in order.
ChunkReport analyseChunk(const Settings& s, const Series& series, std::size_t i, const ChunkRange& range,
                         double deltaT, const platform::DftSetup* setup, ChunkBuffers& buffers,
                         bool colorOn) {
  ChunkReport report;
  const auto note = [&](std::string message, logMessageType kind) {
    if (auxiliary::logMessageShown(kind, s.verbosity)) report.log.push_back({std::move(message), kind});
  };
  try {
    const std::string index = std::to_string(static_cast<std::int64_t>(i));
    const std::vector<double>* dataChunk = nullptr;
    const std::vector<double>* imagChunk = nullptr;
    if (s.detrendChunks && !s.detrendOrder) {
      note("Detrending coefficients order not set, using default of 0", logMessageType::warn);
    }
    const std::int64_t degree = s.detrendOrder.value_or(0);
    if (s.detrendChunks && fitWanted(series.data.size(), range.count, degree)) {
      // Fits the chunk of one ordinate into `buffer`; false where the fit ends the run.
      const auto detrend = [&](const std::vector<double>& values, const std::string& part,
                               const char* coefficientsName, std::vector<double>& buffer) {
        auto fit = fitted(range.of(values), degree, part);
        if (!fit.ok()) {
          report.stop = fit.stop();
          return false;
        }
        buffer = std::move(fit->detrended);
        note("Chunk #" + index + ", " + coefficientsName + " order " + std::to_string(degree) + " : " +
                 startup::coefficientsText(fit->coefficients),
             logMessageType::info);
        return true;
      };
      if (!detrend(series.data, "chunk #" + index, "detrending coefficients", buffers.data)) return report;
      dataChunk = &buffers.data;
      if (s.complex) {
        if (!detrend(series.cplxdata, "the imaginary ordinate of chunk #" + index,
                     "detrending coefficients (IMAG)", buffers.imag)) {
          return report;
        }
        imagChunk = &buffers.imag;
      }
    }
    // A series of one sample has nothing to analyse; such a run prints nothing.
    if (series.data.size() <= 1) return report;
    if (dataChunk == nullptr) dataChunk = &chunkValues(series.data, range, buffers.data);
    if (s.complex && imagChunk == nullptr) imagChunk = &chunkValues(series.cplxdata, range, buffers.imag);
    const double t0 = series.time[range.start];
    NAFFParameters parameters;
    parameters.dt = deltaT;
    parameters.t0 = t0;
    parameters.maxFrequencies = s.maxFrequencies;
    parameters.fracRMSChangeLimit = s.fracRMSChangeLimit;
    parameters.freqCycleLimit = s.freqCycleLimit;
    parameters.fracFreqAccuracyLimit = s.fracFreqAccuracyLimit;
    parameters.lowerFreqLimit = s.lowerFreqLimit;
    parameters.upperFreqLimit = s.upperFreqLimit;
    parameters.weights = setup;
    const NAFFResult result =
        s.complex ? performNAFF(*dataChunk, *imagChunk, parameters) : performNAFF(*dataChunk, parameters);
    const auto found = static_cast<std::int64_t>(result.frequencies.size()) - 1;
    if (found < s.maxFrequencies) {
      note("Chunk #" + index + ": found " + std::to_string(found) + " of the " +
               std::to_string(s.maxFrequencies) + " lines asked for: " + searchEndText(result.end, s),
           logMessageType::warn);
    }
    report.text = chunkText(s, series, i, range, result, colorOn);
  } catch (...) {
    report.error = std::current_exception();
  }
  return report;
}

// Logs the chunk's lines, then hands its block to `out`; false where the chunk ends the run
// (`stop` then says how), and its exception rethrown.
bool handOn(ChunkReport& report, std::int64_t verbosity, const startup::TextFunction& out,
            std::optional<Stop>& stop) {
  for (const ChunkLogLine& line : report.log) OrvaneLog(line.message, line.kind, verbosity);
  if (report.error) std::rethrow_exception(report.error);
  if (report.stop) {
    stop = std::move(report.stop);
    return false;
  }
  if (report.text) out(*report.text);
  return true;
}

// A DFT setup of length M of the run's kind, or nullptr when none can be made (the analysis then
// tries for itself).
platform::UniqueDftSetup longestChunkSetup(const Settings& s, std::int64_t M) {
  return platform::UniqueDftSetup(
      s.complex ? platform::createComplexDftSetup(nullptr, M, platform::DftDirection::forward)
                : platform::createRealDftSetup(nullptr, M, platform::DftDirection::forward));
}

// Every chunk of the longest length shares the setup; a shorter last chunk may need its own.
const platform::DftSetup* setupFor(const ChunkRange& range, std::int64_t M,
                                   const platform::UniqueDftSetup& setup) {
  return zolvec::nextDFTn(static_cast<std::int64_t>(range.count)) == M ? setup.get() : nullptr;
}

// Reports made and not yet handed on, at most: they hold a table each (a few kilobytes at most
// where a chunk takes long, and the pipeline keeps only a few of those in flight), and bound the
// work done in vain after a chunk ends the run or the output is refused.
constexpr std::size_t kReportsInFlight = 1024;

}  // namespace

std::size_t chunkWorkerCount(std::size_t threads, std::size_t seriesLength,
                             const std::vector<ChunkRange>& ranges) {
  std::size_t longest = 0;
  for (const ChunkRange& r : ranges) longest = std::max(longest, r.count);
  if (longest == 0) return 1;
  // The chunks analysed at once hold no more samples than the series: their working arrays then
  // take no more memory than the analysis of the whole series would.
  const std::size_t byMemory = std::max<std::size_t>(1, seriesLength / longest);
  return std::max<std::size_t>(1, std::min({threads, ranges.size(), byMemory}));
}

namespace {

// The chunks' work in samples: each chunk costs about as much as this many samples besides its
// own (its setup, detrending and table; some 0.1 ms against some 1 us a sample with ten lines).
constexpr std::size_t kChunkCostInSamples = 100;

// Chunks whose work is below this are analysed on the calling thread: on threads they would
// save less than making the pool's threads costs (2-5 ms for seven). 1e4 samples in ten chunks
// (some 10 ms on one core) are worth threads; 3000 samples in three chunks are not.
constexpr std::size_t kMinChunkWorkForThreads = 8192;

// The threads for the chunks `ranges`: those the process may use where their work pays for them,
// else 1.
std::size_t threadsForChunks(const std::vector<ChunkRange>& ranges) {
  std::size_t work = 0;
  for (const ChunkRange& r : ranges) work += r.count + kChunkCostInSamples;
  return platform::parallelPartCount(work, kMinChunkWorkForThreads) > 1 ? platform::parallelThreadCount() : 1;
}

Outcome<> analyseRanges(const Settings& s, const Series& series, const std::vector<ChunkRange>& ranges,
                        double deltaT, bool colorOn, const startup::TextFunction& out, std::size_t threads) {
  if (ranges.empty()) return {};

  std::size_t maxSize = 0;
  for (const ChunkRange& r : ranges) maxSize = std::max(maxSize, r.count);
  const std::int64_t M = zolvec::nextDFTn(static_cast<std::int64_t>(maxSize));

  // Each lane transforms on a setup of its own and keeps its own working arrays: a setup's
  // buffers serve one thread at a time. The setups are made here, before any chunk.
  const std::size_t lanes = chunkWorkerCount(threads, series.data.size(), ranges);
  std::vector<platform::UniqueDftSetup> setups;
  setups.reserve(lanes);
  for (std::size_t lane = 0; lane < lanes; ++lane) setups.push_back(longestChunkSetup(s, M));
  std::vector<ChunkBuffers> buffers(lanes);

  const std::size_t window = lanes == 1 ? 1 : std::min(ranges.size(), kReportsInFlight);
  std::vector<ChunkReport> reports(window);
  std::optional<Stop> stop;
  platform::orderedPipeline(
      ranges.size(), lanes, window,
      [&](std::size_t i, std::size_t lane) {
        reports[i % window] = analyseChunk(s, series, i, ranges[i], deltaT,
                                           setupFor(ranges[i], M, setups[lane]), buffers[lane], colorOn);
      },
      [&](std::size_t i) {
        ChunkReport report = std::move(reports[i % window]);
        return handOn(report, s.verbosity, out, stop);
      });
  if (stop) return std::move(*stop);
  return {};
}

}  // namespace

Outcome<> analyseChunks(const Settings& s, const Series& series, const ChunkPlan& plan, double deltaT,
                        bool colorOn, const startup::TextFunction& out) {
  const std::vector<ChunkRange> ranges =
      chunkRanges(series.data.size(), plan.chunkingSize, plan.windowOffset);
  return analyseRanges(s, series, ranges, deltaT, colorOn, out, threadsForChunks(ranges));
}

Outcome<> analyseChunks(const Settings& s, const Series& series, const ChunkPlan& plan, double deltaT,
                        bool colorOn, const startup::TextFunction& out, std::size_t threads) {
  const std::vector<ChunkRange> ranges =
      chunkRanges(series.data.size(), plan.chunkingSize, plan.windowOffset);
  return analyseRanges(s, series, ranges, deltaT, colorOn, out, threads);
}

}  // namespace orvane
