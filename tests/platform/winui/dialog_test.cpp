// Dialogs from templates the resource compiler made: the controls by class
// and id, a dialog user that plays OK and Cancel, EndDialog's result, the
// list view and icon a dialog procedure fills, the topmost flag, a modeless
// dialog, a classic template, and templates that cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_ids.h"
#include "win32/bytes.h"
#include "win32/module.h"
#include "win32/windows1252.h"
#include "winui/winui.h"

namespace {

// Runs dialogs made from templates and checks them from two sides. A dialog user set with
// SetDialogUser is called with the open dialog and looks at it or operates its controls, while
// CounterProcedure fills the counter dialog and writes what it saw into the CounterRecord passed
// as the creation parameter. DialogBoxParamA returns once the dialog has ended, so the tests then
// compare its result and the record. The modeless dialogs later on use the Quiet procedure and are
// destroyed by the tests themselves.
constexpr INT_PTR kCancelled = -4526;

// What the counter dialog's procedure saw when the dialog closed.
struct CounterRecord {
  // Set on WM_INITDIALOG, so it stays false when a dialog fails before its procedure is asked to
  // initialise.
  bool initialised = false;
  // Row index, or -1 when no row was selected or OK was never pressed.
  int selected = -1;
  std::string selectedText;
  UINT warnAgain = BST_UNCHECKED;
  // An input, unlike the other fields: the test sets it before the run to make the procedure
  // swallow Cancel.
  bool keepOpenOnCancel = false;
};

const char* const kRows[] = {"Scanner", " + Model:", " + Paper Feed Roller, Separation Pad Count / Lifecycle:"};

// Called from WM_INITDIALOG, when the template's controls already exist but the dialog user has
// not seen them yet.
void FillCounters(HWND dialog) {
  const HWND list = GetDlgItem(dialog, IDC_LIST);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 100;
  column.pszText = const_cast<LPSTR>("Item");
  ListView_InsertColumn(list, 0, &column);
  // The same structure serves the second column; its mask and width of 100 carry over and just the
  // title changes.
  column.pszText = const_cast<LPSTR>("Description");
  ListView_InsertColumn(list, 1, &column);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  for (const char* row : kRows) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    // The current count as index appends the row, which keeps the rows in the order of kRows so
    // that a row index in a test is also an index into kRows.
    item.iItem = ListView_GetItemCount(list);
    item.pszText = const_cast<LPSTR>(row);
    // The second column's text is set by the index the list answers, not by the one asked for.
    const int at = ListView_InsertItem(list, &item);
    ListView_SetItemText(list, at, 1, const_cast<LPSTR>("<<Not available>>"));
  }
  SendDlgItemMessageA(dialog, IDC_WARNICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)),
                      0);
  // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored, so the dialog keeps its place and
  // size and only its topmost state changes.
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Has to run before EndDialog, while the controls can still be asked for their state.
void Record(HWND dialog, CounterRecord& record) {
  const HWND list = GetDlgItem(dialog, IDC_LIST);
  // The search begins after the given index, so -1 lets row 0 be found as well. It answers -1 when
  // nothing is selected, and the text then stays empty.
  record.selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  char text[256] = {};
  if (record.selected >= 0) ListView_GetItemText(list, record.selected, 0, text, sizeof(text));
  record.selectedText = text;
  record.warnAgain = IsDlgButtonChecked(dialog, IDC_WARN);
}

INT_PTR CALLBACK CounterProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer. Messages that come earlier fall to the
  // default case, which does not touch it.
  auto* record = reinterpret_cast<CounterRecord*>(GetWindowLongA(dialog, DWL_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored before FillCounters works on the controls, so a command arriving from then on finds
      // the record.
      SetWindowLongA(dialog, DWL_USER, static_cast<LONG>(lParam));
      // Goes through lParam because the local pointer was read before the line above stored the
      // value.
      reinterpret_cast<CounterRecord*>(lParam)->initialised = true;
      FillCounters(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Record(dialog, *record);
        // The second argument becomes the return value of DialogBoxParamA: 0 for OK and kCancelled
        // for Cancel.
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // When the record asks to stay open, the command still counts as handled but the dialog is
        // not ended.
        if (!record->keepOpenOnCancel) EndDialog(dialog, kCancelled);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// BM_CLICK is sent, not posted, so the button has notified the dialog and CounterProcedure has run
// by the time this returns.
void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

class DialogTest : public ::testing::Test {
 protected:
  // The dialog user is global and the tests' lambdas capture locals by reference. Left in place,
  // it would be called in a later test with references to variables that are gone.
  void TearDown() override { zefwin::SetDialogUser(nullptr); }

  // The test program is the module that holds the templates and the icon.
  static HINSTANCE Program() { return GetModuleHandleA(nullptr); }

  // Blocks until the dialog has ended, so the record may live on the caller's stack although only
  // its address is handed over.
  static INT_PTR RunCounters(CounterRecord& record) {
    return DialogBoxParamA(Program(), MAKEINTRESOURCEA(IDD_COUNTERS), nullptr, CounterProcedure,
                           reinterpret_cast<LPARAM>(&record));
  }
};

TEST_F(DialogTest, TheTemplatesControlsAreMadeByClassAndIdInDialogUnits) {
  // Without this flag the test would pass even if the user were never called, since the checks are
  // inside the lambda.
  bool looked = false;
  zefwin::SetDialogUser([&](HWND dialog) {
    looked = true;
    struct Expected {
      int id;
      const char* className;
      // A RECT used as four plain numbers: right and bottom hold the width and height, not edges.
      RECT units;  // x, y, cx, cy
    };
    const Expected controls[] = {{IDC_LIST, "SysListView32", {7, 7, 150, 60}},
                                 {IDC_WARNICON, "Static", {170, 7, 21, 20}},
                                 {IDC_WARN, "Button", {7, 75, 120, 10}},
                                 {IDC_NAME, "Edit", {130, 72, 40, 12}},
                                 {IDOK, "Button", {110, 86, 50, 14}}};
    for (const Expected& control : controls) {
      const HWND item = GetDlgItem(dialog, control.id);
      ASSERT_NE(item, nullptr) << control.id;
      char className[32];
      GetClassNameA(item, className, sizeof(className));
      EXPECT_STRCASEEQ(className, control.className);
      RECT rect{}, inDialog{};
      GetWindowRect(item, &rect);
      GetWindowRect(dialog, &inDialog);
      // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
      // height. The list's x of 7 is thus 7 * kDialogBaseX / 4, rounded down by the integer
      // division. Positions are taken relative to the dialog's own window corner.
      EXPECT_EQ(rect.left - inDialog.left, control.units.left * zefwin::kDialogBaseX / 4) << control.id;
      EXPECT_EQ(rect.top - inDialog.top, control.units.top * zefwin::kDialogBaseY / 8) << control.id;
      EXPECT_EQ(rect.right - rect.left, control.units.right * zefwin::kDialogBaseX / 4) << control.id;
      EXPECT_EQ(rect.bottom - rect.top, control.units.bottom * zefwin::kDialogBaseY / 8) << control.id;
    }
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof(caption));
    EXPECT_STREQ(caption, "Consumable Counter");
    GetDlgItemTextA(dialog, IDC_WARN, caption, sizeof(caption));
    EXPECT_STREQ(caption, "&Warn again after scanning 500 pages");
    EXPECT_TRUE(IsWindowVisible(dialog)) << "a modal dialog is shown";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_LIST)) << "TRUE from WM_INITDIALOG: the first tab stop";
    SIZE size{};
    const HICON moduleIcon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IDC_MODULEICON, STM_GETICON, 0, 0));
    ASSERT_TRUE(zefwin::IconImageSize(moduleIcon, size)) << "an ICON statement's icon comes from the module";
    EXPECT_EQ(moduleIcon, LoadIconA(Program(), "MODULEICON")) << "the one shared handle";
  });
  CounterRecord record;
  RunCounters(record);
  EXPECT_TRUE(looked);
}

TEST_F(DialogTest, TheUserSelectsARowChecksTheBoxAndPressesOk) {
  zefwin::SetDialogUser([](HWND dialog) {
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) << "made topmost by its procedure";
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_WARNICON, STM_GETICON, 0, 0),
              reinterpret_cast<LRESULT>(LoadIconA(nullptr, IDI_WARNING)));
    const HWND list = GetDlgItem(dialog, IDC_LIST);
    // Row 1 is selected first so that selecting row 2 must take it away again; the record then has
    // to name row 2.
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    // The box comes before OK, because OK runs Record at once and ends the dialog.
    Click(dialog, IDC_WARN);
    Click(dialog, IDOK);
  });
  CounterRecord record;
  EXPECT_EQ(RunCounters(record), 0);
  EXPECT_TRUE(record.initialised);
  EXPECT_EQ(record.selected, 2) << "single selection: the last row selected";
  EXPECT_EQ(record.selectedText, kRows[2]);
  EXPECT_EQ(record.warnAgain, static_cast<UINT>(BST_CHECKED));
}

TEST_F(DialogTest, EnterAndEscapeReachTheDialogProcedureAsCommands) {
  struct Case {
    WPARAM key;
    INT_PTR result;
  };
  // Enter has to arrive as IDOK, which ends with 0, and Escape as IDCANCEL, which ends with
  // kCancelled.
  for (const Case& test : {Case{VK_RETURN, 0}, Case{VK_ESCAPE, kCancelled}}) {
    zefwin::SetDialogUser([&](HWND dialog) {
      // Posted to the edit so that the key goes through the modal loop, which turns it into a
      // command. Sent directly, it would reach the edit's own procedure and skip that step.
      PostMessageA(GetDlgItem(dialog, IDC_NAME), WM_KEYDOWN, test.key, 0);
    });
    CounterRecord record;
    EXPECT_EQ(RunCounters(record), test.result) << "key " << test.key;
  }
}

TEST_F(DialogTest, WithoutAUserADialogIsCancelledAtOnceAndOneThatRefusesIsEndedAllTheSame) {
  CounterRecord record;
  // The procedure's own EndDialog gives this value, so the cancel did go through CounterProcedure.
  EXPECT_EQ(RunCounters(record), kCancelled);
  EXPECT_TRUE(record.initialised);
  CounterRecord stubborn;
  stubborn.keepOpenOnCancel = true;
  // The procedure never called EndDialog here. The result is IDCANCEL and not kCancelled, which
  // shows that the dialog was ended from outside it.
  EXPECT_EQ(RunCounters(stubborn), IDCANCEL);
}

TEST_F(DialogTest, AModalDialogDisablesItsOwnerWhileItRuns) {
  const HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Starts as true, so the false expected below can only have been read while the dialog was open.
  bool ownerEnabled = true;
  zefwin::SetDialogUser([&](HWND dialog) {
    ownerEnabled = IsWindowEnabled(owner);
    EXPECT_EQ(GetParent(dialog), owner);
  });
  CounterRecord record;
  DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_COUNTERS), owner, CounterProcedure, reinterpret_cast<LPARAM>(&record));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(DialogTest, TemplatesThatCannotBeMadeFail) {
  CounterRecord record;
  // The parameter is 0, and CounterProcedure would write through it on WM_INITDIALOG. The case
  // therefore relies on the call failing before the procedure gets that message.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, CounterProcedure, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_MISSING_CLASS), nullptr, CounterProcedure,
                            reinterpret_cast<LPARAM>(&record)),
            -1);
  EXPECT_FALSE(record.initialised) << "a control that cannot be made fails the dialog before WM_INITDIALOG";
}

// A control class of the test's own, found before the built-in ones.
LRESULT CALLBACK BoundControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Marks the window as made by this procedure; the test reads the mark back to see which class
  // the dialog used.
  if (message == WM_CREATE) SetWindowLongA(window, GWL_USERDATA, 0xB0);
  return DefWindowProcA(window, message, wParam, lParam);
}

// Answers FALSE to everything, which leaves all handling to the dialog's default behaviour.
INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(DialogTest, AModelessDialogLivesOnTheQueueUntilItIsDestroyed) {
  // A made-up module handle, different from the null module the dialog is created with, so the
  // class must be found across modules.
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x9000);
  WNDCLASSA info{};
  info.lpfnWndProc = BoundControl;
  info.hInstance = module;
  info.lpszClassName = "TestBoundControl";
  // The class must exist before the dialog is created, since the template names it for one of its
  // controls.
  ASSERT_NE(RegisterClassA(&info), 0);
  const HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CUSTOM_CONTROL), nullptr, Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog)) << "WS_VISIBLE in the template";
  const HWND control = GetDlgItem(dialog, IDC_CUSTOM);
  EXPECT_EQ(GetWindowLongA(control, GWL_USERDATA), 0xB0) << "another module's class is found";
  char text[32];
  GetWindowTextA(control, text, sizeof(text));
  EXPECT_STREQ(text, "Resolution,300") << "the text that binds a custom control";
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  MSG message;
  // Drains what is queued and stops when nothing is left, so the test cannot hang as a GetMessageA
  // loop could. IsDialogMessageA goes first, and a message it handled must not be dispatched
  // again.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageA(dialog, &message)) DispatchMessageA(&message);
  }
  EXPECT_TRUE(IsWindow(dialog)) << "WM_CLOSE is Cancel, which a dialog procedure must end itself";
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(control));
  // Possible only after the dialog and its control are destroyed, and with the same module handle
  // the class was registered under.
  EXPECT_TRUE(UnregisterClassA("TestBoundControl", module));
}

TEST_F(DialogTest, AChildPageSitsInItsParentAndACentredDialogInTheScreen) {
  const HWND sheet = CreateWindowExA(0, "STATIC", "", WS_POPUP, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
  const HWND page = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CHILD_PAGE), sheet, Quiet, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetParent(page), sheet);
  RECT rect{};
  GetWindowRect(page, &rect);
  // The page's template puts it at 4, 8 in dialog units, which is exactly one base width and one
  // base height. It lands at 100 + kDialogBaseX and 50 + kDialogBaseY on the screen.
  EXPECT_EQ(rect.left, 100 + 4 * zefwin::kDialogBaseX / 4);
  EXPECT_EQ(rect.top, 50 + 8 * zefwin::kDialogBaseY / 8);
  const HWND centred = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CENTERED), nullptr, Quiet, 0);
  GetWindowRect(centred, &rect);
  // Half of what the dialog leaves free goes on each side; the width comes from the window itself,
  // so no template size is repeated here.
  EXPECT_EQ(rect.left, (zefwin::kScreenWidth - (rect.right - rect.left)) / 2);
  EXPECT_EQ(rect.top, (zefwin::kScreenHeight - (rect.bottom - rect.top)) / 2);
  DestroyWindow(centred);
  // The page is a child of the sheet, so it has to disappear along with it.
  DestroyWindow(sheet);
  EXPECT_FALSE(IsWindow(page));
}

// A classic template (no extended header): a caption, one push button.
std::vector<uint8_t> ClassicTemplate() {
  zefwin::ByteWriter out;
  // DS_SETFONT promises a point size and a face name after the title. Style and data must agree,
  // or a reader would take the font's bytes for the first control.
  out.U32(WS_POPUP | DS_SETFONT);
  out.U32(0);
  // The number of controls that follow; a reader goes by this count, so it must match the items
  // written below.
  out.U16(1);
  for (int value : {0, 0, 80, 40}) out.U16(static_cast<uint16_t>(value));
  out.U16(0);  // no menu
  out.U16(0);  // the dialog class
  out.WideText(zefwin::WidenWindows1252("Classic"));
  out.U16(8);
  out.WideText(zefwin::WidenWindows1252("MS Sans Serif"));
  // Each control entry starts on a 4-byte boundary, and the texts before it can end anywhere.
  out.Align(4);
  out.U32(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON);
  out.U32(0);
  for (int value : {10, 20, 50, 14}) out.U16(static_cast<uint16_t>(value));
  out.U16(IDOK);
  // 0xFFFF says that the class is given as a number in the next word and not as text.
  out.U16(0xFFFF);
  out.U16(0x0080);  // BUTTON
  out.WideText(zefwin::WidenWindows1252("OK"));
  // The size of the control's creation data: none follows.
  out.U16(0);
  return out.Take();
}

TEST_F(DialogTest, AClassicTemplateIsReadAsWell) {
  // Kept in a local because the call below is given a bare pointer into these bytes.
  const std::vector<uint8_t> bytes = ClassicTemplate();
  const HWND dialog = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                                 Quiet, 0);
  ASSERT_NE(dialog, nullptr);
  char text[16];
  GetWindowTextA(dialog, text, sizeof(text));
  EXPECT_STREQ(text, "Classic");
  GetDlgItemTextA(dialog, IDOK, text, sizeof(text));
  EXPECT_STREQ(text, "OK");
  // The low word is the button's id and the high word the flag that there is one. It follows from
  // the BS_DEFPUSHBUTTON style written into the template.
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID)) << "its default push button";
  DestroyWindow(dialog);
}

}  // namespace
