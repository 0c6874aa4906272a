#pragma once
// The orvane program as a chain of steps with plain inputs and outputs:
//
//   arguments -> options -> Settings -> (SeriesInput) series -> window -> whole-set detrending
//   -> chunks -> per chunk: detrending, performNAFF, table (and ratio matrix) on standard output.
//
// runOrvane() runs the chain once and answers the exit status: 0 for a complete run and for the
// early exits (help, version, licenses, references), 64 when the command line cannot be parsed,
// 255 for every column, file-argument and input error. Messages go through auxiliary::OrvaneLog;
// the usage listing goes to standard error; result text goes to the given output function.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Startup/Texts.hpp"
#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"

namespace orvane {

// Defaults of the options.
inline constexpr std::int64_t kDecimate = 1;
inline constexpr std::int64_t kmaxFrequencies = 30;
inline constexpr std::int64_t kfreqCycleLimit = 100;
inline constexpr double kfracRMSChangeLimit = 2e-6;
inline constexpr double kfracFreqAccuracyLimit = 1e-8;
inline constexpr double klowerFreqLimit = 0.0;
inline constexpr double kupperFreqLimit = 0.5;
inline constexpr const char* kcolumnSeparator = "\t";
inline constexpr std::int64_t kskipHeaderLines = 0;
inline constexpr std::int64_t kabscissaColumn = 1;
inline constexpr std::int64_t kordinateColumn = 2;
inline constexpr std::int64_t kordinateComplexColumn = 3;
inline constexpr double kdeltaT = 1.0;

extern const char* const kHelpUsageText;
extern const char* const kParseErrorUsageText;

// Receives result text for standard output.
using OutputFunction = std::function<void(std::string_view text)>;

// The 28 options, in registration order.
struct OrvaneOptions {
  std::shared_ptr<flagwork::BoolOption> help_option;
  std::shared_ptr<flagwork::DoubleOption> fracRMSChangeLimit_option;
  std::shared_ptr<flagwork::DoubleOption> fracFreqAccuracyLimit_option;
  std::shared_ptr<flagwork::IntOption> maxFrequencies_option;
  std::shared_ptr<flagwork::IntOption> freqCycleLimit_option;
  std::shared_ptr<flagwork::DoubleOption> lowerFreqLimit_option;
  std::shared_ptr<flagwork::DoubleOption> upperFreqLimit_option;
  std::shared_ptr<flagwork::IntOption> detrending_option;
  std::shared_ptr<flagwork::BoolOption> detrending_option2;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaLower;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaUpper;
  std::shared_ptr<flagwork::IntOption> chunking_option;
  std::shared_ptr<flagwork::IntOption> windowoffset_option;
  std::shared_ptr<flagwork::StringOption> columnSeparator_option;
  std::shared_ptr<flagwork::IntOption> skipHeaderLines_option;
  std::shared_ptr<flagwork::IntOption> decimate_option;
  std::shared_ptr<flagwork::IntOption> abscissa_option;
  std::shared_ptr<flagwork::IntOption> ordinate_option;
  std::shared_ptr<flagwork::BoolOption> complex_option;
  std::shared_ptr<flagwork::IntOption> complex_ordinate_option;
  std::shared_ptr<flagwork::DoubleOption> deltat_option;
  std::shared_ptr<flagwork::BoolOption> ratio_option;
  std::shared_ptr<flagwork::StringOption> ratio_list;
  std::shared_ptr<flagwork::StringOption> output_detrended;
  std::shared_ptr<flagwork::BoolOption> version_option;
  std::shared_ptr<flagwork::CounterOption> verbosity;
  std::shared_ptr<flagwork::BoolOption> display_references;
  std::shared_ptr<flagwork::BoolOption> display_licenses;

  OrvaneOptions();
  std::vector<std::shared_ptr<flagwork::Option>> all() const;
};

// Everything the run takes from the command line. Column numbers are kept as given (1-based), so
// that even the smallest 64-bit number can be reported.
struct Settings {
  double fracRMSChangeLimit = kfracRMSChangeLimit;
  double fracFreqAccuracyLimit = kfracFreqAccuracyLimit;
  std::int64_t maxFrequencies = kmaxFrequencies;
  std::int64_t freqCycleLimit = kfreqCycleLimit;
  double lowerFreqLimit = klowerFreqLimit;
  double upperFreqLimit = kupperFreqLimit;
  std::optional<std::int64_t> detrendOrder;
  bool detrendChunks = false;
  bool complex = false;
  std::int64_t decimate = kDecimate;
  std::string columnSeparator = kcolumnSeparator;
  std::int64_t skipHeaderLines = kskipHeaderLines;
  std::int64_t abscissaColumnNumber = kabscissaColumn;
  std::int64_t ordinateColumnNumber = kordinateColumn;
  std::int64_t ordinateComplexColumnNumber = kordinateComplexColumn;
  double deltaT = kdeltaT;
  std::vector<double> ratios;
  bool ratioMatrix = false;
  std::optional<double> filterAbscissaLower;
  std::optional<double> filterAbscissaUpper;
  std::optional<std::int64_t> chunkSize;
  std::optional<std::int64_t> windowOffset;
  bool outputDetrendedGiven = false;
  std::int64_t verbosity = 0;
};

// ---- start-up ----

// "Welcome to Orvane Analysis(version V, build B)." and the maker's notice, styled as the banner.
std::string bannerText(const std::string& version, const std::string& build, bool colorOn);
// "Orvane (version V, build B) <notice>."
std::string versionLine(const std::string& version, const std::string& build, bool colorOn);

Settings settingsFromOptions(const OrvaneOptions& options);

// The pieces of a comma-separated list that are number texts, in order.
std::vector<double> parseRatioList(std::string_view text);

// The message of the column check, when abscissa, ordinate and imaginary ordinate coincide.
std::optional<std::string> columnClashMessage(const Settings& settings);

// The values that no run can use, checked before the input is read.
std::optional<std::string> settingsErrorMessage(const Settings& settings);

seriesinput::InputSettings inputSettings(const Settings& settings);

// ---- series steps ----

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

// The analysis squares and sums the samples: a value that is no finite number, or values so large
// that those sums overflow, would fill the table with non-numbers. Answers the message that
// refuses such a series, or nothing.
std::optional<std::string> seriesValuesErrorMessage(const Series& series, bool complex);

struct ChunkPlan {
  std::int64_t chunkingSize = 0;
  std::int64_t windowOffset = 0;
  std::optional<std::string> warning;  // the chunk size was above half the series
};

ChunkPlan planChunks(std::int64_t total, std::optional<std::int64_t> chunkSize,
                     std::optional<std::int64_t> windowOffset);

// "[a, b, c]" in the plain printing of doubles.
using startup::coefficientsText;

// ---- the whole run ----

// Runs orvane on the arguments (program name first); answers the exit status.
int runOrvane(const std::vector<std::string>& arguments, const OutputFunction& out);

// As above, writing results to standard output; throws startup::OutputWriteError as soon as
// they cannot be written.
int runOrvane(int argc, const char* const* argv);

}  // namespace orvane
