/*
 * Turns numbers into typed fixed-width texts and back. The four writers differ only in the letter,
 * base and digit count they pass to Format; ReadTypedValue picks the base from the letter.
 */
#include "sim/typed_value.h"

#include <cassert>

namespace krvsim {
namespace {

// letter + digits of value, zero-filled; the value must fit them.
std::string Format(char letter, uint32_t value, int base, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(static_cast<size_t>(digits) + 1, '0');
  text[0] = letter;
  for (int i = digits; i > 0; --i, value /= static_cast<uint32_t>(base)) text[i] = kDigits[value % base];
  // A remainder means the value had too many digits; builds with NDEBUG skip this check, so
  // callers must keep to the range.
  assert(value == 0);
  return text;
}

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // Letters count from 10 up, so 'c' is 12 in base 16 but rejected in base 10.
  return value < base ? value : -1;
}

}  // namespace

std::string LongDecimal(uint32_t value) { return Format('i', value, 10, 7); }
std::string LongHex(uint32_t value) { return Format('x', value, 16, 7); }
std::string ShortDecimal(uint32_t value) { return Format('d', value, 10, 3); }
std::string ShortHex(uint32_t value) { return Format('h', value, 16, 3); }

std::optional<uint32_t> ReadTypedValue(std::string_view text, size_t width) {
  if ((width != kLongValueSize && width != kShortValueSize) || text.size() < width) return std::nullopt;
  const char letter = text[0];
  const bool isLong = width == kLongValueSize;
  int base = 0;
  if (letter == (isLong ? 'i' : 'd')) base = 10;
  if (letter == (isLong ? 'x' : 'h') || letter == (isLong ? 'X' : 'H')) base = 16;
  if (base == 0) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = 1; i < width; ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    // Seven hex digits fill at most 28 bits, so this cannot overflow.
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  return value;
}

}  // namespace krvsim
