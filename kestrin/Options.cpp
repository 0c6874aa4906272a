/*
 * Builds kestrin's command-line options, turns their parsed values into Settings and checks those
 * settings before any input is read. The options object is constructed first, and all() gives the
 * parser its list. Once parsing has filled the options, settingsWithNotes reads them through
 * settingsFromOptions and logs any lone second-band limit. review then runs the column check and
 * settingsErrorMessage on the result, and derives the input-reading settings only when no settings
 * error was found.
 */
#include "kestrin/Options.hpp"

#include <cmath>
#include <utility>

#include "Auxiliary/Log.hpp"
#include "Platform/NumberText.hpp"
#include "Startup/Texts.hpp"
#include "kestrin/Auxiliary/licenses.hpp"

namespace kestrin {

using auxiliary::logMessageType;
using auxiliary::OrvaneLog;
using startup::both;
using startup::longOnly;

// Only this text mentions '-' for stdin; programTexts places it in two slots and the short text in
// a third.
const char* const kLongUsageText =
    "Usage: kestrin [options] file\nfile format: tab separated columns, data must be equidistantly spaced. "
    "Instead of file can specify '-' for stdin.";
const char* const kShortUsageText =
    "Usage: kestrin [options] file\nfile format: tab separated columns, data must be equidistantly spaced.";

namespace {

// Equal limits pass, so a zero-width band is accepted; lower 0.3 with upper 0.1 fails, and so does
// a NaN or infinite limit, because isfinite rejects it.
std::optional<std::string> bandErrorMessage(const char* which, double lower, double upper) {
  // A band that is not a band gives no filter at all: the routine would print not-a-number values.
  if (!std::isfinite(lower) || !std::isfinite(upper) || upper < lower) {
    // Limits are printed with plainNumberText, so the message shows the values as they were
    // parsed.
    return std::string("ERROR: the ") + which + " frequency band from " + platform::plainNumberText(lower) +
           " to " + platform::plainNumberText(upper) +
           " cannot be used: both limits must be finite numbers and the upper one must not lie below the "
           "lower one. Aborting";
  }
  return std::nullopt;
}

// The envelope routine shapes its filter with the logarithm of this; where it is not above 0 (or is
// not a number) every filter value becomes NaN, and the table would be NaN throughout. That is
// where rollOver is not above -10 log10(2) = -3.0102999566398...: the message names the bound as
// a user writes it, with the digits that matter to a choice of steepness.
std::optional<std::string> rolloverErrorMessage(double rollover) {
  // These are ln 10 and 10·ln 2, so the test below is rollover/(10 log10 2) + 1 > 0.
  constexpr double kLn10 = 2.302585092994046;
  constexpr double kTenLn2 = 6.931471805599455;
  // The test is written as a negated "> 0" so that a NaN rollover, which makes every comparison
  // false, is rejected as well. Worked: -3 gives -3·2.302585/6.931472 + 1 ≈ 0.0034 and passes;
  // -3.1 gives ≈ -0.0298 and fails; the default 1e12 passes.
  if (!((rollover * kLn10) / kTenLn2 + 1.0 > 0.0)) {
    return "ERROR: the rollOver " + platform::plainNumberText(rollover) +
           " cannot be used: the filter's steepness is defined only for values above -10 log10(2), about "
           "-3.0103. Aborting";
  }
  return std::nullopt;
}

}  // namespace

// Every option except time_scaling gets both a short and a long name. The defaults named in the
// help texts are applied in settingsFromOptions, not here.
KestrinOptions::KestrinOptions()
    : lowerFreqLimit_option(both<flagwork::DoubleOption>("l", "lowerFreqLimit",
                                                         "Lower frequency for taner bandpass. Default: 0.0")),
      upperFreqLimit_option(both<flagwork::DoubleOption>(
          "u", "upperFreqLimit", "Upper frequency for taner bandpass. Default: 0.5 (NYQUIST if deltaT = 1)")),
      lowerFreqLimit_option2(both<flagwork::DoubleOption>(
          "l2", "lowerFreqLimit2", "Lower frequency for second taner bandpass. Default: 0.0")),
      upperFreqLimit_option2(both<flagwork::DoubleOption>(
          "u2", "upperFreqLimit2",
          "Upper frequency for second taner bandpass. Default: 0.5 (NYQUIST if deltaT = 1)")),
      rollover_option(
          both<flagwork::DoubleOption>("r", "rollOver", "rollOver. Default: 1e12 roll-off/octave")),
      filterAbscissaLower(both<flagwork::DoubleOption>(
          "s", "filterAbscissaLower",
          "filter on Abscissa (x-axis) data greater or equal than value specified.")),
      filterAbscissaUpper(both<flagwork::DoubleOption>(
          "e", "filterAbscissaUpper",
          "filter on Abscissa (x-axis) data lesser or equal than value specified.")),
      deltat_option(both<flagwork::DoubleOption>("t", "deltat",
                                                 "Specify time/depth offset between data. Default: 1.0")),
      t0_option(
          both<flagwork::DoubleOption>("O", "timeOrigin", "Specify time/depth origin. Default: first time")),
      ems_option(longOnly<flagwork::BoolOption>(
          "time_scaling", "Specify if time column is in negative days, and convert to kyr. Default: false")) {
}

// The shared help option comes first and the shared licences option last, with kestrin's own
// options placed among the shared ones.
std::vector<std::shared_ptr<flagwork::Option>> KestrinOptions::all() const {
  return {shared.help,
          lowerFreqLimit_option,
          upperFreqLimit_option,
          lowerFreqLimit_option2,
          upperFreqLimit_option2,
          rollover_option,
          shared.detrendingOrder,
          filterAbscissaLower,
          filterAbscissaUpper,
          shared.columnSeparator,
          shared.skipHeaderLines,
          shared.abscissaColumn,
          shared.ordinateColumn,
          deltat_option,
          t0_option,
          ems_option,
          shared.decimate,
          shared.version,
          shared.verbose,
          shared.references,
          shared.licenses};
}

startup::ProgramTexts programTexts() {
  return {"# Welcome to kestrin Analysis",
          "kestrin",
          kMakersNotice,
          kLongUsageText,
          kLongUsageText,
          kShortUsageText,
          "kestrin Licenses:",
          licenses,
          "kestrin Notes and References:",
          references};
}

// Options the user did not set fall back to the constants in the header. The second-band limits
// and the abscissa filters have no fallback and stay empty.
Settings settingsFromOptions(const KestrinOptions& o) {
  Settings s;
  // Assigning through a base reference replaces only the SharedSettings part; kestrin's own fields
  // keep their defaults until they are overwritten below.
  static_cast<startup::SharedSettings&>(s) = startup::sharedSettings(o.shared);
  s.lowerFreqLimit = o.lowerFreqLimit_option->value().value_or(klowerFreqLimit);
  s.upperFreqLimit = o.upperFreqLimit_option->value().value_or(kupperFreqLimit);
  // An empty optional here is how envelopePasses learns to skip the second pass, which runs only
  // when both second-band limits are present.
  s.lowerFreqLimit2 = o.lowerFreqLimit_option2->value();
  s.upperFreqLimit2 = o.upperFreqLimit_option2->value();
  s.rollover = o.rollover_option->value().value_or(krollOver);
  s.deltaT = o.deltat_option->value().value_or(startup::kDeltaT);
  s.timeScaling = o.ems_option->value();
  s.filterAbscissaLower = o.filterAbscissaLower->value();
  s.filterAbscissaUpper = o.filterAbscissaUpper->value();
  return s;
}

// Returns the same settings as settingsFromOptions. Setting neither second-band limit, or both,
// logs nothing.
Settings settingsWithNotes(const KestrinOptions& o) {
  Settings s = settingsFromOptions(o);
  // The second pass runs only with both of its limits: one of them alone would be left out unsaid.
  if (o.lowerFreqLimit_option2->wasSet() && !o.upperFreqLimit_option2->wasSet()) {
    // This is logged at the error type under the run's verbosity, yet the run continues: the lone
    // limit is simply never used.
    OrvaneLog("WARNING: lowerFreqLimit2 option was set but upperFreqLimit2 option was not set",
              logMessageType::error, s.verbosity);
  }
  if (o.upperFreqLimit_option2->wasSet() && !o.lowerFreqLimit_option2->wasSet()) {
    OrvaneLog("WARNING: upperFreqLimit2 option was set but lowerFreqLimit2 option was not set",
              logMessageType::error, s.verbosity);
  }
  return s;
}

// For example, abscissa 2 with ordinate 2 gives this message. It is kept apart from
// settingsErrorMessage, and review hands both to the start-up.
std::optional<std::string> columnClashMessage(const Settings& s) {
  if (s.abscissaColumnNumber == s.ordinateColumnNumber) {
    return "ERROR: Specified abscissa(" + std::to_string(s.abscissaColumnNumber) + ", ordinate(" +
           std::to_string(s.ordinateColumnNumber) + " columns cannot be the same ";
  }
  return std::nullopt;
}

std::optional<std::string> settingsErrorMessage(const Settings& s) {
  // The checks stop at the first failure, so only one message is ever returned and the shared
  // checks take precedence.
  if (auto bad = startup::sharedSettingsError(s)) return bad;
  if (auto bad = bandErrorMessage("first", s.lowerFreqLimit, s.upperFreqLimit)) return bad;
  if (auto bad = rolloverErrorMessage(s.rollover)) return bad;
  // A single second-band limit is never checked here; settingsWithNotes only warns about it.
  if (s.lowerFreqLimit2 && s.upperFreqLimit2) {
    if (auto bad = bandErrorMessage("second", *s.lowerFreqLimit2, *s.upperFreqLimit2)) return bad;
  }
  return std::nullopt;
}

// Starts from the shared reading settings and fixes the kestrin-specific fields. Negative-days
// conversion follows the time_scaling option.
seriesinput::InputSettings inputSettings(const Settings& s) {
  seriesinput::InputSettings in = startup::inputSettings(s);
  in.complex = false;
  in.originalLine = seriesinput::OriginalLineForm::quotedFields;
  in.negativeDaysToKiloyears = s.timeScaling;
  in.zeroAbscissaAsPositive = true;
  return in;
}

startup::SettingsReview review(const Settings& s) {
  // Both messages are always computed. The input field starts empty and is filled only on the line
  // below.
  startup::SettingsReview r{s.verbosity, columnClashMessage(s), settingsErrorMessage(s), {}};
  // Only settings that pass have reading settings: a column number without an index has none.
  if (!r.settingsError) r.input = inputSettings(s);
  return r;
}

}  // namespace kestrin
