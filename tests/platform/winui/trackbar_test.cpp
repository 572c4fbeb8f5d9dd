// The trackbar: its range, position, sizes and ticks through its messages,
// and the user's moves, which move the thumb within the range and reach the
// parent.
#include <gtest/gtest.h>

#include <vector>

#include "bar_fixture.h"

namespace {

using zeftest::gScrolls;
using zeftest::Scroll;

// Adds the dialog's trackbar to the shared bar fixture. Its tests use the same gScrolls log as the
// scroll bar tests to see what the parent hears.
class TrackbarTest : public zeftest::BarDialogTest {
 protected:
  void SetUp() override {
    // The base has to run first, because the lookup below needs the dialog it creates.
    BarDialogTest::SetUp();
    trackbar_ = GetDlgItem(dialog_, IDC_TRACKBAR);
    ASSERT_NE(trackbar_, nullptr);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(trackbar_, message, wParam, lParam);
  }
  HWND trackbar_ = nullptr;
};

TEST_F(TrackbarTest, ThePositionStaysWithinTheRange) {
  EXPECT_EQ(Send(TBM_GETRANGEMIN), 0);
  EXPECT_EQ(Send(TBM_GETRANGEMAX), 100);
  Send(TBM_SETPOS, TRUE, 70);
  // The position is 70 at this point, so the new maximum of 24 has to pull it in.
  Send(TBM_SETRANGE, FALSE, MAKELPARAM(0, 24));
  EXPECT_EQ(Send(TBM_GETRANGEMAX), 24);
  EXPECT_EQ(Send(TBM_GETPOS), 24) << "a narrower range moves the thumb in";
  Send(TBM_SETPOS, TRUE, -3);
  EXPECT_EQ(Send(TBM_GETPOS), 0);
  // MAKELPARAM keeps the low 16 bits of each bound, so -5 travels as 0xFFFB and must be
  // sign-extended when unpacked. The position 0 lies within -5 to 5 and stays.
  Send(TBM_SETRANGE, FALSE, MAKELPARAM(-5, 5));
  EXPECT_EQ(Send(TBM_GETRANGEMIN), -5) << "the bounds are 16-bit numbers with their sign";
  Send(TBM_SETRANGEMIN, FALSE, 2);
  EXPECT_EQ(Send(TBM_GETPOS), 2);
  // The maximum 1 is now below the minimum 2. The minimum wins, so clamping must apply it last or
  // treat this case apart.
  Send(TBM_SETRANGEMAX, FALSE, 1);
  EXPECT_EQ(Send(TBM_GETPOS), 2) << "an empty range holds the thumb at its minimum";
}

TEST_F(TrackbarTest, SizesAnswerWhatTheyWereBefore) {
  // The setters answer with the old size, which on a new trackbar is the default constant.
  EXPECT_EQ(Send(TBM_SETPAGESIZE, 0, 5), zefwin::kTrackbarPageSize);
  EXPECT_EQ(Send(TBM_GETPAGESIZE), 5);
  EXPECT_EQ(Send(TBM_SETLINESIZE, 0, 3), zefwin::kTrackbarLineSize);
  EXPECT_EQ(Send(TBM_GETLINESIZE), 3);
  Send(TBM_SETTHUMBLENGTH, 24);
  EXPECT_EQ(Send(TBM_GETTHUMBLENGTH), 24);
}

TEST_F(TrackbarTest, AutomaticTicksFallEveryFrequencyStepBetweenTheEnds) {
  struct Case {
    int maximum;
    int frequency;
    int ticks;
  };
  // The count is the two ends plus the multiples of the frequency strictly between them: 255 every
  // 32 has 32 to 224, seven ticks, and so 9 in all. An empty range still counts both ends, and
  // frequency 0 gives the same count as 1 would, 11 for a maximum of 10.
  const Case cases[] = {{100, 10, 11}, {100, 1, 101}, {255, 32, 9}, {9, 3, 4}, {0, 5, 2}, {10, 0, 11}};
  for (const Case& test : cases) {
    Send(TBM_SETRANGE, FALSE, MAKELPARAM(0, test.maximum));
    Send(TBM_SETTICFREQ, static_cast<WPARAM>(test.frequency));
    EXPECT_EQ(Send(TBM_GETNUMTICS), test.ticks) << test.maximum << " every " << test.frequency;
  }
  const HWND plain = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | TBS_NOTICKS, 0, 0, 50, 10, dialog_,
                                     nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageA(plain, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(TrackbarTest, InnerTicksSitOnTheChannelInProportionToTheRange) {
  // The channel is inset by 8 pixels on both sides, so a width of 216 leaves 200 pixels for the
  // 100 steps of the range, or 2 pixels a step.
  const HWND wide = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | TBS_AUTOTICKS, 0, 0, 216, 30, dialog_,
                                    nullptr, nullptr, nullptr);
  SendMessageA(wide, TBM_SETRANGE, FALSE, MAKELPARAM(20, 120));
  SendMessageA(wide, TBM_SETTICFREQ, 25, 0);
  RECT channel{};
  SendMessageA(wide, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ(channel.left, 8);
  EXPECT_EQ(channel.right, 208);
  ASSERT_EQ(SendMessageA(wide, TBM_GETNUMTICS, 0, 0), 5);
  const auto* ticks = reinterpret_cast<const DWORD*>(SendMessageA(wide, TBM_GETPTICS, 0, 0));
  ASSERT_NE(ticks, nullptr);
  // The array leaves out the two end ticks, so just three of the five may be read. Ticks count
  // from the minimum, not from zero: 20 + 25 = 45.
  EXPECT_EQ(std::vector<DWORD>(ticks, ticks + 3), (std::vector<DWORD>{45, 70, 95}));
  // Tick 45 sits at 8 + (45 - 20) * 2 = 58. Index 3 is past the inner ticks and answers -1.
  const LRESULT expected[] = {58, 108, 158, -1};
  for (int index = 0; index < 4; ++index) {
    EXPECT_EQ(SendMessageA(wide, TBM_GETTICPOS, static_cast<WPARAM>(index), 0), expected[index]) << index;
  }
}

TEST_F(TrackbarTest, AMoveOfTheUserMovesTheThumbAndTellsTheParent) {
  struct Case {
    int start;
    int code;
    int thumb;
    int position;
  };
  // With line size 2, page size 3 and range 0 to 10, a page down from 9 would reach 12 and stops
  // at 10, and a page up from 1 stops at 0. TB_ENDTRACK leaves the thumb where it is.
  const Case cases[] = {
      {5, TB_LINEUP, 0, 3},     {5, TB_LINEDOWN, 0, 7},  {5, TB_PAGEUP, 0, 2},         {1, TB_PAGEUP, 0, 0},
      {5, TB_PAGEDOWN, 0, 8},   {9, TB_PAGEDOWN, 0, 10}, {5, TB_TOP, 0, 0},            {5, TB_BOTTOM, 0, 10},
      {5, TB_THUMBTRACK, 9, 9}, {5, TB_ENDTRACK, 0, 5},  {5, TB_THUMBPOSITION, 40, 10},
  };
  Send(TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  Send(TBM_SETLINESIZE, 0, 2);
  Send(TBM_SETPAGESIZE, 0, 3);
  for (const Case& test : cases) {
    Send(TBM_SETPOS, TRUE, test.start);
    // The log is cleared after the start position is set, so the comparison sees nothing but the
    // press.
    gScrolls.clear();
    EXPECT_TRUE(zefwin::PressTrackbar(trackbar_, test.code, test.thumb));
    EXPECT_EQ(Send(TBM_GETPOS), test.position) << "code " << test.code << " from " << test.start;
    // The parent gets a position with the two thumb codes alone, and it is the clamped one: a
    // thumb at 40 is reported as 10. Unlike the scroll bar, the trackbar has already moved itself.
    const bool thumbed = test.code == TB_THUMBTRACK || test.code == TB_THUMBPOSITION;
    EXPECT_EQ(gScrolls, (std::vector<Scroll>{{WM_HSCROLL, test.code, thumbed ? test.position : 0, trackbar_}}))
        << "code " << test.code;
  }
  EnableWindow(trackbar_, FALSE);
  EXPECT_FALSE(zefwin::PressTrackbar(trackbar_, TB_LINEDOWN));
  EXPECT_FALSE(zefwin::PressTrackbar(bar_, TB_LINEDOWN)) << "a scroll bar is not a trackbar";
}

TEST_F(TrackbarTest, AVerticalTrackbarTellsItsParentWithVerticalScrolls) {
  // TBS_VERT alone decides the message: the same TB_LINEDOWN arrives as WM_VSCROLL instead of
  // WM_HSCROLL.
  const HWND vertical = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | TBS_VERT, 0, 0, 10, 50, dialog_,
                                        nullptr, nullptr, nullptr);
  gScrolls.clear();
  EXPECT_TRUE(zefwin::PressTrackbar(vertical, TB_LINEDOWN));
  EXPECT_EQ(gScrolls, (std::vector<Scroll>{{WM_VSCROLL, TB_LINEDOWN, 0, vertical}}));
}

}  // namespace
