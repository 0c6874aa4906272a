#pragma once
// The steps of an orvane run after the start-up, each with plain inputs and outputs:
//
//   series -> abscissa window (and the check of its values and steps) -> whole-set detrending -> chunks
//   -> per chunk: detrending, performNAFF, frequency table (and ratio matrix) on the output.
//
// A step that ends the run answers a startup::Stop (Startup/Outcome.hpp) and logs nothing of it;
// its notes along the way (the window, the step, chunk and search-limit warnings, the coefficients) it
// logs itself, on the calling thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Startup/Startup.hpp"
#include "Startup/Texts.hpp"
#include "orvane/CollectionChunk.hpp"
#include "orvane/Options.hpp"

namespace orvane {

struct Series {
  std::vector<double> time;
  std::vector<double> data;
  std::vector<double> cplxdata;  // empty for real input
};

struct WindowChoice {
  double filterLower = 0.0;
  double filterUpper = 0.0;
  std::optional<std::size_t> lowerIndex;  // both absent: no window can be formed
  std::optional<std::size_t> upperIndex;
};

// The bounds (given, or the smallest and largest abscissa) and the stretch of samples they select.
// A lower bound below every abscissa selects from the first sample, an upper bound above every
// abscissa up to the last; a range wholly beyond one end of the data, a bound that is not a number
// and an empty series select nothing.
WindowChoice chooseWindow(const std::vector<double>& time, std::optional<double> lower,
                          std::optional<double> upper);

// Keeps the samples lowerIndex..upperIndex of every series.
void applyWindow(Series& series, std::size_t lowerIndex, std::size_t upperIndex, bool complex);

// The analysis squares and sums the samples (finite numbers, as checked): values so large that those
// sums overflow would fill the table with non-numbers. Answers the message that refuses such a
// series, or nothing.
std::optional<std::string> seriesValuesErrorMessage(const Series& series, bool complex);

struct ChunkPlan {
  std::int64_t chunkingSize = 0;
  std::int64_t windowOffset = 0;
  std::optional<std::string> warning;  // the chunk size was above half the series
};

ChunkPlan planChunks(std::int64_t total, std::optional<std::int64_t> chunkSize,
                     std::optional<std::int64_t> windowOffset);

// The default upper frequency limit is the Nyquist frequency of a unit sample spacing only: with a
// finer spacing it cuts the search short of the lines the series holds. Answers the warning that
// says so when a search runs (a line is sought in more than one sample), the limit was not given
// and it lies below the Nyquist frequency 0.5 / deltaT, or nothing. deltaT is the spacing after
// the decimation, `samples` the number of samples in the longest chunk (a chunk of one sample
// seeks no line).
std::optional<std::string> searchLimitWarning(const Settings& settings, double deltaT, std::size_t samples);

// A positive finite frequency as a user would type it for -u: rounded up at the fewest significant
// digits that keep it within 0.1 % of the frequency (16.666666666666668 -> 16.67, 50 -> 50). The
// value is at or above the frequency and reads back from its plain text.
double limitAsTyped(double frequency);

// "[a, b, c]" in the plain printing of doubles.
using startup::coefficientsText;

// ---- the steps ----

// The samples inside the abscissa window, checked for values that the analysis cannot take (an
// ordinate outside the window is not looked at), and the warnings of an abscissa whose steps are
// not the spacing the analysis assumes (startup::abscissaStepWarnings) logged, whatever the
// verbosity. `input.url` names the file in the messages. Samples whose abscissa counts down come
// back in ascending order, so that every later step sees them as it sees an ascending file.
startup::Outcome<Series> windowedSeries(const Settings& settings, startup::Input input);

// The detrending of the whole set, unless no order is given or each chunk is detrended instead.
startup::Outcome<> detrendWholeSet(const Settings& settings, Series& series);

// The chunks of a series of `total` samples, with the warning of a chunk size above half of it
// logged; a window offset below 1 while chunking ends the run.
startup::Outcome<ChunkPlan> plannedChunks(const Settings& settings, std::int64_t total);

// The warning of searchLimitWarning() for the chunks of `plan` in a series of `total` samples,
// logged once for the run, whatever the verbosity.
void warnOfSearchLimit(const Settings& settings, double deltaT, const ChunkPlan& plan, std::int64_t total);

// The analysis of every chunk, each chunk's table (and ratio matrix, styled when `colorOn`)
// handed to `out` in chunk order, and each chunk's log lines logged in its turn: the output, the
// log and the end of the run are the same whatever the number of threads. A chunk that ends the
// run ends it after the tables of the chunks before it, and no table or log line of a later chunk
// is given.
// The chunks are analysed on up to `threads` threads at once (chunkWorkerCount), through
// platform::orderedPipeline; with one, one after the other on the calling thread, each table
// handed on before the next chunk is analysed. Without `threads`, as many as the process may use
// (platform::parallelThreadCount()) where the chunks' samples are enough work to pay for the
// pool's threads, else one: a short series in a few chunks makes no thread.
startup::Outcome<> analyseChunks(const Settings& settings, const Series& series, const ChunkPlan& plan,
                                 double deltaT, bool colorOn, const startup::TextFunction& out);
startup::Outcome<> analyseChunks(const Settings& settings, const Series& series, const ChunkPlan& plan,
                                 double deltaT, bool colorOn, const startup::TextFunction& out,
                                 std::size_t threads);

// The number of threads that analyse the chunks `ranges` of a series of `seriesLength` samples
// when `threads` are there: at most one per chunk, and no more than keeps the samples of the
// chunks analysed at once within the series length, so that their working arrays take no more
// memory than the analysis of the whole series. At least 1.
std::size_t chunkWorkerCount(std::size_t threads, std::size_t seriesLength,
                             const std::vector<ChunkRange>& ranges);

}  // namespace orvane
