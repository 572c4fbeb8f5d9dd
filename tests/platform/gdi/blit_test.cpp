// Blits combine source, destination and brush by their raster operation,
// convert monochrome pixels by the DCs' colours, stretch and mirror, and
// skip or blend pixels for transparent and alpha blits.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

// Exercises the pixel transfers on tiny surfaces whose whole result can be written out. The raster
// operations run from a table: one test body blits a single pixel with the operation of the
// current case and compares it with a value computed from the same three colours. The other tests
// each set up a source, blit once or twice and read the target back, as a character picture or
// pixel by pixel. MemoryDc surfaces start white, so the expected pictures count on white wherever
// nothing was drawn.
struct RopCase {
  const char* name;
  DWORD rop;
  COLORREF expected;  // with source 0x0000F0F0-like values below
};

// The colours overlap only in part, so the operations give different results. In red, 0xF0 and
// 0xCC give 0xC0 by AND, 0xFC by OR and 0x3C by XOR.
constexpr COLORREF kSource = RGB(0xF0, 0x0F, 0xAA);
constexpr COLORREF kTarget = RGB(0xCC, 0x33, 0x0F);
constexpr COLORREF kBrush = RGB(0x12, 0x34, 0x56);

class RasterOps : public testing::TestWithParam<RopCase> {};

TEST_P(RasterOps, CombineEachChannelBitwise) {
  zeftest::MemoryDc source(2, 2);
  zeftest::MemoryDc target(2, 2);
  // Source and target pixels sit at different positions, so a blit that ignored the source offset
  // would read white instead of kSource.
  SetPixel(source.dc(), 1, 1, kSource);
  SetPixel(target.dc(), 0, 0, kTarget);
  const HBRUSH brush = CreateSolidBrush(kBrush);
  // The pattern operations take their brush from the target DC, so it has to be selected there
  // before the blit.
  SelectObject(target.dc(), brush);
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 1, 1, source.dc(), 1, 1, GetParam().rop));
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), GetParam().expected);
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), RGB(255, 255, 255));  // outside the blit
  // A brush still selected into a DC can't be deleted, so a stock brush takes its place first.
  SelectObject(target.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

// The inverted colours are masked to 24 bits because a COLORREF keeps its top byte zero, while ~
// would set it. For kSource the channels F0, 0F, AA become 0F, F0, 55.
INSTANTIATE_TEST_SUITE_P(Codes, RasterOps,
                         testing::Values(RopCase{"SrcCopy", SRCCOPY, kSource},
                                         RopCase{"SrcAnd", SRCAND, kSource & kTarget},
                                         RopCase{"SrcPaint", SRCPAINT, kSource | kTarget},
                                         RopCase{"SrcInvert", SRCINVERT, kSource ^ kTarget},
                                         RopCase{"NotSrcCopy", NOTSRCCOPY, ~kSource & 0xFFFFFFu},
                                         RopCase{"PatCopy", PATCOPY, kBrush},
                                         RopCase{"PatInvert", PATINVERT, kBrush ^ kTarget},
                                         RopCase{"DstInvert", DSTINVERT, ~kTarget & 0xFFFFFFu},
                                         RopCase{"Blackness", BLACKNESS, 0},
                                         RopCase{"Whiteness", WHITENESS, 0xFFFFFFu}),
                         [](const auto& param) { return param.param.name; });

TEST(Blits, PatBltRefusesOperationsThatNeedASource) {
  zeftest::MemoryDc target(2, 2);
  // SRCCOPY reads a source, and PatBlt has no source DC to give it. The picture below also shows
  // that the refused call painted nothing, as the right column is still white.
  EXPECT_FALSE(PatBlt(target.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(target.dc(), 0, 0, 1, 2, BLACKNESS));
  EXPECT_EQ(target.Picture(), (std::vector<std::string>{"#.", "#."}));
}

TEST(Blits, StretchScalesByNearestPixelAndMirrorsOnNegativeSize) {
  zeftest::MemoryDc source(2, 1);
  SetPixel(source.dc(), 0, 0, RGB(0, 0, 0));
  zeftest::MemoryDc target(4, 2);
  // Two source pixels, black then white, spread over four columns, two columns each: "##..".
  ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 4, 1, source.dc(), 0, 0, 2, 1, SRCCOPY));
  // A width of -4 from x = 4 covers the same columns 3 to 0 but runs leftwards, so the first
  // source pixel lands on the right: "..##".
  ASSERT_TRUE(StretchBlt(target.dc(), 4, 1, -4, 1, source.dc(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(target.Picture(), (std::vector<std::string>{"##..", "..##"}));
}

TEST(Blits, MonochromeSourceTakesTextAndBackgroundColours) {
  const BYTE rows[] = {0x40, 0, 0x80, 0};  // two rows of 2 pixels, padded to words: ".#" then "#."
  const HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  const HDC source = CreateCompatibleDC(nullptr);
  SelectObject(source, mono);
  zeftest::MemoryDc target(2, 2);
  // The colours are set on the target, not on the monochrome source. A 0 bit becomes the target's
  // text colour and a 1 bit its background colour, so the first row, bits 0 and 1, turns red and
  // blue.
  SetTextColor(target.dc(), RGB(255, 0, 0));
  SetBkColor(target.dc(), RGB(0, 0, 255));
  BitBlt(target.dc(), 0, 0, 2, 2, source, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(target.dc(), 0, 1), RGB(0, 0, 255));
  // The DC goes first because it still has the bitmap selected; only then can the bitmap be
  // deleted.
  DeleteDC(source);
  EXPECT_TRUE(DeleteObject(mono));
}

TEST(Blits, ColourToMonochromeMakesTheSourceBackgroundWhite) {
  zeftest::MemoryDc source(2, 1);
  SetPixel(source.dc(), 0, 0, RGB(255, 0, 255));
  // For this direction the background colour of the source DC counts. Pixels equal to it become 1
  // bits, which read back as white, and other colours become 0 bits, which read back as black.
  SetBkColor(source.dc(), RGB(255, 0, 255));
  const HDC mask = CreateCompatibleDC(nullptr);
  const HBITMAP maskBits = CreateCompatibleBitmap(mask, 2, 1);  // monochrome, like the DC's first bitmap
  BITMAP info{};
  ASSERT_EQ(GetObjectA(maskBits, sizeof(info), &info), static_cast<int>(sizeof(info)));
  EXPECT_EQ(info.bmBitsPixel, 1);
  SelectObject(mask, maskBits);
  BitBlt(mask, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mask, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mask, 1, 0), RGB(0, 0, 0));  // white is not the background here
  DeleteDC(mask);
  DeleteObject(maskBits);
}

TEST(Blits, TransparentBltSkipsTheTransparentColour) {
  zeftest::MemoryDc source(3, 1);
  SetPixel(source.dc(), 0, 0, RGB(0, 0, 0));
  // The third source pixel keeps the surface's white, so the row holds black, the transparent
  // colour and white. Over a red target that gives "#r.": copied, skipped, copied.
  SetPixel(source.dc(), 1, 0, RGB(255, 0, 255));
  zeftest::MemoryDc target(3, 1);
  const RECT all{0, 0, 3, 1};
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(target.dc(), &all, red);
  ASSERT_TRUE(TransparentBlt(target.dc(), 0, 0, 3, 1, source.dc(), 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(target.Picture('r')[0], "#r.");
  DeleteObject(red);
}

TEST(Blits, AlphaBlendMixesByConstantAndPremultipliedPixelAlpha) {
  zeftest::MemoryDc source(2, 1);
  zeftest::MemoryDc target(2, 1);
  SetPixel(source.dc(), 0, 0, RGB(0, 0, 0));
  // With no alpha format flag only the constant 128 counts: black over white leaves 255 * (255 -
  // 128) / 255 = 127 in each channel.
  AlphaBlend(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0});
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), RGB(127, 127, 127));
  // A 32-bit pixel of alpha 0 and colour 0 leaves the target as it was.
  BITMAP bm{};
  GetObjectA(source.bitmap(), sizeof(bm), &bm);
  // A 32-bit pixel is stored as blue, green, red, alpha, so byte 3 is the alpha of the first
  // pixel. Its colour is already black, as premultiplied alpha 0 demands.
  static_cast<uint8_t*>(bm.bmBits)[3] = 0;
  // A constant of 255 leaves the pixel's own alpha in sole control. The result is source plus
  // target * (255 - 0) / 255, which is the white that was there.
  AlphaBlend(target.dc(), 1, 0, 1, 1, source.dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), RGB(255, 255, 255));
}

TEST(Blits, SetDIBitsToDeviceCountsSourceRowsFromTheBottom) {
  // A bottom-up 2 by 2 image of 24 bits: bottom row black white, top row white black.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Each row is 2 * 3 = 6 bytes of pixels and 2 bytes of padding, since DIB rows end on a 4-byte
  // boundary.
  const uint8_t bits[] = {0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  zeftest::MemoryDc target(2, 3);
  // Returns the number of rows it set. The target starts at y = 1, so row 0 stays white and the
  // image's top row lands on row 1.
  EXPECT_EQ(SetDIBitsToDevice(target.dc(), 0, 1, 2, 2, 0, 0, 0, 2, bits, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(target.Picture(), (std::vector<std::string>{"..", ".#", "#."}));
  // Only the bottom row, drawn where it sits in the whole image.
  zeftest::MemoryDc part(2, 2);
  EXPECT_EQ(SetDIBitsToDevice(part.dc(), 0, 0, 2, 2, 0, 0, 0, 1, bits, &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(part.Picture(), (std::vector<std::string>{"..", "#."}));
}

TEST(Blits, StretchDIBitsRefusesALayoutItCannotRead) {
  zeftest::MemoryDc target(2, 2);
  BITMAPINFO info{};
  const uint8_t bits[16] = {};
  // Each header has one field that can't be accepted and is otherwise usable, in turn 16 bits per
  // pixel, zero width, compression 1 and a header size of 12, so a refusal can be put down to that
  // field.
  for (const BITMAPINFOHEADER& header : {BITMAPINFOHEADER{40, 2, 2, 1, 16, BI_RGB, 0, 0, 0, 0, 0},
                                         BITMAPINFOHEADER{40, 0, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0},
                                         BITMAPINFOHEADER{40, 2, 2, 1, 24, 1, 0, 0, 0, 0, 0},
                                         BITMAPINFOHEADER{12, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}}) {
    info.bmiHeader = header;
    EXPECT_EQ(StretchDIBits(target.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  }
  // The source bytes are zero, which would draw black, so an untouched white target shows that no
  // refused call painted.
  EXPECT_EQ(target.Picture(), (std::vector<std::string>{"..", ".."}));
}

}  // namespace
