/*
 * Builds the eleven shared options and turns their parsed values into the settings both programs
 * use. The constructor makes the options; after the parse, sharedSettings() reads their values and
 * fills each unset one with its default. sharedSettingsError() then reports the first value no run
 * can use. inputSettings() turns what passed into reading settings. The check has to come before
 * inputSettings(), because that conversion subtracts 1 from each column number.
 */
#include "Startup/SharedOptions.hpp"

#include "Startup/Texts.hpp"

namespace startup {

// Every option is made not required; version, references and licenses have a long flag only, and
// the rest have a short and a long flag.
SharedOptions::SharedOptions()
    : help(both<flagwork::BoolOption>("h", "help", "Displays help message.")),
      detrendingOrder(both<flagwork::IntOption>("d", "detrendingOrder",
                                                "Order for polynomial detrending. 0 removes DC only. >0 "
                                                "removes a polynomial fit. Default: not set")),
      columnSeparator(both<flagwork::StringOption>(
          "z", "columnSeparator",
          "Use this as columns separtor for input file instead of default tab \\t. Default: \\t")),
      skipHeaderLines(both<flagwork::IntOption>("k", "skipHeaderLines",
                                                "Specify number of (header)lines to be skipped. Default: 0")),
      decimate(both<flagwork::IntOption>("n", "decimate",
                                         "Specify decimation of input data. Default: 1 (take every value)")),
      abscissaColumn(both<flagwork::IntOption>(
          "a", "abscissaColumn", "Specify column number for abscissa (time or depth). Default: 1")),
      ordinateColumn(both<flagwork::IntOption>("o", "ordinateColumn",
                                               "Specify column number for ordinate (data). Default: 2")),
      version(longOnly<flagwork::BoolOption>("version", "Shows current version and build of this software")),
      verbose(both<flagwork::CounterOption>(
          "v", "verbose", "Print verbose messages. Specify multiple times to increase verbosity.")),
      references(longOnly<flagwork::BoolOption>("references", "Shows references to papers and sources.")),
      licenses(longOnly<flagwork::BoolOption>("licenses",
                                              "Shows licenses of code components used in this software.")) {}

SharedSettings sharedSettings(const SharedOptions& o) {
  SharedSettings s;
  // The counter's value is taken as it stands, with no default applied, unlike the integer options
  // below.
  s.verbosity = o.verbose->value();
  // The order stays optional, so an unset option means no detrending; detrendOrderErrorMessage()
  // checks only an order that was given.
  s.detrendOrder = o.detrendingOrder->value();
  // Each unset option falls back to the same constant its SharedSettings member starts with, e.g.
  // no -n gives a decimation of 1.
  s.decimate = o.decimate->value().value_or(kDecimate);
  s.columnSeparator = o.columnSeparator->value().value_or(kColumnSeparator);
  s.skipHeaderLines = o.skipHeaderLines->value().value_or(kSkipHeaderLines);
  s.abscissaColumnNumber = o.abscissaColumn->value().value_or(kAbscissaColumn);
  s.ordinateColumnNumber = o.ordinateColumn->value().value_or(kOrdinateColumn);
  return s;
}

// The checks run in a fixed order and the first failure is the answer: with a bad abscissa and a
// bad ordinate, only the abscissa is named.
std::optional<std::string> sharedSettingsError(const SharedSettings& s,
                                               std::initializer_list<NamedColumn> moreColumns) {
  // columnNumberErrorMessage() refuses only the smallest 64-bit number, so 0 or a negative column
  // number passes this check.
  if (auto bad = columnNumberErrorMessage("abscissa", s.abscissaColumnNumber)) return bad;
  if (auto bad = columnNumberErrorMessage("ordinate", s.ordinateColumnNumber)) return bad;
  for (const NamedColumn& column : moreColumns) {
    if (auto bad = columnNumberErrorMessage(column.name, column.number)) return bad;
  }
  // Answers nothing when the order is unset or is 0 or more.
  return detrendOrderErrorMessage(s.detrendOrder);
}

seriesinput::InputSettings inputSettings(const SharedSettings& s) {
  seriesinput::InputSettings in;
  in.skipHeaderLines = s.skipHeaderLines;
  in.decimate = s.decimate;
  // sharedSettings() leaves deltaT at kDeltaT, so the program sets its own spacing before this
  // call.
  in.deltaT = s.deltaT;
  in.columnSeparator = s.columnSeparator;
  // Column 1 becomes index 0; the smallest 64-bit number minus 1 would overflow, which is why
  // sharedSettingsError() must pass first.
  in.abscissaColumn = s.abscissaColumnNumber - 1;
  in.ordinateColumn = s.ordinateColumnNumber - 1;
  return in;
}

}  // namespace startup
