/*
 * Builds orvane's own command-line options beside the shared ones, turns the parsed options into a
 * Settings value, and checks that value before any input is read. The start-up path runs
 * settingsWithNotes first, which calls settingsFromOptions and logs warnings for options that have
 * no effect. review then runs columnClashMessage and settingsErrorMessage. Only when
 * settingsErrorMessage passes does review derive zero-based reading settings through
 * inputSettings. parseRatioList and ratioListWarning split the ratio list into numbers and
 * rejected pieces and phrase the warning about the rejected ones.
 */
#include "orvane/Options.hpp"

#include <utility>

#include "Auxiliary/Log.hpp"
#include "Platform/NumberText.hpp"
#include "SeriesInput/MessageText.hpp"
#include "Startup/Texts.hpp"
#include "orvane/licenses.hpp"

namespace orvane {

using auxiliary::logMessageType;
using auxiliary::OrvaneLog;
using startup::both;
using startup::longOnly;

// Usage text for help; programTexts passes it in two slots.
const char* const kHelpUsageText =
    "Usage: orvane [options] file\nfile format: tab separated columns, data must be equidistantly spaced. "
    "Instead of file can specify '-' for stdin.";
// Usage text after a parse error; it matches the help text except for the spacing after the first
// sentence.
const char* const kParseErrorUsageText =
    "Usage: orvane [options] file\nfile format: tab separated columns, data must be equidistantly spaced.  "
    "Instead of file can specify '-' for stdin.";

// Options made with both get a short and a long name, and those made with longOnly get only the
// long one. Only maxFrequencies and freqCycleLimit take their help defaults from the constants;
// the other defaults are typed into the help strings and must be changed there when a constant
// changes.
OrvaneOptions::OrvaneOptions()
    : fracRMSChangeLimit_option(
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
          "output_detrended_data", "Output detrended data to this filename. Not implemented yet.")) {}

// Returns 28 entries, 11 of them from shared, with the shared ones interleaved among orvane's own;
// this sequence is the registration order named in the header.
std::vector<std::shared_ptr<flagwork::Option>> OrvaneOptions::all() const {
  return {shared.help,
          fracRMSChangeLimit_option,
          fracFreqAccuracyLimit_option,
          maxFrequencies_option,
          freqCycleLimit_option,
          lowerFreqLimit_option,
          upperFreqLimit_option,
          shared.detrendingOrder,
          detrending_option2,
          filterAbscissaLower,
          filterAbscissaUpper,
          chunking_option,
          windowoffset_option,
          shared.columnSeparator,
          shared.skipHeaderLines,
          shared.decimate,
          shared.abscissaColumn,
          shared.ordinateColumn,
          complex_option,
          complex_ordinate_option,
          deltat_option,
          ratio_option,
          ratio_list,
          output_detrended,
          shared.version,
          shared.verbose,
          shared.references,
          shared.licenses};
}

// The fields are filled by position, so their order must follow startup::ProgramTexts;
// kHelpUsageText fills two neighbouring slots.
startup::ProgramTexts programTexts() {
  return {"Welcome to Orvane Analysis",
          "Orvane",
          kMakersNotice,
          kParseErrorUsageText,
          kHelpUsageText,
          kHelpUsageText,
          "Orvane Licenses:",
          licenses,
          "Orvane Notes and References:",
          references};
}

// Numeric options that were not given fall back to their k constants through value_or, so an
// absent -m gives maxFrequencies 30. Boolean and optional options are copied as they stand, so an
// absent -s leaves chunkSize empty.
Settings settingsFromOptions(const OrvaneOptions& o) {
  Settings s;
  // The cast assigns only the SharedSettings base part; orvane's fields keep their in-class
  // defaults until they are set below.
  static_cast<startup::SharedSettings&>(s) = startup::sharedSettings(o.shared);
  s.fracRMSChangeLimit = o.fracRMSChangeLimit_option->value().value_or(kfracRMSChangeLimit);
  s.fracFreqAccuracyLimit = o.fracFreqAccuracyLimit_option->value().value_or(kfracFreqAccuracyLimit);
  s.maxFrequencies = o.maxFrequencies_option->value().value_or(kmaxFrequencies);
  s.freqCycleLimit = o.freqCycleLimit_option->value().value_or(kfreqCycleLimit);
  s.lowerFreqLimit = o.lowerFreqLimit_option->value().value_or(klowerFreqLimit);
  s.upperFreqLimit = o.upperFreqLimit_option->value().value_or(kupperFreqLimit);
  // Tracked apart from the value, because -u 0.5 and the 0.5 default give the same upperFreqLimit.
  s.upperFreqLimitGiven = o.upperFreqLimit_option->wasSet();
  s.detrendChunks = o.detrending_option2->value();
  s.complex = o.complex_option->value();
  s.ordinateComplexColumnNumber = o.complex_ordinate_option->value().value_or(kordinateComplexColumn);
  s.deltaT = o.deltat_option->value().value_or(startup::kDeltaT);
  s.ratioMatrix = o.ratio_option->value();
  // An unset filter stays empty rather than taking a number, so no bound applies on that side.
  s.filterAbscissaLower = o.filterAbscissaLower->value();
  s.filterAbscissaUpper = o.filterAbscissaUpper->value();
  s.chunkSize = o.chunking_option->value();
  s.windowOffset = o.windowoffset_option->value();
  s.outputDetrendedGiven = o.output_detrended->wasSet();
  return s;
}

// The comparison start <= size lets the loop visit the empty piece after a trailing comma. For
// "1.5,x,2" the result is ratios {1.5, 2} and dropped {"x"}. A piece that fails to parse and is
// empty is neither kept nor dropped.
RatioList parseRatioList(std::string_view text) {
  RatioList list;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    const std::string_view piece = text.substr(start, end - start);
    double value = 0.0;
    if (platform::parseNumberText(piece, value)) {
      list.ratios.push_back(value);
    } else if (!piece.empty()) {
      list.dropped.push_back(piece);
    }
    // The break is needed: without it, start would become npos + 1, which wraps to 0, and the loop
    // would never end.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return list;
}

// Joins each dropped piece, passed through messageExcerpt with a quote mark, with ", ". One
// dropped piece gives the singular wording and more than one gives the plural.
std::optional<std::string> ratioListWarning(const RatioList& list) {
  if (list.dropped.empty()) return std::nullopt;
  std::string pieces;
  for (const std::string_view piece : list.dropped) {
    if (!pieces.empty()) pieces += ", ";
    pieces += seriesinput::messageExcerpt(piece, "'");
  }
  return list.dropped.size() == 1
             ? "WARNING: ratio_list entry " + pieces + " is not a number; Ignoring it"
             : "WARNING: ratio_list entries " + pieces + " are not numbers; Ignoring them";
}

// The checks run in order. The first one, which needs all three columns equal, applies even to a
// real series. The other two apply only with -C; for example, -C -o 2 -Co 2 gives the second
// message, while a real series with -a 2 -Co 2 passes.
std::optional<std::string> columnClashMessage(const Settings& s) {
  if (s.abscissaColumnNumber == s.ordinateColumnNumber &&
      s.ordinateColumnNumber == s.ordinateComplexColumnNumber) {
    return "ERROR: Specified abscissa(" + std::to_string(s.abscissaColumnNumber) + ", ordinate(" +
           std::to_string(s.ordinateColumnNumber) + ", and complex ordinate (" +
           std::to_string(s.ordinateComplexColumnNumber) + ") columns cannot be the same ";
  }
  // A complex series read with its imaginary part from the ordinate column is x + i x: its lines
  // of negative frequency come out at the positive one, without a word.
  if (s.complex && s.ordinateColumnNumber == s.ordinateComplexColumnNumber) {
    return "ERROR: Specified ordinate (-o " + std::to_string(s.ordinateColumnNumber) +
           ") and complex ordinate (-Co " + std::to_string(s.ordinateComplexColumnNumber) +
           ") columns cannot be the same. Aborting";
  }
  // Nor is the abscissa an imaginary part: the series would be x + i t, whose ramp buries the
  // lines in low frequencies of its own (as when -a 3 meets the default -Co 3).
  if (s.complex && s.abscissaColumnNumber == s.ordinateComplexColumnNumber) {
    return "ERROR: Specified abscissa (-a " + std::to_string(s.abscissaColumnNumber) +
           ") and complex ordinate (-Co " + std::to_string(s.ordinateComplexColumnNumber) +
           ") columns cannot be the same. Aborting";
  }
  return std::nullopt;
}

// The shared checks run first, with the complex ordinate column passed in so that its number is
// checked as well. The counts and frequency limits follow, and the first failure found is
// returned.
std::optional<std::string> settingsErrorMessage(const Settings& s) {
  if (auto bad = startup::sharedSettingsError(s, {{"complex ordinate", s.ordinateComplexColumnNumber}})) {
    return bad;
  }
  if (s.maxFrequencies < 0) {
    return "ERROR: maxFrequencies must be 0 or more (given " + std::to_string(s.maxFrequencies) +
           "). Aborting";
  }
  if (s.freqCycleLimit < 0) {
    return "ERROR: freqCycleLimit must be 0 or more (given " + std::to_string(s.freqCycleLimit) +
           "). Aborting";
  }
  // The limits bound the absolute value of a frequency (the negative lines of a complex series
  // too), so one below 0 or not a number cannot be used: an upper one leaves nothing to find and
  // the run would print row 0 alone, a lower one bounds nothing. inf is a usable "no upper limit".
  for (const auto& [name, limit] :
       {std::pair{"lowerFreqLimit", s.lowerFreqLimit}, std::pair{"upperFreqLimit", s.upperFreqLimit}}) {
    // Written as a negated comparison so that NaN fails too: any comparison with NaN is false.
    // -0.0 passes, and so does inf.
    if (!(limit >= 0.0)) {
      return std::string("ERROR: ") + name + " must be 0 or more (given " + platform::plainNumberText(limit) +
             "). Aborting";
    }
  }
  return std::nullopt;
}

// Column numbers are 1-based as given and indices are one less, so the default -Co 3 reads index
// 2.
seriesinput::InputSettings inputSettings(const Settings& s) {
  seriesinput::InputSettings in = startup::inputSettings(s);
  // settingsErrorMessage() has refused the one number whose index cannot be formed.
  in.ordinateComplexColumn = s.ordinateComplexColumnNumber - 1;
  in.complex = s.complex;
  return in;
}

// Every note is logged as an error-type message at the run's verbosity. Apart from the ratios,
// none of them changes the returned settings. Ratios are filled only when both -x and --ratio_list
// are given.
Settings settingsWithNotes(const OrvaneOptions& o) {
  Settings s = settingsFromOptions(o);
  if (o.ratio_list->wasSet()) {
    if (o.ratio_option->value()) {
      const RatioList list = parseRatioList(*o.ratio_list->value());
      s.ratios = list.ratios;
      if (auto warning = ratioListWarning(list)) OrvaneLog(*warning, logMessageType::error, s.verbosity);
    } else {
      OrvaneLog("WARNING: ratio_list option was set but ratio_option was not set", logMessageType::error,
                s.verbosity);
    }
  }
  // The window offset is still copied into the settings; this only warns.
  if (o.windowoffset_option->wasSet() && !o.chunking_option->wasSet()) {
    OrvaneLog("WARNING: windowing option was set but chunking_option was not set", logMessageType::error,
              s.verbosity);
  }
  // Tests the value of -C, not whether it was set, so an explicit false still warns.
  if (o.complex_ordinate_option->wasSet() && !o.complex_option->value()) {
    OrvaneLog("WARNING: ComplexOrdinateColumn option was set but complex option was not set",
              logMessageType::error, s.verbosity);
  }
  return s;
}

startup::SettingsReview review(const Settings& s) {
  // The fields go in by position: verbosity, the column clash, the settings error, then the
  // reading settings, which start empty.
  startup::SettingsReview r{s.verbosity, columnClashMessage(s), settingsErrorMessage(s), {}};
  // Only settings that pass have reading settings: a column number without an index has none.
  if (!r.settingsError) r.input = inputSettings(s);
  return r;
}

}  // namespace orvane
