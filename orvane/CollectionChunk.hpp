#pragma once
// Splitting a sequence into analysis windows ("chunks").
//
// chunked(c, size, offset): the windows [start, start + size) for start = 0, offset, 2*offset, ...
// while they fit, followed by one shorter chunk of the elements from the next start to the end, if
// any remain. offset < size makes the windows overlap; offset > size skips the elements between
// them. A size of 0 or below never fills a window, so the result is one chunk of all elements.
// An empty sequence gives no chunk at all.
//
// chunked(c, size): consecutive, non-overlapping chunks (offset = size).
//
// A positive size needs a positive offset: with 0 the first window would repeat without end and a
// negative offset would step in front of the sequence; that is a caller's mistake (precondition).

#include <cstdint>
#include <iterator>
#include <ranges>
#include <vector>

#include "Platform/Precondition.hpp"

namespace orvane {

template <std::ranges::forward_range R>
std::vector<std::vector<std::ranges::range_value_t<R>>> chunked(const R& collection, std::int64_t size,
                                                                std::int64_t windowOffset) {
  using T = std::ranges::range_value_t<R>;
  std::vector<T> all(std::ranges::begin(collection), std::ranges::end(collection));
  std::vector<std::vector<T>> result;
  const auto n = static_cast<std::int64_t>(all.size());
  if (n == 0) return result;
  if (size <= 0) {
    result.push_back(std::move(all));
    return result;
  }
  ZV_PRECONDITION(windowOffset > 0);
  std::int64_t start = 0;
  // Written as size <= n - start so that no sum can overflow for huge sizes or offsets.
  while (start < n && size <= n - start) {
    result.emplace_back(all.begin() + start, all.begin() + start + size);
    if (windowOffset >= n - start) {
      start = n;
      break;
    }
    start += windowOffset;
  }
  if (start < n) result.emplace_back(all.begin() + start, all.end());
  return result;
}

template <std::ranges::forward_range R>
std::vector<std::vector<std::ranges::range_value_t<R>>> chunked(const R& collection, std::int64_t size) {
  return chunked(collection, size, size > 0 ? size : 1);
}

}  // namespace orvane
