// Text in the built-in font: extents and metrics by cell, glyphs drawn
// inside their cells in the text colour, and DrawTextA's placement,
// wrapping, prefixes and ellipses.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace {

// The smallest rectangle round every pixel that is not white.
RECT InkBox(const zeftest::MemoryDc& surface, int width, int height) {
  // Starts inside out, so the first inked pixel sets all four sides. A blank surface keeps right
  // and bottom at 0, which a caller can test for.
  RECT box{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Reads the bitmap itself, so the DC's clip and origin have no influence on the box.
      if (surface.Bits(x, y) == RGB(255, 255, 255)) continue;
      // Right and bottom lie one past the ink, as in other RECTs: a single pixel at (3, 2) gives
      // 3, 2, 4, 3.
      box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
             std::max<LONG>(box.bottom, y + 1)};
    }
  }
  return box;
}

SIZE Extent(HDC dc, const char* text) {
  SIZE size{};
  // The count is passed without the terminator. A failed call is recorded as a test failure, but
  // the caller still gets a size.
  EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
  return size;
}

TEST(Text, ExtentAndMetricsFollowTheCellAndTheFontsHeight) {
  zeftest::MemoryDc surface(4, 4);
  TEXTMETRICA metrics{};
  ASSERT_TRUE(GetTextMetricsA(surface.dc(), &metrics));
  const SIZE one = Extent(surface.dc(), "abc");
  // The built-in font has one width for its characters, so the width of a text is its length times
  // the average width. Later tests use the extent of one letter as the cell.
  EXPECT_EQ(one.cx, 3 * metrics.tmAveCharWidth);
  EXPECT_EQ(one.cy, metrics.tmHeight);
  EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
  EXPECT_EQ(Extent(surface.dc(), "").cx, 0);

  // Twice the cell's height picks a font of twice the cell.
  const HFONT big = CreateFontA(-2 * metrics.tmHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Any");
  SelectObject(surface.dc(), big);
  const SIZE two = Extent(surface.dc(), "abc");
  EXPECT_EQ(two.cx, 2 * one.cx);
  EXPECT_EQ(two.cy, 2 * one.cy);
  // The big font must leave the DC before it can be deleted.
  SelectObject(surface.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(big);
}

TEST(Text, GlyphsStayInsideTheirCellsInTheTextColour) {
  zeftest::MemoryDc surface(30, 20);
  SetBkMode(surface.dc(), TRANSPARENT);
  SetTextColor(surface.dc(), RGB(0, 0, 0));
  const SIZE cell = Extent(surface.dc(), "H");
  ASSERT_TRUE(TextOutA(surface.dc(), 3, 2, "HH", 2));
  const RECT box = InkBox(surface, 30, 20);
  EXPECT_GE(box.left, 3);
  EXPECT_GE(box.top, 2);
  // Two cells from x = 3 is the furthest the ink may go; a glyph wider than its advance would pass
  // it.
  EXPECT_LE(box.right, 3 + 2 * cell.cx);
  EXPECT_LE(box.bottom, 2 + cell.cy);
  EXPECT_EQ(box.left, 3);  // an H starts at its cell's left edge
  // A '?' in the picture would be a colour other than white or the black text colour, such as a
  // blended edge.
  for (const std::string& row : surface.Picture()) EXPECT_EQ(row.find('?'), std::string::npos) << row;
  // The two H's are one shape, one cell apart.
  for (int y = box.top; y < box.bottom; ++y) {
    // Compares each pixel of the first cell with the one a cell width to the right.
    for (int x = box.left; x < box.left + cell.cx; ++x) EXPECT_EQ(surface.Bits(x, y), surface.Bits(x + cell.cx, y));
  }
}

TEST(Text, OpaqueModeFillsExactlyTheCells) {
  zeftest::MemoryDc surface(20, 16);
  // A DC starts in opaque mode, so the blue fills the cells behind the letters. The ink box then
  // shows the cells and not only the strokes.
  SetBkColor(surface.dc(), RGB(0, 0, 255));
  TextOutA(surface.dc(), 1, 1, "ab", 2);
  const SIZE size = Extent(surface.dc(), "ab");
  const RECT box = InkBox(surface, 20, 16);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 1 + size.cx);
  EXPECT_EQ(box.bottom, 1 + size.cy);
}

TEST(Text, ExtTextOutFillsAndClipsToItsRectangle) {
  zeftest::MemoryDc surface(20, 16);
  SetBkMode(surface.dc(), TRANSPARENT);
  SetBkColor(surface.dc(), RGB(0, 255, 0));
  const RECT r{2, 2, 5, 12};
  // ETO_OPAQUE fills the rectangle in the background colour even though the mode is transparent.
  // The text starts at (0, 0), outside the rectangle, so without ETO_CLIPPED its strokes could
  // widen the box.
  ASSERT_TRUE(ExtTextOutA(surface.dc(), 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWW", 3, nullptr));
  const RECT box = InkBox(surface, 20, 16);
  EXPECT_EQ(box.left, r.left);
  EXPECT_EQ(box.top, r.top);
  EXPECT_EQ(box.right, r.right);
  EXPECT_EQ(box.bottom, r.bottom);
}

TEST(Text, DrawTextMeasuresWithoutDrawing) {
  zeftest::MemoryDc surface(40, 40);
  const SIZE cell = Extent(surface.dc(), "x");
  RECT r{0, 0, 1000, 0};
  // DT_CALCRECT returns the height and shrinks the rectangle to the text: 2 lines, and the 4 cells
  // of "cdef", the longer one, instead of the 1000 given.
  EXPECT_EQ(DrawTextA(surface.dc(), "ab\ncdef", -1, &r, DT_CALCRECT), 2 * cell.cy);
  EXPECT_EQ(r.right, 4 * cell.cx);
  EXPECT_EQ(r.bottom, 2 * cell.cy);
  RECT prefix{0, 0, 1000, 0};
  // A single & marks the next letter and takes no room, while && stands for one &. The 14
  // characters therefore measure as 12.
  DrawTextA(surface.dc(), "&Open && close", -1, &prefix, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(prefix.right, static_cast<LONG>(std::strlen("Open & close")) * cell.cx);
  EXPECT_EQ(InkBox(surface, 40, 40).right, 0);  // nothing drawn
}

TEST(Text, WordBreakWrapsAtSpacesToTheWidth) {
  zeftest::MemoryDc surface(4, 4);
  const SIZE cell = Extent(surface.dc(), "x");
  RECT r{0, 0, 7 * cell.cx, 0};
  // Seven cells hold "one two" exactly. "three four" would need 10, so it breaks again, which
  // makes 3 lines.
  EXPECT_EQ(DrawTextA(surface.dc(), "one two three four", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * cell.cy);
  EXPECT_EQ(r.right, 7 * cell.cx);  // "one two" is the widest line
  RECT single{0, 0, 7 * cell.cx, 0};
  // A single line isn't wrapped, however narrow the rectangle.
  EXPECT_EQ(DrawTextA(surface.dc(), "one two three four", -1, &single, DT_CALCRECT | DT_SINGLELINE), cell.cy);
}

TEST(Text, EndEllipsisCutsTheLineToFit) {
  zeftest::MemoryDc surface(4, 4);
  const SIZE cell = Extent(surface.dc(), "x");
  RECT r{0, 0, 6 * cell.cx, 0};
  // Ten letters don't fit into 6 cells, so the end is replaced by dots and the measured width is
  // that of the shortened text.
  DrawTextA(surface.dc(), "abcdefghij", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(r.right, 6 * cell.cx);
  RECT fits{0, 0, 6 * cell.cx, 0};
  // Text that fits is left alone, and the rectangle shrinks to its 3 cells.
  DrawTextA(surface.dc(), "abc", -1, &fits, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(fits.right, 3 * cell.cx);
}

// One way of placing a line in a rectangle; column and row are indexes into the positions the test
// works out from the rectangle and the text's size.
struct PlaceCase {
  const char* name;
  UINT format;
  int column;  // 0 left, 1 centre, 2 right
  int row;     // 0 top, 1 centre
};

class Placement : public testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, LineSitsWhereTheFormatSays) {
  zeftest::MemoryDc surface(60, 40);
  SetBkColor(surface.dc(), RGB(0, 0, 0));  // the line's cells show as a black box
  const SIZE size = Extent(surface.dc(), "ab");
  RECT r{4, 2, 56, 38};
  DrawTextA(surface.dc(), "ab", -1, &r, GetParam().format);
  const RECT box = InkBox(surface, 60, 40);
  // Computed after the call, which is fine because DrawTextA leaves the rectangle alone without
  // DT_CALCRECT. The rectangle is 52 wide, so a line of 16 would be centred at 4 + (52 - 16) / 2 =
  // 22.
  const LONG lefts[] = {r.left, r.left + (r.right - r.left - size.cx) / 2, r.right - size.cx};
  const LONG tops[] = {r.top, r.top + (r.bottom - r.top - size.cy) / 2};
  EXPECT_EQ(box.left, lefts[GetParam().column]);
  EXPECT_EQ(box.top, tops[GetParam().row]);
  // A full width shows that the line was moved and not cut off.
  EXPECT_EQ(box.right - box.left, size.cx);
}

// The last case has DT_VCENTER without DT_SINGLELINE. The flag then has no effect and the line
// stays at the top.
INSTANTIATE_TEST_SUITE_P(
    Formats, Placement,
    testing::Values(PlaceCase{"TopLeft", DT_LEFT | DT_SINGLELINE, 0, 0},
                    PlaceCase{"Centred", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 1, 1},
                    PlaceCase{"Right", DT_RIGHT | DT_SINGLELINE, 2, 0},
                    PlaceCase{"VCentreNeedsSingleLine", DT_VCENTER, 0, 0}),
    [](const auto& param) { return param.param.name; });

TEST(Text, PrefixUnderlinesTheNextCharacterUnlessTurnedOff) {
  RECT boxes[2];
  SIZE cell{};
  // The first pass draws "&a" with prefixes on and the second a plain "a" with them off, as the
  // measure to compare with.
  for (UINT format : {0u, static_cast<UINT>(DT_NOPREFIX)}) {
    zeftest::MemoryDc surface(40, 20);
    SetBkMode(surface.dc(), TRANSPARENT);
    RECT r{0, 0, 40, 20};
    DrawTextA(surface.dc(), format ? "a" : "&a", -1, &r, DT_SINGLELINE | format);
    boxes[format ? 1 : 0] = InkBox(surface, 40, 20);
    cell = Extent(surface.dc(), "a");
  }
  EXPECT_EQ(boxes[0].left, 0);
  EXPECT_EQ(boxes[0].right, cell.cx);  // the underline spans the cell
  // The underline adds ink below the letter, while the equal tops show that the letter itself
  // didn't move.
  EXPECT_GT(boxes[0].bottom, boxes[1].bottom);
  EXPECT_EQ(boxes[0].top, boxes[1].top);
}

TEST(Text, DrawTextClipsToItsRectangle) {
  zeftest::MemoryDc surface(40, 20);
  // Opaque black cells make the whole text area count as ink, so the box shows where clipping cut
  // it.
  SetBkColor(surface.dc(), RGB(0, 0, 0));
  RECT r{0, 0, 10, 5};
  DrawTextA(surface.dc(), "wide text", -1, &r, DT_SINGLELINE);
  const RECT box = InkBox(surface, 40, 20);
  // The nine letters are wider and taller than the 10 by 5 rectangle. Without DT_NOCLIP the
  // drawing ends exactly at its edges.
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 5);
}

}  // namespace
