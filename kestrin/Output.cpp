#include "kestrin/Output.hpp"

#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/TerminalStyle.hpp"

namespace kestrin {
namespace {

void appendRow(std::string& out, const TableColumns& c, std::size_t i) {
  platform::appendFixed(out, c.time[i], platform::FixedFormat("% 14.4f"));
  for (const auto& column : {c.x, c.filt, c.amp, c.instPhase, c.instFreq, c.unwrapped}) {
    out += '\t';
    platform::appendFixed(out, column[i], platform::FixedFormat("% 011.9f"));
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

}  // namespace kestrin
