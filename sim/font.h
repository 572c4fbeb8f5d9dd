// A small bitmap font for the test page: 5 x 7 cells for the digits and the
// side letters.
#pragma once

#include <array>
#include <cstdint>

namespace krvsim {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Rows top to bottom; bit 4 is the leftmost column.
using Glyph = std::array<uint8_t, kGlyphHeight>;

// The glyph of '0'-'9', 'A' or 'B'; nullptr for any other character.
const Glyph* GlyphOf(char c);

}  // namespace krvsim
