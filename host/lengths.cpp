// Lengths with units, read and turned into the values of the settings that
// hold them.
#include "host/lengths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <limits>
#include <numeric>
#include <string>

#include "host/modulehost.h"

namespace zefhost {

namespace {

// Turns a typed length into the value a setting takes, in integer arithmetic throughout.
// ParseLength splits the text into an exact fraction and a unit, and Inches rescales that
// fraction. LengthValue ties them together: it finds the setting, asks the driver for a resolution
// if pixels and physical units meet, and ends with a reduced fraction of inches or a rounded pixel
// count. Unreadable text and products beyond 64 bits end in HostError, while an empty optional
// means that no conversion applies.
constexpr size_t kMaxFractionDigits = 6;
// Whole parts beyond this are refused before any arithmetic.
constexpr int64_t kMaxWhole = 1000000000;

struct UnitNameC {
  const char* name;
  LengthUnit unit;
};
constexpr UnitNameC kUnits[] = {
    {"in", LengthUnit::Inches}, {"\"", LengthUnit::Inches},     {"cm", LengthUnit::Centimetres},
    {"pt", LengthUnit::Points}, {"pi", LengthUnit::Pixels},     {"px", LengthUnit::Pixels},
};

// The settings that hold a length: pixels at a resolution, or inches.
struct LengthSettingC {
  uint16_t tag;
  // True for a setting that takes a Long count of pixels, false for one that takes a Rational in
  // inches.
  bool pixels;
  uint16_t resolution;
};
constexpr uint16_t kXResolution = 282;
constexpr uint16_t kYResolution = 283;
constexpr LengthSettingC kLengthSettings[] = {
    {256, true, kXResolution},    {286, true, kXResolution},    {257, true, kYResolution},
    {287, true, kYResolution},    {5844, false, kXResolution},  {5845, false, kXResolution},
};

[[noreturn]] void NotALength(std::string_view text) {
  throw HostError("not a length (a number and in, cm, pt or pi): " + std::string(text));
}

// The whole text must be digits, so a second "/" or "." left in a part is refused, and so is an
// empty part: ".5in" and "8.in" are not lengths.
std::optional<int64_t> Digits(std::string_view text) {
  int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || n > kMaxWhole) return std::nullopt;
  return n;
}

[[noreturn]] void TooLarge(std::string_view text) {
  throw HostError("a length too large for the setting: " + std::string(text));
}

// n/d with d > 0, reduced; HostError when it does not fit 32 bits.
TagValue Reduced(int64_t n, int64_t d, std::string_view text) {
  // Reducing comes before the range check, so a large pair with a common factor can still fit.
  // 21cm arrives as 2100/254 and leaves as 1050/127; a zero length becomes 0/1.
  const int64_t g = std::gcd(n, d);
  if (g > 1) {
    n /= g;
    d /= g;
  }
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (n > kMax || d > kMax) TooLarge(text);
  return TagValue::Rational(static_cast<long>(n), static_cast<long>(d));
}

int64_t Times(int64_t a, int64_t b, std::string_view text) {
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) TooLarge(text);
  return product;
}

// A length in inches: centimetres and points are exact fractions of an inch,
// pixels a fraction at the dots per inch.
std::pair<int64_t, int64_t> Inches(const Length& length, const TagValue& dotsPerInch, std::string_view text) {
  switch (length.unit) {
    case LengthUnit::Centimetres:
      // An inch is 2.54 cm, hence the factor 100/254: "2.54cm" is 254/100, which becomes
      // 25400/25400, exactly one inch.
      return {Times(length.numerator, 100, text), Times(length.denominator, 254, text)};
    case LengthUnit::Points:
      return {length.numerator, Times(length.denominator, 72, text)};
    case LengthUnit::Pixels:
      // Dividing by the resolution multiplies by its inverse: 600 pixels at 300/1 become 600/300,
      // or 2 inches.
      return {Times(length.numerator, dotsPerInch.denominator, text),
              Times(length.denominator, dotsPerInch.numerator, text)};
    default:
      return {length.numerator, length.denominator};
  }
}

TagValue ResolutionOf(TagClient& tags, uint16_t resolution) {
  TagValue dpi;
  try {
    dpi = tags.Get(resolution);
  } catch (const StatusError& e) {
    throw HostError(std::string("a length needs the resolution: ") + e.what());
  }
  // Both parts must be above 0 because Inches puts the numerator into a denominator, and
  // LengthValue divides by the result.
  if (dpi.type != ValueType::Rational || dpi.numerator <= 0 || dpi.denominator <= 0)
    throw HostError("a length needs a resolution above 0");
  return dpi;
}

}  // namespace

std::optional<Length> ParseLength(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && (isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == '/'))
    ++end;
  std::string_view unitText = text.substr(end);
  while (!unitText.empty() && unitText.front() == ' ') unitText.remove_prefix(1);
  // A text without a unit returns here before its number is checked, so "1/2/3" gives none, not an
  // error.
  if (unitText.empty()) return std::nullopt;
  // The match is exact and case-sensitive: "8 in" is accepted, but "8IN" and "8in " with a
  // trailing space are refused.
  const auto unit = std::find_if(std::begin(kUnits), std::end(kUnits),
                                 [&](const UnitNameC& u) { return unitText == u.name; });
  if (unit == std::end(kUnits)) NotALength(text);
  const std::string_view number = text.substr(0, end);
  Length length{0, 1, unit->unit};
  const size_t slash = number.find('/');
  const size_t point = number.find('.');
  if (slash != std::string_view::npos) {
    const auto n = Digits(number.substr(0, slash));
    const auto d = Digits(number.substr(slash + 1));
    if (point != std::string_view::npos || !n || !d || *d == 0) NotALength(text);
    length.numerator = *n;
    length.denominator = *d;
  } else if (point != std::string_view::npos) {
    const std::string_view fraction = number.substr(point + 1);
    const auto whole = Digits(number.substr(0, point));
    const auto part = Digits(fraction);
    if (!whole || !part || fraction.size() > kMaxFractionDigits) NotALength(text);
    // The denominator grows by the count of places, not by the value of the part, which keeps
    // leading zeros: "8.05" gives part 5 over 100, so 805/100. With at most six places and a whole
    // part up to kMaxWhole, the numerator stays within 64 bits.
    for (size_t i = 0; i < fraction.size(); ++i) length.denominator *= 10;
    length.numerator = *whole * length.denominator + *part;
  } else {
    const auto whole = Digits(number);
    if (!whole) NotALength(text);
    length.numerator = *whole;
  }
  return length;
}

std::optional<TagValue> LengthValue(TagClient& tags, uint16_t tag, std::string_view text) {
  // The setting is looked up before the text is parsed, so text meant for another kind of setting
  // cannot raise a length error.
  const auto setting = std::find_if(std::begin(kLengthSettings), std::end(kLengthSettings),
                                    [tag](const LengthSettingC& s) { return s.tag == tag; });
  if (setting == std::end(kLengthSettings)) return std::nullopt;
  const std::optional<Length> length = ParseLength(text);
  if (!length) return std::nullopt;
  const bool needsResolution = setting->pixels != (length->unit == LengthUnit::Pixels);
  const TagValue dpi = needsResolution ? ResolutionOf(tags, setting->resolution) : TagValue::Rational(1, 1);
  const auto [n, d] = Inches(*length, dpi, text);
  if (!setting->pixels) return Reduced(n, d, text);
  // Pixels to the nearest, halves up: inches times dots per inch.
  const int64_t num = length->unit == LengthUnit::Pixels ? n : Times(n, dpi.numerator, text);
  const int64_t den = length->unit == LengthUnit::Pixels ? d : Times(d, dpi.denominator, text);
  // Adding half before the division rounds: (2 * num + den) / (2 * den). "2.5px" is 25/10, so 60 /
  // 20 gives 3; 21cm at 300 dpi is 630000/254, so 1260254 / 508 gives 2480.
  const int64_t pixels = (Times(num, 2, text) + den) / Times(den, 2, text);
  if (pixels > std::numeric_limits<int32_t>::max()) TooLarge(text);
  return TagValue::Long(static_cast<long>(pixels));
}

}  // namespace zefhost
