// The list view in report style: columns and rows with their texts, single
// selection and the search for selected rows, auto-sized columns, indices
// out of range, and the common controls library that carries it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/module.h"
#include "winui/winui.h"

namespace {

// Drives one real list view through the control's macros and raw messages and checks what it
// reports back. Each test gets a fresh window from SetUp and must add its columns before its rows,
// as a row's further texts need a column to go to. AddColumn and AddRow fill the control, while
// Text and Selected read it back, so that a test compares plain strings and row numbers. The last
// test needs no window: it takes the initialisation function from the library by name and calls it
// through the pointer.
class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A popup style lets the window exist without a parent. LVS_SINGLESEL matters to the selection
    // test, which relies on one selected row clearing another.
    list_ = CreateWindowExA(0, WC_LISTVIEWA, "List1", WS_POPUP | LVS_REPORT | LVS_SINGLESEL, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override { DestroyWindow(list_); }

  void AddColumn(int at, const char* title, int width) {
    // The mask tells the control which fields are filled in; without LVCF_WIDTH the width would be
    // ignored.
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<LPSTR>(title);
    column.cx = width;
    ASSERT_EQ(ListView_InsertColumn(list_, at, &column), at);
  }
  int AddRow(const char* item, const char* description) {
    LVITEMA row{};
    row.mask = LVIF_TEXT;
    // The current row count as index appends the row: with one row present the new one is asked
    // for at 1.
    row.iItem = ListView_GetItemCount(list_);
    row.pszText = const_cast<LPSTR>(item);
    const int at = ListView_InsertItem(list_, &row);
    // Inserting sets the text of column 0 only, so the description follows as subitem 1. The macro
    // drops the result, which lets tests with a single column pass an empty description.
    ListView_SetItemText(list_, at, 1, const_cast<LPSTR>(description));
    return at;
  }
  std::string Text(int row, int column, int size = 256) {
    // The 'x' filling makes an empty answer meaningful: it shows that the control wrote a
    // terminator and did not just leave the buffer alone.
    std::vector<char> text(static_cast<size_t>(size), 'x');
    ListView_GetItemText(list_, row, column, text.data(), size);
    return text.data();
  }
  std::vector<int> Selected() {
    std::vector<int> rows;
    // The search starts after the row it is given, so -1 begins before row 0 and each hit is the
    // start of the next step. With only row 3 selected it yields 3, then -1, which ends the loop.
    for (int at = ListView_GetNextItem(list_, -1, LVNI_SELECTED); at != -1;
         at = ListView_GetNextItem(list_, at, LVNI_SELECTED)) {
      rows.push_back(at);
    }
    return rows;
  }

  HWND list_ = nullptr;
};

TEST_F(ListViewTest, RowsKeepATextPerColumnCutToTheCallersBuffer) {
  AddColumn(0, "Item", 100);
  AddColumn(1, "Description", 100);
  EXPECT_EQ(AddRow("Scanner", ""), 0);
  EXPECT_EQ(AddRow(" + FW:", "1.07"), 1);
  EXPECT_EQ(ListView_GetItemCount(list_), 2);
  EXPECT_EQ(Text(1, 0), " + FW:");
  EXPECT_EQ(Text(1, 1), "1.07");
  // Of the six characters, a buffer of 4 takes three and the terminator.
  EXPECT_EQ(Text(1, 0, 4), " + ") << "cut to size - 1";
  EXPECT_EQ(Text(5, 0), "") << "a row that does not exist reads as empty";
  EXPECT_EQ(Text(0, 2), "") << "so does a column that does not";
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = 0;
  item.iSubItem = 2;
  item.pszText = const_cast<LPSTR>("beyond");
  // Sent as a message because the ListView_SetItemText macro discards the result that is checked
  // here. Column 2 is one past the last.
  EXPECT_FALSE(SendMessageA(list_, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_FALSE(SendMessageA(list_, LVM_SETITEMTEXTA, 9, reinterpret_cast<LPARAM>(&item)));

  char text[16];
  // The structure is cleared first, since the subitem 2 left from above would ask for the wrong
  // text.
  item = LVITEMA{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  ASSERT_TRUE(ListView_GetItem(list_, &item));
  EXPECT_STREQ(text, "Scanner");

  EXPECT_TRUE(ListView_DeleteItem(list_, 0));
  // The old row 1 has moved up to index 0, leaving one row, so deleting index 3 must fail.
  EXPECT_EQ(Text(0, 0), " + FW:");
  EXPECT_FALSE(ListView_DeleteItem(list_, 3));
  EXPECT_TRUE(ListView_DeleteColumn(list_, 0));
  EXPECT_EQ(Text(0, 0), "1.07") << "the rest of the row moves along";
  EXPECT_TRUE(ListView_DeleteAllItems(list_));
  EXPECT_EQ(ListView_GetItemCount(list_), 0);
}

TEST_F(ListViewTest, OnlyOneRowIsSelectedAndTheSearchFindsIt) {
  AddColumn(0, "Item", 100);
  for (const char* row : {"a", "b", "c", "d"}) AddRow(row, "");
  EXPECT_TRUE(Selected().empty());
  ListView_SetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(), std::vector<int>{1});
  // Selection moves from row 1 to row 3 without row 1 being cleared by the caller.
  ListView_SetItemState(list_, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(Selected(), std::vector<int>{3}) << "single selection clears the other row";
  EXPECT_EQ(ListView_GetItemState(list_, 3, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(ListView_GetItemState(list_, 3, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));
  EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // LVNI_ALL asks for no particular state, so the search simply steps: before the first gives 0,
  // after 2 gives 3, and after the last of four rows gives -1.
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_ALL), 0);
  EXPECT_EQ(ListView_GetNextItem(list_, 2, LVNI_ALL), 3);
  EXPECT_EQ(ListView_GetNextItem(list_, 3, LVNI_ALL), -1);
  // The third argument holds the new bits and the fourth says which bits to change, so 0 under
  // LVIS_SELECTED clears the selection.
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
  EXPECT_TRUE(Selected().empty()) << "-1 is every row";
  ListView_SetItemState(list_, 7, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(Selected().empty()) << "a row that does not exist is not selected";
}

TEST_F(ListViewTest, AutoSizedColumnsFitTheirLongestText) {
  AddColumn(0, "Item", 100);
  AddColumn(1, "A long column title", 100);
  AddRow(" + Model:", "KR-4400");
  AddRow(" + Total Number of Scans (glass):", "1234");
  struct Case {
    int column;
    int width;
    int expected;
  };
  // The expected width is a fixed amount per character plus padding, so "KR-4400" gives seven
  // character widths plus the padding.
  const auto width = [](const std::string& text) {
    return static_cast<int>(text.size()) * zefwin::kListViewCharWidth + zefwin::kListViewPadding;
  };
  const Case cases[] = {
      {0, LVSCW_AUTOSIZE, width(" + Total Number of Scans (glass):")},
      {1, LVSCW_AUTOSIZE, width("KR-4400")},
      {1, LVSCW_AUTOSIZE_USEHEADER, width("A long column title")},
      {1, 75, 75},
  };
  // For column 1 the plain automatic size looks at the rows alone and gets 7 characters, though
  // the title has 19. The header variant also counts the title, which then decides the width.
  for (const Case& test : cases) {
    EXPECT_TRUE(ListView_SetColumnWidth(list_, test.column, test.width));
    EXPECT_EQ(ListView_GetColumnWidth(list_, test.column), test.expected) << test.column << " " << test.width;
  }
  EXPECT_FALSE(ListView_SetColumnWidth(list_, 2, 10));
  EXPECT_EQ(ListView_GetColumnWidth(list_, 2), 0);
}

TEST_F(ListViewTest, TheExtendedStyleTakesTheBitsOfItsMask) {
  // This macro sends a mask of 0, which means that all bits are taken. The answer is the style
  // before the change, hence 0 here and the full row bit in the next call.
  EXPECT_EQ(ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT), 0u);
  EXPECT_EQ(SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES),
            static_cast<LRESULT>(LVS_EX_FULLROWSELECT));
  EXPECT_EQ(ListView_GetExtendedListViewStyle(list_), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

TEST(CommonControlsTest, TheLibraryLoadsByNameAndChecksItsInitialisation) {
  const HMODULE library = LoadLibraryA("comctl32.dll");
  ASSERT_NE(library, nullptr);
  const auto initialise =
      zefwin::ProcAs<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>(GetProcAddress(library, "InitCommonControlsEx"));
  ASSERT_NE(initialise, nullptr);
  const INITCOMMONCONTROLSEX good{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  // The first field is the structure's size; 4 does not match it, so the call must refuse before
  // using the classes.
  const INITCOMMONCONTROLSEX bad{4, ICC_LISTVIEW_CLASSES};
  EXPECT_TRUE(initialise(&good));
  EXPECT_FALSE(initialise(&bad));
  EXPECT_FALSE(initialise(nullptr));
  FreeLibrary(library);
}

}  // namespace
