/*
 * Converts rationals to and from their packed word and implements the optional lookups and merges
 * of the tag map. PackRational never leaves a denominator of 0.
 */
#include "attribute_set.h"

#include <numeric>

namespace lk {

namespace {
constexpr int64_t kPackedMax = 0xFFFF;
}  // namespace

uint32_t PackRational(long numerator, long denominator) {
  int64_t n = numerator;
  int64_t d = denominator == 0 ? 1 : denominator;
  // The sign moves to the numerator, so -300/-1 packs as 300/1; 64 bits keep the negation from
  // overflowing.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  if (n < 0) return PackRational(0, 1);
  const int64_t divisor = std::gcd(n, d);
  if (divisor > 1) {
    n /= divisor;
    d /= divisor;
  }
  // 70000/3 cannot be reduced, so one pass makes it 35000/1: halving truncates.
  while (n > kPackedMax || d > kPackedMax) {
    n /= 2;
    if (d > 1) d /= 2;
  }
  return static_cast<uint32_t>(n) | (static_cast<uint32_t>(d) << 16);
}

Rational UnpackRational(uint32_t word) {
  const long denominator = static_cast<long>(word >> 16);
  return Rational{static_cast<long>(word & 0xFFFFu), denominator == 0 ? 1 : denominator};
}

std::optional<int32_t> AttributeSet::Find(uint16_t tag) const {
  auto found = values_.find(tag);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void AttributeSet::Put(uint16_t tag, std::optional<int32_t> value) {
  if (value) {
    Set(tag, *value);
  } else {
    values_.erase(tag);
  }
}

void AttributeSet::Overlay(const AttributeSet& other) {
  for (const auto& [tag, value] : other.values_) values_[tag] = value;
}

}  // namespace lk
