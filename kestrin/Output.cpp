#include "kestrin/Output.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "Platform/Precondition.hpp"
#include "Platform/TerminalStyle.hpp"

namespace kestrinapp {
namespace {

// printf's "% 0W.Pf" (zeroFill) or "% W.Pf" of one double, without printf: std::to_chars gives
// the same correctly rounded digits, knows no locale and is several times faster, which matters
// for tables of millions of rows.
void appendFixed(std::string& out, double value, int precision, std::size_t width, bool zeroFill) {
  char buf[400];  // the largest double has 309 digits before the point
  std::size_t len = 0;
  const bool negative = std::signbit(value);
  buf[len++] = negative ? '-' : ' ';
  bool finite = std::isfinite(value);
  if (finite) {
    const auto [end, ec] =
        std::to_chars(buf + len, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, precision);
    ZV_PRECONDITION(ec == std::errc());
    len = static_cast<std::size_t>(end - buf);
  } else {
    const char* word = std::isnan(value) ? "nan" : "inf";
    for (const char* c = word; *c; ++c) buf[len++] = *c;
  }
  if (len < width) {
    const std::size_t fill = width - len;
    if (zeroFill && finite) {
      out += buf[0];
      out.append(fill, '0');
      out.append(buf + 1, len - 1);
      return;
    }
    out.append(fill, ' ');
  }
  out.append(buf, len);
}

void appendRow(std::string& out, const TableColumns& c, std::size_t i) {
  appendFixed(out, c.time[i], 4, 14, false);
  for (const auto& column : {c.x, c.filt, c.amp, c.instPhase, c.instFreq, c.unwrapped}) {
    out += '\t';
    appendFixed(out, column[i], 9, 11, true);
  }
  out += '\n';
}

}  // namespace

std::string tableHeaderLine(bool colorOn) {
  const std::string titles =
      "    time\t            x\t         filt\t         amp\t  instPhase\t    instFreq\t   unwrapped";
  return platform::StyledText(titles).with(platform::TextColor::blue).rendered(colorOn) + "\n";
}

void appendTableRow(std::string& out, const TableColumns& columns, std::size_t i) {
  appendRow(out, columns, i);
}

void writeTable(const TableColumns& columns, bool colorOn, const OutputFunction& out) {
  const std::size_t n = columns.time.size();
  for (const auto& column :
       {columns.x, columns.filt, columns.amp, columns.instPhase, columns.instFreq, columns.unwrapped}) {
    ZV_PRECONDITION(column.size() >= n);
  }
  out(tableHeaderLine(colorOn));
  // Rows are handed on in blocks, so that a long series never needs its whole table in memory.
  constexpr std::size_t kRowsPerBlock = 4096;
  std::string block;
  block.reserve(kRowsPerBlock * 128);
  for (std::size_t i = 0; i < n; ++i) {
    appendRow(block, columns, i);
    if ((i + 1) % kRowsPerBlock == 0) {
      out(block);
      block.clear();
    }
  }
  if (!block.empty()) out(block);
}

}  // namespace kestrinapp
