#pragma once
// What kestrin takes from its command line: the 21 options with their defaults (eleven of them
// those both programs share, Startup/SharedOptions.hpp), the settings made of them, and the checks
// of those settings that come before the input is read. The start-up (Startup/Startup.hpp) parses
// and answers the early exits with these texts and options.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"
#include "Startup/SharedOptions.hpp"
#include "Startup/Startup.hpp"

namespace kestrin {

// Defaults of the options (the shared ones in Startup/SharedOptions.hpp).
inline constexpr double klowerFreqLimit = 0.0;
inline constexpr double kupperFreqLimit = 0.5;
inline constexpr double krollOver = 1e12;

// The usage texts: the long one for help and parse errors, the short one for the file count.
extern const char* const kLongUsageText;
extern const char* const kShortUsageText;

// The 21 options: the shared ones and kestrin's own, registered in the order of all().
struct KestrinOptions {
  startup::SharedOptions shared;
  std::shared_ptr<flagwork::DoubleOption> lowerFreqLimit_option;
  std::shared_ptr<flagwork::DoubleOption> upperFreqLimit_option;
  std::shared_ptr<flagwork::DoubleOption> lowerFreqLimit_option2;
  std::shared_ptr<flagwork::DoubleOption> upperFreqLimit_option2;
  std::shared_ptr<flagwork::DoubleOption> rollover_option;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaLower;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaUpper;
  std::shared_ptr<flagwork::DoubleOption> deltat_option;
  std::shared_ptr<flagwork::DoubleOption> t0_option;
  std::shared_ptr<flagwork::BoolOption> ems_option;

  KestrinOptions();
  std::vector<std::shared_ptr<flagwork::Option>> all() const;
};

// Everything the run takes from the command line: the shared settings and kestrin's own.
struct Settings : startup::SharedSettings {
  double lowerFreqLimit = klowerFreqLimit;
  double upperFreqLimit = kupperFreqLimit;
  std::optional<double> lowerFreqLimit2;
  std::optional<double> upperFreqLimit2;
  double rollover = krollOver;
  bool timeScaling = false;  // abscissa in negative days, converted to thousands of years
  std::optional<double> filterAbscissaLower;
  std::optional<double> filterAbscissaUpper;
};

// kestrin's own words in the start-up: banner, version line, usage texts, licences, references.
startup::ProgramTexts programTexts();

Settings settingsFromOptions(const KestrinOptions& options);

// The settings, with the notes on options given in vain logged: one limit of the second band
// without the other.
Settings settingsWithNotes(const KestrinOptions& options);

// The message of the column check, when abscissa and ordinate columns coincide.
std::optional<std::string> columnClashMessage(const Settings& settings);

// The first value that no run can use, checked before the input is read, in this order: a column
// number without an index, a negative detrending order, a first band whose upper limit lies below
// its lower one or that is not a number, a rollOver for which the filter has no shape, a second
// band as the first.
std::optional<std::string> settingsErrorMessage(const Settings& settings);

seriesinput::InputSettings inputSettings(const Settings& settings);

// The checks and the reading settings, for the start-up.
startup::SettingsReview review(const Settings& settings);

}  // namespace kestrin
