#pragma once
// Read views of memory, and the interface through which a container lends one.
//
// A view is (pointer, stride, count): element i (0 <= i < count) lies at
// pointer + i * stride, the stride counted in elements and possibly 0 or negative.
// A view owns nothing. It is valid only during the call that lends it: never keep
// a view, or an iterator over it, after that call returns.
//
// Containers lend views through UnsafeMemoryLending<C> (see ArrayUnsafeMemory.hpp
// for std::vector and std::span). Library routines reach their operands through
// withUnsafeMemory(x, body), which calls body exactly once with the view of x and
// returns what body returns; exceptions thrown by body pass through unchanged.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

#include "Platform/Precondition.hpp"

namespace zolvec {

namespace detail {

// The process stops (no message) when the index arithmetic of a view overflows.
inline std::int64_t checkedIncrement(std::int64_t i) {
  ZV_PRECONDITION(i != std::numeric_limits<std::int64_t>::max());
  return i + 1;
}

inline std::int64_t checkedOffset(std::int64_t i, std::int64_t stride) {
  std::int64_t offset;
  if (__builtin_mul_overflow(i, stride, &offset)) platform::preconditionFailure();
  return offset;
}

// Counts and strides handed to a BLAS or element-function routine must fit a signed
// 32-bit integer; anything else stops the process.
inline std::int32_t toInt32(std::int64_t v) {
  ZV_PRECONDITION(v >= std::numeric_limits<std::int32_t>::min() &&
                  v <= std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(v);
}

// Vector kernels take counts as lengths that cannot be negative.
inline std::ptrdiff_t toLength(std::int64_t v) {
  ZV_PRECONDITION(v >= 0);
  return static_cast<std::ptrdiff_t>(v);
}

// One step of an iterator over a view (read or write): the element after the one
// most recently yielded, or nothing once the view is exhausted (index then stays).
template <class Element, class View>
std::optional<Element> nextElement(const View& base, std::optional<std::int64_t>& index) {
  const std::int64_t candidate = index ? checkedIncrement(*index) : 0;
  if (candidate >= base.count) return std::nullopt;
  index = candidate;
  return base.pointer[checkedOffset(candidate, base.stride)];
}

}  // namespace detail

template <class Element>
struct UnsafeMemory;

// Walks a view: next() yields each element in turn, then nothing for ever.
template <class Element>
struct UnsafeMemoryIterator {
  UnsafeMemory<Element> base;
  std::optional<std::int64_t> index;  // of the element most recently yielded

  std::optional<Element> next() { return detail::nextElement<Element>(base, index); }
};

template <class Element>
struct UnsafeMemory {
  const Element* pointer = nullptr;
  std::int64_t stride = 1;
  std::int64_t count = 0;

  UnsafeMemoryIterator<Element> makeIterator() const { return {*this, std::nullopt}; }

  // Standard iteration (range-for, <algorithm>, std::ranges) over the same elements.
  class iterator {
   public:
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    iterator(const Element* pointer, std::int64_t stride, std::int64_t index)
        : pointer_(pointer), stride_(stride), index_(index) {}

    const Element& operator*() const { return pointer_[detail::checkedOffset(index_, stride_)]; }
    iterator& operator++() {
      index_ = detail::checkedIncrement(index_);
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }

   private:
    const Element* pointer_ = nullptr;
    std::int64_t stride_ = 1;
    std::int64_t index_ = 0;
  };

  iterator begin() const { return {pointer, stride, 0}; }
  iterator end() const { return {pointer, stride, count < 0 ? 0 : count}; }
};

// How a container type C lends its views. A specialisation provides
//   using Element = ...;
//   template <class F> static decltype(auto) withUnsafeMemory(const C&, F&& body);
// and, for containers that can be written through a view (UnsafeMutableMemory.hpp),
//   template <class F> static decltype(auto) withUnsafeMutableMemory(C&, F&& body);
template <class C>
struct UnsafeMemoryLending;

// A sized container that lends read views of its elements.
template <class C>
concept UnsafeMemoryAccessible = requires(const C& c) {
  typename UnsafeMemoryLending<std::remove_cvref_t<C>>::Element;
  { std::ranges::size(c) } -> std::integral;
};

template <UnsafeMemoryAccessible C>
using MemoryElement = typename UnsafeMemoryLending<std::remove_cvref_t<C>>::Element;

// The element types of the numeric routines.
template <class T>
concept RealElement = std::same_as<T, float> || std::same_as<T, double>;

// The operands of the numeric routines: float or double elements.
template <class C>
concept RealMemoryAccessible = UnsafeMemoryAccessible<C> && RealElement<MemoryElement<C>>;

template <class X, class Y>
concept SameElements = std::same_as<MemoryElement<X>, MemoryElement<Y>>;

// The container's element count (not the view's).
template <UnsafeMemoryAccessible C>
std::int64_t elementCount(const C& c) {
  return static_cast<std::int64_t>(std::ranges::size(c));
}

template <UnsafeMemoryAccessible X, class F>
decltype(auto) withUnsafeMemory(const X& x, F&& body) {
  return UnsafeMemoryLending<std::remove_cvref_t<X>>::withUnsafeMemory(x, std::forward<F>(body));
}

// Views of two operands, the first one's taken first (outermost).
template <UnsafeMemoryAccessible X, UnsafeMemoryAccessible Y, class F>
decltype(auto) withUnsafeMemory(const X& x, const Y& y, F&& body) {
  return withUnsafeMemory(x, [&](UnsafeMemory<MemoryElement<X>> xm) -> decltype(auto) {
    return withUnsafeMemory(y, [&](UnsafeMemory<MemoryElement<Y>> ym) -> decltype(auto) {
      return std::forward<F>(body)(xm, ym);
    });
  });
}

}  // namespace zolvec
