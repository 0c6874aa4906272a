#pragma once
// The result blocks that orvane writes to standard output: per chunk a blue rule, a blue header
// and one line per analysis row, then (on request) the matrix of frequency ratios.
//
// Numbers look as printf's formats make them in the "C" locale (values "% 011.9f", "%  13.8f",
// "% 12.7f", the chunk start "% 14.4f", ratios "%8.3f", indexes and counts "% 5lld", "% 6lld",
// "% 8lld"), yet no locale is consulted: the decimal point is "." whatever locale the command line
// set from the environment. The functions return text; colour is passed in, so that
// a test can look at both forms.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// The four equal-length result arrays of one analysis (row 0 is the constant term).
struct FrequencyRows {
  std::span<const double> frequencies;
  std::span<const double> amplitudes;
  std::span<const double> phases;
  std::span<const double> significances;
};

// The header line of the table (145 characters).
std::string tableHeaderLine();

// Rule, header and one line per row.
std::string frequencyTableText(std::int64_t chunkIndex, double t0, std::int64_t points,
                               const FrequencyRows& rows, bool colorOn);

// Blue rule, then the ratio matrix of the rows 1 .. count-1 sorted by frequency; cells within
// 0.05 (strictly) of a value of `ratios` are red, the diagonal is light blue otherwise.
std::string ratioMatrixText(const FrequencyRows& rows, const std::vector<double>& ratios, bool colorOn);

}  // namespace orvane
