// The attributes of an image or of an image module's output: one 32-bit
// value per TIFF tag. A rational is held packed in one word, the numerator in
// the low 16 bits and the denominator in the high 16 bits: the form in which
// callers set and read the resolutions of an image (300/1 is 0x1012C).
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace lk {

struct Rational {
  long numerator;
  long denominator;
};

// Packs a rational of positive values such as a resolution: reduced, then
// both halved (the denominator no further than 1) until each fits in 16
// bits; a denominator of 0 counts as 1 and a rational below 0 packs as 0/1.
uint32_t PackRational(long numerator, long denominator);
// The rational of a packed word; a denominator of 0 reads as 1.
Rational UnpackRational(uint32_t word);

class AttributeSet {
 public:
  void Set(uint16_t tag, int32_t value) { values_[tag] = value; }
  std::optional<int32_t> Find(uint16_t tag) const;
  int32_t Get(uint16_t tag, int32_t otherwise) const { return Find(tag).value_or(otherwise); }
  bool Has(uint16_t tag) const { return values_.count(tag) != 0; }
  // Sets tag to value, or erases it for none.
  void Put(uint16_t tag, std::optional<int32_t> value);
  // Takes every value of other, over the one held for the same tag.
  void Overlay(const AttributeSet& other);

 private:
  std::map<uint16_t, int32_t> values_;
};

}  // namespace lk
