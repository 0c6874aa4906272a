#pragma once
// Splitting a sequence into analysis windows ("chunks").
//
// chunkRanges(n, size, offset): the windows [start, start + size) for start = 0, offset,
// 2*offset, ... while they fit, followed by one shorter window of the elements from the next
// start to the end, if any remain. offset < size makes the windows overlap; offset > size skips
// the elements between them. A size of 0 or below never fills a window, so the result is one
// window of all elements. An empty sequence gives no window at all. Every window holds at least
// one element.
//
// The windows are index ranges into the one sequence, not copies: overlapping windows would
// otherwise cost (number of windows) x size elements, which for an offset of 1 is about the
// square of the series length.
//
// chunked(c, size, offset) and chunked(c, size): the same windows as arrays of their own, for
// callers that want copies (chunked(c, size) gives consecutive, non-overlapping chunks).
//
// A positive size needs a positive offset: with 0 the first window would repeat without end and a
// negative offset would step in front of the sequence; that is a caller's mistake (precondition).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <span>
#include <vector>

#include "Platform/Precondition.hpp"

namespace orvane {

// The elements start .. start + count - 1 of a sequence.
struct ChunkRange {
  std::size_t start = 0;
  std::size_t count = 0;

  template <class T>
  std::span<const T> of(const std::vector<T>& values) const {
    return std::span<const T>(values).subspan(start, count);
  }
  friend bool operator==(const ChunkRange&, const ChunkRange&) = default;
};

inline std::vector<ChunkRange> chunkRanges(std::size_t n, std::int64_t size, std::int64_t windowOffset) {
  std::vector<ChunkRange> result;
  if (n == 0) return result;
  if (size <= 0) {
    result.push_back({0, n});
    return result;
  }
  ZV_PRECONDITION(windowOffset > 0);
  const auto length = static_cast<std::uint64_t>(n);
  const auto s = static_cast<std::uint64_t>(size);
  const auto o = static_cast<std::uint64_t>(windowOffset);
  std::uint64_t start = 0;
  // Written as s <= length - start so that no sum can overflow for huge sizes or offsets.
  while (start < length && s <= length - start) {
    result.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(s)});
    if (o >= length - start) {
      start = length;
      break;
    }
    start += o;
  }
  if (start < length)
    result.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(length - start)});
  return result;
}

template <std::ranges::forward_range R>
std::vector<std::vector<std::ranges::range_value_t<R>>> chunked(const R& collection, std::int64_t size,
                                                                std::int64_t windowOffset) {
  using T = std::ranges::range_value_t<R>;
  const std::vector<T> all(std::ranges::begin(collection), std::ranges::end(collection));
  std::vector<std::vector<T>> result;
  for (const ChunkRange& r : chunkRanges(all.size(), size, windowOffset)) {
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(r.start);
    result.emplace_back(first, first + static_cast<std::ptrdiff_t>(r.count));
  }
  return result;
}

template <std::ranges::forward_range R>
std::vector<std::vector<std::ranges::range_value_t<R>>> chunked(const R& collection, std::int64_t size) {
  return chunked(collection, size, size > 0 ? size : 1);
}

}  // namespace orvane
