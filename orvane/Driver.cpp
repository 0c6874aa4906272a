/*
 * Reads the series the command line names, cuts it to an abscissa window and checks its values,
 * detrends it as a whole or chunk by chunk, and prints a frequency table for each chunk. runOrvane
 * does the steps in a fixed order: banner, command line, settings checks, reading, abscissa and
 * deltaT checks, window, value checks, whole-set detrending, chunk plan, then analyseChunks. Every
 * refusal is logged and ends the run with kStatusInputError before any table is printed. Chunk
 * tables are written one at a time, so an error in a later chunk comes after the tables of the
 * earlier ones. One DFT setup, sized for the longest chunk, is shared by every chunk whose padded
 * length matches it.
 */
#include "orvane/Driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "Auxiliary/CheckedOutput.hpp"
#include "Auxiliary/DriverSupport.hpp"
#include "Auxiliary/Log.hpp"
#include "Auxiliary/UsageColoring.hpp"
#include "Flagwork/CommandLine.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/Dft.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/TerminalStyle.hpp"
#include "SeriesInput/MessageText.hpp"
#include "Zolvec/Ext/FFT2.hpp"
#include "Zolvec/Ext/Fitting.hpp"
#include "Zolvec/Statistics.hpp"
#include "orvane/CollectionChunk.hpp"
#include "orvane/Output.hpp"
#include "orvane/licenses.hpp"
#include "orvane/naff_math.hpp"

namespace orvane {

using auxiliary::both;
using auxiliary::kStatusInputError;
using auxiliary::logMessageType;
using auxiliary::longOnly;
using auxiliary::OrvaneLog;

// Passed to StartUp as the help usage, and printed again when the run does not get exactly one
// file name.
const char* const kHelpUsageText =
    "Usage: orvane [options] file\nfile format: tab separated columns, data must be equidistantly spaced. "
    "Instead of file can specify '-' for stdin.";
// Passed to StartUp as the usage for a command line that cannot be parsed.
const char* const kParseErrorUsageText =
    "Usage: orvane [options] file\nfile format: tab separated columns, data must be equidistantly spaced.  "
    "Instead of file can specify '-' for stdin.";

namespace {

// The outcome of detrendForDriver: either the detrended values with their coefficients, or an
// error text with both vectors left empty.
struct DriverDetrend {
  std::vector<double> detrended;
  std::vector<double> coefficients;
  // Callers test this field, not the vectors, to see whether the fit failed.
  std::string error;  // not empty: the fit could not be made
};

// detrend() of the library, with the reason why a fit cannot be made in words; `part` names the
// series in that message ("" for the ordinate of the whole set).
DriverDetrend detrendForDriver(std::span<const double> y, std::int64_t degree, std::string_view part) {
  DriverDetrend r;
  const auto points = static_cast<std::ptrdiff_t>(y.size());
  // The refusal is asked first, so a fit that cannot be formed is reported without detrend() being
  // called. Every refusal other than tooFewPoints is reported as powersOverflow.
  const zolvec::FitRefusal refusal = zolvec::indexFitRefusal(points, degree);
  if (refusal != zolvec::FitRefusal::none) {
    const auto why = refusal == zolvec::FitRefusal::tooFewPoints ? auxiliary::FitFailure::tooFewPoints
                                                                 : auxiliary::FitFailure::powersOverflow;
    r.error = auxiliary::polynomialFitErrorMessage(degree, y.size(), why, part);
    return r;
  }
  // A fit that the refusal check allows can still fail; that failure is reported as having no
  // finite solution.
  auto fit = zolvec::detrend(y, degree);
  if (!fit) {
    r.error =
        auxiliary::polynomialFitErrorMessage(degree, y.size(), auxiliary::FitFailure::noFiniteSolution, part);
    return r;
  }
  r.detrended = std::move(fit->detrended);
  r.coefficients = std::move(fit->coefficients);
  return r;
}

// Whether to fit a polynomial to `fitPoints` samples of a series of `seriesPoints`. A series of
// one sample is never analysed (nothing is printed for it): it is still fitted, and the fit
// logged, where a fit can be made, but a fit it cannot take ends nothing.
bool fitWanted(std::size_t seriesPoints, std::size_t fitPoints, std::int64_t degree) {
  // A series of two or more samples is always fitted, so a fit it cannot take becomes an error. A
  // single sample is fitted only when canFitPolynomial allows it, so it never ends the run here.
  return seriesPoints > 1 || zolvec::canFitPolynomial(static_cast<std::ptrdiff_t>(fitPoints), degree);
}

}  // namespace

// Each option is made with its short and long flag, or long only, and its help text. The defaults
// named in the help texts are applied in settingsFromOptions, not by the options.
OrvaneOptions::OrvaneOptions()
    : help_option(both<flagwork::BoolOption>("h", "help", "Displays help message.")),
      fracRMSChangeLimit_option(
          both<flagwork::DoubleOption>("r", "fracRMSChangeLimit", "fracRMSChangeLimit. Default: 0.000002")),
      fracFreqAccuracyLimit_option(both<flagwork::DoubleOption>(
          "f", "fracFreqAccuracyLimit", "fracFreqAccuracyLimit. Default: 0.00000001")),
      maxFrequencies_option(both<flagwork::IntOption>(
          "m", "maxFrequencies", "maxFrequencies. Default: " + std::to_string(kmaxFrequencies))),
      freqCycleLimit_option(both<flagwork::IntOption>(
          "c", "freqCycleLimit", "freqCycleLimit. Default: " + std::to_string(kfreqCycleLimit))),
      lowerFreqLimit_option(
          both<flagwork::DoubleOption>("l", "lowerFreqLimit", "lowerFreqLimit. Default: 0.0")),
      upperFreqLimit_option(
          both<flagwork::DoubleOption>("u", "upperFreqLimit", "upperFreqLimit. Default: 0.5 (NYQUIST)")),
      detrending_option(both<flagwork::IntOption>("d", "detrendingOrder",
                                                  "Order for polynomial detrending. 0 removes DC only. >0 "
                                                  "removes a polynomial fit. Default: not set")),
      detrending_option2(both<flagwork::BoolOption>(
          "dC", "detrendChunks", "Option to apply detrending (-d) to individual chunks. Default: false")),
      filterAbscissaLower(both<flagwork::DoubleOption>(
          "fAL", "filterAbscissaLower",
          "filter on Abscissa (x-axis) data greater or equal than value specified.")),
      filterAbscissaUpper(both<flagwork::DoubleOption>(
          "fAU", "filterAbscissaUpper",
          "filter on Abscissa (x-axis) data lesser or equal than value specified.")),
      chunking_option(both<flagwork::IntOption>(
          "s", "chunkSize", "Split the input file into chunks of this size. Default: not set, no chunking")),
      windowoffset_option(both<flagwork::IntOption>(
          "w", "window_offsets",
          "Specify windowing offset for evolutive analysis. Default: chunkSize if set, or None.")),
      columnSeparator_option(both<flagwork::StringOption>(
          "z", "columnSeparator",
          "Use this as columns separtor for input file instead of default tab \\t. Default: \\t")),
      skipHeaderLines_option(both<flagwork::IntOption>(
          "k", "skipHeaderLines", "Specify number of (header)lines to be skipped. Default: 0")),
      decimate_option(both<flagwork::IntOption>(
          "n", "decimate", "Specify decimation of input data. Default: 1 (take every value)")),
      abscissa_option(both<flagwork::IntOption>(
          "a", "abscissaColumn", "Specify column number for abscissa (time or depth). Default: 1")),
      ordinate_option(both<flagwork::IntOption>("o", "ordinateColumn",
                                                "Specify column number for ordinate (data). Default: 2")),
      complex_option(both<flagwork::BoolOption>(
          "C", "complex",
          "Compute spectra for complex input. Default: false. If true, by default takes values from abscissa "
          "column + 1.")),
      complex_ordinate_option(both<flagwork::IntOption>(
          "Co", "ComplexOrdinateColumn",
          "Specify column number for ordinate (data), complex part. Default: 3 (if C option used)")),
      deltat_option(both<flagwork::DoubleOption>("t", "deltaT",
                                                 "Specify time/depth offset between data. Default: 1.0")),
      ratio_option(both<flagwork::BoolOption>("x", "ratios",
                                              "Compute and output frequency ratio matrix. Default: false.")),
      ratio_list(longOnly<flagwork::StringOption>("ratio_list",
                                                  "If ratio_option is set, provides comma separated list of "
                                                  "frequency ratios to highlight in output.")),
      output_detrended(longOnly<flagwork::StringOption>(
          "output_detrended_data", "Output detrended data to this filename. Not implemented yet.")),
      version_option(
          longOnly<flagwork::BoolOption>("version", "Shows current version and build of this software")),
      verbosity(both<flagwork::CounterOption>(
          "v", "verbose", "Print verbose messages. Specify multiple times to increase verbosity.")),
      display_references(
          longOnly<flagwork::BoolOption>("references", "Shows references to papers and sources.")),
      display_licenses(longOnly<flagwork::BoolOption>(
          "licenses", "Shows licenses of code components used in this software.")) {}

// The list handed to cli.addOptions; an option member left out of it is not handed to the command
// line.
std::vector<std::shared_ptr<flagwork::Option>> OrvaneOptions::all() const {
  return {help_option,
          fracRMSChangeLimit_option,
          fracFreqAccuracyLimit_option,
          maxFrequencies_option,
          freqCycleLimit_option,
          lowerFreqLimit_option,
          upperFreqLimit_option,
          detrending_option,
          detrending_option2,
          filterAbscissaLower,
          filterAbscissaUpper,
          chunking_option,
          windowoffset_option,
          columnSeparator_option,
          skipHeaderLines_option,
          decimate_option,
          abscissa_option,
          ordinate_option,
          complex_option,
          complex_ordinate_option,
          deltat_option,
          ratio_option,
          ratio_list,
          output_detrended,
          version_option,
          verbosity,
          display_references,
          display_licenses};
}

std::string bannerText(const std::string& version, const std::string& build, bool colorOn) {
  return auxiliary::bannerText("Welcome to Orvane Analysis", version, build, kMakersNotice, colorOn);
}

std::string versionLine(const std::string& version, const std::string& build, bool colorOn) {
  return auxiliary::versionLine("Orvane", version, build, kMakersNotice, colorOn);
}

// Options with a program default are resolved here. The detrending order, the abscissa filters,
// the chunk size and the window offset stay optional, because later steps tell "not given" apart
// from any value.
Settings settingsFromOptions(const OrvaneOptions& o) {
  Settings s;
  s.fracRMSChangeLimit = o.fracRMSChangeLimit_option->value().value_or(kfracRMSChangeLimit);
  s.fracFreqAccuracyLimit = o.fracFreqAccuracyLimit_option->value().value_or(kfracFreqAccuracyLimit);
  s.maxFrequencies = o.maxFrequencies_option->value().value_or(kmaxFrequencies);
  s.freqCycleLimit = o.freqCycleLimit_option->value().value_or(kfreqCycleLimit);
  s.lowerFreqLimit = o.lowerFreqLimit_option->value().value_or(klowerFreqLimit);
  s.upperFreqLimit = o.upperFreqLimit_option->value().value_or(kupperFreqLimit);
  s.detrendOrder = o.detrending_option->value();
  s.detrendChunks = o.detrending_option2->value();
  s.complex = o.complex_option->value();
  s.decimate = o.decimate_option->value().value_or(kDecimate);
  s.columnSeparator = o.columnSeparator_option->value().value_or(kcolumnSeparator);
  s.skipHeaderLines = o.skipHeaderLines_option->value().value_or(kskipHeaderLines);
  s.abscissaColumnNumber = o.abscissa_option->value().value_or(kabscissaColumn);
  s.ordinateColumnNumber = o.ordinate_option->value().value_or(kordinateColumn);
  s.ordinateComplexColumnNumber = o.complex_ordinate_option->value().value_or(kordinateComplexColumn);
  s.deltaT = o.deltat_option->value().value_or(kdeltaT);
  s.ratioMatrix = o.ratio_option->value();
  s.filterAbscissaLower = o.filterAbscissaLower->value();
  s.filterAbscissaUpper = o.filterAbscissaUpper->value();
  s.chunkSize = o.chunking_option->value();
  s.windowOffset = o.windowoffset_option->value();
  s.outputDetrendedGiven = o.output_detrended->wasSet();
  s.verbosity = o.verbosity->value();
  return s;
}

// Splits at commas and keeps each field that parses as a number; empty or unparsable fields are
// dropped without a message. For example, "1.5,,x,2" gives [1.5, 2].
std::vector<double> parseRatioList(std::string_view text) {
  std::vector<double> ratios;
  std::size_t start = 0;
  // `<=` lets the field after a final comma be looked at; it is empty, so it is skipped. Empty
  // text gives no ratios.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    double value = 0.0;
    if (end > start && platform::parseNumberText(text.substr(start, end - start), value))
      ratios.push_back(value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return ratios;
}

std::optional<std::string> columnClashMessage(const Settings& s) {
  // Refuses only when all three column numbers are equal; two equal numbers with a different third
  // pass this check.
  if (s.abscissaColumnNumber == s.ordinateColumnNumber &&
      s.ordinateColumnNumber == s.ordinateComplexColumnNumber) {
    return "ERROR: Specified abscissa(" + std::to_string(s.abscissaColumnNumber) + ", ordinate(" +
           std::to_string(s.ordinateColumnNumber) + ", and complex ordinate (" +
           std::to_string(s.ordinateComplexColumnNumber) + ") columns cannot be the same ";
  }
  return std::nullopt;
}

// The checks run in order and the first failing one is answered: the three column numbers, the
// detrending order, then the two counts, each of which may be zero.
std::optional<std::string> settingsErrorMessage(const Settings& s) {
  const std::pair<const char*, std::int64_t> columns[] = {
      {"abscissa", s.abscissaColumnNumber},
      {"ordinate", s.ordinateColumnNumber},
      {"complex ordinate", s.ordinateComplexColumnNumber}};
  for (const auto& [name, number] : columns) {
    if (auto bad = auxiliary::columnNumberErrorMessage(name, number)) return bad;
  }
  if (auto bad = auxiliary::detrendOrderErrorMessage(s.detrendOrder)) return bad;
  if (s.maxFrequencies < 0) {
    return "ERROR: maxFrequencies must be 0 or more (given " + std::to_string(s.maxFrequencies) +
           "). Aborting";
  }
  if (s.freqCycleLimit < 0) {
    return "ERROR: freqCycleLimit must be 0 or more (given " + std::to_string(s.freqCycleLimit) +
           "). Aborting";
  }
  return std::nullopt;
}

seriesinput::InputSettings inputSettings(const Settings& s) {
  seriesinput::InputSettings in;
  in.skipHeaderLines = s.skipHeaderLines;
  in.decimate = s.decimate;
  in.deltaT = s.deltaT;
  in.columnSeparator = s.columnSeparator;
  // settingsErrorMessage() has refused the one number whose index cannot be formed.
  in.abscissaColumn = s.abscissaColumnNumber - 1;
  in.ordinateColumn = s.ordinateColumnNumber - 1;
  in.ordinateComplexColumn = s.ordinateComplexColumnNumber - 1;
  in.complex = s.complex;
  return in;
}

namespace {

// The four searches of the window over an abscissa read in the given index order.
template <class At>
WindowChoice searchWindow(std::size_t n, At at, double lower, double upper) {
  // The bounds are recorded even when no index is found, so the caller's error message can name
  // them.
  WindowChoice w;
  w.filterLower = lower;
  w.filterUpper = upper;
  // start1 is the first sample at or above lower and start2 the last at or below it; end1 is the
  // last at or below upper and end2 the first at or above it. Each loop stops at its first hit.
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
  // For time 0,1,2,3,4 with bounds 1.5 and 2.5: start1=2, end1=2, start2=1, end2=3. d=1 is at
  // least s=0, so (2,2) is kept.
  std::pair<std::size_t, std::size_t> pair(*start1, *end1);
  // A lower bound below every abscissa or an upper bound above every abscissa asks for the
  // samples from the first one, or up to the last one: the first pair holds them. Otherwise the
  // first pair is taken when its samples lie inside the range, and the two samples around the
  // range when none does.
  if (start2 && end2) {
    // For bounds 1.2 and 1.8 on the same abscissa: start1=2, end1=1, so d=0.6 is below s=1. The
    // pair becomes (start2,end2)=(1,2), the two samples around the range.
    const double d = std::fabs(lower - upper);
    const double s = std::fabs(at(*end1) - at(*start1));
    // The negated comparison also takes the second pair when d or s is NaN.
    if (!(d >= s)) pair = std::pair(*start2, *end2);
  }
  // min and max put the pair in ascending order whichever of the two it came from.
  w.lowerIndex = std::min(pair.first, pair.second);
  w.upperIndex = std::max(pair.first, pair.second);
  return w;
}

// True only for at least two samples where each step does not rise and the last is below the
// first. A constant series, or one with a NaN, is not decreasing.
bool isDecreasing(const std::vector<double>& t) {
  if (t.size() < 2) return false;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (!(t[i] <= t[i - 1])) return false;
  return t.front() > t.back();
}

}  // namespace

WindowChoice chooseWindow(const std::vector<double>& time, std::optional<double> lower,
                          std::optional<double> upper) {
  // A missing bound defaults to the smallest or largest abscissa, which, with an ascending
  // abscissa, selects up to that end.
  const double filterLower = lower ? *lower : zolvec::min(time);
  const double filterUpper = upper ? *upper : zolvec::max(time);
  const std::size_t n = time.size();
  // Without a given bound, a decreasing abscissa takes the plain search, whose defaults span the
  // whole series.
  if (isDecreasing(time) && (lower || upper)) {
    // A decreasing abscissa is searched from its end, so that the bounds cut it as they would cut
    // the same samples in increasing order; the indexes are mapped back to the input order.
    WindowChoice w = searchWindow(
        n, [&](std::size_t i) { return time[n - 1 - i]; }, filterLower, filterUpper);
    // Both indexes are present or neither is, since searchWindow sets them together.
    if (w.lowerIndex && w.upperIndex) {
      // The reversed order maps view index i back to input index n-1-i, which swaps the ends. For
      // time 4,3,2,1,0 with bounds 1 and 3, the view indexes 1..3 become input indexes 1..3.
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

// Keeps the samples lowerIndex through upperIndex, both included. The indexes must lie in the
// series with lowerIndex <= upperIndex, as chooseWindow gives them.
void applyWindow(Series& series, std::size_t lowerIndex, std::size_t upperIndex, bool complex) {
  auto cut = [&](std::vector<double>& v) {
    v = std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(lowerIndex),
                            v.begin() + static_cast<std::ptrdiff_t>(upperIndex) + 1);
  };
  cut(series.time);
  cut(series.data);
  // The imaginary values are cut only for a complex run; otherwise they are left as read.
  if (complex) cut(series.cplxdata);
}

std::optional<std::string> seriesValuesErrorMessage(const Series& series, bool complex) {
  // Answers the first value that is no finite number, with its index in the window, before the
  // size check is made.
  auto check = [](const std::vector<double>& values, const std::string& part) -> std::optional<std::string> {
    double sumOfSquares = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!std::isfinite(values[i])) return auxiliary::nonFiniteValueMessage(part, values[i], i);
      sumOfSquares += values[i] * values[i];
    }
    // Removing the mean can double a value, and a projection sums n products: 4 n times the sum
    // of squares bounds every square the analysis forms.
    if (!std::isfinite(4.0 * static_cast<double>(values.size()) * sumOfSquares)) {
      return "ERROR: the " + part +
             " values are too large to analyse: the sums of their squares overflow. Aborting";
    }
    return std::nullopt;
  };
  // The real ordinate is checked first, so its error is reported even when the imaginary values
  // are also bad.
  if (auto bad = check(series.data, "ordinate")) return bad;
  if (complex) return check(series.cplxdata, "imaginary ordinate");
  return std::nullopt;
}

ChunkPlan planChunks(std::int64_t total, std::optional<std::int64_t> chunkSize,
                     std::optional<std::int64_t> windowOffset) {
  // Defaults to one chunk of the whole series with an offset of its length.
  ChunkPlan plan;
  plan.chunkingSize = total;
  plan.windowOffset = total;
  // A chunk size of at most half the samples is used. For 10 samples, 5 is taken and 6 is warned
  // about with "(5)". A size of 0 or below also passes here, and chunkRanges then gives one chunk
  // of everything.
  if (chunkSize && *chunkSize <= total / 2) {
    plan.chunkingSize = *chunkSize;
    // Without a given offset the chunks follow each other with no overlap.
    plan.windowOffset = windowOffset.value_or(*chunkSize);
  } else if (chunkSize) {
    plan.warning = "WARNING: requested chunk size " + std::to_string(*chunkSize) + " > data.count/2 (" +
                   std::to_string(total / 2) + "); Ignoring and using whole data set";
  }
  return plan;
}

namespace {

// The arrays the analysis of one chunk needs, kept from chunk to chunk so that their memory is
// reused: a chunk is an index range into the series, copied only where the analysis wants an
// array of its own.
struct ChunkBuffers {
  // Holds a copied or detrended real chunk. analyseChunk may point into it, so it must not change
  // until that chunk's analysis returns.
  std::vector<double> data;
  std::vector<double> imag;
};

// What the analysis of one chunk gives: its result for the table, nothing to print, or an error
// that ends the run.
struct ChunkAnalysis {
  // Empty both here and in error for a series of one sample, which prints nothing.
  std::optional<naff::NAFFResult> result;
  std::optional<std::string> error;
};

// The series values of one chunk: the series itself when the chunk is all of it, else a copy into
// the buffer.
const std::vector<double>& chunkValues(const std::vector<double>& series, const ChunkRange& range,
                                       std::vector<double>& buffer) {
  // The whole-series case returns the series itself and skips the copy. Otherwise the answer
  // refers to the buffer and stays valid until the buffer is next assigned.
  if (range.start == 0 && range.count == series.size()) return series;
  const auto first = series.begin() + static_cast<std::ptrdiff_t>(range.start);
  buffer.assign(first, first + static_cast<std::ptrdiff_t>(range.count));
  return buffer;
}

// Detrending (when asked for each chunk) and the analysis of chunk i.
ChunkAnalysis analyseChunk(const Settings& s, const Series& series, std::size_t i, const ChunkRange& range,
                           double deltaT, const platform::DftSetup* setup, ChunkBuffers& buffers) {
  // The warning below is logged for every chunk, not once per run.
  const auto v = s.verbosity;
  const std::string index = std::to_string(static_cast<std::int64_t>(i));
  const std::vector<double>* dataChunk = nullptr;
  const std::vector<double>* imagChunk = nullptr;
  if (s.detrendChunks && !s.detrendOrder) {
    OrvaneLog("Detrending coefficients order not set, using default of 0", logMessageType::warn, v);
  }
  const std::int64_t degree = s.detrendOrder.value_or(0);
  // Chunks are detrended before the one-sample check, so a single-sample series still logs its fit
  // as fitWanted describes.
  if (s.detrendChunks && fitWanted(series.data.size(), range.count, degree)) {
    auto real = detrendForDriver(range.of(series.data), degree, "chunk #" + index);
    if (!real.error.empty()) return {std::nullopt, real.error};
    // The detrended values replace the buffer contents; chunkValues is then not called for the
    // real part of this chunk.
    buffers.data = std::move(real.detrended);
    dataChunk = &buffers.data;
    OrvaneLog("Chunk #" + index + ", detrending coefficients order " + std::to_string(degree) + " : " +
                  coefficientsText(real.coefficients),
              logMessageType::info, v);
    // The imaginary part is fitted with the same degree; its failure ends the run with the real
    // fit already logged.
    if (s.complex) {
      auto imag =
          detrendForDriver(range.of(series.cplxdata), degree, "the imaginary ordinate of chunk #" + index);
      if (!imag.error.empty()) return {std::nullopt, imag.error};
      buffers.imag = std::move(imag.detrended);
      imagChunk = &buffers.imag;
      OrvaneLog("Chunk #" + index + ", detrending coefficients (IMAG) order " + std::to_string(degree) +
                    " : " + coefficientsText(imag.coefficients),
                logMessageType::info, v);
    }
  }
  // A series of one sample has nothing to analyse; such a run prints nothing.
  if (series.data.size() <= 1) return {};
  if (dataChunk == nullptr) dataChunk = &chunkValues(series.data, range, buffers.data);
  if (s.complex && imagChunk == nullptr) imagChunk = &chunkValues(series.cplxdata, range, buffers.imag);
  // t0 is the abscissa of the chunk's first sample in the windowed series.
  const double t0 = series.time[range.start];
  return {naff::performNAFF(*dataChunk, imagChunk, deltaT, s.maxFrequencies, t0, s.maxFrequencies,
                            s.fracRMSChangeLimit, s.freqCycleLimit, s.fracFreqAccuracyLimit, s.lowerFreqLimit,
                            s.upperFreqLimit, setup, s.complex),
          std::nullopt};
}

// The analysis and output of all chunks, one after the other; answers the exit status.
int analyseChunks(const Settings& s, const Series& series, const ChunkPlan& plan, double deltaT,
                  const OutputFunction& out) {
  // runOrvane refuses an empty series and a non-positive offset while chunking, so chunkRanges'
  // precondition holds.
  const std::vector<ChunkRange> ranges =
      chunkRanges(series.data.size(), plan.chunkingSize, plan.windowOffset);
  if (ranges.empty()) return 0;

  std::size_t maxSize = 0;
  for (const ChunkRange& r : ranges) maxSize = std::max(maxSize, r.count);
  // The setup is sized for the longest chunk's padded length, so it is made once rather than per
  // chunk.
  const std::int64_t M = zolvec::nextDFTn(static_cast<std::int64_t>(maxSize));
  platform::UniqueDftSetup weights(
      s.complex ? platform::createComplexDftSetup(nullptr, M, platform::DftDirection::forward)
                : platform::createRealDftSetup(nullptr, M, platform::DftDirection::forward));

  const bool colorOn = platform::colorOutputEnabled();
  ChunkBuffers buffers;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const ChunkRange& range = ranges[i];
    // Every chunk of the longest length shares the one setup; a shorter last chunk may need its own.
    const platform::DftSetup* setup =
        zolvec::nextDFTn(static_cast<std::int64_t>(range.count)) == M ? weights.get() : nullptr;
    const ChunkAnalysis chunk = analyseChunk(s, series, i, range, deltaT, setup, buffers);
    if (chunk.error) {
      // Logged at verbosity 0; tables already written for earlier chunks stay on the output.
      OrvaneLog(*chunk.error, logMessageType::error, 0);
      return kStatusInputError;
    }
    if (!chunk.result) continue;
    const naff::NAFFResult& result = *chunk.result;
    const FrequencyRows rows{result.frequencies, result.amplitudes, result.phases, result.significances};
    // Each block is labelled with the chunk number, its first abscissa and its sample count.
    std::string text = frequencyTableText(static_cast<std::int64_t>(i), series.time[range.start],
                                          static_cast<std::int64_t>(range.count), rows, colorOn);
    if (s.ratioMatrix) text += ratioMatrixText(rows, s.ratios, colorOn);
    out(text);
  }
  return 0;
}

}  // namespace

int runOrvane(const std::vector<std::string>& arguments, const OutputFunction& out) {
  const std::string version = platform::mainBundleString("CFBundleShortVersionString");
  const std::string version2 = platform::mainBundleString("CFBundleVersion");
  // The banner is logged before the command line is parsed, so help and version requests also show
  // it.
  OrvaneLog(bannerText(version, version2, platform::colorOutputEnabled()), logMessageType::standard, 0);

  flagwork::CommandLine cli(arguments);
  auxiliary::installUsageColoring(cli);
  OrvaneOptions o;
  cli.addOptions(o.all());
  const bool colorOn = platform::colorOutputEnabled();
  const auxiliary::StartUp startUp{kParseErrorUsageText, kHelpUsageText, versionLine(version, version2, colorOn),
                                   "Orvane Licenses:", licenses, "Orvane Notes and References:", references,
                                   o.help_option, o.version_option, o.display_licenses, o.display_references};
  // A status answered here means the command line was handled, by help, version, licenses,
  // references or a parse error; the run ends with it.
  if (const auto status = auxiliary::answerCommandLine(cli, startUp, colorOn, out)) return *status;
  const std::vector<std::string> fileNames = cli.unparsedArguments();

  Settings s = settingsFromOptions(o);
  const auto v = s.verbosity;
  // The list is parsed only when the ratio matrix is requested; otherwise it is ignored with a
  // warning.
  if (o.ratio_list->wasSet()) {
    if (o.ratio_option->value()) {
      s.ratios = parseRatioList(*o.ratio_list->value());
    } else {
      OrvaneLog("WARNING: ratio_list option was set but ratio_option was not set", logMessageType::error, v);
    }
  }
  if (o.windowoffset_option->wasSet() && !o.chunking_option->wasSet()) {
    OrvaneLog("WARNING: windowing option was set but chunking_option was not set", logMessageType::error, v);
  }
  // The column clash is checked before the file count and the other settings, so it is reported
  // first.
  if (auto clash = columnClashMessage(s)) {
    OrvaneLog(*clash, logMessageType::error, v);
    return kStatusInputError;
  }
  if (fileNames.size() != 1) {
    OrvaneLog("Please provide exactly one file name argument", logMessageType::error, v);
    cli.printCustomUsage(kHelpUsageText);
    return kStatusInputError;
  }
  if (auto bad = settingsErrorMessage(s)) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }

  // Input.
  seriesinput::SeriesReadResult read = seriesinput::readSeries(fileNames[0], inputSettings(s));
  // The reader's notes are logged even when it then fails.
  for (const std::string& note : read.infoMessages) OrvaneLog(note, logMessageType::info, v);
  if (read.error) {
    OrvaneLog(*read.error, logMessageType::error, v);
    return kStatusInputError;
  }
  if (auto bad = auxiliary::abscissaValuesErrorMessage(read.time, seriesinput::fileURLText(fileNames[0]))) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }
  // The spacing used from here on is the one the reader answers.
  const double deltaT = read.deltaT;
  if (auto bad = auxiliary::deltaTErrorMessage(deltaT)) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }
  Series series{std::move(read.time), std::move(read.data), std::move(read.cplxdata)};

  // Abscissa window.
  if (series.time.empty()) {
    OrvaneLog(
        "ERROR: file " + seriesinput::fileURLText(fileNames[0]) + " holds no samples to analyse. Aborting",
        logMessageType::error, v);
    return kStatusInputError;
  }
  const WindowChoice w = chooseWindow(series.time, s.filterAbscissaLower, s.filterAbscissaUpper);
  // No index means no sample lies in the range, or a bound is not a number.
  if (!w.lowerIndex || !w.upperIndex) {
    OrvaneLog("ERROR: cannot obtain indices of the abscissa window from " +
                  platform::plainNumberText(w.filterLower) + " to " +
                  platform::plainNumberText(w.filterUpper) + " in file " +
                  seriesinput::fileURLText(fileNames[0]) + " (" +
                  std::to_string(static_cast<std::int64_t>(series.time.size())) + " samples). Aborting",
              logMessageType::error, v);
    return kStatusInputError;
  }
  OrvaneLog(auxiliary::windowLogLine(w.filterLower, w.filterUpper, static_cast<std::int64_t>(*w.lowerIndex),
                                     static_cast<std::int64_t>(*w.upperIndex)),
            logMessageType::info, v);
  // The values are checked only after the cut, so values outside the window are not looked at.
  applyWindow(series, *w.lowerIndex, *w.upperIndex, s.complex);
  if (auto bad = seriesValuesErrorMessage(series, s.complex)) {
    OrvaneLog(*bad, logMessageType::error, v);
    return kStatusInputError;
  }

  // Whole-set detrending.
  if (!s.detrendChunks) {
    if (!s.detrendOrder) {
      if (s.outputDetrendedGiven) {
        OrvaneLog("Option to output detrended value set, but no detrending requested.", logMessageType::warn,
                  v);
      }
    } else if (fitWanted(series.data.size(), series.data.size(), *s.detrendOrder)) {
      const std::string order = std::to_string(*s.detrendOrder);
      auto real = detrendForDriver(series.data, *s.detrendOrder, "");
      if (!real.error.empty()) {
        OrvaneLog(real.error, logMessageType::error, v);
        return kStatusInputError;
      }
      if (!s.complex) {
        series.data = std::move(real.detrended);
        OrvaneLog("Detrending coefficients order (high to low) " + order + " : " +
                      coefficientsText(real.coefficients),
                  logMessageType::info, v);
      } else {
        // Both fits are made before either replaces the series, so the coefficients logged belong
        // to the values analysed.
        auto imag = detrendForDriver(series.cplxdata, *s.detrendOrder, "the imaginary ordinate");
        if (!imag.error.empty()) {
          OrvaneLog(imag.error, logMessageType::error, v);
          return kStatusInputError;
        }
        series.data = std::move(real.detrended);
        series.cplxdata = std::move(imag.detrended);
        OrvaneLog("Detrending coefficients (REAL) order (high to low) " + order + " : " +
                      coefficientsText(real.coefficients),
                  logMessageType::info, v);
        OrvaneLog("Detrending coefficients (IMAG) order (high to low) " + order + " : " +
                      coefficientsText(imag.coefficients),
                  logMessageType::info, v);
      }
    }
  }

  // Chunks.
  const auto total = static_cast<std::int64_t>(series.data.size());
  const ChunkPlan plan = planChunks(total, s.chunkSize, s.windowOffset);
  // The oversized-chunk warning is logged at verbosity 0 but does not stop the run.
  if (plan.warning) OrvaneLog(*plan.warning, logMessageType::error, 0);
  // An offset of 0 or below, given with a chunk size that splits the series, would break
  // chunkRanges' precondition, so it is refused here.
  if (plan.chunkingSize > 0 && plan.chunkingSize < total && plan.windowOffset <= 0) {
    OrvaneLog("ERROR: the window offset must be 1 or more when chunking (given " +
                  std::to_string(plan.windowOffset) + "). Aborting",
              logMessageType::error, v);
    return kStatusInputError;
  }
  return analyseChunks(s, series, plan, deltaT, out);
}

int runOrvane(int argc, const char* const* argv) {
  // Copies argv[0] as well; flagwork::CommandLine gets every argument as passed.
  std::vector<std::string> arguments(argv, argv + argc);
  // Each chunk's block reaches the reader before the next chunk is analysed, and a block that
  // cannot be written ends the run there instead of after every chunk.
  const int status = runOrvane(arguments, [](std::string_view text) {
    auxiliary::writeOutput(stdout, text);
    auxiliary::finishOutput(stdout);
  });
  // Finishes the output again after the run, including runs that ended before writing any block.
  auxiliary::finishOutput(stdout);
  return status;
}

}  // namespace orvane
