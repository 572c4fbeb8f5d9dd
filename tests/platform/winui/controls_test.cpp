// The built-in controls: what a click does to each kind of button and what
// its parent hears, the edit's limit and selection, the static's icon, and
// the icons themselves.
#include <gtest/gtest.h>

#include <vector>

#include "win32/module.h"
#include "winui/winui.h"

namespace {


// Records the WM_COMMAND notifications a parent gets.
std::vector<WPARAM> gCommands;
// Keeps wParam alone, which packs the control's id in the low word and the notification code in
// the high word. The sender's window handle in lParam is dropped, so the tests tell controls apart
// by id.
LRESULT CALLBACK Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gCommands.push_back(wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// Gives each test a fresh popup parent whose window procedure is Parent, so whatever a control
// notifies ends up in gCommands.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA info{};
    info.lpfnWndProc = Parent;
    info.lpszClassName = "ZefControlParent";
    ASSERT_NE(RegisterClassA(&info), 0);
    parent_ = CreateWindowExA(0, "ZefControlParent", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // The record is a global that outlives the fixture, so it is emptied here or a test would
    // start with the commands of the one before.
    gCommands.clear();
  }
  void TearDown() override {
    // The window has to go before its class, because a class with a live window cannot be
    // unregistered and the next SetUp would then fail to register the name again. Destroying the
    // parent also takes the controls made in it.
    DestroyWindow(parent_);
    UnregisterClassA("ZefControlParent", nullptr);
  }
  HWND Control(const char* className, DWORD style, int id, const char* text = "") {
    // For a child window the menu argument carries the control id, which is what
    // IsDlgButtonChecked and the other dialog item calls look up and what comes back in
    // WM_COMMAND.
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 12, parent_,
                           reinterpret_cast<HMENU>(id), nullptr, nullptr);
  }

  HWND parent_ = nullptr;
};

TEST_F(ControlTest, AClickChangesTheCheckAsTheButtonsKindSaysAndTellsTheParent) {
  struct Case {
    DWORD kind;
    std::vector<UINT> checks;  // after each of three clicks
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED, BST_CHECKED}},
  };
  int id = 100;
  for (const Case& test : cases) {
    // All five buttons stay on the same parent, so WS_GROUP and a new id keep them independent.
    // The radio button is then alone in its group, and no click can reach a button from an earlier
    // round.
    const HWND button = Control("BUTTON", test.kind | WS_GROUP, ++id);
    gCommands.clear();
    // The state carries over from click to click: a BS_AUTO3STATE button goes from unchecked to
    // checked, then indeterminate, then back to unchecked.
    for (UINT expected : test.checks) {
      SendMessageA(button, BM_CLICK, 0, 0);
      EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected)) << "kind " << test.kind;
    }
    // Three clicks must give exactly three notifications, even for kinds whose check never
    // changes. BN_CLICKED is 0, so the first button's entries are simply its id, 101.
    EXPECT_EQ(gCommands, std::vector<WPARAM>(3, MAKEWPARAM(id, BN_CLICKED))) << "kind " << test.kind;
    EnableWindow(button, FALSE);
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(gCommands.size(), 3u) << "a disabled button ignores a click";
  }
}

TEST_F(ControlTest, AnAutomaticRadioButtonClearsTheOthersOfItsGroupOnly) {
  // WS_GROUP starts a group that runs until the next control with that style, so a and b belong
  // together and c begins a second group.
  const HWND a = Control("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 1);
  const HWND b = Control("BUTTON", BS_AUTORADIOBUTTON, 2);
  const HWND c = Control("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 3);
  SendMessageA(a, BM_CLICK, 0, 0);
  SendMessageA(c, BM_CLICK, 0, 0);
  // Clicked last on purpose: a and c are both checked by now, and b must clear a but leave c.
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 1), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(parent_, 2), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(parent_, 3), static_cast<UINT>(BST_CHECKED)) << "another group";
  // Works on the id range 1 to 3 and not on WS_GROUP, so it checks 1 and unchecks 2 although
  // neither was clicked.
  CheckRadioButton(parent_, 1, 3, 1);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 1), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(parent_, 2), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(CheckDlgButton(parent_, 2, BST_CHECKED));
  // No control has id 9, so there is nothing to check and the call reports failure.
  EXPECT_FALSE(CheckDlgButton(parent_, 9, BST_CHECKED));
}

TEST_F(ControlTest, AnEditKeepsItsLimitAndSelectionAndTellsOfChanges) {
  const HWND edit = Control("EDIT", ES_AUTOHSCROLL, 5, "300");
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), static_cast<LRESULT>(zefwin::kEditLimitDefault));
  SendMessageA(edit, EM_LIMITTEXT, 5, 0);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  DWORD start = 9, end = 9;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 3u) << "-1 is the end of the text";
  // Selects the first 0 of "300". Replacing it leaves two characters, and the limit of 5 has room
  // for three more, so "123" goes in between "3" and "0" and "45" is dropped.
  SendMessageA(edit, EM_SETSEL, 1, 2);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("12345"));
  char text[16];
  GetWindowTextA(edit, text, sizeof(text));
  EXPECT_STREQ(text, "31230") << "only as much as the limit lets in";
  // The value travels as an unsigned int. TRUE here and in the read below makes both calls treat
  // it as signed, otherwise the minus sign would be lost.
  SetDlgItemInt(parent_, 5, static_cast<UINT>(-42), TRUE);
  // The flag is needed because a returned 0 could be either a real zero or a text that is no
  // number.
  BOOL translated = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(parent_, 5, &translated, TRUE)), -42);
  EXPECT_TRUE(translated);
  SetDlgItemTextA(parent_, 5, "12a");
  GetDlgItemInt(parent_, 5, &translated, TRUE);
  EXPECT_FALSE(translated);
  // One EN_CHANGE each for EM_REPLACESEL, SetDlgItemInt and SetDlgItemTextA. The initial text, the
  // new limit and the selection changes add none.
  EXPECT_EQ(gCommands, std::vector<WPARAM>(3, MAKEWPARAM(5, EN_CHANGE)));
}

TEST_F(ControlTest, AStaticKeepsTheIconItIsGiven) {
  const HWND icon = Control("STATIC", SS_ICON, 7);
  EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), 0) << "a title that names no icon shows none";
  const HICON warning = LoadIconA(nullptr, IDI_WARNING), error = LoadIconA(nullptr, IDI_ERROR);
  // A set answers the icon it replaces. The first gives 0, and the next gives the warning icon
  // even though it uses STM_SETIMAGE, so both messages must share one slot.
  EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(warning), 0), 0);
  EXPECT_EQ(SendMessageA(icon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(error)),
            reinterpret_cast<LRESULT>(warning));
  EXPECT_EQ(SendMessageA(icon, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(error));
  EXPECT_EQ(SendMessageA(icon, STM_SETIMAGE, IMAGE_CURSOR, 0), 0) << "no such image slot";
}

TEST(IconTest, SystemIconsAreDistinctAndTheSameOnEveryLoad) {
  const LPCSTR names[] = {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION};
  std::vector<HICON> seen;
  for (LPCSTR name : names) {
    const HICON icon = LoadIconA(nullptr, name);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(nullptr, name), icon);
    // Compares with the handles of all names before this one, so two system icons sharing a handle
    // would fail.
    for (HICON other : seen) EXPECT_NE(other, icon);
    seen.push_back(icon);
    EXPECT_TRUE(DestroyIcon(icon)) << "a shared icon stays";
    EXPECT_EQ(LoadIconA(nullptr, name), icon);
  }
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  // A made-up value that no load returned. The call must fail and set the last error, not just
  // ignore it.
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(0x1234)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ICON_HANDLE));
}

TEST(IconTest, AModulesIconIsTheImageNearestTheSizeAsked) {
  // The test program's icon holds a 2 x 2 and a 4 x 4 image.
  const HMODULE program = GetModuleHandleA(nullptr);
  struct Case {
    int size;
    LONG expected;
  };
  // Size 3 is equally far from both images and takes the smaller one. Sizes beyond the largest,
  // such as 32, and the size 0 take the 4 x 4 image.
  for (const Case& test : {Case{1, 2}, Case{3, 2}, Case{4, 4}, Case{32, 4}, Case{0, 4}}) {
    // Loaded without LR_SHARED, so the caller owns the handle and must destroy it, unlike the
    // system icons above.
    const auto icon = static_cast<HICON>(LoadImageA(program, "MODULEICON", IMAGE_ICON, test.size, test.size, 0));
    ASSERT_NE(icon, nullptr) << test.size;
    SIZE size{};
    ASSERT_TRUE(zefwin::IconImageSize(icon, size));
    EXPECT_EQ(size.cx, test.expected) << test.size;
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon)) << "an icon of its own goes when destroyed";
  }
  EXPECT_EQ(LoadIconA(program, "NOSUCHICON"), nullptr);
  // The name exists, but as an icon, so asking for a bitmap of that name finds nothing.
  EXPECT_EQ(LoadImageA(program, "MODULEICON", IMAGE_BITMAP, 0, 0, 0), nullptr);
}

}  // namespace
