#pragma once
// The kestrin program as a chain of steps with plain inputs and outputs:
//
//   arguments -> options -> Settings -> (SeriesInput) series -> sort by abscissa -> window
//   -> detrending -> envelope routine (once, or twice with the second band on the envelope)
//   -> per-sample table on standard output.
//
// runKestrin() runs the chain once and answers the exit status: 0 for a complete run and for the
// early exits (help, version, licenses, references); 64 when the command line cannot be parsed;
// 255 for every column, file-argument, setting and input error, and for the two stops without a
// table (too few points, a failed envelope routine), whose line goes to the output function, so
// that a script can tell them from a table. Messages go through auxiliary::OrvaneLog; the usage
// listing goes to standard error.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Startup/Texts.hpp"
#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"
#include "kestrin/Output.hpp"

namespace kestrin {

// Defaults of the options.
inline constexpr std::int64_t kDecimate = 1;
inline constexpr double klowerFreqLimit = 0.0;
inline constexpr double kupperFreqLimit = 0.5;
inline constexpr double krollOver = 1e12;
inline constexpr const char* kcolumnSeparator = "\t";
inline constexpr std::int64_t kskipHeaderLines = 0;
inline constexpr std::int64_t kabscissaColumn = 1;
inline constexpr std::int64_t kordinateColumn = 2;
inline constexpr double kdeltaT = 1.0;

// The usage texts: the long one for help and parse errors, the short one for the file count.
extern const char* const kLongUsageText;
extern const char* const kShortUsageText;

// The 21 options, in registration order.
struct KestrinOptions {
  std::shared_ptr<flagwork::BoolOption> help_option;
  std::shared_ptr<flagwork::DoubleOption> lowerFreqLimit_option;
  std::shared_ptr<flagwork::DoubleOption> upperFreqLimit_option;
  std::shared_ptr<flagwork::DoubleOption> lowerFreqLimit_option2;
  std::shared_ptr<flagwork::DoubleOption> upperFreqLimit_option2;
  std::shared_ptr<flagwork::DoubleOption> rollover_option;
  std::shared_ptr<flagwork::IntOption> detrending_option;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaLower;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaUpper;
  std::shared_ptr<flagwork::StringOption> columnSeparator_option;
  std::shared_ptr<flagwork::IntOption> skipHeaderLines_option;
  std::shared_ptr<flagwork::IntOption> abscissa_option;
  std::shared_ptr<flagwork::IntOption> ordinate_option;
  std::shared_ptr<flagwork::DoubleOption> deltat_option;
  std::shared_ptr<flagwork::DoubleOption> t0_option;
  std::shared_ptr<flagwork::BoolOption> ems_option;
  std::shared_ptr<flagwork::IntOption> decimate_option;
  std::shared_ptr<flagwork::BoolOption> version_option;
  std::shared_ptr<flagwork::CounterOption> verbosity;
  std::shared_ptr<flagwork::BoolOption> display_references;
  std::shared_ptr<flagwork::BoolOption> display_licenses;

  KestrinOptions();
  std::vector<std::shared_ptr<flagwork::Option>> all() const;
};

// Everything the run takes from the command line. Column numbers are kept as given (1-based), so
// that even the smallest 64-bit number can be reported.
struct Settings {
  double lowerFreqLimit = klowerFreqLimit;
  double upperFreqLimit = kupperFreqLimit;
  std::optional<double> lowerFreqLimit2;
  std::optional<double> upperFreqLimit2;
  double rollover = krollOver;
  std::optional<std::int64_t> detrendOrder;
  std::int64_t decimate = kDecimate;
  std::string columnSeparator = kcolumnSeparator;
  std::int64_t skipHeaderLines = kskipHeaderLines;
  std::int64_t abscissaColumnNumber = kabscissaColumn;
  std::int64_t ordinateColumnNumber = kordinateColumn;
  double deltaT = kdeltaT;
  bool timeScaling = false;  // abscissa in negative days, converted to thousands of years
  std::optional<double> filterAbscissaLower;
  std::optional<double> filterAbscissaUpper;
  std::int64_t verbosity = 0;
};

// ---- start-up ----

// "# Welcome to kestrin Analysis(version V, build B)." and the maker's notice, styled as the banner.
std::string bannerText(const std::string& version, const std::string& build, bool colorOn);
// "kestrin (version V, build B) <notice>."
std::string versionLine(const std::string& version, const std::string& build, bool colorOn);

Settings settingsFromOptions(const KestrinOptions& options);

// The message of the column check, when abscissa and ordinate columns coincide.
std::optional<std::string> columnClashMessage(const Settings& settings);

// The values that no run can use (a negative detrending order, a band whose upper limit lies
// below its lower one or that is not a number, a rollOver for which the filter has no shape, a
// column number without an index), checked
// before the input is read.
std::optional<std::string> settingsErrorMessage(const Settings& settings);

// The sample spacing after the decimation must be a finite number above 0.
using startup::deltaTErrorMessage;

seriesinput::InputSettings inputSettings(const Settings& settings);

// ---- series steps ----

struct Series {
  std::vector<double> time;
  std::vector<double> data;
};

// The (abscissa, ordinate) pairs ordered by ascending abscissa, NaN abscissas after every number;
// pairs with equal abscissas come out in no defined order.
Series sortedByAbscissa(std::vector<double> time, std::vector<double> data);

struct WindowChoice {
  double filterLower = 0.0;
  double filterUpper = 0.0;
  std::int64_t lowerIndex = 0;  // first sample at or above filterLower, else 0
  std::int64_t upperIndex = 0;  // last sample at or below filterUpper, else the last index
  bool empty() const { return upperIndex < lowerIndex; }
};

// The bounds (given, or the smallest and largest abscissa) and the samples of an ascending
// abscissa they select. A bound that no sample meets does not restrict the window.
WindowChoice chooseWindow(const std::vector<double>& sortedTime, std::optional<double> lower,
                          std::optional<double> upper);

// The envelope routine transforms the whole series at once: one value that is no finite number
// would spread over every row. Answers the message that refuses such a series, or nothing.
std::optional<std::string> seriesValuesErrorMessage(const std::vector<double>& data);

// A table value that is no finite number although every sample was finite means that an
// intermediate result overflowed (samples near the largest double). Answers the message that
// refuses the result, or nothing.
std::optional<std::string> resultOverflowMessage(const TableColumns& columns);

// "[a, b, c]" in the plain printing of doubles.
using startup::coefficientsText;

// The envelope routine's error as the line after "could not do analysis, Taner threw error: ".
std::string errorText(const zolvec::ZolvecError& error);

// ---- the whole run ----

// Runs kestrin on the arguments (program name first); answers the exit status.
int runKestrin(const std::vector<std::string>& arguments, const OutputFunction& out);

// As above, writing results to standard output; throws startup::OutputWriteError as soon as
// they cannot be written.
int runKestrin(int argc, const char* const* argv);

}  // namespace kestrin
