#pragma once
// Write views of memory: the same (pointer, stride, count) as UnsafeMemory, with a
// writable pointer; writing element i changes the lending container's element i.
// The same lifetime rule holds: valid only during the lending call.

#include "Zolvec/UnsafeMemory.hpp"

namespace zolvec {

template <class Element>
struct UnsafeMutableMemory;

template <class Element>
struct UnsafeMutableMemoryIterator {
  UnsafeMutableMemory<Element> base;
  std::optional<std::int64_t> index;  // of the element most recently yielded

  std::optional<Element> next() { return detail::nextElement<Element>(base, index); }
};

template <class Element>
struct UnsafeMutableMemory {
  Element* pointer = nullptr;
  std::int64_t stride = 1;
  std::int64_t count = 0;

  UnsafeMutableMemoryIterator<Element> makeIterator() const { return {*this, std::nullopt}; }
};

// A container that also lends write views (its lending specialisation has
// withUnsafeMutableMemory).
template <class C>
concept UnsafeMutableMemoryAccessible = UnsafeMemoryAccessible<C> &&
    requires(C& c, void (*body)(UnsafeMutableMemory<MemoryElement<C>>)) {
  UnsafeMemoryLending<std::remove_cvref_t<C>>::withUnsafeMutableMemory(c, body);
};

template <UnsafeMutableMemoryAccessible X, class F>
decltype(auto) withUnsafeMutableMemory(X& x, F&& body) {
  return UnsafeMemoryLending<std::remove_cvref_t<X>>::withUnsafeMutableMemory(x, std::forward<F>(body));
}

// Write views of two or three operands, in argument order, the first outermost.
template <UnsafeMutableMemoryAccessible X, UnsafeMutableMemoryAccessible Y, class F>
decltype(auto) withUnsafeMutableMemory(X& x, Y& y, F&& body) {
  return withUnsafeMutableMemory(x, [&](UnsafeMutableMemory<MemoryElement<X>> xm) -> decltype(auto) {
    return withUnsafeMutableMemory(y, [&](UnsafeMutableMemory<MemoryElement<Y>> ym) -> decltype(auto) {
      return std::forward<F>(body)(xm, ym);
    });
  });
}

template <UnsafeMutableMemoryAccessible X, UnsafeMutableMemoryAccessible Y, UnsafeMutableMemoryAccessible Z,
          class F>
decltype(auto) withUnsafeMutableMemory(X& x, Y& y, Z& z, F&& body) {
  return withUnsafeMutableMemory(x, [&](UnsafeMutableMemory<MemoryElement<X>> xm) -> decltype(auto) {
    return withUnsafeMutableMemory(
        y, z, [&](auto ym, auto zm) -> decltype(auto) { return std::forward<F>(body)(xm, ym, zm); });
  });
}

}  // namespace zolvec
