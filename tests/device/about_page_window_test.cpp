// The About page and the roller warning as windows, made from the module's
// own templates: the list the page's activation fills, what leaving it
// leaves, "&Clear Counter" pressed with a row selected in the list, the
// warning's icon and topmost sheet, and the owners of the two dialogs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device/counters_driver.h"
#include "device/krv400about.h"
#include "device/krv400counters.h"
#include "kit/lk1.h"
#include "winui/winui.h"

namespace {

using zeftest::CounterBlock;
using zeftest::CountersTest;
using zeftest::ReplyHeader;
using zeftest::ScriptOpeningReply;
using zeftest::ScriptReply;

using zeftest::kConfirmClearText;
using zeftest::kChooseRollerRowText;
// The id of the template's button. PageProcedure and PressClearCounter both go by it, so if it
// differed from the template, a press would reach no control and no message box would appear.
constexpr int kClearCounterButton = 1041;
// The list shows these items in the user's language.
constexpr const char* kRollerShown = " + Roller / Lifecycle:";
constexpr const char* kFirmwareShown = " + Firmware:";

// The page's dialog procedure: "&Clear Counter" calls its push function
// with the button, as the push-function control does.
INT_PTR CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // The driver arrives as the last argument of CreateDialogParamA and is kept in the dialog's user
  // data, because later messages no longer carry it.
  if (message == WM_INITDIALOG) {
    SetWindowLongA(page, DWL_USER, static_cast<LONG>(lParam));
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kClearCounterButton && HIWORD(wParam) == BN_CLICKED) {
    auto* driver = reinterpret_cast<SDKDriverBaseC*>(GetWindowLongA(page, DWL_USER));
    // For a notification from a control, lParam is the control's window. The push function
    // therefore gets the button and not the page, although the tests expect the page as owner of
    // its message boxes.
    cmdClearCounter(driver, reinterpret_cast<HWND>(lParam));
    return TRUE;
  }
  return FALSE;
}

// The kit's custom controls of the two templates, as far as these tests
// need them: texts, and a push button.
class CustomControlClasses {
 public:
  // Has to run before a page is made: a dialog whose template names an unregistered window class
  // is not created.
  CustomControlClasses() {
    WNDCLASSA plain{};
    plain.lpfnWndProc = DefWindowProcA;
    for (const char* name : kPlain) {
      plain.lpszClassName = name;
      RegisterClassA(&plain);
    }
    WNDCLASSA button{};
    // Starting from the system button's class data keeps its window procedure, so an SDKPushFunc
    // control answers BM_CLICK and tells its parent BN_CLICKED as a plain button does.
    GetClassInfoA(nullptr, "BUTTON", &button);
    button.lpszClassName = kPushFunc;
    RegisterClassA(&button);
  }
  // Window classes outlive the test that registered them. They go here so that the next test's
  // constructor can register the same names again.
  ~CustomControlClasses() {
    for (const char* name : kPlain) UnregisterClassA(name, nullptr);
    UnregisterClassA(kPushFunc, nullptr);
  }
  // A copy would unregister the same classes a second time, under windows that still need them.
  CustomControlClasses(const CustomControlClasses&) = delete;
  CustomControlClasses& operator=(const CustomControlClasses&) = delete;

 private:
  static constexpr const char* kPlain[] = {"SDKStatic", "SDKCheckBox"};
  static constexpr const char* kPushFunc = "SDKPushFunc";
};

// One line of the list: column 0 and column 1. The defaulted comparison lets a test compare the
// whole list at once, order included.
struct Row {
  std::string item;
  std::string description;
  bool operator==(const Row&) const = default;
};

// GoogleTest finds this by its name and prints a differing row as two quoted texts.
void PrintTo(const Row& row, std::ostream* out) { *out << "{\"" << row.item << "\", \"" << row.description << "\"}"; }

std::vector<Row> RowsOf(HWND list) {
  std::vector<Row> rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    // Both buffers start zeroed, so a text the list does not fill in reads as empty. Texts longer
    // than 255 characters would be cut.
    char item[256] = {};
    char description[256] = {};
    ListView_GetItemText(list, i, 0, item, sizeof item);
    ListView_GetItemText(list, i, 1, description, sizeof description);
    rows.push_back({item, description});
  }
  return rows;
}

std::vector<std::string> ColumnsOf(HWND list) {
  std::vector<std::string> titles;
  for (int i = 0;; ++i) {
    char title[64] = {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = title;
    column.cchTextMax = sizeof title;
    // The columns are counted by asking for one after the other until the list refuses. A list
    // without columns gives an empty vector at once.
    if (!SendMessageA(list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column))) return titles;
    titles.push_back(title);
  }
}

// The width the list gives a column sized to its longest text.
int SizedTo(const std::vector<Row>& rows, std::string Row::*text) {
  size_t longest = 0;
  for (const Row& row : rows) longest = std::max(longest, (row.*text).size());
  // Only row texts count, not column titles. With " + Total Number of Scans (glass):" as the
  // longest item, 33 characters, column 0 is 33 character widths plus the padding.
  return static_cast<int>(longest) * zefwin::kListViewCharWidth + zefwin::kListViewPadding;
}

class AboutPageWindowTest : public CountersTest {
 protected:
  AboutPageWindowTest() {
    driver_.strings = zeftest::ClearCounterStrings();
    // The driver's translations are those of its module.
    root_.WriteFile("Windows/" + driver_.GetModuleName() + ".loc",
                    std::string(" + FW:\t") + kFirmwareShown + "\n" + KRV_ROLLER_ROW + "\t" + kRollerShown + "\n");
    // The file has to be written first, since this call looks it up by name. Each of its lines is
    // the original text, a tab and the translation.
    LkLoadLocalisation((driver_.GetModuleName() + ".loc").c_str());
    sheet_ = CreateWindowExA(0, "STATIC", "About", WS_POPUP, 10, 20, 400, 500, nullptr, nullptr, nullptr, nullptr);
    // Message boxes are recorded outside the fixture. Taking them here drops earlier ones, so that
    // a test can count exactly its own.
    zefwin::TakeMessageBoxCalls();
  }
  ~AboutPageWindowTest() override {
    // Destroying the sheet takes its pages along. That happens in this body, before the member
    // classes_ unregisters the classes those pages' controls use.
    DestroyWindow(sheet_);
    LkLoadLocalisation(("C:\\Missing\\" + driver_.GetModuleName() + ".loc").c_str());
    zefwin::TakeMessageBoxCalls();
  }

  HWND MakePage(const char* name) {
    // PageProcedure casts the stored number back to SDKDriverBaseC*, so exactly that pointer type
    // must go in; a pointer to the derived driver could hold another address.
    const HWND page = CreateDialogParamA(GetModuleHandleA(nullptr), name, sheet_, PageProcedure,
                                         reinterpret_cast<LPARAM>(static_cast<SDKDriverBaseC*>(&driver_)));
    // ASSERT_NE cannot be used in a function that returns a value, so callers still get a null
    // page after a failure.
    EXPECT_NE(page, nullptr) << name;
    return page;
  }
  // Comes first in the About page tests: activating, selecting and pressing work on the page_ and
  // list_ set here.
  HWND MakeAboutPage() {
    page_ = MakePage("PPG_ABOUT");
    list_ = GetDlgItem(page_, KRV_ABOUT_LIST_ID);
    return page_;
  }

  // The page becomes active in front of a scanner with these counters.
  void ActivateOn(long glass, long simplex, long duplex, long roller) {
    // The replies are queued before the activation because it reads them while it runs: first the
    // counters for RESA, then the answer to FIN.
    ScriptOpeningReply(driver_, "RESA", CounterBlock(glass, simplex, duplex, roller));
    driver_.ScriptRead(ReplyHeader("FIN "));
    EXPECT_EQ(PPG_ABOUT_activate(&driver_, page_), 0);
  }
  void Select(int row) { ListView_SetItemState(list_, row, LVIS_SELECTED, LVIS_SELECTED); }
  // The click is sent, not posted, so cmdClearCounter has finished when this returns. Message box
  // answers and scanner replies must be scripted beforehand.
  void PressClearCounter() { SendDlgItemMessageA(page_, kClearCounterButton, BM_CLICK, 0, 0); }

  // Reads what the driver knows at the time of the call, so expected rows are to be built after
  // the activation.
  std::string ModelShown() const {
    return driver_.GetScannerModelName().empty() ? KRV_NOT_AVAILABLE : driver_.GetScannerModelName();
  }
  std::string FirmwareShown() const {
    const std::string firmware = driver_.GetDeviceCapabilities().firmware;
    return firmware.empty() ? KRV_NOT_AVAILABLE : firmware;
  }
  // The order matters to the tests that select by index: row 2 is the firmware and row 6 the
  // roller. Only these two have a translation in the fixture's file; the others show their
  // original text.
  std::vector<Row> ExpectedRows(const std::string& glass, const std::string& feeder, const std::string& roller) const {
    return {
        {"Scanner", ""},
        {" + Model:", ModelShown()},
        {kFirmwareShown, FirmwareShown()},
        {"Consumable", ""},
        {" + Total Number of Scans (glass):", glass},
        {" + Total Number of Scans (ADF):", feeder},
        {kRollerShown, roller},
    };
  }

  CustomControlClasses classes_;
  HWND sheet_ = nullptr;
  HWND page_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(AboutPageWindowTest, ActivationListsTheScannerAndItsCountersInTheUsersLanguage) {
  MakeAboutPage();
  ASSERT_NE(list_, nullptr);
  // Each activation starts the list afresh.
  for (long roller : {101200L, 7L}) {
    SCOPED_TRACE(roller);
    // Without this the second pass would also find the commands of the first.
    driver_.ForgetTraffic();
    ActivateOn(845, 21000, 932, roller);
    EXPECT_EQ(driver_.Commands(), (std::vector<std::string>{"RESA", "FIN "}));
    EXPECT_EQ(ColumnsOf(list_), (std::vector<std::string>{"Item", "Description"}));
    EXPECT_NE(ListView_GetExtendedListViewStyle(list_) & LVS_EX_FULLROWSELECT, 0u);
    const std::vector<Row> rows = RowsOf(list_);
    // The ADF row adds simplex and duplex, 21000 + 932 = 21932. A roller count past its lifetime
    // is shown as it is, "101200/100000".
    EXPECT_EQ(rows, ExpectedRows("845", "21932", std::to_string(roller) + "/100000"));
    EXPECT_EQ(ListView_GetColumnWidth(list_, 0), SizedTo(rows, &Row::item));
    EXPECT_EQ(ListView_GetColumnWidth(list_, 1), SizedTo(rows, &Row::description));
    EXPECT_EQ(driver_.GetAboutList(), list_);
    EXPECT_TRUE(driver_.IsAboutPageOpen());
  }
}

TEST_F(AboutPageWindowTest, ASimulatedScannerShowsItsCountersAsNotAvailable) {
  MakeAboutPage();
  // Flag 1 marks the driver as simulated: no transport call is made, both halves of the roller
  // text stay empty around the slash, and the page does not count as open.
  driver_.SetStateFlag(1);
  EXPECT_EQ(PPG_ABOUT_activate(&driver_, page_), 0);
  EXPECT_TRUE(driver_.Calls().empty());
  EXPECT_EQ(RowsOf(list_), ExpectedRows(KRV_NOT_AVAILABLE, KRV_NOT_AVAILABLE, "/"));
  EXPECT_FALSE(driver_.IsAboutPageOpen());
}

TEST_F(AboutPageWindowTest, ADriverThatHasNotStartedListsOneRowOfNothingAvailable) {
  MakeAboutPage();
  // A driver of its own, without the fixture's setup. It still takes over the list window,
  // although it has only the one row to show.
  zeftest::ScriptedDriver idle;
  EXPECT_EQ(PPG_ABOUT_activate(&idle, page_), 0);
  EXPECT_EQ(RowsOf(list_), (std::vector<Row>{{KRV_NOT_AVAILABLE, ""}}));
  EXPECT_EQ(idle.GetAboutList(), list_);
  EXPECT_TRUE(idle.Calls().empty());
}

TEST_F(AboutPageWindowTest, APageWithoutTheListOnlyForgetsTheListBefore) {
  MakeAboutPage();
  ActivateOn(1, 2, 3, 4);
  driver_.ForgetTraffic();
  // This template has no control with the About list's id. The driver drops its handle, but the
  // seven rows of the first page stay in their window.
  const HWND other = MakePage("PPG_ROLLERDIALOG");
  EXPECT_EQ(PPG_ABOUT_activate(&driver_, other), 0);
  EXPECT_EQ(driver_.GetAboutList(), nullptr);
  EXPECT_TRUE(driver_.Calls().empty());
  EXPECT_EQ(ListView_GetItemCount(list_), 7);
}

TEST_F(AboutPageWindowTest, LeavingThePageEmptiesTheListAndClosesIt) {
  MakeAboutPage();
  ActivateOn(1, 2, 3, 4);
  ASSERT_TRUE(driver_.IsAboutPageOpen());
  EXPECT_EQ(PPG_ABOUT_killactive(&driver_, page_), 0);
  EXPECT_EQ(ListView_GetItemCount(list_), 0);
  // The columns go as well as the rows.
  EXPECT_TRUE(ColumnsOf(list_).empty());
  EXPECT_FALSE(driver_.IsAboutPageOpen());
  EXPECT_EQ(driver_.GetAboutList(), nullptr);
}

TEST_F(AboutPageWindowTest, ClearCounterWithAnotherRowOrNoneTellsTheUserToChooseTheRoller) {
  struct Case {
    const char* what;
    int selected;
    int answer;
    const char* text;
    UINT type;
  } cases[] = {
      {"firmware row", 2, IDOK, kChooseRollerRowText, MB_OK | MB_ICONINFORMATION},
      {"no row", -1, IDOK, kChooseRollerRowText, MB_OK | MB_ICONINFORMATION},
      {"roller row, cancelled", 6, IDCANCEL, kConfirmClearText, MB_OKCANCEL | MB_ICONWARNING},
  };
  MakeAboutPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Activating anew rebuilds the list and so drops the selection of the case before; otherwise
    // "no row" would still find the firmware row selected.
    ActivateOn(1, 2, 3, 4);
    if (c.selected >= 0) Select(c.selected);
    driver_.ForgetTraffic();
    zefwin::ScriptMessageBoxAnswers({c.answer});
    PressClearCounter();
    const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, page_);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].type, c.type);
    EXPECT_TRUE(driver_.Calls().empty());
    // The last row is the roller's. Its count of 4 shows that neither the hint nor a cancelled
    // question changed the list.
    EXPECT_EQ(RowsOf(list_).back().description, "4/100000");
  }
}

TEST_F(AboutPageWindowTest, ClearCounterOnTheRollerRowResetsItAndShowsTheCountersReadAgain) {
  MakeAboutPage();
  ActivateOn(1, 2, 3, 101200);
  Select(6);
  driver_.ForgetTraffic();
  // One session is expected: PARA opens it and resets, RESA reads the counters again, FIN ends it.
  // The replies must be queued in that order.
  ScriptOpeningReply(driver_, "PARA");
  ScriptReply(driver_, "RESA", CounterBlock(1, 2, 3, 0));
  driver_.ScriptRead(ReplyHeader("FIN "));
  zefwin::ScriptMessageBoxAnswers({IDOK});
  PressClearCounter();
  EXPECT_EQ(driver_.Commands(), (std::vector<std::string>{"PARA", "RESA", "FIN "}));
  // The new block holds 2 simplex and 3 duplex scans, hence 5, and a roller count of 0 where
  // 101200 stood.
  EXPECT_EQ(RowsOf(list_), ExpectedRows("1", "5", "0/100000"));
  EXPECT_EQ(driver_.GetAboutList(), list_);
}

TEST_F(AboutPageWindowTest, ClearCounterBeforeThePageWasActivatedFindsNoRow) {
  MakeAboutPage();
  zefwin::ScriptMessageBoxAnswers({IDOK});
  // The list window exists but is empty, as no activation has filled it, so the press ends in the
  // same hint as a missing selection.
  PressClearCounter();
  const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kChooseRollerRowText);
  EXPECT_TRUE(driver_.Calls().empty());
}

TEST_F(AboutPageWindowTest, TheRollerWarningShowsTheWarningIconAboveEveryWindowWhereItIs) {
  const HWND page = MakePage("PPG_ROLLERDIALOG");
  const HWND icon = GetDlgItem(page, KRV_ROLLER_ICON_ID);
  const HICON warning = LoadIconA(nullptr, IDI_WARNING);
  // LoadIconA returns a shared handle for a system icon, so comparing handles is enough. The
  // control has the icon before the activation, which must keep it.
  ASSERT_NE(SendMessageA(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(warning));
  RECT before{};
  GetWindowRect(sheet_, &before);
  EXPECT_EQ(PPG_ROLLERDIALOG_activate(&driver_, page), 0);
  EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(warning));
  // The topmost style belongs on the sheet around the page. All four edges are compared below, so
  // neither a move nor a resize would pass.
  EXPECT_NE(GetWindowLongA(sheet_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT after{};
  GetWindowRect(sheet_, &after);
  EXPECT_EQ(std::make_pair(after.left, after.top), std::make_pair(before.left, before.top));
  EXPECT_EQ(std::make_pair(after.right, after.bottom), std::make_pair(before.right, before.bottom));
}

TEST_F(AboutPageWindowTest, TheAboutButtonOpensTheAboutDialogOwnedByItsDialog) {
  const HWND button = CreateWindowExA(0, "BUTTON", "Abo&ut...", WS_CHILD, 0, 0, 60, 14, sheet_, nullptr, nullptr,
                                      nullptr);
  // The function is given the button, a child of sheet_, and the request must name that parent as
  // owner. The dialog name is recorded with its %s still unfilled.
  EXPECT_EQ(PopAboutDialog(&driver_, button), 0);
  ASSERT_EQ(driver_.requests.size(), 1u);
  EXPECT_EQ(driver_.requests[0].dialog, "PPG_ABOUT,%s");
  EXPECT_EQ(driver_.requests[0].owner, sheet_);
}

}  // namespace
