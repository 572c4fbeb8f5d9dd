// The scroll bar control: its range, page and position kept in bounds
// through the scroll functions and its messages, the arrows, and what its
// parent hears when the user presses it.
#include <gtest/gtest.h>

#include <vector>

#include "bar_fixture.h"

namespace {

using zeftest::gScrolls;
using zeftest::Scroll;

using ScrollBarTest = zeftest::BarDialogTest;

// The highest position is the maximum less the page plus one when there is a page, and the maximum
// itself when the page is 0.
TEST_F(ScrollBarTest, ThePositionStaysWithinTheRangeLessThePage) {
  struct Case {
    int minimum;
    int maximum;
    UINT page;
    int asked;
    UINT page_kept;
    int position;
  };
  // With range 0 to 24 and page 5, the request for 30 ends at 24 - 5 + 1 = 20. Range 10 to 20
  // holds 11 values, so page 50 is cut to 11, which leaves 10 as the one possible position.
  const Case cases[] = {
      {0, 24, 0, 30, 0, 24},    {0, 24, 5, 30, 5, 20},  {0, 24, 5, -3, 5, 0},   {10, 20, 0, 15, 0, 15},
      {10, 20, 50, 15, 11, 10}, {0, 0, 0, 7, 0, 0},     {-5, 5, 1, -9, 1, -5},
  };
  for (const Case& test : cases) {
    const SCROLLINFO set{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, test.minimum, test.maximum, test.page,
                         test.asked, 0};
    // The answer is the position after clamping, not the one asked for, so it must equal what the
    // read below finds.
    EXPECT_EQ(SetScrollInfo(bar_, SB_CTL, &set, TRUE), test.position) << test.minimum << ".." << test.maximum;
    const SCROLLINFO got = Info();
    EXPECT_EQ(got.nMin, test.minimum);
    EXPECT_EQ(got.nMax, test.maximum);
    EXPECT_EQ(got.nPage, test.page_kept);
    EXPECT_EQ(got.nPos, test.position);
    EXPECT_EQ(got.nTrackPos, test.position) << "no drag";
  }
}

// The steps share one bar and build on each other: every expected value depends on the range and
// position left by the calls before it.
TEST_F(ScrollBarTest, TheFunctionsAndMessagesAgreeOnRangeAndPosition) {
  int minimum = -1;
  int maximum = -1;
  EXPECT_TRUE(GetScrollRange(bar_, SB_CTL, &minimum, &maximum));
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 100) << "a new bar's range";
  EXPECT_TRUE(SetScrollRange(bar_, SB_CTL, 0, 9, FALSE));
  EXPECT_EQ(SetScrollPos(bar_, SB_CTL, 4, TRUE), 0) << "the position before";
  // The answer is the old position 4; that 40 was clamped to 9 shows up in the two reads that
  // follow.
  EXPECT_EQ(SetScrollPos(bar_, SB_CTL, 40, TRUE), 4);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 9);
  EXPECT_EQ(SendMessageA(bar_, SBM_GETPOS, 0, 0), 9);
  EXPECT_EQ(SendMessageA(bar_, SBM_SETRANGE, 0, 3), 9);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 3) << "a narrower range moves the position in";
  // From -2 to 0x7FFFFFFF the span is 0x80000001, which overflows an int. The refused call must
  // leave the range alone, hence the maximum of 3 read back next.
  EXPECT_FALSE(SetScrollRange(bar_, SB_CTL, -2, 0x7FFFFFFF, FALSE)) << "wider than an int";
  SendMessageA(bar_, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  EXPECT_EQ(maximum, 3);

  SCROLLINFO empty{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(bar_, SB_CTL, &empty)) << "nothing asked";
  SCROLLINFO wrongSize{4, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(bar_, SB_CTL, &wrongSize));
  EXPECT_FALSE(GetScrollInfo(dialog_, SB_VERT, &empty)) << "a window's own bars are not kept";
  // The last error is read straight after the failing call, since another API call in between
  // could replace it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
}

TEST_F(ScrollBarTest, DisablingBothArrowsDisablesTheBarAndEnablingThemEnablesIt) {
  EXPECT_TRUE(EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_BOTH));
  EXPECT_FALSE(IsWindowEnabled(bar_));
  EXPECT_FALSE(EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_BOTH)) << "no change";
  EXPECT_FALSE(zefwin::PressScrollBar(bar_, SB_LINEDOWN)) << "a disabled bar cannot be pressed";
  // Disabling one arrow leaves the other usable, so a bar that was wholly disabled becomes an
  // enabled window again.
  EXPECT_TRUE(EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_LEFT));
  EXPECT_TRUE(IsWindowEnabled(bar_));
  EXPECT_TRUE(EnableScrollBar(bar_, SB_CTL, ESB_ENABLE_BOTH));
  EXPECT_TRUE(ShowScrollBar(bar_, SB_CTL, FALSE));
  EXPECT_FALSE(IsWindowVisible(bar_));
  // The refused press must not reach the parent, and neither may the enabling and hiding.
  EXPECT_TRUE(gScrolls.empty());
}

TEST_F(ScrollBarTest, APressGoesToTheParentAndADragIsTracked) {
  const HWND vertical = GetDlgItem(dialog_, IDC_VBAR);
  SetScrollRange(bar_, SB_CTL, 0, 24, FALSE);
  SetScrollPos(bar_, SB_CTL, 3, FALSE);
  const int requests[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM, SB_ENDSCROLL};
  // The thumb value 11 goes with every request here, yet the parent must hear 0 for these codes,
  // as the expected list below states.
  for (int request : requests) EXPECT_TRUE(zefwin::PressScrollBar(bar_, request, 11));
  EXPECT_TRUE(zefwin::PressScrollBar(bar_, SB_THUMBTRACK, 11));
  EXPECT_EQ(Info().nTrackPos, 11);
  EXPECT_EQ(Info().nPos, 3) << "the parent moves the position, not the bar";
  // Ending the drag drops the tracked position back to nPos, which is still 3 because this parent
  // never sets it.
  EXPECT_TRUE(zefwin::PressScrollBar(bar_, SB_THUMBPOSITION, 12));
  EXPECT_EQ(Info().nTrackPos, 3) << "the drag is over";
  EXPECT_TRUE(zefwin::PressScrollBar(vertical, SB_LINEDOWN));
  EXPECT_FALSE(zefwin::PressScrollBar(dialog_, SB_LINEDOWN)) << "not a scroll bar";

  // Order matters in this comparison. The press on the dialog adds no entry, and the vertical bar
  // reports through WM_VSCROLL.
  std::vector<Scroll> expected;
  for (int request : requests) expected.push_back({WM_HSCROLL, request, 0, bar_});
  expected.push_back({WM_HSCROLL, SB_THUMBTRACK, 11, bar_});
  expected.push_back({WM_HSCROLL, SB_THUMBPOSITION, 12, bar_});
  expected.push_back({WM_VSCROLL, SB_LINEDOWN, 0, vertical});
  EXPECT_EQ(gScrolls, expected);
}

}  // namespace
