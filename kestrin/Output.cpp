#include "kestrin/Output.hpp"

#include <locale.h>

#include <cstdio>

#include "Platform/Precondition.hpp"
#include "Platform/TerminalStyle.hpp"

namespace kestrinapp {
namespace {

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
 public:
  CLocaleScope() {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    previous_ = uselocale(cLocale);
  }
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

// Appends one formatted number; the caller holds the "C" locale.
void appendNumber(std::string& out, const char* format, double value) {
  char buf[400];  // "%f" of the largest double has 309 digits before the point
  const int len = std::snprintf(buf, sizeof buf, format, value);
  ZV_PRECONDITION(len >= 0 && static_cast<std::size_t>(len) < sizeof buf);
  out.append(buf, static_cast<std::size_t>(len));
}

void appendRowInLocale(std::string& out, const TableColumns& c, std::size_t i) {
  appendNumber(out, "% 14.4f", c.time[i]);
  for (const auto& column : {c.x, c.filt, c.amp, c.instPhase, c.instFreq, c.unwrapped}) {
    out += '\t';
    appendNumber(out, "% 011.9f", column[i]);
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
  CLocaleScope scope;
  appendRowInLocale(out, columns, i);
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
  CLocaleScope scope;
  std::string block;
  block.reserve(kRowsPerBlock * 128);
  for (std::size_t i = 0; i < n; ++i) {
    appendRowInLocale(block, columns, i);
    if ((i + 1) % kRowsPerBlock == 0) {
      out(block);
      block.clear();
    }
  }
  if (!block.empty()) out(block);
}

}  // namespace kestrinapp
