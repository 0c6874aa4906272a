#pragma once
// What orvane takes from its command line: the 28 options with their defaults (eleven of them
// those both programs share, Startup/SharedOptions.hpp), the settings made of them, and the checks
// of those settings that come before the input is read. The start-up (Startup/Startup.hpp) parses
// and answers the early exits with these texts and options.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"
#include "Startup/SharedOptions.hpp"
#include "Startup/Startup.hpp"

namespace orvane {

// Defaults of the options (the shared ones in Startup/SharedOptions.hpp).
inline constexpr std::int64_t kmaxFrequencies = 30;
inline constexpr std::int64_t kfreqCycleLimit = 100;
inline constexpr double kfracRMSChangeLimit = 2e-6;
inline constexpr double kfracFreqAccuracyLimit = 1e-8;
inline constexpr double klowerFreqLimit = 0.0;
inline constexpr double kupperFreqLimit = 0.5;
inline constexpr std::int64_t kordinateComplexColumn = 3;

extern const char* const kHelpUsageText;
extern const char* const kParseErrorUsageText;

// The 28 options: the shared ones and orvane's own, registered in the order of all().
struct OrvaneOptions {
  startup::SharedOptions shared;
  std::shared_ptr<flagwork::DoubleOption> fracRMSChangeLimit_option;
  std::shared_ptr<flagwork::DoubleOption> fracFreqAccuracyLimit_option;
  std::shared_ptr<flagwork::IntOption> maxFrequencies_option;
  std::shared_ptr<flagwork::IntOption> freqCycleLimit_option;
  std::shared_ptr<flagwork::DoubleOption> lowerFreqLimit_option;
  std::shared_ptr<flagwork::DoubleOption> upperFreqLimit_option;
  std::shared_ptr<flagwork::BoolOption> detrending_option2;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaLower;
  std::shared_ptr<flagwork::DoubleOption> filterAbscissaUpper;
  std::shared_ptr<flagwork::IntOption> chunking_option;
  std::shared_ptr<flagwork::IntOption> windowoffset_option;
  std::shared_ptr<flagwork::BoolOption> complex_option;
  std::shared_ptr<flagwork::IntOption> complex_ordinate_option;
  std::shared_ptr<flagwork::DoubleOption> deltat_option;
  std::shared_ptr<flagwork::BoolOption> ratio_option;
  std::shared_ptr<flagwork::StringOption> ratio_list;
  std::shared_ptr<flagwork::StringOption> output_detrended;

  OrvaneOptions();
  std::vector<std::shared_ptr<flagwork::Option>> all() const;
};

// Everything the run takes from the command line: the shared settings and orvane's own.
struct Settings : startup::SharedSettings {
  double fracRMSChangeLimit = kfracRMSChangeLimit;
  double fracFreqAccuracyLimit = kfracFreqAccuracyLimit;
  std::int64_t maxFrequencies = kmaxFrequencies;
  std::int64_t freqCycleLimit = kfreqCycleLimit;
  double lowerFreqLimit = klowerFreqLimit;
  double upperFreqLimit = kupperFreqLimit;
  bool upperFreqLimitGiven = false;  // -u on the command line; else upperFreqLimit is the default
  bool detrendChunks = false;
  bool complex = false;
  std::int64_t ordinateComplexColumnNumber = kordinateComplexColumn;  // as given, like the others
  std::vector<double> ratios;
  bool ratioMatrix = false;
  std::optional<double> filterAbscissaLower;
  std::optional<double> filterAbscissaUpper;
  std::optional<std::int64_t> chunkSize;
  std::optional<std::int64_t> windowOffset;
  bool outputDetrendedGiven = false;
};

// Orvane's own words in the start-up: banner, version line, usage texts, licences, references.
startup::ProgramTexts programTexts();

Settings settingsFromOptions(const OrvaneOptions& options);

// A comma-separated list of ratios: its pieces that are number texts, in order, and the others
// that are not empty (views into the text), in order.
struct RatioList {
  std::vector<double> ratios;
  std::vector<std::string_view> dropped;
};
RatioList parseRatioList(std::string_view text);

// The warning that names the pieces of the list that are no numbers, or nothing when there are
// none.
std::optional<std::string> ratioListWarning(const RatioList& list);

// The message of the column check, when abscissa, ordinate and imaginary ordinate coincide, or
// when a complex series would take its imaginary part from the ordinate or the abscissa column.
std::optional<std::string> columnClashMessage(const Settings& settings);

// The values that no run can use, checked before the input is read.
std::optional<std::string> settingsErrorMessage(const Settings& settings);

seriesinput::InputSettings inputSettings(const Settings& settings);

// The settings, with the notes on options given in vain logged: a ratio list without the ratio
// matrix or pieces of it that are no numbers, a window offset without chunks, an imaginary
// ordinate column for a real series.
Settings settingsWithNotes(const OrvaneOptions& options);

// The checks and the reading settings, for the start-up.
startup::SettingsReview review(const Settings& settings);

}  // namespace orvane
