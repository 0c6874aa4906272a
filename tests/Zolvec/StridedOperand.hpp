#pragma once
// A test container that lends views of any stride (0 and negative included), to
// check that routines read their operands at the views' strides and stop where they
// need contiguous data. The gaps between elements hold NaN, so reading a wrong
// element shows.

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Zolvec/ArrayUnsafeMemory.hpp"

namespace zvtest {

template <class T>
struct StridedOperand {
  std::vector<T> storage;
  std::int64_t stride;
  std::int64_t count;
  std::size_t first;  // storage index of element 0

  // Element i of the view is values[i]. With stride 0 every element is values[0].
  StridedOperand(const std::vector<T>& values, std::int64_t stride_)
      : stride(stride_), count(static_cast<std::int64_t>(values.size())) {
    const std::int64_t step = std::llabs(stride);
    const std::int64_t span = count == 0 ? 1 : (count - 1) * step + 1;
    storage.assign(static_cast<std::size_t>(span), std::numeric_limits<T>::quiet_NaN());
    first = stride < 0 ? static_cast<std::size_t>(span - 1) : 0;
    for (std::int64_t i = count - 1; i >= 0; --i) at(i) = values[static_cast<std::size_t>(i)];
  }

  T& at(std::int64_t i) {
    return storage[static_cast<std::size_t>(static_cast<std::int64_t>(first) + i * stride)];
  }
  std::size_t size() const { return static_cast<std::size_t>(count); }
};

}  // namespace zvtest

template <class T>
struct zolvec::UnsafeMemoryLending<zvtest::StridedOperand<T>> {
  using Element = T;
  template <class F>
  static decltype(auto) withUnsafeMemory(const zvtest::StridedOperand<T>& x, F&& body) {
    return std::forward<F>(body)(UnsafeMemory<T>{x.storage.data() + x.first, x.stride, x.count});
  }
  template <class F>
  static decltype(auto) withUnsafeMutableMemory(zvtest::StridedOperand<T>& x, F&& body) {
    return std::forward<F>(body)(UnsafeMutableMemory<T>{x.storage.data() + x.first, x.stride, x.count});
  }
};
