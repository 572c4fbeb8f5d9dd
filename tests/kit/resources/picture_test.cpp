/*
 * Turns small picture texts into bitmap and cursor files and compares the bytes with values worked
 * out by hand. A good text goes through Parse and then BitmapFile or CursorFile, and U16 and U32
 * read the header fields at fixed offsets. The refused texts take the same two steps, and must
 * leave a reason in the error string at one of them.
 */
#include "picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads little-endian. The top byte is cast before its shift, since a byte of 0x80 or more shifted
// by 24 as an int would reach the sign bit. The caller must keep all four bytes inside b.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

lk::Picture Parse(const std::string& text) {
  std::string error;
  std::optional<lk::Picture> picture = lk::ParsePicture(text, error);
  EXPECT_TRUE(picture) << error;
  return picture.value_or(lk::Picture{});
}

TEST(PictureBitmap, StoresTheColourTableAndRowsFromTheBottomUpPadded) {
  const lk::Picture picture = Parse(
      "# two colours\nsize 3 2\ncolour a 102030\ncolour b c0c0c0\nrows\n"
      "aab\n"
      "bba\n");
  std::string error;
  const std::vector<uint8_t> bmp = lk::BitmapFile(picture, error).value();
  // A 14-byte file header, a 40-byte info header, two colours of 4 bytes, and two rows of 3 pixels
  // padded to 4.
  ASSERT_EQ(bmp.size(), 14u + 40 + 2 * 4 + 2 * 4);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 10), 14u + 40 + 8);  // where the rows start
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), 3u);
  EXPECT_EQ(U32(bmp, 22), 2u);  // positive: bottom-up
  EXPECT_EQ(U16(bmp, 26), 1);
  EXPECT_EQ(U16(bmp, 28), 8);
  EXPECT_EQ(U32(bmp, 46), 2u);  // colours used
  const std::vector<uint8_t> table(bmp.begin() + 54, bmp.begin() + 62);
  // Blue, green, red and a zero: 102030 is stored as 30 20 10 00.
  EXPECT_EQ(table, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0, 0xC0, 0xC0, 0xC0, 0}));
  const std::vector<uint8_t> rows(bmp.begin() + 62, bmp.end());
  // The last text row, bba, comes first as 1 1 0 and a padding zero, then aab as 0 0 1 and its
  // padding.
  EXPECT_EQ(rows, (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 1, 0}));
}

TEST(PictureCursor, HasItsHotSpotAndPlanesForWhiteAndTransparent) {
  // Nine pixels a row, so a row's bits cross a byte.
  const lk::Picture picture = Parse(
      "size 9 2\nhotspot 8 1\ncolour . none\ncolour # 000000\ncolour o ffffff\nrows\n"
      "o#......o\n"
      "#########\n");
  std::string error;
  const std::vector<uint8_t> cur = lk::CursorFile(picture, error).value();
  EXPECT_EQ(U16(cur, 2), 2);  // a cursor
  EXPECT_EQ(U16(cur, 4), 1);
  EXPECT_EQ(cur[6], 9);
  EXPECT_EQ(cur[7], 2);
  EXPECT_EQ(U16(cur, 10), 8);
  EXPECT_EQ(U16(cur, 12), 1);
  const uint32_t offset = U32(cur, 18);
  ASSERT_EQ(offset, 22u);
  EXPECT_EQ(U32(cur, 14), cur.size() - offset);
  EXPECT_EQ(U32(cur, offset + 8), 4u);  // twice the height
  EXPECT_EQ(U16(cur, offset + 14), 1);
  const size_t bits = offset + 40 + 8;
  // Rows from the bottom up, 4 bytes each: the colour plane, then the mask.
  const std::vector<uint8_t> colour(cur.begin() + bits, cur.begin() + bits + 8);
  const std::vector<uint8_t> mask(cur.begin() + bits + 8, cur.end());
  // The bottom row is all black, so its bits are 0. In the top row only pixels 0 and 8 are white,
  // giving 0x80 in both bytes.
  EXPECT_EQ(colour, (std::vector<uint8_t>{0x00, 0x00, 0, 0, 0x80, 0x80, 0, 0}));
  // A mask bit of 1 is transparent: pixels 2 to 7 of the top row give 00111111, or 0x3F, and the
  // ninth pixel is opaque.
  EXPECT_EQ(mask, (std::vector<uint8_t>{0x00, 0x00, 0, 0, 0x3F, 0x00, 0, 0}));
}

struct BadCase {
  const char* name;
  const char* text;
  bool cursor;
};

class PictureRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(PictureRefused, WithAReason) {
  std::string error;
  std::optional<lk::Picture> picture = lk::ParsePicture(GetParam().text, error);
  if (picture) {
    // A text that parses must be refused when its file is made, so either stage may give the
    // reason.
    EXPECT_FALSE(GetParam().cursor ? lk::CursorFile(*picture, error) : lk::BitmapFile(*picture, error));
  }
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PictureRefused,
    ::testing::Values(BadCase{"NoSize", "colour a 000000\nrows\na\n", false},
                      BadCase{"ShortRow", "size 2 1\ncolour a 000000\nrows\na\n", false},
                      BadCase{"MissingRow", "size 1 2\ncolour a 000000\nrows\na\n", false},
                      BadCase{"UnknownCharacter", "size 1 1\ncolour a 000000\nrows\nb\n", false},
                      BadCase{"ColourTwice", "size 1 1\ncolour a 000000\ncolour a ffffff\nrows\na\n", false},
                      BadCase{"BadColour", "size 1 1\ncolour a 00zz00\nrows\na\n", false},
                      BadCase{"HotSpotOutside", "size 1 1\nhotspot 1 0\ncolour a 000000\nrows\na\n", true},
                      BadCase{"TransparentBitmap", "size 1 1\ncolour a none\nrows\na\n", false},
                      BadCase{"GrayCursor", "size 1 1\ncolour a 808080\nrows\na\n", true}),
    [](const auto& bad) { return std::string(bad.param.name); });

}  // namespace
