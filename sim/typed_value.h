// Numbers inside the protocol's texts: a type letter and a fixed number of
// digits. 'i' + 7 decimal or 'x' + 7 hex digits (8 characters), 'd' + 3
// decimal or 'h' + 3 hex digits (4 characters).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace krvsim {

inline constexpr size_t kLongValueSize = 8;
inline constexpr size_t kShortValueSize = 4;

// "i%07d" / "x%07x"; the value must fit the seven digits.
std::string LongDecimal(uint32_t value);
std::string LongHex(uint32_t value);
// "d%03d" / "h%03x"; the value must fit the three digits.
std::string ShortDecimal(uint32_t value);
std::string ShortHex(uint32_t value);

// Reads one typed value of the given width (8 or 4) at the start of text:
// 'x'/'X'/'h'/'H' read hex digits, 'i'/'d' decimal ones (the long letters for
// width 8, the short ones for width 4). Every digit must be one of the base;
// anything else, or text shorter than the width, gives nothing.
std::optional<uint32_t> ReadTypedValue(std::string_view text, size_t width);

}  // namespace krvsim
