#include "orvane/Steps.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "Auxiliary/Log.hpp"
#include "Platform/Dft.hpp"
#include "Platform/NumberText.hpp"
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
    // Every value read is a finite number (the start-up refuses any other with its line).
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

std::optional<std::string> searchLimitWarning(const Settings& s, double deltaT) {
  if (s.upperFreqLimitGiven) return std::nullopt;
  const double nyquist = 0.5 / deltaT;
  if (!(s.upperFreqLimit < nyquist)) return std::nullopt;
  return "WARNING: upperFreqLimit not set: searching only up to its default " +
         platform::plainNumberText(s.upperFreqLimit) + ", below the Nyquist frequency " +
         platform::plainNumberText(nyquist) + " of the sample spacing " + platform::plainNumberText(deltaT) +
         ". Set -u " + platform::plainNumberText(nyquist) + " to search up to the Nyquist frequency";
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
  if (auto bad = seriesValuesErrorMessage(series, s.complex)) return Stop::error(std::move(*bad));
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

void warnOfSearchLimit(const Settings& s, double deltaT) {
  if (auto warning = searchLimitWarning(s, deltaT)) OrvaneLog(*warning, logMessageType::error, 0);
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

// Detrending (when asked for each chunk) and the analysis of chunk i: its result for the table,
// or nothing to print.
Outcome<std::optional<NAFFResult>> analyseChunk(const Settings& s, const Series& series, std::size_t i,
                                                const ChunkRange& range, double deltaT,
                                                const platform::DftSetup* setup, ChunkBuffers& buffers) {
  const auto v = s.verbosity;
  const std::string index = std::to_string(static_cast<std::int64_t>(i));
  const std::vector<double>* dataChunk = nullptr;
  const std::vector<double>* imagChunk = nullptr;
  if (s.detrendChunks && !s.detrendOrder) {
    OrvaneLog("Detrending coefficients order not set, using default of 0", logMessageType::warn, v);
  }
  const std::int64_t degree = s.detrendOrder.value_or(0);
  if (s.detrendChunks && fitWanted(series.data.size(), range.count, degree)) {
    auto real = fitted(range.of(series.data), degree, "chunk #" + index);
    if (!real.ok()) return real.stop();
    buffers.data = std::move(real->detrended);
    dataChunk = &buffers.data;
    OrvaneLog("Chunk #" + index + ", detrending coefficients order " + std::to_string(degree) + " : " +
                  startup::coefficientsText(real->coefficients),
              logMessageType::info, v);
    if (s.complex) {
      auto imag = fitted(range.of(series.cplxdata), degree, "the imaginary ordinate of chunk #" + index);
      if (!imag.ok()) return imag.stop();
      buffers.imag = std::move(imag->detrended);
      imagChunk = &buffers.imag;
      OrvaneLog("Chunk #" + index + ", detrending coefficients (IMAG) order " + std::to_string(degree) + " : " +
                    startup::coefficientsText(imag->coefficients),
                logMessageType::info, v);
    }
  }
  // A series of one sample has nothing to analyse; such a run prints nothing.
  if (series.data.size() <= 1) return std::optional<NAFFResult>();
  if (dataChunk == nullptr) dataChunk = &chunkValues(series.data, range, buffers.data);
  if (s.complex && imagChunk == nullptr) imagChunk = &chunkValues(series.cplxdata, range, buffers.imag);
  const double t0 = series.time[range.start];
  return std::optional<NAFFResult>(performNAFF(
      *dataChunk, imagChunk, deltaT, s.maxFrequencies, t0, s.maxFrequencies, s.fracRMSChangeLimit,
      s.freqCycleLimit, s.fracFreqAccuracyLimit, s.lowerFreqLimit, s.upperFreqLimit, setup, s.complex));
}

// The block of chunk i on the output: its frequency table, and its ratio matrix when asked for.
std::string chunkText(const Settings& s, const Series& series, std::size_t i, const ChunkRange& range,
                      const NAFFResult& result, bool colorOn) {
  const FrequencyRows rows{result.frequencies, result.amplitudes, result.phases, result.significances};
  std::string text = frequencyTableText(static_cast<std::int64_t>(i), series.time[range.start],
                                        static_cast<std::int64_t>(range.count), rows, colorOn);
  if (s.ratioMatrix) text += ratioMatrixText(rows, s.ratios, colorOn);
  return text;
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

Outcome<> analyseOneAfterAnother(const Settings& s, const Series& series,
                                 const std::vector<ChunkRange>& ranges, double deltaT, std::int64_t M,
                                 bool colorOn, const startup::TextFunction& out) {
  const platform::UniqueDftSetup weights = longestChunkSetup(s, M);
  ChunkBuffers buffers;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const ChunkRange& range = ranges[i];
    const auto chunk = analyseChunk(s, series, i, range, deltaT, setupFor(range, M, weights), buffers);
    if (!chunk.ok()) return chunk.stop();
    if (!*chunk) continue;
    out(chunkText(s, series, i, range, **chunk, colorOn));
  }
  return {};
}

// ---- chunks on several threads ----
//
// Workers of the pool (platform::parallelFor, driven from a helper thread) take the chunks in index
// order and analyse each into a report: its log lines, its block for the output, or how it ends the
// run. The calling thread hands the reports on strictly in chunk order, as they come in: the output,
// the log (whose lines name the writing thread) and the end of the run are those of the run on one
// thread. A chunk that ends the run ends it after the blocks before it and before any block after
// it; the reports of later chunks are dropped unsaid.
//
// A worker takes a chunk only while fewer than kChunksInFlightPerWorker per worker are taken and
// not yet handed on. That bounds the reports kept, and the work done in vain after a chunk ends
// the run or the output is refused (a reader that went away stops the run within a few chunks
// per worker). The working arrays are those of the chunks under analysis, one per worker.

constexpr std::size_t kChunksInFlightPerWorker = 4;

struct ChunkReport {
  std::vector<std::string> log;     // the chunk's log lines as the sink would have received them
  std::optional<std::string> text;  // its block for the output; absent: nothing to print
  std::optional<Stop> stop;         // the run ends at this chunk ...
  std::exception_ptr error;         // ... or on this exception
};

// Where OrvaneLog's lines go on a thread that is analysing a chunk (nullptr: to the sink).
thread_local std::vector<std::string>* tChunkLog = nullptr;

// While it lives, the lines logged on a thread that is analysing a chunk are kept with that
// chunk's report, and all other lines go on to the sink as before.
class ChunkLogCapture {
 public:
  ChunkLogCapture() : previous_(auxiliary::setLogSink([this](std::string_view line) { take(line); })) {}
  ~ChunkLogCapture() { auxiliary::setLogSink(std::move(previous_)); }
  ChunkLogCapture(const ChunkLogCapture&) = delete;
  ChunkLogCapture& operator=(const ChunkLogCapture&) = delete;

  // Hands kept lines to the sink, as it would have received them when they were logged.
  void write(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines) previous_(line);
  }

 private:
  void take(std::string_view line) const {
    if (tChunkLog != nullptr) {
      tChunkLog->emplace_back(line);
    } else {
      previous_(line);
    }
  }

  auxiliary::LogSink previous_;
};

Outcome<> analyseOnWorkers(const Settings& s, const Series& series, const std::vector<ChunkRange>& ranges,
                           double deltaT, std::int64_t M, bool colorOn, const startup::TextFunction& out,
                           std::size_t workers) {
  // Each worker transforms on a setup of its own: a setup's buffers serve one thread at a time.
  // They are made here, before any chunk, as the one setup of a run on one thread is.
  std::vector<platform::UniqueDftSetup> setups;
  setups.reserve(workers);
  for (std::size_t w = 0; w < workers; ++w) setups.push_back(longestChunkSetup(s, M));

  const std::size_t count = ranges.size();
  const std::size_t window = kChunksInFlightPerWorker * workers;
  const ChunkLogCapture capture;

  std::mutex mutex;
  // Signalled when a report is filed, or the workers are done.
  std::condition_variable filed;
  // Signalled when a report is handed on, or the run ends.
  std::condition_variable freed;
  // Chunk i's report waits in slot i % window.
  std::vector<std::optional<ChunkReport>> reports(window);
  std::size_t next = 0;    // the first chunk no worker has taken
  std::size_t handed = 0;  // the first chunk whose report has not been handed on
  bool ended = false;      // the workers are to take no more chunks
  bool workersDone = false;
  std::exception_ptr workersError;  // the workers could not be run

  const auto analyseTakenChunks = [&](std::size_t worker) {
    ChunkBuffers buffers;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      freed.wait(lock, [&] { return ended || next >= count || next < handed + window; });
      if (ended || next >= count) return;
      const std::size_t i = next++;
      lock.unlock();
      ChunkReport report;
      tChunkLog = &report.log;
      try {
        const auto chunk =
            analyseChunk(s, series, i, ranges[i], deltaT, setupFor(ranges[i], M, setups[worker]), buffers);
        if (!chunk.ok()) {
          report.stop = chunk.stop();
        } else if (*chunk) {
          report.text = chunkText(s, series, i, ranges[i], **chunk, colorOn);
        }
      } catch (...) {
        report.error = std::current_exception();
      }
      tChunkLog = nullptr;
      lock.lock();
      reports[i % window] = std::move(report);
      filed.notify_one();
    }
  };

  // The pool is driven from a thread of its own, so that this one is free to hand the reports on
  // while every worker analyses. A thread the system refuses leaves the run to one thread.
  std::thread driver;
  try {
    driver = std::thread([&] {
      try {
        platform::parallelFor(workers, analyseTakenChunks);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        workersError = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      workersDone = true;
      filed.notify_one();
    });
  } catch (const std::system_error&) {
    return analyseOneAfterAnother(s, series, ranges, deltaT, M, colorOn, out);
  }

  std::optional<Stop> stop;
  std::exception_ptr error;
  try {
    std::unique_lock<std::mutex> lock(mutex);
    while (handed < count) {
      std::optional<ChunkReport>& slot = reports[handed % window];
      filed.wait(lock, [&] { return slot.has_value() || workersDone; });
      if (!slot) {
        error = workersError;
        break;
      }
      ChunkReport report = std::move(*slot);
      slot.reset();
      // The output may wait on a slow reader: the workers go on meanwhile.
      lock.unlock();
      try {
        capture.write(report.log);
        if (report.error) {
          error = report.error;
        } else if (report.stop) {
          stop = std::move(report.stop);
        } else if (report.text) {
          out(*report.text);
        }
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      ++handed;
      if (stop || error) break;
      freed.notify_all();
    }
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    ended = true;
  }
  freed.notify_all();
  driver.join();

  if (error) std::rethrow_exception(error);
  if (stop) return std::move(*stop);
  return {};
}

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

Outcome<> analyseChunks(const Settings& s, const Series& series, const ChunkPlan& plan, double deltaT,
                        bool colorOn, const startup::TextFunction& out) {
  return analyseChunks(s, series, plan, deltaT, colorOn, out, platform::parallelThreadCount());
}

Outcome<> analyseChunks(const Settings& s, const Series& series, const ChunkPlan& plan, double deltaT,
                        bool colorOn, const startup::TextFunction& out, std::size_t threads) {
  const std::vector<ChunkRange> ranges =
      chunkRanges(series.data.size(), plan.chunkingSize, plan.windowOffset);
  if (ranges.empty()) return {};

  std::size_t maxSize = 0;
  for (const ChunkRange& r : ranges) maxSize = std::max(maxSize, r.count);
  const std::int64_t M = zolvec::nextDFTn(static_cast<std::int64_t>(maxSize));

  const std::size_t workers = chunkWorkerCount(threads, series.data.size(), ranges);
  if (workers == 1) return analyseOneAfterAnother(s, series, ranges, deltaT, M, colorOn, out);
  return analyseOnWorkers(s, series, ranges, deltaT, M, colorOn, out, workers);
}

}  // namespace orvane
