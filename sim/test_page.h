// The test page a sheet carries: its number and side printed large, rulers
// along the top and left edges with inch numbers, a gray ramp, colour bars,
// fine lines in both directions and a mark whose place depends on the sheet.
// The page is a list of filled rectangles in page units (1/1200 inch), so
// that it renders fast at any resolution and identically every time.
#pragma once

#include <cstdint>
#include <vector>

namespace krvsim {

inline constexpr int64_t kPageUnitsPerInch = 1200;

struct Rgb {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
};

// [x0, x1) x [y0, y1) in page units, filled with one colour.
struct PageRect {
  int64_t x0, y0, x1, y1;
  Rgb colour;
};

enum class Side : char { kFront = 'A', kBack = 'B' };

struct PageLabel {
  uint32_t sheet = 1;
  Side side = Side::kFront;
};

// The rectangles of the page of that sheet and side, later ones drawn over
// earlier ones, on white paper.
std::vector<PageRect> TestPageLayout(const PageLabel& label);

}  // namespace krvsim
