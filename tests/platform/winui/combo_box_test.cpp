// The combo box: its text in a drop-down list and in an editable one,
// typing, the limit, opening and closing the list, choosing an item, the
// focus, and what the parent hears of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

using zeftest::ListDialogTest;
using zeftest::Notification;

// Gives each test the same three items in an unsorted drop-down list and in a sorted editable
// combo box, with no notifications pending.
class ComboBoxTest : public ListDialogTest {
 protected:
  void SetUp() override {
    ListDialogTest::SetUp();
    // The same strings get different indexes. IDC_DROPLIST keeps the order added: Letter 0, Legal
    // 1, A4 2. IDC_DROPDOWN sorts them: A4 0, Legal 1, Letter 2. The indexes in the tests below
    // depend on this.
    for (int id : {IDC_DROPLIST, IDC_DROPDOWN}) Fill(id, CB_ADDSTRING, {"Letter", "Legal", "A4"});
    // Throws away whatever the parent heard during set-up, so that each test compares only its own
    // notifications.
    Take();
  }
  // The edit is a child of the combo box, not of the dialog, so it is looked up there. The result
  // is null for a combo box without one.
  HWND Edit(int id) const { return GetDlgItem(Item(id), zefwin::kComboEditId); }
};

TEST_F(ComboBoxTest, ADropDownListShowsItsSelectedItemAndTakesOnlyItsItemsTexts) {
  EXPECT_EQ(Edit(IDC_DROPLIST), nullptr) << "nothing to type into";
  EXPECT_EQ(Send(IDC_DROPLIST, CB_SETCURSEL, 1), 1);
  EXPECT_EQ(WindowText(Item(IDC_DROPLIST)), "Legal") << "the sorted-free order";
  EXPECT_EQ(Send(IDC_DROPLIST, WM_GETTEXTLENGTH), 5);
  EXPECT_EQ(Send(IDC_DROPLIST, WM_SETTEXT, 0, "Tabloid"), CB_ERR);
  EXPECT_EQ(WindowText(Item(IDC_DROPLIST)), "Legal");
  // Setting the text of a drop-down list selects the item with that text, ignoring case: "a4"
  // finds "A4" at index 2. A text without an item, as above, is refused and the selection stays.
  EXPECT_TRUE(SetWindowTextA(Item(IDC_DROPLIST), "a4"));
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETCURSEL), 2);
  char small[4];
  // The result counts the characters copied without the terminator, so "A4" gives 2.
  EXPECT_EQ(Send(IDC_DROPLIST, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_SETCURSEL, 5), CB_ERR);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETCURSEL), CB_ERR) << "a bad index takes the selection away";
  EXPECT_EQ(WindowText(Item(IDC_DROPLIST)), "");
  // The search begins after the given index and matches the start of an item. Both "Letter" and
  // "Legal" begin with "le", but starting after 0 finds "Legal" at 1.
  EXPECT_EQ(Send(IDC_DROPLIST, CB_SELECTSTRING, 0, "le"), 1) << "the first after the start";
  // An index of -1 searches from the top, so every item is tried before the failure.
  EXPECT_EQ(Send(IDC_DROPLIST, CB_SELECTSTRING, static_cast<WPARAM>(-1), "x"), CB_ERR);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETCURSEL), 1) << "a failed select keeps the selection";
  EXPECT_TRUE(Take().empty()) << "changes by message do not notify";
}

TEST_F(ComboBoxTest, AnEditableComboBoxHoldsAnyTextAndTellsOfTyping) {
  const HWND edit = Edit(IDC_DROPDOWN);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(SetWindowTextA(Item(IDC_DROPDOWN), "300"));
  EXPECT_EQ(WindowText(Item(IDC_DROPDOWN)), "300");
  EXPECT_EQ(WindowText(edit), "300");
  EXPECT_EQ(Send(IDC_DROPDOWN, CB_GETCURSEL), CB_ERR) << "a typed text selects nothing";
  EXPECT_EQ(Send(IDC_DROPDOWN, CB_SETCURSEL, 0), 0);
  EXPECT_EQ(WindowText(edit), "A4") << "sorted: the selected item's text goes to the edit";
  EXPECT_TRUE(Take().empty()) << "the combo box's own changes are not typing";

  // An end of -1 selects all the text, here "A4", which reads back as 0 to 2. The replacement
  // below therefore takes the place of the whole text.
  Send(IDC_DROPDOWN, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  EXPECT_EQ(Send(IDC_DROPDOWN, CB_GETEDITSEL), MAKELRESULT(0, 2));
  EXPECT_TRUE(Send(IDC_DROPDOWN, CB_LIMITTEXT, 3));
  // This goes straight to the edit, as typing would, so the limit of 3 cuts "12345" to "123" and
  // the parent hears one CBN_EDITCHANGE under the combo box's id.
  SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("12345"));
  EXPECT_EQ(WindowText(Item(IDC_DROPDOWN)), "123") << "the limit";
  EXPECT_EQ(Take(), (std::vector<Notification>{{IDC_DROPDOWN, CBN_EDITCHANGE}}));
}

TEST_F(ComboBoxTest, TheListOpensAndClosesOnceEachAndTheParentHearsIt) {
  EXPECT_TRUE(Send(IDC_DROPLIST, CB_SHOWDROPDOWN, TRUE));
  // Opening a list that is already open succeeds but changes nothing, so a single CBN_DROPDOWN is
  // expected below.
  EXPECT_TRUE(Send(IDC_DROPLIST, CB_SHOWDROPDOWN, TRUE));
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETDROPPEDSTATE), TRUE);
  Send(IDC_DROPLIST, CB_SHOWDROPDOWN, FALSE);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(Take(), (std::vector<Notification>{{IDC_DROPLIST, CBN_DROPDOWN}, {IDC_DROPLIST, CBN_CLOSEUP}}));
  EXPECT_EQ(Send(IDC_DROPLIST, CB_SETEXTENDEDUI, TRUE), CB_OKAY);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETEXTENDEDUI), TRUE);
}

TEST_F(ComboBoxTest, ChoosingAnItemSelectsItAndTellsTheParentInOrder) {
  // Acts as a user would: opens the list, picks the item and closes the list. Unlike CB_SETCURSEL,
  // it therefore notifies the parent. Index 2 is "Letter" in the sorted list.
  EXPECT_TRUE(zefwin::ChooseComboItem(Item(IDC_DROPDOWN), 2));
  EXPECT_EQ(Send(IDC_DROPDOWN, CB_GETCURSEL), 2);
  EXPECT_EQ(WindowText(Item(IDC_DROPDOWN)), "Letter");
  EXPECT_EQ(Take(), (std::vector<Notification>{{IDC_DROPDOWN, CBN_DROPDOWN},
                                               {IDC_DROPDOWN, CBN_SELCHANGE},
                                               {IDC_DROPDOWN, CBN_SELENDOK},
                                               {IDC_DROPDOWN, CBN_CLOSEUP}}));
  EXPECT_FALSE(Send(IDC_DROPDOWN, CB_GETDROPPEDSTATE));

  EnableWindow(Item(IDC_DROPLIST), FALSE);
  Take();  // the focus it lost
  // Three items give indexes 0 to 2, so 3 is just past the end. This refusal and the two below
  // must neither notify the parent nor move the selection.
  EXPECT_FALSE(zefwin::ChooseComboItem(Item(IDC_DROPDOWN), 3));
  EXPECT_FALSE(zefwin::ChooseComboItem(Item(IDC_PLAIN_LIST), 0)) << "not a combo box";
  EXPECT_FALSE(zefwin::ChooseComboItem(Item(IDC_DROPLIST), 0));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Send(IDC_DROPDOWN, CB_GETCURSEL), 2);
}

TEST_F(ComboBoxTest, TheParentHearsWhenTheComboBoxOrItsEditGetsAndLosesTheFocus) {
  // Starts with the focus on a list box and drops what that caused, so the notifications checked
  // below begin with the first combo box.
  SetFocus(Item(IDC_SORTED_LIST));
  Take();
  SetFocus(Item(IDC_DROPLIST));
  // The focus passes on from the combo box to its edit. The parent must still hear a single
  // CBN_SETFOCUS, and no CBN_KILLFOCUS until the focus leaves both.
  SetFocus(Item(IDC_DROPDOWN));
  EXPECT_EQ(GetFocus(), Edit(IDC_DROPDOWN)) << "the edit takes the focus";
  SetFocus(Item(IDC_PLAIN_LIST));
  EXPECT_EQ(Take(), (std::vector<Notification>{{IDC_DROPLIST, CBN_SETFOCUS},
                                               {IDC_DROPLIST, CBN_KILLFOCUS},
                                               {IDC_DROPDOWN, CBN_SETFOCUS},
                                               {IDC_DROPDOWN, CBN_KILLFOCUS}}));
}

TEST_F(ComboBoxTest, ADropDownIsAsHighAsItsClosedFieldWhateverHeightItIsGiven) {
  RECT made{};
  GetWindowRect(Item(IDC_DROPDOWN), &made);
  EXPECT_EQ(made.bottom - made.top, zefwin::kComboClosedHeight) << "from a template 60 units high";
  // A simple combo box shows its list all the time and has no closed state, so it serves as the
  // contrast that takes the full height it is given.
  const HWND simple = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_SIMPLE, 0, 0, 80, 90, dialog_, nullptr,
                                      nullptr, nullptr);
  struct Case {
    HWND combo;
    int height;
  };
  const Case cases[] = {{Item(IDC_DROPLIST), zefwin::kComboClosedHeight},
                        {Item(IDC_DROPDOWN), zefwin::kComboClosedHeight},
                        {simple, 150}};
  for (const Case& test : cases) {
    // All three are asked for 80 by 150. The drop-down kinds take the width but keep their closed
    // height.
    SetWindowPos(test.combo, nullptr, 0, 0, 80, 150, SWP_NOZORDER);
    RECT rect{};
    GetWindowRect(test.combo, &rect);
    EXPECT_EQ(rect.bottom - rect.top, test.height);
    EXPECT_EQ(rect.right - rect.left, 80);
  }
  RECT rect{};
  GetWindowRect(Item(IDC_DROPLIST), &rect);
  // SWP_NOSIZE makes the zero width and height count for nothing; the window must not shrink to
  // them.
  SetWindowPos(Item(IDC_DROPLIST), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT moved{};
  GetWindowRect(Item(IDC_DROPLIST), &moved);
  EXPECT_EQ(moved.bottom - moved.top, rect.bottom - rect.top) << "a move alone keeps the size";
}

TEST_F(ComboBoxTest, DeletingItemsKeepsTheSelectionOnItsItem) {
  // Selects "A4", the last item. Deleting index 0 moves it from 2 to 1, and inserting at 0 moves
  // it back to 2, so the selection follows the item and not the number.
  Send(IDC_DROPLIST, CB_SETCURSEL, 2);
  // The result is the number of items left, not the index that was deleted.
  EXPECT_EQ(Send(IDC_DROPLIST, CB_DELETESTRING, 0), 2);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETCURSEL), 1);
  Send(IDC_DROPLIST, CB_INSERTSTRING, 0, "B5");
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETCURSEL), 2);
  EXPECT_EQ(WindowText(Item(IDC_DROPLIST)), "A4");
  Send(IDC_DROPLIST, CB_RESETCONTENT);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETCOUNT), 0);
  EXPECT_EQ(Send(IDC_DROPLIST, CB_GETCURSEL), CB_ERR);
}

}  // namespace
