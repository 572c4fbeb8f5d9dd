/*
 * Builds a page as one list of rectangles that depends on nothing but the sheet number and side.
 * Each helper appends its own shapes to the shared vector, and TestPageLayout fixes their order.
 * Places and sizes are whole page units derived from the inch, so no resolution enters here.
 */
#include "sim/test_page.h"

#include <string>

#include "sim/font.h"

namespace krvsim {
namespace {

constexpr int64_t kInch = kPageUnitsPerInch;
constexpr int64_t kTenth = kInch / 10;
// The widest scan area and the longest feeder page the rulers cover.
constexpr int64_t kRulerWidth = kInch * 17 / 2;
constexpr int64_t kRulerLength = kInch * 40;

constexpr Rgb kBlack{0, 0, 0};

// The pen moves one glyph width plus a blank column per character; one without a glyph draws
// nothing but still takes its space.
void AddText(std::vector<PageRect>& out, const std::string& text, int64_t x, int64_t y, int64_t cell) {
  for (char c : text) {
    const Glyph* glyph = GlyphOf(c);
    for (int row = 0; glyph && row < kGlyphHeight; ++row) {
      // One rectangle per run of set bits in the row.
      for (int col = 0; col < kGlyphWidth;) {
        // Bit 0x10 is the leftmost column. A row of 0x0E yields one rectangle from column 1 up to,
        // not including, column 4.
        if (!((*glyph)[row] & (0x10 >> col))) {
          ++col;
          continue;
        }
        int end = col;
        while (end < kGlyphWidth && ((*glyph)[row] & (0x10 >> end))) ++end;
        out.push_back({x + col * cell, y + row * cell, x + end * cell, y + (row + 1) * cell, kBlack});
        col = end;
      }
    }
    x += (kGlyphWidth + 1) * cell;
  }
}

int64_t TickLength(int64_t k) {
  // Multiples of ten must be tested first, as five divides them too: tick 20 is 360 units long, 25
  // is 240 and 21 is 120.
  if (k % 10 == 0) return kInch * 3 / 10;
  if (k % 5 == 0) return kInch / 5;
  return kInch / 10;
}

void AddRulers(std::vector<PageRect>& out) {
  constexpr int64_t kTickWidth = kInch / 100;
  constexpr int64_t kNumberCell = kInch / 100;
  for (int64_t k = 0; k * kTenth < kRulerWidth; ++k) {
    const int64_t x = k * kTenth;
    out.push_back({x, 0, x + kTickWidth, TickLength(k), kBlack});
    if (k % 10 == 0 && k > 0) AddText(out, std::to_string(k / 10), x + kInch / 50, kInch / 6, kNumberCell);
  }
  for (int64_t k = 0; k * kTenth < kRulerLength; ++k) {
    const int64_t y = k * kTenth;
    out.push_back({0, y, TickLength(k), y + kTickWidth, kBlack});
    if (k % 10 == 0 && k > 0) AddText(out, std::to_string(k / 10), kInch / 6, y + kInch / 50, kNumberCell);
  }
}

void AddGrayRamp(std::vector<PageRect>& out) {
  constexpr int64_t kStep = kInch * 45 / 100;
  for (int64_t i = 0; i < 16; ++i) {
    // 15 * 17 is 255, so sixteen even steps run from black to white.
    const uint8_t level = static_cast<uint8_t>(i * 17);
    const int64_t x = kInch / 2 + i * kStep;
    out.push_back({x, kInch * 3, x + kStep, kInch * 7 / 2, {level, level, level}});
  }
}

void AddColourBars(std::vector<PageRect>& out) {
  constexpr Rgb kBars[] = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255}, {0, 255, 255},
                           {255, 0, 255}, {255, 255, 0}, {0, 0, 0},   {128, 128, 128}};
  constexpr int64_t kBar = kInch * 9 / 10;
  int64_t x = kInch / 2;
  for (const Rgb& colour : kBars) {
    out.push_back({x, kInch * 15 / 4, x + kBar, kInch * 17 / 4, colour});
    x += kBar;
  }
}

// Groups of eight lines as thick as the gaps between them: 1/600, 1/300,
// 1/150 and 1/75 inch, upright and lying.
void AddFineLines(std::vector<PageRect>& out) {
  constexpr int64_t kThickness[] = {2, 4, 8, 16};
  for (int g = 0; g < 4; ++g) {
    const int64_t t = kThickness[g];
    const int64_t left = kInch / 2 + g * 2 * kInch;
    for (int i = 0; i < 8; ++i) {
      const int64_t x = left + i * 2 * t;
      out.push_back({x, kInch * 9 / 2, x + t, kInch * 21 / 4, kBlack});
    }
    // Groups start 360 units apart and the thickest takes 15 * 16 = 240, so they stay separate.
    const int64_t top = kInch * 11 / 2 + g * kInch * 3 / 10;
    for (int i = 0; i < 8; ++i) {
      const int64_t y = top + i * 2 * t;
      out.push_back({kInch / 2, y, kInch * 8, y + t, kBlack});
    }
  }
}

void AddSheetMark(std::vector<PageRect>& out, const PageLabel& label) {
  constexpr int64_t kMark = kInch * 3 / 10;
  // Eight places, 0.9 inch apart: sheet 1 lands at 1.4 inches, sheet 8 at 0.5, and sheet 9 shares
  // the place of sheet 1.
  const int64_t x = kInch / 2 + (label.sheet % 8) * kInch * 9 / 10;
  const int64_t y = label.side == Side::kFront ? kInch * 7 : kInch * 15 / 2;
  out.push_back({x, y, x + kMark, y + kMark, kBlack});
}

}  // namespace

std::vector<PageRect> TestPageLayout(const PageLabel& label) {
  std::vector<PageRect> page;
  AddRulers(page);
  // The side's value is its letter, so the back of sheet 12 reads 12B.
  AddText(page, std::to_string(label.sheet) + static_cast<char>(label.side), kInch, kInch, kInch / 5);
  AddGrayRamp(page);
  AddColourBars(page);
  AddFineLines(page);
  AddSheetMark(page, label);
  return page;
}

}  // namespace krvsim
