#pragma once
// The per-sample table that kestrin writes to standard output: a blue header line of seven
// titles, then one tab-separated line per sample.
//
// Numbers look as printf's "% 14.4f" (the abscissa) and "% 011.9f" (every other column) make them
// in the "C" locale: the decimal point is "." whatever locale the command line set from the
// environment. Colour is passed in, so that a test can look at both forms.

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kestrin {

// Receives result text for standard output (possibly in several pieces).
using OutputFunction = std::function<void(std::string_view text)>;

// The seven columns of the table; every span holds at least as many values as `time`.
struct TableColumns {
  std::span<const double> time;
  std::span<const double> x;  // the series that went into the first pass
  std::span<const double> filt;
  std::span<const double> amp;
  std::span<const double> instPhase;
  std::span<const double> instFreq;  // its element N (no sample's) is not printed
  std::span<const double> unwrapped;
};

// The header line, with its line feed.
std::string tableHeaderLine(bool colorOn);

// The line of sample i, with its line feed, appended to `out`.
void appendTableRow(std::string& out, const TableColumns& columns, std::size_t i);

// Header and every row, handed to `out` in pieces of a bounded size.
void writeTable(const TableColumns& columns, bool colorOn, const OutputFunction& out);

}  // namespace kestrin
