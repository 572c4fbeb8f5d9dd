// DIB sections lay out their bits as the caller reads them, at every depth,
// with the palette they were given; bitmap resources load as DIB sections.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"
#include "win32/module.h"

namespace {

// Creates DIB sections and checks them from both sides: pixels go in through a DC and come out as
// raw bytes through the pointer CreateDIBSection returned. One body runs for five depths, with the
// expected stride and leading bytes given by each case. The remaining tests cover colour matching
// against a palette, bottom-up row order and a bitmap loaded from the module's resources. Each
// bitmap is selected into a DC for drawing or reading, and that DC is deleted before the bitmap.
struct DepthCase {
  WORD bits;
  int stride;                  // bytes per row of a 5-pixel row
  std::vector<uint8_t> first;  // the first row's bytes after pixel 1 is set to palette entry 1
};

class DibDepths : public testing::TestWithParam<DepthCase> {};

// A BITMAPINFO with room for a full palette.
struct PaletteInfo {
  BITMAPINFOHEADER header;
  // Must follow the header directly, because the struct is passed as a BITMAPINFO, whose colour
  // table starts there. 256 entries are enough for 8 bits per pixel.
  RGBQUAD colors[256];
};

TEST_P(DibDepths, PixelsLandInTheRowAndBitsTheLayoutGives) {
  const DepthCase& c = GetParam();
  PaletteInfo info{};
  // A negative height makes the rows run top-down, so row 0 is at the start of the bits. A palette
  // of 2 colours is declared only for depths up to 8 bits.
  info.header = {sizeof(BITMAPINFOHEADER), 5, -2, 1, c.bits, BI_RGB, 0, 0, 0, c.bits <= 8 ? 2u : 0u, 0};
  info.colors[0] = {0, 0, 0, 0};
  info.colors[1] = {0x30, 0x20, 0x10, 0};  // blue, green, red
  void* bits = nullptr;
  const HBITMAP bitmap =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  DIBSECTION section{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof(section), &section), static_cast<int>(sizeof(section)));
  EXPECT_EQ(section.dsBm.bmWidthBytes, c.stride);
  EXPECT_EQ(section.dsBm.bmBits, bits);
  // The section reports the height with its sign, which tells a reader the row order.
  EXPECT_EQ(section.dsBmih.biHeight, -2);

  const HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  SetPixel(dc, 1, 0, RGB(0x10, 0x20, 0x30));
  // The last pixel of the second row is reached only if the stride and the position within the row
  // are both right.
  SetPixel(dc, 4, 1, RGB(0x10, 0x20, 0x30));
  const auto* bytes = static_cast<const uint8_t*>(bits);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.first.size()), c.first);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 1), RGB(0x10, 0x20, 0x30));
  // Column 5 is outside the image even where the row's padding has room for it.
  EXPECT_EQ(GetPixel(dc, 5, 0), CLR_INVALID);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bitmap));
}

// Strides round the row up to 4 bytes: 5 pixels of 24 bits are 15 bytes, so 16. Pixel 1 is the
// second highest bit of byte 0 at 1 bit (0x40), the low half of byte 0 at 4 bits (0x01), and bytes
// 3 to 5 in blue, green, red order at 24 bits.
INSTANTIATE_TEST_SUITE_P(
    Depths, DibDepths,
    testing::Values(DepthCase{1, 4, {0x40, 0, 0, 0}}, DepthCase{4, 4, {0x01, 0x00, 0x00}},
                    DepthCase{8, 8, {0x00, 0x01, 0x00}}, DepthCase{24, 16, {0, 0, 0, 0x30, 0x20, 0x10, 0}},
                    DepthCase{32, 20, {0, 0, 0, 0, 0x30, 0x20, 0x10}}),
    [](const auto& param) { return "Bits" + std::to_string(param.param.bits); });

TEST(DibSections, PaletteColoursAreMatchedToTheNearestEntry) {
  PaletteInfo info{};
  info.header = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
  info.colors[0] = {0, 0, 0, 0};
  info.colors[1] = {0, 0, 200, 0};  // red
  info.colors[2] = {200, 0, 0, 0};  // blue
  void* bits = nullptr;
  const HBITMAP bitmap =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  // SetPixel returns the colour really stored. (250, 10, 10) is 50, 10 and 10 away from the red
  // entry and much further from black and blue, so index 1 is written.
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(250, 10, 10)), RGB(200, 0, 0));
  EXPECT_EQ(SetPixel(dc, 1, 0, RGB(30, 30, 255)), RGB(0, 0, 200));
  EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 1);
  EXPECT_EQ(static_cast<uint8_t*>(bits)[1], 2);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(DibSections, BottomUpBitsStartWithTheLastRow) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  SetPixel(dc, 0, 1, RGB(1, 2, 3));
  // With a positive height the bits start with the bottom row, y = 1. Its bytes are blue 3, green
  // 2, red 1.
  EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 3);
  EXPECT_EQ(static_cast<uint8_t*>(bits)[2], 1);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(DibSections, BitmapResourceLoadsWithItsPalette) {
  // A null module name means the running program, so the bitmap resource has to be linked into the
  // test executable itself.
  const HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), "FOURCOLORS");
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  GetObjectA(bitmap, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmBitsPixel, 4);
  const HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
  // Indexed by y, then x, from the top row down; 0 is black, the fourth colour.
  const COLORREF expected[2][3] = {{red, green, blue}, {blue, 0, red}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dc, x, y), expected[y][x]) << x << "," << y;
  }
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), "NOSUCHBITMAP"), nullptr);
}

}  // namespace
