#pragma once
// What kestrin takes from its command line: the 21 options with their defaults, the settings made
// of them, and the checks of those settings that come before the input is read. The start-up
// (Startup/Startup.hpp) parses and answers the early exits with these texts and options.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"
#include "Startup/Startup.hpp"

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
  // All options, and the four of the early exits, for the start-up.
  startup::OptionTable table() const;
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

// kestrin's own words in the start-up: banner, version line, usage texts, licences, references.
startup::ProgramTexts programTexts();

Settings settingsFromOptions(const KestrinOptions& options);

// The message of the column check, when abscissa and ordinate columns coincide.
std::optional<std::string> columnClashMessage(const Settings& settings);

// The values that no run can use (a negative detrending order, a band whose upper limit lies
// below its lower one or that is not a number, a rollOver for which the filter has no shape, a
// column number without an index), checked
// before the input is read.
std::optional<std::string> settingsErrorMessage(const Settings& settings);

seriesinput::InputSettings inputSettings(const Settings& settings);

// The checks and the reading settings, for the start-up.
startup::SettingsReview review(const Settings& settings);

}  // namespace kestrin
