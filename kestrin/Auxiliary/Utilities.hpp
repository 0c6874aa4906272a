#pragma once
// Small helpers of the kestrin driver.
//
//   std::vector<std::pair<double, double>> record = ...;
//   auto [times, values] = kestrin::unzip(record);   // first elements, second elements

#include <utility>
#include <vector>

namespace kestrin {

// The first elements of all pairs in order, and the second elements in order; both as long as
// the input (an empty input gives two empty arrays).
template <class A, class B>
std::pair<std::vector<A>, std::vector<B>> unzip(const std::vector<std::pair<A, B>>& pairs) {
  std::pair<std::vector<A>, std::vector<B>> result;
  result.first.reserve(pairs.size());
  result.second.reserve(pairs.size());
  for (const auto& [a, b] : pairs) {
    result.first.push_back(a);
    result.second.push_back(b);
  }
  return result;
}

}  // namespace kestrin
