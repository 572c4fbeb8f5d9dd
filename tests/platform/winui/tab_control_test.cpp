// The tab control: tabs kept in order with their texts and parameters, the
// selection following inserts and deletes, indices out of range refused,
// the fixed geometry, and a click that asks the parent before it selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winui/winui.h"

namespace {

// A parent that writes down the tab notifications and may refuse a change.
struct ParentLog {
  // Both vectors grow by one entry per notification, so equal indices describe the same moment.
  std::vector<UINT> codes;
  std::vector<int> selectionSeen;  // TCM_GETCURSEL at each notification
  bool refuse = false;
};
// The window procedure is a plain function without access to the fixture, so it reaches the
// running test's log through this pointer. While it is null, notifications go to DefWindowProcA
// and are not written down.
ParentLog* parentLog = nullptr;

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && parentLog) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    parentLog->codes.push_back(header->code);
    // The selection is read back inside the handler, while the control is still waiting for the
    // answer. That is what lets a test tell a question asked before the change from news sent
    // after it.
    parentLog->selectionSeen.push_back(TabCtrl_GetCurSel(header->hwndFrom));
    // A nonzero answer to TCN_SELCHANGING forbids the change. For other codes the answer is 0 even
    // when refuse is set.
    return header->code == TCN_SELCHANGING && parentLog->refuse;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Every test gets a fresh parent and an empty tab control. Messages are sent rather than posted,
// so the log is complete as soon as a call returns and no message loop is needed.
class TabControlTest : public ::testing::Test {
 protected:
  static constexpr const char* kParentClass = "ZefTabParent";
  static constexpr int kId = 77;

  void SetUp() override {
    WNDCLASSA info{};
    info.lpfnWndProc = ParentProcedure;
    info.lpszClassName = kParentClass;
    ASSERT_NE(RegisterClassA(&info), 0);
    parent_ = CreateWindowExA(0, kParentClass, "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control's id, hence the cast of a number to
    // HMENU.
    tab_ = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent_,
                           reinterpret_cast<HMENU>(kId), nullptr, nullptr);
    ASSERT_NE(tab_, nullptr) << "the class is there without InitCommonControlsEx";
    // The log is attached last, so whatever the parent receives during creation stays out of it.
    parentLog = &log_;
  }
  void TearDown() override {
    // The pointer is cleared before the windows go, so that messages sent during destruction
    // cannot write to the log.
    parentLog = nullptr;
    // Destroying the parent destroys the tab control too. It has to come before UnregisterClassA,
    // which fails while a window of the class exists; the next SetUp could then not register the
    // name again.
    DestroyWindow(parent_);
    UnregisterClassA(kParentClass, nullptr);
  }

  // Returns the index the tab really got, which can differ from the one asked for, or -1 on
  // failure. The const_cast is there because TCITEMA has one non-const text pointer for both
  // reading and writing.
  int Insert(int at, const char* text, LPARAM param = 0) {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPSTR>(text);
    item.lParam = param;
    return TabCtrl_InsertItem(tab_, at, &item);
  }
  // Reads the tabs back through the control in index order. A text of more than 63 characters
  // would be cut by the buffer.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int at = 0; at < TabCtrl_GetItemCount(tab_); ++at) {
      char text[64] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof(text);
      EXPECT_TRUE(TabCtrl_GetItem(tab_, at, &item));
      texts.push_back(text);
    }
    return texts;
  }
  // Clicks the middle of the tab's rectangle, in the control's client coordinates. A failed
  // ASSERT_TRUE leaves just this helper, and the calling test runs on without a click.
  void ClickTab(int index) {
    RECT rect{};
    ASSERT_TRUE(TabCtrl_GetItemRect(tab_, index, &rect));
    SendMessageA(tab_, WM_LBUTTONDOWN, 0, MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  }

  HWND parent_ = nullptr;
  HWND tab_ = nullptr;
  ParentLog log_;
};

TEST_F(TabControlTest, TabsKeepTheirOrderTextsAndParametersAndTheSelectionFollowsThem) {
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), -1) << "no tab, no selection";
  EXPECT_EQ(Insert(0, "Paper", 20), 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 0) << "the first tab is selected";
  EXPECT_EQ(Insert(9, "Advanced", 30), 1) << "past the end appends";
  // Inserting at 0 pushes "Paper" from index 0 to 1, and the selection must stay with that tab
  // rather than with the number 0.
  EXPECT_EQ(Insert(0, "General", 10), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"General", "Paper", "Advanced"}));
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 1) << "the selected tab moved on with the insert before it";

  TCITEMA item{};
  item.mask = TCIF_PARAM;
  ASSERT_TRUE(TabCtrl_GetItem(tab_, 2, &item));
  EXPECT_EQ(item.lParam, 30);
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPSTR>("Extras");
  ASSERT_TRUE(TabCtrl_SetItem(tab_, 2, &item));
  EXPECT_EQ(Texts()[2], "Extras");

  EXPECT_EQ(TabCtrl_SetCurSel(tab_, 2), 1) << "answers the tab selected before";
  // The selection is at 2 here, so removing tab 0 must turn it into 1, still on "Extras".
  ASSERT_TRUE(TabCtrl_DeleteItem(tab_, 0));
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 1) << "a delete before the selection moves it back";
  ASSERT_TRUE(TabCtrl_DeleteItem(tab_, 1));
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), -1) << "deleting the selected tab leaves none selected";
  ASSERT_TRUE(TabCtrl_DeleteAllItems(tab_));
  EXPECT_EQ(TabCtrl_GetItemCount(tab_), 0);
}

TEST_F(TabControlTest, IndicesOutOfRangeAreRefusedAndChangeNothing) {
  Insert(0, "General");
  Insert(1, "Paper");
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  char text[16] = {};
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  RECT rect{};
  struct Case {
    UINT message;
    WPARAM index;
    LPARAM lParam;
    LRESULT expected;
  };
  // With two tabs, index 2 is the first one out of range, and -1 arrives as a huge unsigned
  // WPARAM. A null item is refused even at the valid index 0. Messages that answer with an index
  // fail with -1, the others with FALSE. Inserting at -1 is refused, although an index past the
  // end appends.
  const Case cases[] = {
      {TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item), FALSE},
      {TCM_GETITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item), FALSE},
      {TCM_SETITEMA, 2, reinterpret_cast<LPARAM>(&item), FALSE},
      {TCM_GETITEMA, 0, 0, FALSE},
      {TCM_DELETEITEM, 5, 0, FALSE},
      {TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect), FALSE},
      {TCM_SETCURSEL, 2, 0, -1},
      {TCM_SETCURSEL, static_cast<WPARAM>(-1), 0, -1},
      {TCM_INSERTITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item), -1},
      {TCM_INSERTITEMA, 0, 0, -1},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(SendMessageA(tab_, test.message, test.index, test.lParam), test.expected)
        << std::hex << test.message << " at " << std::dec << static_cast<int>(test.index);
  }
  // The refused TCM_SETITEMA and TCM_DELETEITEM must not have altered a tab, and the refused
  // selections must leave tab 0 selected.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"General", "Paper"}));
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 0);
}

TEST_F(TabControlTest, ATextIsCutToTheCallersBuffer) {
  Insert(0, "Advanced");
  // The buffer starts without a terminator, so the string comparison holds only if the control
  // writes one itself: five bytes take four letters and the zero.
  char text[5] = {'x', 'x', 'x', 'x', 'x'};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  ASSERT_TRUE(TabCtrl_GetItem(tab_, 0, &item));
  EXPECT_STREQ(text, "Adva");
}

TEST_F(TabControlTest, TabsLieSideBySideAndAdjustRectGoesBothWays) {
  Insert(0, "General");
  Insert(1, "Paper");
  RECT first{}, second{};
  ASSERT_TRUE(TabCtrl_GetItemRect(tab_, 0, &first));
  ASSERT_TRUE(TabCtrl_GetItemRect(tab_, 1, &second));
  EXPECT_EQ(first.right, second.left);
  EXPECT_EQ(first.top, second.top);
  EXPECT_EQ(first.bottom - first.top, zefwin::kTabHeight);
  EXPECT_GT(first.right - first.left, second.right - second.left) << "a longer text makes a wider tab";

  const RECT display{20, 40, 220, 140};
  RECT rect = display;
  // TRUE turns a display area into the window rectangle around it, and FALSE goes the other way.
  // Applying both in turn must restore all four edges exactly, so the two margins have to match.
  TabCtrl_AdjustRect(tab_, TRUE, &rect);
  EXPECT_LT(rect.left, display.left);
  EXPECT_LE(rect.top, display.top - zefwin::kTabHeight) << "the window holds the row of tabs above the display";
  EXPECT_GT(rect.right, display.right);
  EXPECT_GT(rect.bottom, display.bottom);
  TabCtrl_AdjustRect(tab_, FALSE, &rect);
  EXPECT_EQ(rect.left, display.left);
  EXPECT_EQ(rect.top, display.top);
  EXPECT_EQ(rect.right, display.right);
  EXPECT_EQ(rect.bottom, display.bottom);
}

TEST_F(TabControlTest, AClickAsksTheParentBeforeItSelectsAndTellsItAfter) {
  Insert(0, "General");
  Insert(1, "Paper");
  ClickTab(1);
  EXPECT_EQ(log_.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(log_.selectionSeen, (std::vector<int>{0, 1})) << "asked while the old tab is selected";
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 1);

  // Assigning a new value empties the log in place, so parentLog still points at it. It also
  // resets refuse to false.
  log_ = ParentLog{};
  log_.refuse = true;
  // After a refusal TCN_SELCHANGE must not follow, because nothing has changed.
  ClickTab(0);
  EXPECT_EQ(log_.codes, (std::vector<UINT>{TCN_SELCHANGING}));
  EXPECT_EQ(TabCtrl_GetCurSel(tab_), 1) << "the parent kept the tab";

  log_ = ParentLog{};
  ClickTab(1);
  TabCtrl_SetCurSel(tab_, 0);
  // The point (1, 150) lies inside the 200 pixel high control but far below the row of tabs.
  SendMessageA(tab_, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 150));
  EXPECT_TRUE(log_.codes.empty()) << "the selected tab, TCM_SETCURSEL and a click beside the tabs tell nobody";
}

}  // namespace
