// Geometry and order: SetWindowPos and its flags, the topmost band, and
// points mapped between windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "window_fixture.h"
#include "winui/winui.h"

namespace {

using zeftest::WindowTest;

// Checks where windows lie, how they are stacked and how points convert between them. Make puts
// each window at (1, 2) with a size of 30 x 40 inside its parent, and the expected numbers follow
// from that. RectOf reads a window's rectangle in screen coordinates as edges rather than as a
// size, and the operator below compares all four.
RECT RectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(WindowTest, SetWindowPosMovesAndSizesAsItsFlagsSay) {
  struct Case {
    UINT flags;
    // Right and bottom are position plus size: 10 + 50 = 60 and 20 + 60 = 80, or 1 + 50 = 51 and 2
    // + 60 = 62 when the move is left out.
    RECT expected;  // from (1, 2) 30 x 40, asked for (10, 20) 50 x 60
  };
  const Case cases[] = {
      {SWP_NOZORDER, {10, 20, 60, 80}},
      {SWP_NOZORDER | SWP_NOMOVE, {1, 2, 51, 62}},
      {SWP_NOZORDER | SWP_NOSIZE, {10, 20, 40, 60}},
      {SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE, {1, 2, 31, 42}},
  };
  for (const Case& test : cases) {
    // A new window for each case, since the expected values count from the starting place.
    const HWND window = Make(nullptr, WS_POPUP);
    Take({});
    ASSERT_TRUE(SetWindowPos(window, nullptr, 10, 20, 50, 60, test.flags));
    EXPECT_TRUE(RectOf(window) == test.expected) << "flags " << test.flags;
    const bool moved = !(test.flags & SWP_NOMOVE), sized = !(test.flags & SWP_NOSIZE);
    const auto told = Take({WM_MOVE, WM_SIZE});
    // A part that its flag leaves out must not be told either, and one that changes is told once.
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](auto& m) { return m.message == WM_MOVE; }), moved ? 1 : 0)
        << "flags " << test.flags;
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](auto& m) { return m.message == WM_SIZE; }), sized ? 1 : 0)
        << "flags " << test.flags;
  }
  const HWND window = Make(nullptr, WS_POPUP);
  MoveWindow(window, 5, 6, -7, 8, TRUE);
  // The width -7 becomes 0, so right equals left at 5; the bottom is 6 + 8 = 14.
  EXPECT_TRUE(RectOf(window) == (RECT{5, 6, 5, 14})) << "a negative size counts as 0";
}

TEST_F(WindowTest, TopmostWindowsStayAboveThePlainOnes) {
  const HWND first = Make(nullptr, WS_POPUP), second = Make(nullptr, WS_POPUP);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first) << "a new top-level window goes on top";
  // The first window lies below the second until this call lifts it into the topmost band.
  ASSERT_TRUE(SetWindowPos(first, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_TRUE(GetWindowLongA(first, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(RectOf(first) == (RECT{1, 2, 31, 42})) << "neither moved nor sized";
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second) << "a plain window does not rise above a topmost one";
  const HWND third = Make(nullptr, WS_POPUP);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), third) << "nor does a new one";
  SetWindowPos(first, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(GetWindowLongA(first, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowTest, PointsMapThroughTheParentsOrigins) {
  const HWND top = Make(nullptr, WS_POPUP);  // at (1, 2)
  const HWND child = Make(top);              // at (1, 2) inside: (2, 4) on the screen
  const HWND inner = Make(child);            // (3, 6)
  EXPECT_TRUE(RectOf(inner) == (RECT{3, 6, 33, 46}));
  RECT client{};
  GetClientRect(inner, &client);
  EXPECT_TRUE(client == (RECT{0, 0, 30, 40})) << "the client area is the whole window";
  POINT point{10, 10};
  ClientToScreen(inner, &point);
  // The inner origin (3, 6) is added: 10 + 3 and 10 + 6.
  EXPECT_EQ(point.x, 13);
  EXPECT_EQ(point.y, 16);
  ScreenToClient(child, &point);
  // The child's origin (2, 4) is taken off: 13 - 2 and 16 - 4.
  EXPECT_EQ(point.x, 11);
  EXPECT_EQ(point.y, 12);
  POINT points[2] = {{0, 0}, {5, 5}};
  const int moved = MapWindowPoints(inner, top, points, 2);
  // The offset comes packed, x in the low word and y in the high one: (3, 6) less (1, 2) is (2,
  // 4). The cast to short keeps the sign of a negative offset.
  EXPECT_EQ(static_cast<short>(LOWORD(moved)), 2);
  EXPECT_EQ(static_cast<short>(HIWORD(moved)), 4);
  EXPECT_EQ(points[1].x, 7);
  MapWindowPoints(nullptr, inner, points, 1);
  // The first call left this point at (2, 4), and from the screen to inner that is 2 - 3 = -1.
  EXPECT_EQ(points[0].x, -1) << "null is the screen";
}

}  // namespace
