// Device contexts keep what is selected and set, save and restore it, move
// their origin, clip to rectangles and regions, and keep objects in use.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using Picture = std::vector<std::string>;

// Drives a device context through its state calls and checks the effect by painting black and
// comparing the picture, or by reading the state back. Clipping is tested with rectangles, with a
// region and under a moved origin, while a table of modes covers region arithmetic on its own. The
// later tests follow the life of handles: a selected or saved object refuses deletion, so the
// order of select, save, restore and delete calls matters there. MemoryDc reads its bitmap
// directly, so neither clip nor origin can hide a pixel from the picture.
TEST(DeviceContexts, ClipRectanglesIntersectAndExclude) {
  zeftest::MemoryDc surface(5, 3);
  EXPECT_EQ(IntersectClipRect(surface.dc(), 1, 0, 4, 3), SIMPLEREGION);
  // Taking the centre cell out of a 3 by 3 area leaves a shape that one rectangle can't describe,
  // hence COMPLEXREGION.
  EXPECT_EQ(ExcludeClipRect(surface.dc(), 2, 1, 3, 2), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(surface.dc(), &box), COMPLEXREGION);
  // The clip box is the bounding rectangle, so the hole doesn't change it.
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 4);
  PatBlt(surface.dc(), 0, 0, 5, 3, BLACKNESS);
  EXPECT_EQ(surface.Picture(), (Picture{".###.", ".#.#.", ".###."}));
  EXPECT_EQ(GetPixel(surface.dc(), 0, 0), CLR_INVALID);  // outside the clip
}

TEST(DeviceContexts, ClipRegionIsCopiedAndNullRemovesIt) {
  zeftest::MemoryDc surface(4, 2);
  const HRGN left = CreateRectRgn(0, 0, 1, 2);
  const HRGN right = CreateRectRgn(3, 0, 4, 2);
  // The destination may also be one of the sources. Columns 0 and 3 don't touch, so the union
  // stays two rectangles.
  EXPECT_EQ(CombineRgn(left, left, right, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(surface.dc(), left), COMPLEXREGION);
  EXPECT_TRUE(DeleteObject(left));  // the DC keeps its own copy
  PatBlt(surface.dc(), 0, 0, 4, 2, BLACKNESS);
  EXPECT_EQ(surface.Picture(), (Picture{"#..#", "#..#"}));
  // A null region means no clip at all, not an empty one, so the next fill reaches the whole
  // surface.
  SelectClipRgn(surface.dc(), nullptr);
  PatBlt(surface.dc(), 0, 0, 4, 2, BLACKNESS);
  EXPECT_EQ(surface.Picture(), (Picture{"####", "####"}));
  DeleteObject(right);
}

struct CombineCase {
  const char* name;
  int mode;
  // Only XOR is complex in the table: its result is cell 0 and cells 2 to 3, with a gap between
  // them.
  int expectedKind;
  Picture inside;  // which of the 4 by 1 cells are in the result
};

class Combining : public testing::TestWithParam<CombineCase> {};

TEST_P(Combining, SetOperationsOfTwoRectangles) {
  // The two regions cover cells 0 to 1 and 1 to 3 and share only cell 1. AND therefore keeps cell
  // 1, while DIFF, the first minus the second, keeps cell 0.
  const HRGN a = CreateRectRgn(0, 0, 2, 1);
  const HRGN b = CreateRectRgn(1, 0, 4, 1);
  // CombineRgn writes into a region that must already exist, so an empty one is made for it.
  const HRGN result = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(result, a, b, GetParam().mode), GetParam().expectedKind);
  std::string row;
  for (int x = 0; x < 4; ++x) row += PtInRegion(result, x, 0) ? '#' : '.';
  EXPECT_EQ(Picture{row}, GetParam().inside);
  for (HRGN region : {a, b, result}) DeleteObject(region);
}

INSTANTIATE_TEST_SUITE_P(Modes, Combining,
                         testing::Values(CombineCase{"And", RGN_AND, SIMPLEREGION, {".#.."}},
                                         CombineCase{"Or", RGN_OR, SIMPLEREGION, {"####"}},
                                         CombineCase{"Xor", RGN_XOR, COMPLEXREGION, {"#.##"}},
                                         CombineCase{"Diff", RGN_DIFF, SIMPLEREGION, {"#..."}},
                                         CombineCase{"Copy", RGN_COPY, SIMPLEREGION, {"##.."}}),
                         [](const auto& param) { return param.param.name; });

TEST(DeviceContexts, ViewportOriginMovesDrawingAndClipping) {
  zeftest::MemoryDc surface(4, 2);
  POINT old{};
  SetViewportOrgEx(surface.dc(), 1, 0, &old);
  EXPECT_EQ(old.x, 0);
  // Offsetting adds to the origin set before: (1, 0) plus (1, 1) is (2, 1), so logical (0, 0) is
  // now column 2 of row 1.
  OffsetViewportOrgEx(surface.dc(), 1, 1, nullptr);
  SetPixel(surface.dc(), 0, 0, RGB(0, 0, 0));
  // Clip coordinates are logical too: -2 to 0 and -1 to 1 become device columns 0 to 1 and rows 0
  // to 1. The pixel above has to be set before this, because its column 2 falls outside.
  IntersectClipRect(surface.dc(), -2, -1, 0, 1);
  PatBlt(surface.dc(), -2, -1, 4, 2, BLACKNESS);
  EXPECT_EQ(surface.Picture(), (Picture{"##..", "###."}));
}

TEST(DeviceContexts, RestoreBringsBackSavedStateByLevel) {
  zeftest::MemoryDc surface(2, 2);
  const HDC dc = surface.dc();
  SetTextColor(dc, RGB(1, 1, 1));
  // SaveDC returns the level it saved, counting from 1. Level 1 holds the first colour without a
  // clip, level 2 the second colour with one.
  EXPECT_EQ(SaveDC(dc), 1);
  SetTextColor(dc, RGB(2, 2, 2));
  IntersectClipRect(dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, RGB(3, 3, 3));
  // A negative level counts back from the newest, so this takes level 2 off the stack and leaves
  // level 1 in place.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(2, 2, 2));
  // A positive level names the saved state itself.
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));  // the clip went with level 2
  EXPECT_FALSE(RestoreDC(dc, 1));                       // nothing saved any more
  EXPECT_FALSE(RestoreDC(dc, 0));
}

TEST(DeviceContexts, SelectedObjectsAreNotDeleted) {
  zeftest::MemoryDc surface(2, 2);
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  const HGDIOBJ old = SelectObject(surface.dc(), pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));
  SaveDC(surface.dc());
  SelectObject(surface.dc(), old);
  EXPECT_FALSE(DeleteObject(pen));  // a saved state still holds it
  // Restoring selects the pen again, as it was when saved. It has to be deselected once more
  // before it can be deleted.
  RestoreDC(surface.dc(), -1);
  SelectObject(surface.dc(), old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));  // gone
  EXPECT_EQ(GetObjectType(pen), 0u);
  // Deleting a stock object reports success yet does nothing, as the type check after it shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(DeviceContexts, ObjectsDescribeThemselves) {
  const HPEN pen = CreatePen(PS_DASH, 3, RGB(9, 8, 7));
  LOGPEN logical{};
  EXPECT_EQ(GetObjectA(pen, sizeof(logical), &logical), static_cast<int>(sizeof(LOGPEN)));
  EXPECT_EQ(logical.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(logical.lopnWidth.x, 3);
  EXPECT_EQ(logical.lopnColor, RGB(9, 8, 7));
  // With no buffer the call returns the size one would need.
  EXPECT_EQ(GetObjectA(pen, 0, nullptr), static_cast<int>(sizeof(LOGPEN)));
  DeleteObject(pen);
  const HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
  LOGFONTA described{};
  GetObjectA(font, sizeof(described), &described);
  EXPECT_EQ(described.lfHeight, -20);
  EXPECT_STREQ(described.lfFaceName, "Sans");
  DeleteObject(font);
  EXPECT_EQ(GetObjectA(nullptr, sizeof(logical), &logical), 0);
}

TEST(DeviceContexts, DeviceCapsOfTheScreen) {
  const HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  // The DC describes the 32-bit screen here, even though the bitmap it starts with is monochrome.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  DeleteDC(dc);
  EXPECT_FALSE(DeleteDC(dc));
  // A deleted handle answers 0 instead of a depth.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
}

}  // namespace
