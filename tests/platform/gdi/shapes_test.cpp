// Lines and shapes put exactly the pixels they cover: right and bottom
// edges left out, the outline in the pen, the inside in the brush.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using Picture = std::vector<std::string>;

// Draws one primitive at a time on a small white surface and compares the result as text, one
// character per pixel. What gets painted depends on the pen, brush, background mode and fill mode
// held by the DC, so the tests set those first and draw afterwards. Where exact pixels would say
// too much, as for the ellipse and the hatch, properties such as symmetry or the number of lines
// are checked instead. Pens and brushes created here are deselected before they are deleted.
TEST(Shapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  zeftest::MemoryDc surface(6, 5);
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const HGDIOBJ old = SelectObject(surface.dc(), red);
  // Right and bottom are exclusive, so 1 to 5 covers columns and rows 1 to 4. The default black
  // pen takes the border and leaves 2 by 2 pixels for the brush.
  ASSERT_TRUE(Rectangle(surface.dc(), 1, 1, 5, 5));
  EXPECT_EQ(surface.Picture('r'), (Picture{"......", ".####.", ".#rr#.", ".#rr#.", ".####."}));
  SelectObject(surface.dc(), old);
  EXPECT_TRUE(DeleteObject(red));
}

TEST(Shapes, RectangleWithoutPenIsOnePixelShort) {
  zeftest::MemoryDc surface(5, 4);
  SelectObject(surface.dc(), GetStockObject(NULL_PEN));
  SelectObject(surface.dc(), GetStockObject(BLACK_BRUSH));
  // With a pen this box would cover 4 by 3 pixels. Without one the fill also stops a pixel earlier
  // on the right and at the bottom, which leaves 3 by 2.
  Rectangle(surface.dc(), 0, 0, 4, 3);
  EXPECT_EQ(surface.Picture(), (Picture{"###..", "###..", ".....", "....."}));
}

struct LineCase {
  const char* name;
  POINT from, to;
  Picture expected;
};

class Lines : public testing::TestWithParam<LineCase> {};

TEST_P(Lines, DrawEveryPointButTheLast) {
  const LineCase& c = GetParam();
  zeftest::MemoryDc surface(5, 5);
  // LineTo starts from the current position, so that is set first.
  MoveToEx(surface.dc(), c.from.x, c.from.y, nullptr);
  ASSERT_TRUE(LineTo(surface.dc(), c.to.x, c.to.y));
  EXPECT_EQ(surface.Picture(), c.expected);
  POINT position{};
  // Moving away hands back the position LineTo left: the end point, though that pixel itself
  // wasn't painted.
  MoveToEx(surface.dc(), 0, 0, &position);
  EXPECT_EQ(position.x, c.to.x);
  EXPECT_EQ(position.y, c.to.y);
}

// The pixel left out is the last in the drawing direction, not the one furthest right or down: the
// vertical line runs upwards from row 4 and misses row 0. A line that ends where it starts paints
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Directions, Lines,
    testing::Values(LineCase{"Horizontal", {0, 1}, {4, 1}, {".....", "####.", ".....", ".....", "....."}},
                    LineCase{"Vertical", {2, 4}, {2, 0}, {".....", "..#..", "..#..", "..#..", "..#.."}},
                    LineCase{"Diagonal", {0, 0}, {4, 4}, {"#....", ".#...", "..#..", "...#.", "....."}},
                    LineCase{"Point", {3, 3}, {3, 3}, {".....", ".....", ".....", ".....", "....."}}),
    [](const auto& param) { return param.param.name; });

TEST(Shapes, DottedPenLeavesGapsAndTransparentModeKeepsThem) {
  zeftest::MemoryDc surface(12, 1);
  const HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(surface.dc(), dot);
  SetBkMode(surface.dc(), TRANSPARENT);
  MoveToEx(surface.dc(), 0, 0, nullptr);
  LineTo(surface.dc(), 12, 0);
  // The pen paints 3 pixels and skips 3. In transparent mode the skipped ones keep the white
  // surface.
  EXPECT_EQ(surface.Picture()[0], "###...###...");
  // The same line in opaque mode gives its gaps, columns 3 to 5 and 9 to 11, the background
  // colour.
  SetBkMode(surface.dc(), OPAQUE);
  SetBkColor(surface.dc(), RGB(0, 255, 0));
  MoveToEx(surface.dc(), 0, 0, nullptr);
  LineTo(surface.dc(), 12, 0);
  EXPECT_EQ(surface.Picture('g')[0], "###ggg###ggg");
  SelectObject(surface.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(dot);
}

TEST(Shapes, EllipseIsSymmetricAndInsideItsBox) {
  zeftest::MemoryDc surface(9, 7);
  SelectObject(surface.dc(), GetStockObject(BLACK_BRUSH));
  // The box covers 7 columns and 5 rows, with its centre at column 4 of row 3, which is also the
  // centre of the 9 by 7 surface. That lets the loop compare whole rows with their mirror images.
  Ellipse(surface.dc(), 1, 1, 8, 6);
  const Picture picture = surface.Picture();
  EXPECT_EQ(picture[0], ".........");
  EXPECT_EQ(picture[6], ".........");
  for (const std::string& row : picture) {
    EXPECT_EQ(row.front(), '.');
    EXPECT_EQ(row.back(), '.');
    EXPECT_EQ(row, std::string(row.rbegin(), row.rend()));
  }
  EXPECT_EQ(picture[1], picture[5]);
  EXPECT_EQ(picture[3], ".#######.");  // the widest row fills the box
  EXPECT_GT(picture[1].find('#'), 1u);  // corners stay empty
}

TEST(Shapes, PolygonFillsByScanlinesInsideItsOutline) {
  zeftest::MemoryDc surface(7, 7);
  SelectObject(surface.dc(), GetStockObject(NULL_PEN));
  SelectObject(surface.dc(), GetStockObject(BLACK_BRUSH));
  // The right and bottom edges at 5 are not filled, so without a pen the square is 4 by 4 pixels.
  const POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  ASSERT_TRUE(Polygon(surface.dc(), square, 4));
  EXPECT_EQ(surface.Picture(),
            (Picture{".......", ".####..", ".####..", ".####..", ".####..", ".......", "......."}));
}

TEST(Shapes, PolygonFillModeDecidesOverlaps) {
  // A star drawn twice round itself: its middle is outside by parity, inside by winding.
  const POINT loops[] = {{0, 0}, {6, 0}, {6, 6}, {2, 6}, {2, 2}, {4, 2}, {4, 4}, {0, 4}};
  for (int mode : {ALTERNATE, WINDING}) {
    zeftest::MemoryDc surface(7, 7);
    SelectObject(surface.dc(), GetStockObject(NULL_PEN));
    SelectObject(surface.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(surface.dc(), mode);
    Polygon(surface.dc(), loops, 8);
    EXPECT_EQ(GetPixel(surface.dc(), 3, 3), mode == WINDING ? RGB(0, 0, 0) : RGB(255, 255, 255)) << mode;
    // Only one loop goes round this pixel, so both modes fill it.
    EXPECT_EQ(GetPixel(surface.dc(), 1, 1), RGB(0, 0, 0));
  }
}

TEST(Shapes, FillFrameAndInvertRect) {
  zeftest::MemoryDc surface(5, 4);
  const RECT all{0, 0, 5, 4};
  FrameRect(surface.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(surface.Picture(), (Picture{"#####", "#...#", "#...#", "#####"}));
  // Covers columns 1 and 2 of the white inside, so column 3 stays white in the picture.
  const RECT middle{1, 1, 3, 3};
  InvertRect(surface.dc(), &middle);
  EXPECT_EQ(surface.Picture(), (Picture{"#####", "###.#", "###.#", "#####"}));
  // A system colour index plus one stands for that colour's brush.
  FillRect(surface.dc(), &middle, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(GetPixel(surface.dc(), 1, 1), GetSysColor(COLOR_BTNFACE));
}

TEST(Shapes, FocusRectInvertsEveryOtherBorderPixelAndUndoesItself) {
  zeftest::MemoryDc surface(4, 3);
  const RECT all{0, 0, 4, 3};
  DrawFocusRect(surface.dc(), &all);
  // Border pixels whose x + y is even are inverted. On row 1 that is x = 3 (sum 4) but not x = 0
  // (sum 1).
  EXPECT_EQ(surface.Picture(), (Picture{"#.#.", "...#", "#.#."}));
  // Inverting the same pixels twice restores them, so a caller removes the focus mark by drawing
  // it again with the same rectangle.
  DrawFocusRect(surface.dc(), &all);
  EXPECT_EQ(surface.Picture(), (Picture{"....", "....", "...."}));
}

TEST(Shapes, SunkenEdgeShadowsTopLeftAndAdjustsTheRect) {
  zeftest::MemoryDc surface(6, 6);
  RECT r{0, 0, 6, 6};
  ASSERT_TRUE(DrawEdge(surface.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  // The edge has two rings. The outer is shadow at the top left and highlight at the bottom right;
  // the inner, one pixel further in, is dark shadow and light.
  EXPECT_EQ(GetPixel(surface.dc(), 0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(surface.dc(), 5, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetPixel(surface.dc(), 1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(surface.dc(), 4, 4), GetSysColor(COLOR_3DLIGHT));
  // The middle wasn't asked for, so the inside keeps its white.
  EXPECT_EQ(GetPixel(surface.dc(), 2, 2), RGB(255, 255, 255));
  // BF_ADJUST shrinks the rectangle past both rings, 2 pixels on each side: left 0 becomes 2 and
  // bottom 6 becomes 4.
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 4);
}

TEST(Shapes, HatchBrushPaintsItsLinesAndTheBackgroundWhenOpaque) {
  zeftest::MemoryDc surface(8, 8);
  const HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
  const RECT all{0, 0, 8, 8};
  SetBkMode(surface.dc(), TRANSPARENT);
  FillRect(surface.dc(), &all, hatch);
  const Picture once = surface.Picture();
  int lines = 0;
  for (const std::string& row : once) {
    EXPECT_TRUE(row == "########" || row == "........") << row;
    lines += row == "########";
  }
  // Eight rows hold one line. Which row it is stays open, so the second pass compares with this
  // picture.
  EXPECT_EQ(lines, 1);
  SetBkMode(surface.dc(), OPAQUE);
  SetBkColor(surface.dc(), RGB(255, 0, 0));
  FillRect(surface.dc(), &all, hatch);
  for (size_t y = 0; y < once.size(); ++y) {
    // The line has to come out on the same row as before, while the gaps between lines now take
    // the red background.
    EXPECT_EQ(surface.Picture('r')[y], once[y] == "########" ? "########" : "rrrrrrrr");
  }
  DeleteObject(hatch);
}

}  // namespace
