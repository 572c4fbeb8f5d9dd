// The built-in bitmap font: 5 by 7 pixel glyphs in cells of 6 by 13.
#pragma once

#include <cstdint>

namespace zefwin {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
constexpr int kCellWidth = 6;
constexpr int kCellHeight = 13;
constexpr int kGlyphTop = 3;  // the glyph's first row in its cell
constexpr int kAscent = 10;   // rows above the baseline
constexpr int kUnderlineRow = 11;

// Columns of the glyph, the top row in the lowest bit; a box for
// characters the font lacks.
const uint8_t* Glyph(unsigned char c);

}  // namespace zefwin
