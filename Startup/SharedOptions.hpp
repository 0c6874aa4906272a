#pragma once
// The options both programs take with the same flags, names and help texts, what they say, their
// checks, and the reading settings made of them.
//
// Each program keeps its own table: it lists these options among its own, in its own order, and
// its settings extend SharedSettings with its own values. The program's own checks and reading
// settings come after the shared ones:
//
//   struct Settings : startup::SharedSettings { double rollover = 1e12; ... };
//   Settings s;
//   static_cast<startup::SharedSettings&>(s) = startup::sharedSettings(options.shared);
//   if (auto bad = startup::sharedSettingsError(s)) return bad;
//   seriesinput::InputSettings in = startup::inputSettings(s);  // then the program's own fields

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Flagwork/Option.hpp"
#include "SeriesInput/SeriesInput.hpp"

namespace startup {

// An option with a short and a long flag, or with a long flag only; neither is required.
template <class T>
std::shared_ptr<T> both(const char* shortFlag, const char* longFlag, std::string help) {
  return std::make_shared<T>(flagwork::ShortFlag{shortFlag}, flagwork::LongFlag{longFlag}, false,
                             std::move(help));
}
template <class T>
std::shared_ptr<T> longOnly(const char* longFlag, std::string help) {
  return std::make_shared<T>(flagwork::LongFlag{longFlag}, false, std::move(help));
}

// Defaults of the shared options, and of the sample spacing each program takes under a flag of
// its own.
inline constexpr std::int64_t kDecimate = 1;
inline constexpr const char* kColumnSeparator = "\t";
inline constexpr std::int64_t kSkipHeaderLines = 0;
inline constexpr std::int64_t kAbscissaColumn = 1;
inline constexpr std::int64_t kOrdinateColumn = 2;
inline constexpr double kDeltaT = 1.0;

// The eleven shared options. Help, version, licences and references are the early exits of the
// start-up.
struct SharedOptions {
  std::shared_ptr<flagwork::BoolOption> help;
  std::shared_ptr<flagwork::IntOption> detrendingOrder;
  std::shared_ptr<flagwork::StringOption> columnSeparator;
  std::shared_ptr<flagwork::IntOption> skipHeaderLines;
  std::shared_ptr<flagwork::IntOption> decimate;
  std::shared_ptr<flagwork::IntOption> abscissaColumn;
  std::shared_ptr<flagwork::IntOption> ordinateColumn;
  std::shared_ptr<flagwork::BoolOption> version;
  std::shared_ptr<flagwork::CounterOption> verbose;
  std::shared_ptr<flagwork::BoolOption> references;
  std::shared_ptr<flagwork::BoolOption> licenses;

  SharedOptions();
};

// What the shared options say. Column numbers are kept as given (1-based), so that even the
// smallest 64-bit number can be reported.
struct SharedSettings {
  std::int64_t verbosity = 0;
  std::optional<std::int64_t> detrendOrder;
  std::int64_t decimate = kDecimate;
  std::string columnSeparator = kColumnSeparator;
  std::int64_t skipHeaderLines = kSkipHeaderLines;
  std::int64_t abscissaColumnNumber = kAbscissaColumn;
  std::int64_t ordinateColumnNumber = kOrdinateColumn;
  double deltaT = kDeltaT;  // set by the program from its own option
};

// The shared settings of the parsed options; deltaT keeps its default.
SharedSettings sharedSettings(const SharedOptions& options);

// A column a program reads besides the abscissa and the ordinate, for the column number check.
struct NamedColumn {
  const char* name;  // "complex ordinate"
  std::int64_t number;
};

// The first shared setting that no run can use, checked before the input is read: a column
// number without an index (the abscissa's, the ordinate's, then those of `moreColumns` in their
// order), a negative detrending order.
std::optional<std::string> sharedSettingsError(const SharedSettings& settings,
                                               std::initializer_list<NamedColumn> moreColumns = {});

// The reading settings of the shared settings, with the columns as 0-based indexes; the program
// sets its own fields (a third column, the form of the original line, the time scaling). Only for
// settings that sharedSettingsError() passes: it refuses the one column number without an index.
seriesinput::InputSettings inputSettings(const SharedSettings& settings);

}  // namespace startup
