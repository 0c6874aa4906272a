/*
 * Formats orvane's results as plain or coloured text tables. frequencyTableText writes one table
 * per chunk, one row per frequency, with derived columns. ratioMatrixText writes a square matrix
 * of frequency ratios and highlights the ratios given on the command line. Both draw their rules
 * to the width of tableHeaderLine, and both colour text through StyledText only when colorOn is
 * set. spacedInteger pads integer columns.
 */
#include "orvane/Output.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/TerminalStyle.hpp"

namespace orvane {
namespace {

// An index or a count as printf's "% <width>lld" writes it: a blank before a non-negative number
// (a minus before a negative one), then blanks on the left up to the width.
std::string spacedInteger(std::int64_t value, std::size_t width) {
  // A blank plus the 20 characters of the longest int64 text fits in 24.
  char digits[24];
  char* p = digits;
  if (value >= 0) *p++ = ' ';
  p = std::to_chars(p, digits + sizeof digits, value).ptr;
  const auto length = static_cast<std::size_t>(p - digits);
  // For spacedInteger(7, 5), the digits are " 7", so three blanks are added in front to give "
  // 7". A text longer than the width is left unpadded rather than cut.
  std::string text(length < width ? width - length : 0, ' ');
  text.append(digits, length);
  return text;
}

// " | " and the value in a fixed-point format.
void appendField(std::string& out, double value, const platform::FixedFormat& format) {
  out += " | ";
  platform::appendFixed(out, value, format);
}

std::string styled(const std::string& text, platform::TextColor color, bool colorOn) {
  return platform::StyledText(text).with(color).rendered(colorOn);
}

// The 11 titles follow the order of the fields in each table row.
constexpr const char* kTitles[] = {"    #",        "chunk",         "      t0      ", "points",
                                   "   frequency", "    amplitude", "       phase",   "significance",
                                   "      period", "   arcsec/yr",  " phase (deg)"};

}  // namespace

// Titles are joined with " | ", the same separator placed between row fields.
std::string tableHeaderLine() {
  std::string line;
  for (std::size_t i = 0; i < std::size(kTitles); ++i) {
    if (i > 0) line += " | ";
    line += kTitles[i];
  }
  return line;
}

// All four row arrays must have the same length. The derived columns are the period 1/f, f·1296
// and the phase in degrees, which treats the phase as radians. For f = 0.25 they give a period of
// 4 and 324; for f = 0 the period is inf.
std::string frequencyTableText(std::int64_t chunkIndex, double t0, std::int64_t points,
                               const FrequencyRows& rows, bool colorOn) {
  const std::size_t count = rows.frequencies.size();
  ZV_PRECONDITION(rows.amplitudes.size() == count && rows.phases.size() == count &&
                  rows.significances.size() == count);
  const std::string header = tableHeaderLine();
  std::string out;
  out += styled(std::string(header.size(), '='), platform::TextColor::blue, colorOn) + "\n";
  out += styled(header, platform::TextColor::blue, colorOn) + "\n";
  // The chunk, t0 and point texts are the same on every row, so they are formatted once.
  const std::string chunk = spacedInteger(chunkIndex, 5);
  std::string start;
  platform::appendFixed(start, t0, "% 14.4f");
  const std::string pointText = spacedInteger(points, 6);
  for (std::size_t n = 0; n < count; ++n) {
    const double f = rows.frequencies[n];
    const double phase = rows.phases[n];
    out += spacedInteger(static_cast<std::int64_t>(n), 5);
    out += " | " + chunk;
    out += " | " + start;
    out += " | " + pointText;
    appendField(out, f, "% 011.9f");
    appendField(out, rows.amplitudes[n], "%  13.8f");
    appendField(out, phase, "% 011.9f");
    appendField(out, rows.significances[n], "% 011.9f");
    appendField(out, 1.0 / f, "% 12.7f");
    appendField(out, f * 1296, "% 12.7f");
    appendField(out, (phase * 180) / std::numbers::pi, "% 12.7f");
    out += "\n";
  }
  return out;
}

std::string ratioMatrixText(const FrequencyRows& rows, const std::vector<double>& ratios, bool colorOn) {
  std::string out;
  out += styled(std::string(tableHeaderLine().size(), '='), platform::TextColor::blue, colorOn) + "\n";

  std::vector<std::pair<double, std::size_t>> lines;
  // Rows keep their original indices, which serve as row and column labels after sorting.
  for (std::size_t k = 1; k < rows.frequencies.size(); ++k) lines.emplace_back(rows.frequencies[k], k);
  // NaN frequencies have no order; keep them behind the others so that the sort stays well defined.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    if (std::isnan(a.first)) return false;
    if (std::isnan(b.first)) return true;
    return a.first < b.first;
  });
  const std::size_t L = lines.size();

  std::string greenRule = "=====";
  // Five characters for the label column, then 11 per column: three for " | " and eight for the
  // cell.
  for (std::size_t i = 0; i < L; ++i) greenRule += "===========";
  const std::string greenLine = styled(greenRule, platform::TextColor::green, colorOn) + "\n";

  out += greenLine;
  std::string header = "    # | ";
  for (std::size_t c = 0; c < L; ++c) {
    if (c > 0) header += " | ";
    header += styled(spacedInteger(static_cast<std::int64_t>(lines[c].second), 8), platform::TextColor::red,
                     colorOn);
  }
  out += header + "\n";
  out += greenLine;
  for (std::size_t r = 0; r < L; ++r) {
    std::string row = styled(spacedInteger(static_cast<std::int64_t>(lines[r].second), 5),
                             platform::TextColor::red, colorOn);
    for (std::size_t c = 0; c < L; ++c) {
      const double v = lines[c].first / lines[r].first;
      std::optional<platform::TextColor> color;
      if (c == r) color = platform::TextColor::lightBlue;
      for (const double x : ratios) {
        if (std::fabs(v - x) < 0.05) color = platform::TextColor::red;
      }
      std::string cell;
      platform::appendFixed(cell, v, "%8.3f");
      row += " | ";
      row += color ? styled(cell, *color, colorOn) : cell;
    }
    out += row + "\n";
  }
  out += greenLine;
  return out;
}

}  // namespace orvane
