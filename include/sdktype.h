// The three kinds of value a setting holds: whole numbers (SDKLongC),
// rationals (SDKRatC) and texts (SDKAsciiC), and the measure texts that show
// a length in inches in the user's unit and read it back.
//
// Rationals carry resolutions, lengths and positions without floating point.
// A rational built by its normalising constructor is reduced and keeps its
// denominator at most 1,000,000; a copy, an assignment or a rational built
// from one whole number keeps its fields as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class SDKLongC {
 public:
  SDKLongC(long value = 0) : value_(value) {}  // NOLINT: a long is a value
  operator long() const { return value_; }      // NOLINT

 private:
  long value_;
};

struct SDKRatC {
  long numerator = 0;
  long denominator = 1;

  SDKRatC() = default;
  // n/1, not normalised.
  explicit SDKRatC(long n) : numerator(n), denominator(1) {}
  // Normalised: a zero denominator becomes 1, the pair is reduced by its
  // greatest common divisor, and both are divided by 10 while the
  // denominator exceeds 1,000,000.
  SDKRatC(long n, long d);

  // Each returns a new normalised rational; the 64-bit intermediates are
  // halved until they fit in 32 bits.
  SDKRatC Subtract(const SDKRatC& b) const;
  SDKRatC Add(const SDKRatC& b) const;
  // As Add, but equal denominators are added without multiplying them.
  SDKRatC AddCommon(const SDKRatC& b) const;
  SDKRatC Multiply(const SDKRatC& b) const;
  SDKRatC Divide(const SDKRatC& b) const;

  // numerator / denominator, truncated toward zero; a zero denominator reads
  // as 1 and a quotient beyond 32 bits saturates.
  long ToLong() const;
  double ToDouble() const;

  // Equal when the cross products are equal, computed in 64 bits.
  bool operator==(const SDKRatC& b) const;
};

// The order of two rationals: negative, 0 or positive as a is below, equal
// to or above b, by their cross products in 64 bits, minding the signs of
// the denominators (a zero denominator reads as 1).
int SDKCompareRat(const SDKRatC& a, const SDKRatC& b);
static_assert(sizeof(SDKRatC) == 8, "a rational crosses the host boundary as {numerator, denominator}");

// An owned copy of a text, or null. Readers treat null as "".
class SDKAsciiC {
 public:
  SDKAsciiC() = default;
  SDKAsciiC(const char* text) { *this = text; }  // NOLINT: a text is a value
  SDKAsciiC& operator=(const char* text);

  // The held text, or null.
  const char* Get() const { return text_ ? text_->c_str() : nullptr; }
  // The held text, "" for null.
  const char* Text() const { return text_ ? text_->c_str() : ""; }

 private:
  std::optional<std::string> text_;
};

// Unit codes of the measure texts (the values of the "Units" setting).
constexpr long SDK_UNIT_PIXELS = 0;
constexpr long SDK_UNIT_INCHES = 1;
constexpr long SDK_UNIT_CENTIMETRES = 2;
constexpr long SDK_UNIT_POINTS = 3;

// A length in inches as text in the unit: "8 1/2\"", "2.54cm", "72pt".
// Pixels (and any other unit) fail with -4501. The text lives in a buffer of
// the calling thread, overwritten by its next call.
const char* SDKInchesToText(const SDKRatC& inches, long unit);

// A measure text read back as inches. The text names its unit ("\"" or "in",
// "cm", "pt", "pi" for pixels) or takes the default unit; pixels are divided
// by the dots per inch. A mixed number without its slash fails with -4501.
SDKRatC SDKTextToInches(const char* text, long defaultUnit, const SDKRatC& dotsPerInch);
