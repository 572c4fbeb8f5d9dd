// The test page as the scanner renders it: deterministic, one page per sheet
// and side, windows that crop the same page, its elements where they belong,
// the colour modes, gamma tables and fine lines.
#include <gtest/gtest.h>

#include "sim/page_renderer.h"

namespace simtest {
namespace {

using krvsim::ColourMode;
using krvsim::PageLabel;
using krvsim::PageRenderer;
using krvsim::Raster;
using krvsim::ScanSettings;
using krvsim::Side;

ScanSettings Scan(ColourMode colour, uint32_t dpi, krvsim::Window window) {
  ScanSettings scan;
  scan.colour = colour;
  scan.mainDpi = dpi;
  scan.subDpi = dpi;
  scan.window = window;
  return scan;
}

constexpr ColourMode kGray{8, 'M'};
constexpr ColourMode kColour{24, 'C'};

// Letter size at 100 dpi.
Raster Page(uint32_t sheet, Side side, ColourMode colour = kGray) {
  const ScanSettings scan = Scan(colour, 100, {0, 0, 850, 1100});
  return PageRenderer(PageLabel{sheet, side}, scan).RenderAll();
}

const uint8_t* At(const Raster& r, double xInch, double yInch, uint32_t dpi = 100) {
  const size_t x = static_cast<size_t>(xInch * dpi);
  const size_t y = static_cast<size_t>(yInch * dpi);
  return &r.samples[(y * r.width + x) * r.channels];
}

TEST(TestPage, EverySheetAndSideHasAPageOfItsOwnAndTheSameEveryTime) {
  const Raster front = Page(1, Side::kFront);
  EXPECT_EQ(front.samples, Page(1, Side::kFront).samples);
  EXPECT_NE(front.samples, Page(1, Side::kBack).samples);
  EXPECT_NE(front.samples, Page(2, Side::kFront).samples);
  EXPECT_NE(Page(2, Side::kFront).samples, Page(10, Side::kFront).samples);
}

TEST(TestPage, AWindowIsACropOfTheWholePage) {
  for (ColourMode colour : {kGray, kColour}) {
    const Raster whole = Page(3, Side::kBack, colour);
    const krvsim::Window window{123, 321, 200, 150};
    const Raster part = PageRenderer(PageLabel{3, Side::kBack}, Scan(colour, 100, window)).RenderAll();
    ASSERT_EQ(part.width, 200u);
    ASSERT_EQ(part.lines, 150u);
    for (uint32_t y = 0; y < part.lines; ++y) {
      const uint8_t* expected = &whole.samples[((y + window.y) * whole.width + window.x) * whole.channels];
      const uint8_t* got = &part.samples[y * part.width * part.channels];
      ASSERT_TRUE(std::equal(got, got + part.width * part.channels, expected)) << "row " << y;
    }
  }
}

TEST(TestPage, RampBarsLabelAndPaperWhereTheyBelong) {
  const Raster gray = Page(1, Side::kFront);
  for (int step = 0; step < 16; ++step) {
    EXPECT_EQ(*At(gray, 0.5 + step * 0.45 + 0.2, 3.25), step * 17) << "ramp step " << step;
  }
  EXPECT_EQ(*At(gray, 5.0, 10.0), 255) << "paper";
  // The '1' of "1A": its top row has only the middle cell of five, 0.2 inch each.
  EXPECT_EQ(*At(gray, 1.5, 1.1), 0);
  EXPECT_EQ(*At(gray, 1.1, 1.1), 255);
  // Rulers: an inch tick reaches 0.3 inch into the page, a tenth 0.1.
  EXPECT_EQ(*At(gray, 2.0, 0.25), 0);
  EXPECT_EQ(*At(gray, 2.1, 0.25), 255);
  EXPECT_EQ(*At(gray, 2.1, 0.05), 0);

  const Raster colour = Page(1, Side::kFront, kColour);
  const uint8_t bars[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255}, {0, 255, 255},
                              {255, 0, 255}, {255, 255, 0}, {0, 0, 0},   {128, 128, 128}};
  for (int bar = 0; bar < 8; ++bar) {
    const uint8_t* rgb = At(colour, 0.5 + bar * 0.9 + 0.45, 4.0);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), std::vector<uint8_t>(bars[bar], bars[bar] + 3)) << "bar " << bar;
  }
}

TEST(TestPage, GrayModesReadLuminanceOrOneChannel) {
  // The red, green and blue bars as each mode sees them.
  struct Case {
    char filter;
    uint8_t red, green, blue;
  } cases[] = {{'M', 76, 150, 29}, {'R', 255, 0, 0}, {'G', 0, 255, 0}, {'B', 0, 0, 255}};
  for (const Case& c : cases) {
    const Raster gray =
        PageRenderer(PageLabel{1, Side::kFront}, Scan({8, c.filter}, 100, {0, 0, 850, 1100})).RenderAll();
    EXPECT_EQ(*At(gray, 0.95, 4.0), c.red) << c.filter;
    EXPECT_EQ(*At(gray, 1.85, 4.0), c.green) << c.filter;
    EXPECT_EQ(*At(gray, 2.75, 4.0), c.blue) << c.filter;
  }
}

TEST(TestPage, GammaTablesShapeTheSamples) {
  krvsim::GammaTable inverted;
  for (int i = 0; i < 256; ++i) inverted[i] = static_cast<uint8_t>(255 - i);
  ScanSettings gray = Scan(kGray, 100, {0, 0, 850, 1100});
  gray.gamma[krvsim::kGammaMono] = inverted;
  const Raster negative = PageRenderer(PageLabel{1, Side::kFront}, gray).RenderAll();
  EXPECT_EQ(*At(negative, 5.0, 10.0), 0) << "white paper through an inverting table";
  EXPECT_EQ(*At(negative, 0.5 + 0.2, 3.25), 255);

  // Colour: each channel its own table, the gray table for a channel without one.
  ScanSettings colour = Scan(kColour, 100, {0, 0, 850, 1100});
  colour.gamma[krvsim::kGammaMono] = inverted;
  krvsim::GammaTable half;
  for (int i = 0; i < 256; ++i) half[i] = static_cast<uint8_t>(i / 2);
  colour.gamma[krvsim::kGammaGreen] = half;
  const Raster shaped = PageRenderer(PageLabel{1, Side::kFront}, colour).RenderAll();
  const uint8_t* paper = At(shaped, 5.0, 10.0);
  EXPECT_EQ(std::vector<uint8_t>(paper, paper + 3), (std::vector<uint8_t>{0, 127, 0}));
}

TEST(TestPage, FineLinesKeepTheirWidthAt600Dpi) {
  // The groups of 1/600, 1/300, 1/150 and 1/75 inch lines: 1, 2, 4 and 8
  // pixels wide with gaps as wide, eight lines each.
  const ScanSettings scan = Scan(kGray, 600, {0, 2880, 5100, 1});  // one row at 4.8 inches
  const Raster row = PageRenderer(PageLabel{1, Side::kFront}, scan).RenderAll();
  for (int group = 0; group < 4; ++group) {
    const uint32_t width = 1u << group;
    const uint32_t left = 300 + group * 1200;
    for (uint32_t x = left; x < left + 16 * width; ++x) {
      const bool black = ((x - left) / width) % 2 == 0;
      ASSERT_EQ(row.samples[x], black ? 0 : 255) << "group " << group << " x " << x;
    }
    EXPECT_EQ(row.samples[left + 16 * width], 255) << "nothing after the eighth line";
  }
}

}  // namespace
}  // namespace simtest
