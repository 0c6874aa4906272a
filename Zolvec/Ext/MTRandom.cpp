/*
 * Provides a Mersenne Twister generator whose state can be stored in and restored from a small
 * keyed archive. KeyedArchive maps each string key to either one signed integer or an array of
 * unsigned numbers. MTRandom holds 624 state words and the index of the next word to hand out.
 * seed fills the words, and each draw takes one word, regenerating all 624 whenever the index
 * reaches the end, then scrambles it before returning. Default construction reads a single clock
 * function shared by every generator, which setReferenceClock can swap.
 */
#include "Zolvec/Ext/MTRandom.hpp"

#include <chrono>
#include <utility>

namespace zolvec {

// Assigning through operator[] replaces whatever the key held before, even a value of the other
// kind.
void KeyedArchive::encodeInteger(std::int64_t value, const std::string& key) { values_[key] = value; }

void KeyedArchive::encodeNumbers(std::vector<std::uint64_t> numbers, const std::string& key) {
  values_[key] = std::move(numbers);
}

bool KeyedArchive::containsValueForKey(const std::string& key) const { return values_.count(key) != 0; }

// A key that holds an array yields nullopt here, just as a missing key does.
std::optional<std::int64_t> KeyedArchive::decodeInteger(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  if (const auto* value = std::get_if<std::int64_t>(&found->second)) return *value;
  return std::nullopt;
}

// The pointer refers into this archive's map, so it stays usable only while the archive lives.
const std::vector<std::uint64_t>* KeyedArchive::decodeNumbers(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return nullptr;
  return std::get_if<std::vector<std::uint64_t>>(&found->second);
}

namespace {

constexpr std::uint32_t kShift = 397;
constexpr std::uint32_t kMatrixA = 0x9908b0dfU;
constexpr std::uint32_t kUpperMask = 0x80000000U;
constexpr std::uint32_t kLowerMask = 0x7fffffffU;
constexpr std::uint32_t kDefaultSeed = 5489;

// 1 January 2001 00:00:00 UTC in seconds since the Unix epoch.
constexpr double kReferenceDateOffset = 978307200.0;

double systemReferenceClock() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count() - kReferenceDateOffset;
}

MTRandom::ReferenceClock currentClock = systemReferenceClock;

// For example, a clock reading of -1.5 truncates to -1, whose low 32 bits give the seed
// 4294967295.
std::uint32_t clockSeed() {
  // Toward zero to whole seconds, then the low 32 bits.
  const auto seconds = static_cast<std::int64_t>(currentClock());
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds));
}

}  // namespace

MTRandom::ReferenceClock MTRandom::setReferenceClock(ReferenceClock clock) {
  const auto previous = currentClock;
  currentClock = clock != nullptr ? clock : systemReferenceClock;
  return previous;
}

MTRandom::MTRandom() : MTRandom(clockSeed()) {}

MTRandom::MTRandom(std::uint32_t s) { seed(s); }

// The words are checked before the index, so an archive missing both reports the missing array.
// Each stored number keeps only its low 32 bits.
MTRandom::MTRandom(const KeyedArchive& coder) {
  const auto index = coder.decodeInteger("mti");
  const auto* words = coder.decodeNumbers("mt");
  if (words == nullptr) throw MTRandomException("No array in archive?");
  if (words->size() != kStateSize) throw MTRandomException("Coded value has different N size.");
  if (!index) throw MTRandomException("No index in archive?");
  mti_ = static_cast<std::uint32_t>(*index);
  for (std::uint32_t i = 0; i < kStateSize; ++i) mt_[i] = static_cast<std::uint32_t>((*words)[i]);
}

// Setting the index to 624 makes the first draw regenerate the whole state before any word is
// used.
void MTRandom::seed(std::uint32_t s) {
  mt_[0] = s;
  for (std::uint32_t i = 1; i < kStateSize; ++i) {
    mt_[i] = 1812433253U * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + i;
  }
  mti_ = kStateSize;
}

// Each word mixes the top bit of word k with the low 31 bits of word k + 1, then XORs in word k +
// 397. The updates happen in place, so indices that wrap past the end read words already replaced
// in this pass.
void MTRandom::regenerate() {
  // Only a restored archive can hold 625: the reference generator's "never seeded" mark.
  if (mti_ == kStateSize + 1) seed(kDefaultSeed);
  for (std::uint32_t k = 0; k < kStateSize; ++k) {
    const std::uint32_t y = (mt_[k] & kUpperMask) | (mt_[(k + 1) % kStateSize] & kLowerMask);
    mt_[k] = mt_[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1U) != 0 ? kMatrixA : 0U);
  }
  mti_ = 0;
}

std::uint32_t MTRandom::randomUInt32() {
  if (mti_ >= kStateSize) regenerate();
  std::uint32_t y = mt_[mti_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= y >> 18;
  return y;
}

double MTRandom::randomDouble() { return static_cast<double>(randomUInt32()) * (1.0 / 4294967295.0); }

double MTRandom::randomDouble0To1Exclusive() {
  return static_cast<double>(randomUInt32()) * (1.0 / 4294967296.0);
}

void MTRandom::encodeWithCoder(KeyedArchive& coder) const {
  coder.encodeInteger(mti_, "mti");
  coder.encodeNumbers(std::vector<std::uint64_t>(mt_.begin(), mt_.end()), "mt");
}

bool MTRandom::randomBool() { return randomUInt32() < 0x80000000U; }

// For example, from 5 to 7 gives a span of 3. A u of 0.5 floors 1.5 to 1, which returns 6.
std::uint32_t MTRandom::randomUInt32From(std::uint32_t from, std::uint32_t to) {
  ZV_PRECONDITION(from <= to);
  // In 64 bits: the full range spans 2^32, which 32 bits would wrap to 0.
  const std::uint64_t span = std::uint64_t{to} - from + 1;
  const double u = randomDouble0To1Exclusive();
  // u < 1 with 32 significant bits, so the product stays below span.
  return static_cast<std::uint32_t>(std::floor(u * static_cast<double>(span)) + static_cast<double>(from));
}

// With from > to the width is negative, and results then lie between to and from.
double MTRandom::randomDoubleFrom(double from, double to) {
  const double width = to - from;
  return randomDouble() * width + from;
}

}  // namespace zolvec
