// Property sheets: the callback's calls and the pages' notifications in
// order on start, on a tab change, on OK, Cancel and Apply, pages that
// refuse, the sheet messages, modeless sheets, and tables that cannot be
// shown. A dialog user presses tabs and buttons as a person would.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dialogs/dialog_ids.h"
#include "win32/module.h"
#include "win32/resource.h"
#include "winui/winui.h"

namespace {

// What one page does when it is asked.
struct PageScript {
  // Starts each entry the page writes to the log.
  const char* name;
  // The page's answer to PSN_KILLACTIVE; true keeps the sheet on this page.
  bool refuseLeave = false;
  LRESULT applyAnswer = PSNRET_NOERROR;
  bool refuseCancel = false;
  bool destroySheetOnCancel = false;
  // A nonzero answer ends the round of questions, so the pages after this one are not asked.
  LRESULT siblingsAnswer = 0;
  bool addHelp = false;
  const void* record = nullptr;  // WM_INITDIALOG's, gone with the sheet
  LPARAM recordParam = 0;
  HWND notifiedBy = nullptr;
};

// Points at the running test's list. The window procedures are plain functions with no access to
// the fixture, so they reach it through this; it is null between tests, and Log then writes
// nothing.
std::vector<std::string>* events = nullptr;
// The sheet's own procedure, saved by SheetCallback when it subclasses the sheet and called by
// SheetSubclass. There is one slot, overwritten by each new sheet.
WNDPROC sheetProcedure = nullptr;

void Log(const std::string& event) {
  if (events) events->push_back(event);
}

// A dialog procedure returns only whether it handled a message. The answer itself goes into
// DWL_MSGRESULT, and without the TRUE it would not be looked at.
INT_PTR Answer(HWND page, LRESULT answer) {
  SetWindowLongA(page, DWL_MSGRESULT, static_cast<LONG>(answer));
  return TRUE;
}

// Logs the notification and picks the answer from the script; PageProcedure hands that answer back
// to the sheet through Answer.
LRESULT Notified(HWND page, PageScript& script, const PSHNOTIFY& notification) {
  const std::string name = script.name;
  script.notifiedBy = notification.hdr.hwndFrom;
  switch (notification.hdr.code) {
    case PSN_SETACTIVE:
      Log(name + " setactive");
      return 0;
    case PSN_KILLACTIVE:
      Log(name + " killactive");
      return script.refuseLeave;
    case PSN_APPLY:
      // lParam is nonzero when the apply comes from OK and the sheet is about to close, and zero
      // when it comes from the Apply button.
      Log(name + (notification.lParam ? " apply closing" : " apply"));
      return script.applyAnswer;
    case PSN_RESET:
      Log(name + " reset");
      return 0;
    case PSN_QUERYCANCEL:
      Log(name + " querycancel");
      // This takes the page down together with its sheet while the notification is still running.
      // The script belongs to the fixture, so the next line can still read it.
      if (script.destroySheetOnCancel) DestroyWindow(GetParent(page));
      return script.refuseCancel;
    case PSN_HELP:
      Log(name + " help");
      return 0;
    default:
      return 0;
  }
}

INT_PTR CALLBACK PageProcedure(HWND page, UINT message, WPARAM, LPARAM lParam) {
  // WM_INITDIALOG stores the script's address in DWL_USER, and the messages after it read it back
  // from there.
  auto* script = reinterpret_cast<PageScript*>(GetWindowLongA(page, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // For a property page lParam is the address of the page's record, and the record's own
      // lParam is the script that the fixture put in.
      auto* record = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
      script = reinterpret_cast<PageScript*>(record->lParam);
      SetWindowLongA(page, DWL_USER, static_cast<LONG>(record->lParam));
      script->record = record;
      script->recordParam = record->lParam;
      // The flag is written into the sheet's copy, not into the test's record. The sheet must look
      // at it after this message for Help to become enabled.
      if (script->addHelp) record->dwFlags |= PSP_HASHELP;
      Log(std::string(script->name) + " init");
      return TRUE;
    }
    case WM_NOTIFY:
      return Answer(page, Notified(page, *script, *reinterpret_cast<const PSHNOTIFY*>(lParam)));
    case PSM_QUERYSIBLINGS:
      Log(std::string(script->name) + " siblings");
      return Answer(page, script->siblingsAnswer);
    default:
      return FALSE;
  }
}

// Subclasses the sheet as a program does from its callback, and writes
// down the buttons it sees pressed.
LRESULT CALLBACK SheetSubclass(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logged before the message is passed on, so a button's entry comes ahead of the page
  // notifications it causes.
  if (message == WM_COMMAND) Log("sheet command " + std::to_string(LOWORD(wParam)));
  // The old procedure must get each message, or the sheet would stop working as one.
  return CallWindowProcA(sheetProcedure, sheet, message, wParam, lParam);
}

int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM lParam) {
  if (message == PSCB_PRECREATE) {
    // At this point no window exists, so the handle is null and lParam carries the dialog template
    // instead.
    Log(!sheet && lParam ? "callback precreate with the template" : "callback precreate");
  } else if (message == PSCB_INITIALIZED) {
    const bool hasTab = SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0) != 0;
    Log(hasTab ? "callback initialized with the tab control" : "callback initialized");
    // Done at PSCB_INITIALIZED, the first call here that has a window to subclass. SetWindowLongA
    // returns the procedure it replaces, which SheetSubclass needs from its first message on.
    sheetProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongA(sheet, GWL_WNDPROC, reinterpret_cast<LONG>(SheetSubclass)));
  }
  return 0;
}

// Null is also an answer: a modeless sheet gives it once it has ended.
HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
HWND TabOf(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)); }
// BM_CLICK goes through the button itself, so a disabled button sends no command.
void Press(HWND sheet, int id) { SendDlgItemMessageA(sheet, id, BM_CLICK, 0, 0); }

void ClickTab(HWND sheet, int index) {
  RECT rect{};
  ASSERT_TRUE(TabCtrl_GetItemRect(TabOf(sheet), index, &rect));
  // The item's rectangle is in the tab control's client coordinates, which is what the mouse
  // message takes. The click goes to the middle: a tab from 10 to 50 is hit at 30.
  SendMessageA(TabOf(sheet), WM_LBUTTONDOWN, 0,
               MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
}

using Events = std::vector<std::string>;

// Prepares a three-page sheet whose pages follow scripts_ and whose events land in events_. A test
// changes the header, records or scripts first, then lets Run show the sheet and act on it.
// Templates, records and scripts share one index: 0 is General, 1 Paper and 2 Advanced.
class PropertySheetTest : public ::testing::Test {
 protected:
  static constexpr int kTemplates[] = {IDD_PAGE_GENERAL, IDD_PAGE_PAPER, IDD_PAGE_ADVANCED};

  void SetUp() override {
    events = &events_;
    for (size_t at = 0; at < std::size(kTemplates); ++at) {
      PROPSHEETPAGEA record{};
      record.dwSize = sizeof(record);
      record.hInstance = Program();
      record.pszTemplate = MAKEINTRESOURCEA(kTemplates[at]);
      record.pfnDlgProc = PageProcedure;
      // The page finds its script through this address, so scripts_ is an array in the fixture
      // that does not move while a sheet is up.
      record.lParam = reinterpret_cast<LPARAM>(&scripts_[at]);
      records_.push_back(record);
    }
    header_.dwSize = sizeof(header_);
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    header_.hInstance = Program();
    header_.pszCaption = "Scanner";
    header_.nPages = static_cast<UINT>(records_.size());
    // Taken after the last push_back, since a growing vector would move the records. Tests may
    // change records in place but must not add any without setting this again.
    header_.ppsp = records_.data();
    header_.pfnCallback = SheetCallback;
  }
  void TearDown() override {
    // The user function refers to variables of a call that has returned, so it is dropped before
    // another sheet could call it.
    zefwin::SetDialogUser(nullptr);
    events = nullptr;
  }

  static HINSTANCE Program() { return GetModuleHandleA(nullptr); }

  // Runs the sheet modally with `user` at the screen; the events the user
  // saw before it acted are in before_, the rest in events_.
  INT_PTR Run(const std::function<void(HWND)>& user) {
    // References are enough here because PropertySheetA returns only when the sheet has closed. If
    // `user` leaves the sheet up, a cancel ends it, and the events of that cancel are then in
    // events_ too.
    zefwin::SetDialogUser([&](HWND sheet) {
      before_ = events_;
      events_.clear();
      user(sheet);
    });
    return PropertySheetA(&header_);
  }

  PageScript scripts_[3] = {{"General"}, {"Paper"}, {"Advanced"}};
  std::vector<PROPSHEETPAGEA> records_;
  PROPSHEETHEADERA header_{};
  Events events_, before_;
};

TEST_F(PropertySheetTest, OnStartTheCallbackRunsThenTheStartPageAloneIsMadeAndActivated) {
  struct Case {
    UINT startPage;
    const char* page;
  };
  // Page 7 does not exist among three pages, so the sheet falls back to the first one.
  for (const Case& test : {Case{0, "General"}, Case{2, "Advanced"}, Case{7, "General"}}) {
    header_.nStartPage = test.startPage;
    HWND shown = nullptr;
    Run([&](HWND sheet) {
      shown = CurrentPage(sheet);
      EXPECT_EQ(TabCtrl_GetCurSel(TabOf(sheet)), test.startPage < 3 ? static_cast<int>(test.startPage) : 0);
      EXPECT_TRUE(IsWindowVisible(shown));
    });
    const std::string page = test.page;
    EXPECT_EQ(before_, (Events{"callback precreate with the template", "callback initialized with the tab control",
                               page + " init", page + " setactive"}))
        << "start page " << test.startPage;
    EXPECT_NE(shown, nullptr);
    // Removes the events of the closing cancel, which Run would otherwise copy into before_ in the
    // next round.
    events_.clear();
  }
}

TEST_F(PropertySheetTest, APageGetsACopyOfItsRecordAndNotificationsFromTheSheet) {
  const std::span<const uint8_t> paper = zefwin::ResourceBytes(Program(), RT_DIALOG, MAKEINTRESOURCEA(IDD_PAGE_PAPER));
  ASSERT_FALSE(paper.empty());
  // The page now takes its template from memory and not by resource id. The bytes are found before
  // Run and must stay valid until the sheet makes the page.
  records_[1].dwFlags = PSP_DLGINDIRECT;
  records_[1].pResource = reinterpret_cast<LPCDLGTEMPLATEA>(paper.data());
  HWND seenSheet = nullptr;
  Run([&](HWND sheet) {
    seenSheet = sheet;
    // A page is made when it is first shown, so the Paper page needs this click to get a record at
    // all.
    ClickTab(sheet, 1);
  });
  for (size_t at = 0; at < 2; ++at) {
    ASSERT_NE(scripts_[at].record, nullptr) << at;
    // The copy is gone by now, so its address is only compared and never followed.
    EXPECT_NE(scripts_[at].record, &records_[at]) << "the sheet's own copy";
    EXPECT_EQ(scripts_[at].recordParam, records_[at].lParam);
    EXPECT_EQ(scripts_[at].notifiedBy, seenSheet);
  }
  EXPECT_EQ(scripts_[2].record, nullptr) << "a page never shown is never made";
}

TEST_F(PropertySheetTest, TheSheetHoldsATabPerPageThePagesInItsDisplayAreaAndTheButtonsBelow) {
  records_[1].dwFlags = PSP_USETITLE;
  records_[1].pszTitle = "Feed";
  struct Case {
    DWORD flags;
    bool apply, help;
  };
  for (const Case& test : {Case{0, true, false}, Case{PSH_NOAPPLYNOW | PSH_HASHELP, false, true}}) {
    // PSH_USECALLBACK is left out on purpose: the sheet must build its controls without a callback
    // as well.
    header_.dwFlags = PSH_PROPSHEETPAGE | test.flags;
    Run([&](HWND sheet) {
      char text[32] = {};
      GetWindowTextA(sheet, text, sizeof(text));
      EXPECT_STREQ(text, "Scanner");
      const HWND tab = TabOf(sheet);
      const char* titles[] = {"General", "Feed", "Advanced"};
      ASSERT_EQ(TabCtrl_GetItemCount(tab), 3);
      for (int at = 0; at < 3; ++at) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        TabCtrl_GetItem(tab, at, &item);
        EXPECT_STREQ(text, titles[at]) << "the caption or PSP_USETITLE's title";
      }
      // The display area fits the largest page: Advanced's width, Paper's height.
      RECT largest{0, 0, 200, 100};
      // Turns dialog units into pixels in place, using the sheet's font, so that the result can be
      // compared with window rectangles.
      MapDialogRect(sheet, &largest);
      RECT tabRect{}, page{};
      GetWindowRect(tab, &tabRect);
      // With FALSE the call shrinks the tab control's window rectangle to its display area, so
      // from here on tabRect means the area for the pages.
      TabCtrl_AdjustRect(tab, FALSE, &tabRect);
      GetWindowRect(CurrentPage(sheet), &page);
      EXPECT_EQ(page.left, tabRect.left);
      EXPECT_EQ(page.top, tabRect.top);
      EXPECT_EQ(page.right - page.left, largest.right);
      EXPECT_EQ(page.bottom - page.top, largest.bottom);
      EXPECT_EQ(tabRect.right - tabRect.left, largest.right);
      RECT ok{}, cancel{};
      GetWindowRect(GetDlgItem(sheet, IDOK), &ok);
      GetWindowRect(GetDlgItem(sheet, IDCANCEL), &cancel);
      EXPECT_GT(ok.top, tabRect.bottom);
      EXPECT_EQ(ok.top, cancel.top);
      EXPECT_LT(ok.right, cancel.left);
      const HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
      EXPECT_EQ(apply != nullptr, test.apply);
      if (apply) {
        EXPECT_FALSE(IsWindowEnabled(apply)) << "nothing changed yet";
      }
      EXPECT_EQ(GetDlgItem(sheet, IDHELP) != nullptr, test.help);
    });
  }
}

TEST_F(PropertySheetTest, ATabChangeLeavesTheOldPageAndMakesTheNewOneOnce) {
  Run([&](HWND sheet) {
    const HWND general = CurrentPage(sheet);
    ClickTab(sheet, 1);
    EXPECT_EQ(events_, (Events{"General killactive", "Paper init", "Paper setactive"}));
    EXPECT_FALSE(IsWindowVisible(general));
    EXPECT_TRUE(IsWindowVisible(CurrentPage(sheet)));
    events_.clear();
    ClickTab(sheet, 0);
    // No "init" this time: the General page was only hidden, and the same window is shown again.
    EXPECT_EQ(events_, (Events{"Paper killactive", "General setactive"}));
    EXPECT_EQ(CurrentPage(sheet), general);
    events_.clear();
    // The message takes the page's index and goes through the same steps as a click, including the
    // question to the page being left.
    EXPECT_TRUE(SendMessageA(sheet, PSM_SETCURSEL, 2, 0));
    EXPECT_EQ(events_, (Events{"General killactive", "Advanced init", "Advanced setactive"}));
    EXPECT_EQ(TabCtrl_GetCurSel(TabOf(sheet)), 2);
    events_.clear();
  });
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftKeepsTheSheetOnIt) {
  scripts_[0].refuseLeave = true;
  Run([&](HWND sheet) {
    const HWND general = CurrentPage(sheet);
    ClickTab(sheet, 1);
    EXPECT_FALSE(SendMessageA(sheet, PSM_SETCURSEL, 2, 0));
    Press(sheet, IDOK);
    // One "killactive" for each of the three attempts. OK also asks before it applies, so no
    // "apply" entry follows the refusal.
    EXPECT_EQ(events_, (Events{"General killactive", "General killactive", "sheet command 1", "General killactive"}));
    EXPECT_EQ(CurrentPage(sheet), general) << "still up, on the same page";
    EXPECT_EQ(TabCtrl_GetCurSel(TabOf(sheet)), 0);
    scripts_[0].refuseLeave = false;
    events_.clear();
  });
}

TEST_F(PropertySheetTest, OkLeavesTheCurrentPageAndAppliesEveryPageMadeInOrder) {
  const INT_PTR result = Run([&](HWND sheet) {
    ClickTab(sheet, 1);
    events_.clear();
    Press(sheet, IDOK);
  });
  EXPECT_EQ(result, 1);
  // The page left last was Paper, but the applies run in page order, so General comes first.
  // Advanced was never made and gets none.
  EXPECT_EQ(events_, (Events{"sheet command 1", "Paper killactive", "General apply closing", "Paper apply closing"}));
}

TEST_F(PropertySheetTest, APageThatRefusesTheApplyKeepsTheSheetOpen) {
  struct Case {
    LRESULT answer;
    int pageAfter;  // INVALID shows the page that refused
  };
  // General refuses while Paper is shown. PSNRET_INVALID brings General, index 0, to the front;
  // the other answer leaves Paper, index 1, where it is.
  for (const Case& test : {Case{PSNRET_INVALID, 0}, Case{PSNRET_INVALID_NOCHANGEPAGE, 1}}) {
    scripts_[0].applyAnswer = test.answer;
    const INT_PTR result = Run([&](HWND sheet) {
      ClickTab(sheet, 1);
      Press(sheet, IDOK);
      EXPECT_TRUE(IsWindowVisible(sheet)) << "answer " << test.answer;
      EXPECT_EQ(TabCtrl_GetCurSel(TabOf(sheet)), test.pageAfter) << "answer " << test.answer;
      EXPECT_NE(CurrentPage(sheet), nullptr);
      // The page must now accept, or the second OK would be refused like the first.
      scripts_[0].applyAnswer = PSNRET_NOERROR;
      Press(sheet, IDOK);
    });
    EXPECT_EQ(result, 1) << "the second OK closes it";
    events_.clear();
  }
}

TEST_F(PropertySheetTest, CancelAsksTheCurrentPageThenResetsEveryPageMade) {
  const INT_PTR result = Run([&](HWND sheet) {
    ClickTab(sheet, 1);
    events_.clear();
    Press(sheet, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  // Only Paper, the page shown, is asked for permission; the reset then goes to both pages that
  // exist, in page order.
  EXPECT_EQ(events_, (Events{"sheet command 2", "Paper querycancel", "General reset", "Paper reset"}));
}

TEST_F(PropertySheetTest, APageThatRefusesCancelKeepsTheSheetUntilItLetsGo) {
  scripts_[0].refuseCancel = true;
  const INT_PTR result = Run([&](HWND sheet) {
    Press(sheet, IDCANCEL);
    // Closing the window counts as pressing Cancel, so it logs the same command and asks the page
    // again.
    SendMessageA(sheet, WM_CLOSE, 0, 0);
    EXPECT_EQ(events_, (Events{"sheet command 2", "General querycancel", "sheet command 2", "General querycancel"}));
    EXPECT_NE(CurrentPage(sheet), nullptr) << "still up";
    // Without this the cancel that follows the user function would be refused as well.
    scripts_[0].refuseCancel = false;
  });
  EXPECT_EQ(result, 0) << "ended by the cancel that comes when the user is gone";
}

TEST_F(PropertySheetTest, ApplyIsEnabledByAChangeAndAnAppliedSheetAnswersPositiveOnCancel) {
  const INT_PTR result = Run([&](HWND sheet) {
    const HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
    const HWND general = CurrentPage(sheet);
    Press(sheet, ID_APPLY_NOW);
    // Not even a "sheet command" entry appears, so the press ended at the button.
    EXPECT_TRUE(events_.empty()) << "a disabled Apply does nothing";
    SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(general), 0);
    EXPECT_TRUE(IsWindowEnabled(apply));
    SendMessageA(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(general), 0);
    EXPECT_FALSE(IsWindowEnabled(apply)) << "no page has changes";
    SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(general), 0);
    Press(sheet, ID_APPLY_NOW);
    // 12321 is ID_APPLY_NOW. The page is left, applied and activated again, and "apply" has no
    // "closing" because the sheet stays.
    EXPECT_EQ(events_, (Events{"sheet command 12321", "General killactive", "General apply", "General setactive"}));
    EXPECT_FALSE(IsWindowEnabled(apply)) << "applied";
    EXPECT_TRUE(IsWindowVisible(sheet));
    Press(sheet, IDCANCEL);
  });
  // Cancel normally gives 0, but the changes applied before it can no longer be taken back, so the
  // result stays 1.
  EXPECT_EQ(result, 1);
}

TEST_F(PropertySheetTest, CancelToCloseRenamesCancelWhichStillCancels) {
  const INT_PTR result = Run([&](HWND sheet) {
    SendMessageA(sheet, PSM_CANCELTOCLOSE, 0, 0);
    char text[16] = {};
    GetDlgItemTextA(sheet, IDCANCEL, text, sizeof(text));
    EXPECT_STREQ(text, "Close");
    Press(sheet, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(events_, (Events{"sheet command 2", "General querycancel", "General reset"}));
}

TEST_F(PropertySheetTest, PressButtonPressesTheButtonAsAUserWould) {
  struct Case {
    WPARAM button;
    INT_PTR result;
    const char* command;
  };
  for (const Case& test : {Case{PSBTN_OK, 1, "sheet command 1"}, Case{PSBTN_CANCEL, 0, "sheet command 2"}}) {
    const INT_PTR result = Run([&](HWND sheet) { SendMessageA(sheet, PSM_PRESSBUTTON, test.button, 0); });
    EXPECT_EQ(result, test.result);
    ASSERT_FALSE(events_.empty());
    // The first event must be the button's own command, which shows that the message goes by way
    // of the button and does not end the sheet directly.
    EXPECT_EQ(events_.front(), test.command);
  }
}

TEST_F(PropertySheetTest, SetTitleTakesATextOrThePropertiesForForm) {
  struct Case {
    WPARAM flags;
    const char* expected;
  };
  for (const Case& test : {Case{0, "Paper feed"}, Case{PSH_PROPTITLE, "Properties for Paper feed"}}) {
    Run([&](HWND sheet) {
      SendMessageA(sheet, PSM_SETTITLEA, test.flags, reinterpret_cast<LPARAM>("Paper feed"));
      char text[64] = {};
      GetWindowTextA(sheet, text, sizeof(text));
      EXPECT_STREQ(text, test.expected);
    });
  }
}

TEST_F(PropertySheetTest, QuerySiblingsAsksThePagesMadeUntilOneAnswers) {
  struct Case {
    LRESULT general, paper, expected;
    Events asked;
  };
  const Case cases[] = {{0, 5, 5, {"General siblings", "Paper siblings"}},
                        {3, 5, 3, {"General siblings"}},
                        {0, 0, 0, {"General siblings", "Paper siblings"}}};
  // With answers 0 and 5 both pages are asked and 5 comes back. With 3 and 5 General's answer ends
  // the search, so Paper is not asked.
  for (const Case& test : cases) {
    scripts_[0].siblingsAnswer = test.general;
    scripts_[1].siblingsAnswer = test.paper;
    Run([&](HWND sheet) {
      ClickTab(sheet, 1);
      events_.clear();
      EXPECT_EQ(SendMessageA(sheet, PSM_QUERYSIBLINGS, 2, 0), test.expected);
      EXPECT_EQ(events_, test.asked) << "Advanced was never made";
      events_.clear();
    });
  }
}

TEST_F(PropertySheetTest, HelpIsForPagesThatHaveItAndTellsTheCurrentPage) {
  // Added to the flags so that the callback stays, which the "sheet command 9" entry depends on.
  // The header flag gives the sheet its Help button; the page's own flag decides whether it is
  // enabled.
  header_.dwFlags |= PSH_HASHELP;
  scripts_[0].addHelp = true;
  Run([&](HWND sheet) {
    const HWND help = GetDlgItem(sheet, IDHELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(IsWindowEnabled(help)) << "the page's copy has PSP_HASHELP";
    Press(sheet, IDHELP);
    EXPECT_EQ(events_, (Events{"sheet command 9", "General help"}));
    ClickTab(sheet, 1);
    EXPECT_FALSE(IsWindowEnabled(help)) << "the Paper page has no help";
  });
}

TEST_F(PropertySheetTest, AModelessSheetEndsByAnsweringNoCurrentPage) {
  header_.dwFlags |= PSH_MODELESS;
  // For a modeless sheet the result is the sheet's window, and the call returns while the sheet is
  // still up.
  const HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&header_));
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(IsWindowVisible(sheet));
  const HWND general = CurrentPage(sheet);
  ASSERT_NE(general, nullptr);
  // A Return key as it would come from the queue, aimed at an edit control on the page. The sheet
  // must treat it as its default button, which is OK.
  MSG enter{GetDlgItem(general, IDC_PAGE_EDIT), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  events_.clear();
  EXPECT_TRUE(SendMessageA(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&enter)));
  EXPECT_EQ(events_, (Events{"sheet command 1", "General killactive", "General apply closing"}));
  EXPECT_EQ(CurrentPage(sheet), nullptr) << "the owner may destroy it now";
  EXPECT_TRUE(IsWindow(sheet)) << "which is the owner's to do";
  // The pages are children of the sheet and go with it, as the next check shows.
  DestroyWindow(sheet);
  EXPECT_FALSE(IsWindow(general));
}

TEST_F(PropertySheetTest, APageMayDestroyAModelessSheetWhileItIsAsked) {
  header_.dwFlags |= PSH_MODELESS;
  scripts_[0].destroySheetOnCancel = true;
  const HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&header_));
  ASSERT_NE(sheet, nullptr);
  events_.clear();
  // The sheet is destroyed inside this call, by the page's answer to the cancel question, and the
  // call must still return normally.
  Press(sheet, IDCANCEL);
  EXPECT_FALSE(IsWindow(sheet));
  EXPECT_EQ(events_, (Events{"sheet command 2", "General querycancel"})) << "no page is reset after the sheet is gone";
}

TEST_F(PropertySheetTest, ATableThatCannotBeShownFails) {
  struct Case {
    const char* what;
    std::function<void(PROPSHEETHEADERA&, std::vector<PROPSHEETPAGEA>&)> damage;
  };
  // The damaged records are the second and third, not the start page. That no event is logged
  // shows that the table is checked as a whole before the callback or any page runs.
  const Case cases[] = {
      {"no page records", [](PROPSHEETHEADERA& header, auto&) { header.dwFlags &= ~PSH_PROPSHEETPAGE; }},
      {"a header too small", [](PROPSHEETHEADERA& header, auto&) { header.dwSize = 12; }},
      {"no pages", [](PROPSHEETHEADERA& header, auto&) { header.nPages = 0; }},
      {"a page record too small", [](auto&, std::vector<PROPSHEETPAGEA>& pages) { pages[2].dwSize = 8; }},
      {"a missing template",
       [](auto&, std::vector<PROPSHEETPAGEA>& pages) { pages[1].pszTemplate = MAKEINTRESOURCEA(999); }},
  };
  for (const Case& test : cases) {
    PROPSHEETHEADERA header = header_;
    std::vector<PROPSHEETPAGEA> pages = records_;
    // The copied header still points at records_, so it is turned to the copied pages; otherwise
    // damage to them would have no effect.
    header.ppsp = pages.data();
    test.damage(header, pages);
    events_.clear();
    EXPECT_EQ(PropertySheetA(&header), -1) << test.what;
    EXPECT_TRUE(events_.empty()) << test.what << ": nothing was made";
    header.dwFlags |= PSH_MODELESS;
    // Failure looks different here: a modeless call returns a window, so it answers 0 where a
    // modal one answers -1.
    EXPECT_EQ(PropertySheetA(&header), 0) << test.what << ": no modeless window";
  }
}

TEST_F(PropertySheetTest, TheLibraryGivesTheSheetByNameAndTakesTheSmallHeader) {
  const HMODULE library = LoadLibraryA("comctl32.dll");
  ASSERT_NE(library, nullptr);
  const auto run = zefwin::ProcAs<INT_PTR(WINAPI*)(LPCPROPSHEETHEADERA)>(GetProcAddress(library, "PropertySheetA"));
  ASSERT_NE(run, nullptr);
  // A header of 40 bytes, without the later fields, must still be accepted, unlike the 12 bytes in
  // the test above.
  header_.dwSize = 40;
  // Set directly and not through Run, because the sheet has to be started by the pointer found in
  // the library.
  zefwin::SetDialogUser([](HWND sheet) { Press(sheet, IDOK); });
  EXPECT_EQ(run(&header_), 1);
  FreeLibrary(library);
}

}  // namespace
