#include "kestrin/Output.hpp"

#include <algorithm>
#include <vector>

#include "Platform/NumberText.hpp"
#include "Platform/OrderedPipeline.hpp"
#include "Platform/Parallel.hpp"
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
  // Rows are handed on in blocks, so that a long series never needs its whole table in memory.
  // Blocks are formatted side by side, each by one thread into a text of a ring of them, and the
  // texts are handed on in order: the pieces are the same whatever the number of threads. The
  // texts are made before the header goes out, so that a run short of memory for them ends
  // before its table starts.
  // A block takes some 0.7 ms to format on one core. Fewer blocks than kMinBlocksForThreads are
  // formatted on the calling thread: they would save less than making the pool's threads costs
  // (2-5 ms for seven); eight blocks take 5.5 ms on one core and 3.7 ms on eight, the threads made
  // included.
  constexpr std::size_t kRowsPerBlock = 4096;
  constexpr std::size_t kMinBlocksForThreads = 8;
  const std::size_t blocks = (n + kRowsPerBlock - 1) / kRowsPerBlock;
  const std::size_t lanes =
      platform::parallelPartCount(blocks, kMinBlocksForThreads) > 1 ? platform::parallelThreadCount() : 1;
  const std::size_t window = std::max<std::size_t>(1, std::min(blocks, lanes == 1 ? 1 : lanes * 4));
  std::vector<std::string> texts(window);
  for (std::string& text : texts) text.reserve(std::min(n, kRowsPerBlock) * 128);
  out(tableHeaderLine(colorOn));
  platform::orderedPipeline(
      blocks, lanes, window,
      [&](std::size_t block, std::size_t) {
        std::string& text = texts[block % window];
        text.clear();
        const std::size_t from = block * kRowsPerBlock;
        const std::size_t to = std::min(n, from + kRowsPerBlock);
        for (std::size_t i = from; i < to; ++i) appendRow(text, columns, i);
      },
      [&](std::size_t block) {
        out(texts[block % window]);
        return true;
      });
}

}  // namespace kestrin
