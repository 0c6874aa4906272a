#pragma once
// Mersenne Twister MT19937 (32-bit words, state of 624 words).
//
// - For a given 32-bit seed the outputs equal those of the published reference
//   generator (and of std::mt19937): seed 5489 gives 3499211612 first.
// - A default-made generator is seeded from the clock, in whole seconds since
//   1 January 2001 00:00:00 UTC: generators made within the same second draw the
//   same sequence. Tests replace the clock with setReferenceClock.
// - The state can be written to and restored from a KeyedArchive under the keys
//   "mti" (the index of the next word) and "mt" (the 624 words); a restored
//   index of 625 makes the next draw seed with 5489 first, as the reference does.
// - Copies are independent generators that continue the same sequence.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Precondition.hpp"

namespace zolvec {

// An in-memory keyed archive: each key holds an integer or an array of unsigned numbers.
class KeyedArchive {
 public:
  void encodeInteger(std::int64_t value, const std::string& key);
  void encodeNumbers(std::vector<std::uint64_t> numbers, const std::string& key);

  bool containsValueForKey(const std::string& key) const;
  // Absent when the key is missing or holds no value of that kind.
  std::optional<std::int64_t> decodeInteger(const std::string& key) const;
  const std::vector<std::uint64_t>* decodeNumbers(const std::string& key) const;

 private:
  std::map<std::string, std::variant<std::int64_t, std::vector<std::uint64_t>>> values_;
};

// Raised when an archive cannot be turned back into a generator.
class MTRandomException : public std::runtime_error {
 public:
  explicit MTRandomException(const std::string& reason) : std::runtime_error(reason) {}
  std::string name() const { return "MTRandom"; }
  std::string reason() const { return what(); }
};

class MTRandom {
 public:
  static constexpr std::uint32_t kStateSize = 624;

  // Seconds since 1 January 2001 00:00:00 UTC.
  using ReferenceClock = double (*)();
  // Installs the clock that default construction reads and returns the previous
  // one; nullptr restores the system clock.
  static ReferenceClock setReferenceClock(ReferenceClock clock);

  MTRandom();  // seeded from the clock
  explicit MTRandom(std::uint32_t seed);
  // Restores a generator written by encodeWithCoder. Throws MTRandomException
  // with "No array in archive?" when "mt" is missing, "Coded value has different
  // N size." when it does not hold 624 words, and "No index in archive?" when
  // "mti" is missing (a silent 0 would restart the sequence at an arbitrary word).
  explicit MTRandom(const KeyedArchive& coder);

  void seed(std::uint32_t s);

  std::uint32_t randomUInt32();
  double randomDouble();               // [0, 1]: output / 4294967295
  double randomDouble0To1Exclusive();  // [0, 1): output / 2^32

  void encodeWithCoder(KeyedArchive& coder) const;
  MTRandom copy() const { return *this; }

  // Extras
  bool randomBool();  // true when the output's top bit is clear
  // An integer from `from` to `to`, both included; from > to is a precondition stop.
  std::uint32_t randomUInt32From(std::uint32_t from, std::uint32_t to);
  double randomDoubleFrom(double from, double to);

 private:
  void regenerate();

  std::array<std::uint32_t, kStateSize> mt_{};
  std::uint32_t mti_ = kStateSize + 1;
};

// A random element of a non-empty array whose indices fit 32 bits, picked with
// random.randomUInt32From(0, count - 1).
template <class Array>
decltype(auto) mt_randomObjectWithRandom(const Array& array, MTRandom& random) {
  const auto count = std::size(array);
  ZV_PRECONDITION(count > 0 && static_cast<std::uint64_t>(count) - 1 <= UINT32_MAX);
  const auto index = random.randomUInt32From(0, static_cast<std::uint32_t>(count - 1));
  return *std::next(std::begin(array), index);
}

}  // namespace zolvec
