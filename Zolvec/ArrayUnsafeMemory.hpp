#pragma once
// std::vector lends read and write views; std::span (the stand-in for a stretch of
// an array) lends a read view. Both lend stride 1 and their element count.
//
// An empty container may have no storage address (std::vector<T>{}.data() is
// nullptr): it lends a view of count 0 whose pointer is never read. A container
// with elements but no address stops the process with "Array is missing its pointer".
// std::vector values never share storage, so a write view never changes another value.

#include <span>
#include <vector>

#include "Zolvec/UnsafeMemory.hpp"
#include "Zolvec/UnsafeMutableMemory.hpp"

namespace zolvec {

namespace detail {
[[noreturn]] void arrayMissingPointer();

template <class P>
P lentPointer(P pointer, std::size_t count) {
  if (pointer == nullptr && count > 0) arrayMissingPointer();
  return pointer;
}
}  // namespace detail

template <class T, class A>
struct UnsafeMemoryLending<std::vector<T, A>> {
  using Element = T;

  template <class F>
  static decltype(auto) withUnsafeMemory(const std::vector<T, A>& x, F&& body) {
    return std::forward<F>(body)(
        UnsafeMemory<T>{detail::lentPointer(x.data(), x.size()), 1, static_cast<std::int64_t>(x.size())});
  }

  template <class F>
  static decltype(auto) withUnsafeMutableMemory(std::vector<T, A>& x, F&& body) {
    return std::forward<F>(body)(UnsafeMutableMemory<T>{detail::lentPointer(x.data(), x.size()), 1,
                                                        static_cast<std::int64_t>(x.size())});
  }
};

template <class T, std::size_t Extent>
struct UnsafeMemoryLending<std::span<T, Extent>> {
  using Element = std::remove_const_t<T>;

  template <class F>
  static decltype(auto) withUnsafeMemory(const std::span<T, Extent>& x, F&& body) {
    return std::forward<F>(body)(UnsafeMemory<Element>{detail::lentPointer(x.data(), x.size()), 1,
                                                       static_cast<std::int64_t>(x.size())});
  }
};

}  // namespace zolvec
