// The list box and the combo box's list: where added items go, finding a
// text, the selection by message and by click, item values and heights,
// owner-drawn items, and the answer to an item that does not exist.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

using zeftest::ListDialogTest;
using zeftest::Notification;

// Drives list boxes and combo box lists in a test dialog by message and by simulated click, then
// reads back contents, selection and the notifications collected by ListDialogTest. Texts serves
// both kinds of control, since they differ in message numbers but not in how they are read. Take
// hands out the notifications gathered since it was last called, so its place between the steps
// matters. The owner-drawn test at the end needs a parent that measures items, and so makes its
// own window instead of using the dialog.
class ListBoxTest : public ListDialogTest {
 protected:
  std::vector<std::string> Texts(int id, UINT count, UINT length, UINT get) const {
    std::vector<std::string> texts;
    const auto items = static_cast<int>(Send(id, count));
    for (int index = 0; index < items; ++index) {
      // One byte more than the reported length leaves room for the terminating null the control
      // writes. The length that the read answers then trims it off: "abc" gets four bytes and ends
      // up as three.
      std::string text(static_cast<size_t>(Send(id, length, index)) + 1, '\0');
      text.resize(static_cast<size_t>(Send(id, get, index, reinterpret_cast<LPARAM>(text.data()))));
      texts.push_back(text);
    }
    return texts;
  }
  std::vector<std::string> ListTexts(int id) const { return Texts(id, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT); }
  std::vector<std::string> ComboTexts(int id) const {
    return Texts(id, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
  }
  // A click on the item `row` rows below the top one.
  void Click(int id, int row, UINT message = WM_LBUTTONDOWN) const {
    // One pixel into the row, so the point is clear of the border between two rows. Item 0's
    // height stands for all, which holds for lists with a single item height.
    const int y = row * static_cast<int>(Send(id, LB_GETITEMHEIGHT, 0)) + 1;
    Send(id, message, 0, MAKELPARAM(3, y));
  }
};

TEST_F(ListBoxTest, ItemsStayWhereTheyArePutUnlessTheListIsSorted) {
  Fill(IDC_PLAIN_LIST, LB_ADDSTRING, {"b", "a"});
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_INSERTSTRING, 0, "c"), 0);
  // Inserting "c" in front made three items, so the end is index 3.
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_INSERTSTRING, static_cast<WPARAM>(-1), "z"), 3) << "-1 is the end";
  EXPECT_EQ(ListTexts(IDC_PLAIN_LIST), (std::vector<std::string>{"c", "b", "a", "z"}));

  EXPECT_EQ(Send(IDC_SORTED_LIST, LB_ADDSTRING, 0, "b"), 0);
  EXPECT_EQ(Send(IDC_SORTED_LIST, LB_ADDSTRING, 0, "A"), 0);
  // "A" went in before "b", so "c" comes after both, at 2.
  EXPECT_EQ(Send(IDC_SORTED_LIST, LB_ADDSTRING, 0, "c"), 2);
  // This leaves the list out of order, so it comes after the sorted additions have been checked.
  EXPECT_EQ(Send(IDC_SORTED_LIST, LB_INSERTSTRING, 0, "z"), 0) << "an insert is not sorted";
  EXPECT_EQ(ListTexts(IDC_SORTED_LIST), (std::vector<std::string>{"z", "A", "b", "c"}));

  EXPECT_EQ(Send(IDC_DROPDOWN, CB_ADDSTRING, 0, "b"), 0);
  EXPECT_EQ(Send(IDC_DROPDOWN, CB_ADDSTRING, 0, "a"), 0) << "CBS_SORT";
  EXPECT_EQ(ComboTexts(IDC_DROPDOWN), (std::vector<std::string>{"a", "b"}));

  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_DELETESTRING, 1), 3) << "the count left";
  EXPECT_EQ(ListTexts(IDC_PLAIN_LIST), (std::vector<std::string>{"c", "a", "z"}));
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_RESETCONTENT), LB_OKAY);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCOUNT), 0);
}

TEST_F(ListBoxTest, AnItemThatDoesNotExistIsAnErrorAndChangesNothing) {
  struct Case {
    int id;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // Known contents, so a failed read that still writes to its buffer shows up.
  char buffer[16] = "untouched";
  const auto text = reinterpret_cast<LPARAM>("x");
  const auto into = reinterpret_cast<LPARAM>(buffer);
  const WPARAM none = static_cast<WPARAM>(-1);
  // The lists hold two items, so 2 is the first index that names none. An insert may still go at
  // 2, the end, and needs 3 to fail. Other cases send a message to the wrong kind of list, such as
  // LB_SETSEL to a single selection or LB_SETCURSEL to a multiple one, or look for a text that is
  // not there.
  const Case cases[] = {
      {IDC_PLAIN_LIST, LB_INSERTSTRING, 3, text},   {IDC_PLAIN_LIST, LB_DELETESTRING, 2, 0},
      {IDC_PLAIN_LIST, LB_DELETESTRING, none, 0},   {IDC_PLAIN_LIST, LB_GETTEXT, 2, into},
      {IDC_PLAIN_LIST, LB_GETTEXTLEN, 2, 0},        {IDC_PLAIN_LIST, LB_SETCURSEL, 2, 0},
      {IDC_PLAIN_LIST, LB_GETSEL, 2, 0},            {IDC_PLAIN_LIST, LB_SETITEMDATA, 2, 7},
      {IDC_PLAIN_LIST, LB_GETITEMDATA, none, 0},    {IDC_PLAIN_LIST, LB_SETTOPINDEX, 2, 0},
      {IDC_PLAIN_LIST, LB_SETCARETINDEX, 2, 0},     {IDC_PLAIN_LIST, LB_FINDSTRING, none, text},
      {IDC_PLAIN_LIST, LB_SETSEL, TRUE, 0},         {IDC_PLAIN_LIST, LB_GETSELCOUNT, 0, 0},
      {IDC_PLAIN_LIST, LB_GETSELITEMS, 2, into},    {IDC_MULTI_LIST, LB_SETSEL, TRUE, 2},
      {IDC_MULTI_LIST, LB_SETCURSEL, 0, 0},         {IDC_DROPLIST, CB_INSERTSTRING, 3, text},
      {IDC_DROPLIST, CB_DELETESTRING, 2, 0},        {IDC_DROPLIST, CB_GETLBTEXT, 2, into},
      {IDC_DROPLIST, CB_GETLBTEXTLEN, none, 0},     {IDC_DROPLIST, CB_SETITEMDATA, 2, 7},
      {IDC_DROPLIST, CB_GETITEMDATA, 2, 0},         {IDC_DROPLIST, CB_SELECTSTRING, none, text},
      {IDC_DROPLIST, CB_FINDSTRINGEXACT, none, text}, {IDC_DROPLIST, CB_LIMITTEXT, 4, 0},
  };
  for (int id : {IDC_PLAIN_LIST, IDC_MULTI_LIST}) Fill(id, LB_ADDSTRING, {"a", "b"});
  Fill(IDC_DROPLIST, CB_ADDSTRING, {"a", "b"});
  // The cases run on the same contents one after the other, so each relies on those before it
  // having changed nothing.
  for (const Case& test : cases) {
    EXPECT_EQ(Send(test.id, test.message, test.wParam, test.lParam), LB_ERR)
        << "control " << test.id << " message " << std::hex << test.message;
  }
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(ListTexts(IDC_PLAIN_LIST), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ComboTexts(IDC_DROPLIST), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), LB_ERR) << "a bad index selects nothing";
  EXPECT_EQ(Send(IDC_MULTI_LIST, LB_GETSELCOUNT), 0);
}

TEST_F(ListBoxTest, AFindStartsAfterTheGivenItemAndGoesRoundWithoutRegardToCase) {
  struct Case {
    UINT message;
    int start;
    const char* text;
    int found;
  };
  // From 1, "AP" passes over "Banana" and stops at "apple pie", 3. From 3 it wraps round to
  // "Apple", 0. The exact search for "apple" from 0 rejects "apple pie" and comes back to its
  // starting item last. A start past the end, 9, still finds "Banana".
  const Case cases[] = {
      {LB_FINDSTRING, -1, "ap", 0},       {LB_FINDSTRING, 0, "ap", 1},
      {LB_FINDSTRING, 1, "AP", 3},        {LB_FINDSTRING, 3, "ap", 0},
      {LB_FINDSTRING, 9, "ban", 2},       {LB_FINDSTRING, -1, "cherry", LB_ERR},
      {LB_FINDSTRINGEXACT, -1, "APPLE", 0}, {LB_FINDSTRINGEXACT, 0, "apple", 0},
      {LB_FINDSTRINGEXACT, -1, "app", LB_ERR},
  };
  Fill(IDC_PLAIN_LIST, LB_ADDSTRING, {"Apple", "apricot", "Banana", "apple pie"});
  Fill(IDC_DROPLIST, CB_ADDSTRING, {"Apple", "apricot", "Banana", "apple pie"});
  for (const Case& test : cases) {
    const auto start = static_cast<WPARAM>(test.start);
    EXPECT_EQ(Send(IDC_PLAIN_LIST, test.message, start, test.text), test.found) << test.start << " " << test.text;
    // The combo box has message numbers of its own but must give the same answers, so one table
    // serves both controls.
    const UINT comboMessage = test.message == LB_FINDSTRING ? CB_FINDSTRING : CB_FINDSTRINGEXACT;
    EXPECT_EQ(Send(IDC_DROPLIST, comboMessage, start, test.text), test.found) << test.start << " " << test.text;
  }
  // Combines the search with a selection: it starts after item 0, finds "apricot" and makes it
  // current.
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_SELECTSTRING, 0, "ap"), 1);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 1);
}

TEST_F(ListBoxTest, TheSelectionFollowsItsItemWhenOthersComeAndGo) {
  Fill(IDC_PLAIN_LIST, LB_ADDSTRING, {"a", "b", "c"});
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_SETCURSEL, 1), 1);
  // The selected "b" moves from 1 to 2, and the index answered must move along. Deleting the first
  // item brings it back to 1.
  Send(IDC_PLAIN_LIST, LB_INSERTSTRING, 0, "first");
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 2);
  Send(IDC_PLAIN_LIST, LB_DELETESTRING, 0);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 1);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETSEL, 1), 1);
  Send(IDC_PLAIN_LIST, LB_DELETESTRING, 1);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), LB_ERR) << "its item is gone";
  Send(IDC_PLAIN_LIST, LB_SETCURSEL, 0);
  // LB_ERR is the normal answer to -1 and no sign of failure, so the next check asks for the
  // selection itself.
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), LB_ERR) << "-1 takes the selection away";
  EXPECT_TRUE(Take().empty()) << "selecting by message does not notify";
}

TEST_F(ListBoxTest, AMultipleSelectionListSelectsAnyNumberOfItems) {
  Fill(IDC_MULTI_LIST, LB_ADDSTRING, {"a", "b", "c", "d"});
  // An item of -1 means all of them.
  EXPECT_EQ(Send(IDC_MULTI_LIST, LB_SETSEL, TRUE, -1), LB_OKAY);
  EXPECT_EQ(Send(IDC_MULTI_LIST, LB_GETSELCOUNT), 4);
  Send(IDC_MULTI_LIST, LB_SETSEL, FALSE, 1);
  // In a multiple selection list this message answers the caret's item, which LB_SETSEL just moved
  // to 1, although that item is not selected.
  EXPECT_EQ(Send(IDC_MULTI_LIST, LB_GETCURSEL), 1) << "the caret";
  // Items 0, 2 and 3 are selected but there is room for two. The -9 entries show that nothing is
  // written past that room.
  int selected[4] = {-9, -9, -9, -9};
  EXPECT_EQ(Send(IDC_MULTI_LIST, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(selected)), 2);
  EXPECT_EQ(std::vector<int>(selected, selected + 4), (std::vector<int>{0, 2, -9, -9})) << "no more than the room";
  // Item 0 was selected and goes off; item 1 was not and comes on.
  Click(IDC_MULTI_LIST, 0);
  Click(IDC_MULTI_LIST, 1);
  EXPECT_EQ(Send(IDC_MULTI_LIST, LB_GETSEL, 0), 0);
  EXPECT_EQ(Send(IDC_MULTI_LIST, LB_GETSEL, 1), 1);
  EXPECT_EQ(Take(), (std::vector<Notification>(2, {IDC_MULTI_LIST, LBN_SELCHANGE}))) << "each click switches";
}

TEST_F(ListBoxTest, AClickSelectsTheItemUnderItAndANotifyingListTellsTheParent) {
  for (int id : {IDC_PLAIN_LIST, IDC_SORTED_LIST}) Fill(id, LB_ADDSTRING, {"a", "b", "c"});
  Click(IDC_PLAIN_LIST, 1);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 1);
  // Repeats the click on the selected item and then clicks in row 5 of a list of three. Neither
  // may add a notification, so the one LBN_SELCHANGE expected below is from the first click.
  Click(IDC_PLAIN_LIST, 1);
  Click(IDC_PLAIN_LIST, 5);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 1) << "below the last item";
  Click(IDC_PLAIN_LIST, 1, WM_LBUTTONDBLCLK);
  EXPECT_EQ(Take(), (std::vector<Notification>{{IDC_PLAIN_LIST, LBN_SELCHANGE}, {IDC_PLAIN_LIST, LBN_DBLCLK}}))
      << "a click on the selected item changes nothing";

  Send(IDC_PLAIN_LIST, LB_SETTOPINDEX, 1);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETTOPINDEX), 1);
  // With item 1 at the top, the second visible row holds item 2.
  Click(IDC_PLAIN_LIST, 1);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 2) << "rows count from the top item";

  EnableWindow(Item(IDC_PLAIN_LIST), FALSE);
  // SendMessageA goes straight to the window procedure, so the control has to check for itself
  // whether it is enabled.
  Click(IDC_PLAIN_LIST, 0);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 2) << "a disabled list";

  Click(IDC_SORTED_LIST, 2);
  EXPECT_EQ(Send(IDC_SORTED_LIST, LB_GETCURSEL), 2);
  // The single entry is from the click after the scroll. The clicks on the disabled list and on
  // the sorted list left none.
  EXPECT_EQ(Take(), (std::vector<Notification>{{IDC_PLAIN_LIST, LBN_SELCHANGE}})) << "only LBS_NOTIFY tells";
}

TEST_F(ListBoxTest, ItemsKeepTheirValuesAndHeights) {
  Fill(IDC_PLAIN_LIST, LB_ADDSTRING, {"a", "b"});
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETITEMDATA, 1), 0);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_SETITEMDATA, 1, 0x1234), LB_OKAY);
  Send(IDC_PLAIN_LIST, LB_INSERTSTRING, 0, "new");
  // The insert at 0 pushed the item from 1 to 2.
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETITEMDATA, 2), 0x1234) << "the value moves with its item";

  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETITEMHEIGHT, 0), static_cast<LRESULT>(zefwin::kListItemHeight));
  // A height has to fit in a byte: 256 is refused, while 30 is accepted.
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_SETITEMHEIGHT, 0, MAKELPARAM(256, 0)), LB_ERR);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_SETITEMHEIGHT, 0, MAKELPARAM(30, 0)), LB_OKAY);
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETITEMHEIGHT, 2), 30) << "one height for every item";
  // With rows of 30 pixels, y 31 is the second pixel of row 1; with the old height kept it could
  // land elsewhere.
  Send(IDC_PLAIN_LIST, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 31));
  EXPECT_EQ(Send(IDC_PLAIN_LIST, LB_GETCURSEL), 1);

  Fill(IDC_DROPLIST, CB_ADDSTRING, {"a", "b"});
  EXPECT_EQ(Send(IDC_DROPLIST, CB_SETITEMDATA, 0, 77), CB_OKAY);
  // Removing the item after it must leave item 0's value alone.
  Send(IDC_DROPLIST, CB_DELETESTRING, 1);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETITEMDATA, 0), 77);
}

// A parent that answers WM_MEASUREITEM with 10 + the item's index.
std::vector<MEASUREITEMSTRUCT> gMeasured;
LRESULT CALLBACK MeasuringParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // The height depends on the index, so a test can tell from it which item was measured: index 2
    // gives 12.
    measure->itemHeight = 10 + measure->itemID;
    // Stored after the height is filled in, as a copy, since the structure belongs to the sender.
    gMeasured.push_back(*measure);
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(OwnerDrawnListTest, ItemsAreTheirValuesAndTheParentGivesTheirHeights) {
  WNDCLASSA info{};
  info.lpfnWndProc = MeasuringParent;
  info.lpszClassName = "ZefMeasuringParent";
  ASSERT_NE(RegisterClassA(&info), 0);
  const HWND parent = CreateWindowExA(0, info.lpszClassName, "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                      nullptr, nullptr);
  auto make = [&](DWORD style, int id) {
    return CreateWindowExA(0, "LISTBOX", "", WS_CHILD | style, 0, 0, 100, 100, parent,
                           reinterpret_cast<HMENU>(id), nullptr, nullptr);
  };
  // Emptied before the list is made, because a fixed-height list asks during its creation.
  gMeasured.clear();
  const HWND fixed = make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_SORT, 7);
  ASSERT_EQ(gMeasured.size(), 1u) << "a fixed height is asked once";
  EXPECT_EQ(gMeasured[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(gMeasured[0].CtlID, 7u);
  // With LBS_HASSTRINGS the list keeps the texts and can sort them itself, so "b" ends up at 1
  // behind "a".
  SendMessageA(fixed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
  SendMessageA(fixed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
  EXPECT_EQ(SendMessageA(fixed, LB_GETITEMHEIGHT, 1, 0), 10);
  EXPECT_EQ(SendMessageA(fixed, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("b")), 1);

  gMeasured.clear();
  // Without LBS_HASSTRINGS lParam is the item's value and not a pointer to text. MeasuringParent
  // has no answer of its own to WM_COMPAREITEM, and the items stay as added: 0x30, 0x10, 0x20.
  const HWND variable = make(LBS_OWNERDRAWVARIABLE | LBS_SORT, 8);
  for (LPARAM value : {0x30, 0x10, 0x20}) EXPECT_GE(SendMessageA(variable, LB_ADDSTRING, 0, value), 0);
  EXPECT_EQ(gMeasured.size(), 3u) << "each item is measured";
  EXPECT_EQ(SendMessageA(variable, LB_GETITEMHEIGHT, 2, 0), 12);
  EXPECT_EQ(SendMessageA(variable, LB_GETITEMHEIGHT, 3, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(variable, LB_FINDSTRING, static_cast<WPARAM>(-1), 0x20), 2) << "unsorted, found by value";
  // An item without a string has its value for a text, so the length is the size of that value.
  EXPECT_EQ(SendMessageA(variable, LB_GETTEXTLEN, 0, 0), static_cast<LRESULT>(sizeof(ULONG_PTR)));
  // LB_GETTEXT copies the raw value here, so the buffer must be a full ULONG_PTR.
  ULONG_PTR value = 0;
  EXPECT_EQ(SendMessageA(variable, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&value)),
            static_cast<LRESULT>(sizeof value));
  EXPECT_EQ(value, 0x10u);
  // The heights are 10, 11 and 12, so item 0 covers y 0 to 9 and item 1 y 10 to 20; 15 falls in
  // item 1.
  SendMessageA(variable, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 10 + 5));
  EXPECT_EQ(SendMessageA(variable, LB_GETCURSEL, 0, 0), 1) << "rows as high as each item";
  // Takes both lists with it, and has to come before the class is unregistered.
  DestroyWindow(parent);
  EXPECT_TRUE(UnregisterClassA(info.lpszClassName, nullptr));
}

}  // namespace
