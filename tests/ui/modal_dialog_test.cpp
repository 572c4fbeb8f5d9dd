// The modal dialog runner: templates, hooks, tag values and its state.
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

using zeftest::HookCall;

constexpr long kCancelled = SDK_ERR_CANCELLED;

class ModalDialogTest : public zeftest::DialogTest {};

// The flag 0x04 changes only the result of a cancel, not the hooks: IDCANCEL gives 0 with flags 0
// and SDK_ERR_CANCELLED with 0x04, and the same three hooks run both times.
TEST_F(ModalDialogTest, HooksAreCalledAtStartOkAndCancelWithTheirWindows) {
  struct Case {
    int button;
    uint32_t flags;
    long result;
    std::vector<std::string> hooks;  // the last, exitcancel, gets no window
  } cases[] = {
      {IDOK, 0, 0, {"HOOKED_start", "HOOKED_exit"}},
      {IDCANCEL, 0, 0, {"HOOKED_start", "HOOKED_OnCancel", "HOOKED_exitcancel"}},
      {IDCANCEL, 0x04, kCancelled, {"HOOKED_start", "HOOKED_OnCancel", "HOOKED_exitcancel"}},
  };
  for (const Case& c : cases) {
    // The fixture's list grows with each dialog, so it is emptied per case to let the size check
    // below expect exactly one.
    dialogs.clear();
    User([&](HWND dialog) { Press(dialog, c.button); });
    EXPECT_EQ(device_.RunDialog(nullptr, "HOOKED", c.flags), c.result) << c.button;
    ASSERT_EQ(dialogs.size(), 1u);
    std::vector<HookCall> expected;
    for (const std::string& hook : c.hooks)
      expected.push_back({hook, &device_, hook.ends_with("exitcancel") ? nullptr : dialogs[0]});
    EXPECT_EQ(zeftest::TakeHookCalls(), expected) << c.button;
  }
}

// Each case scripts a single refusal. The first press uses it up, so the closing IDOK finds no
// scripted answer, its hook returns 0 and the dialog ends with 0. In the second case the closing
// press even goes to a different hook, HOOKED_exit.
TEST_F(ModalDialogTest, AHookThatRefusesKeepsTheDialogOpen) {
  struct Case {
    const char* hook;
    long answer;
    int button;
  } cases[] = {
      {"HOOKED_exit", kCancelled, IDOK},
      {"HOOKED_OnCancel", 1, IDCANCEL},
  };
  for (const Case& c : cases) {
    zeftest::ScriptHookAnswers(c.hook, {c.answer});
    bool openAfterRefusal = false;
    User([&](HWND dialog) {
      Press(dialog, c.button);
      openAfterRefusal = IsWindowVisible(dialog) != FALSE;
      Press(dialog, IDOK);
    });
    EXPECT_EQ(device_.RunDialog(nullptr, "HOOKED", 0x04), 0) << c.hook;
    EXPECT_TRUE(openAfterRefusal) << c.hook;
  }
}

// The exit hook refuses with SDK_ERR_CANCELLED; an answer of 1, which makes HOOKED_OnCancel
// refuse, does not hold the dialog open here.
TEST_F(ModalDialogTest, AnExitHookAnsweringAnythingElseLetsTheDialogClose) {
  zeftest::ScriptHookAnswers("HOOKED_exit", {1});
  User([&](HWND dialog) { Press(dialog, IDOK); });
  EXPECT_EQ(device_.RunDialog(nullptr, "HOOKED", 0x04), 0);
}

// The level is 50 when the dialog starts and 77 when a button is pressed. OK leaves 77 and a
// cancel brings back 50, unless 0x20 has turned the snapshot off, in which case the cancel leaves
// 77 too.
TEST_F(ModalDialogTest, TagValuesAreKeptAfterOkAndPutBackAfterCancel) {
  struct Case {
    int button;
    uint32_t flags;
    long level;
  } cases[] = {
      {IDOK, 0, 77},
      {IDCANCEL, 0, 50},
      {IDCANCEL, 0x20, 77},  // no snapshot: nothing is put back
  };
  for (const Case& c : cases) {
    device_.level.SetLong(0, 50);
    User([&](HWND dialog) {
      device_.level.SetLong(0, 77);
      Press(dialog, c.button);
    });
    device_.RunDialog(nullptr, "HOOKED", c.flags);
    EXPECT_EQ(device_.level.GetLong(0), c.level) << c.button << " " << c.flags;
  }
}

// Model 152 has a template of its own, while 150 falls back to the plain one. The start hook goes
// by the requested name in both cases, but the cancel hook goes by the template that was found.
TEST_F(ModalDialogTest, TheConnectedModelsTemplateComesFirst) {
  struct Case {
    long model;
    const char* caption;
    const char* exitCancel;
  } cases[] = {
      {152, "Model 152", "MODELED_152_exitcancel"},
      {150, "Any model", "MODELED_exitcancel"},
  };
  for (const Case& c : cases) {
    device_.SetModelId(c.model);
    std::string caption;
    User([&](HWND dialog) { caption = Caption(dialog); });  // leaves it: cancelled
    EXPECT_EQ(device_.RunDialog(nullptr, "MODELED", 0x04), kCancelled);
    EXPECT_EQ(caption, c.caption);
    const std::vector<HookCall> calls = zeftest::TakeHookCalls();
    // Two calls and not three, because no MODELED_OnCancel hook is exported for the cancel to
    // reach.
    ASSERT_EQ(calls.size(), 2u) << c.model;
    EXPECT_EQ(calls[0].hook, "MODELED_start");  // hooks of the name as asked
    EXPECT_EQ(calls[1].hook, c.exitCancel);     // the template that ran
  }
}

// A failed start must leave no trace beyond the message box: the nesting count is back at 0 and
// the level keeps its 61.
TEST_F(ModalDialogTest, AMissingTemplateIsShownAsADialogErrorAndAnswered) {
  device_.level.SetLong(0, 61);
  EXPECT_EQ(device_.RunDialog(nullptr, "NOSUCHDIALOG", 0), -1);
  const auto boxes = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Dialog Error");
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_NE(boxes[0].type & MB_ICONINFORMATION, 0u);
  EXPECT_FALSE(boxes[0].text.empty());
  EXPECT_EQ(device_.GetDialogNesting(), 0);
  EXPECT_EQ(device_.level.GetLong(0), 61);
}

TEST_F(ModalDialogTest, NestedDialogsCountAndGiveBackTheOuterWindow) {
  long innerNesting = 0;
  HWND windowInside = nullptr;
  HWND windowAfterInner = nullptr;
  // The same user function plays both dialogs, and re-enters itself when the outer one starts the
  // inner. The fixture adds each window to the list before calling it, so a size of 2 means the
  // inner dialog is up.
  User([&](HWND dialog) {
    if (dialogs.size() == 2) {
      innerNesting = device_.GetDialogNesting();
      windowInside = device_.GetDialogWindow();
      Press(dialog, IDOK);
      return;
    }
    EXPECT_EQ(device_.GetDialogNesting(), 1);
    EXPECT_EQ(device_.GetDialogWindow(), dialog);
    device_.RunDialog(dialog, "MODELED", 0);
    windowAfterInner = device_.GetDialogWindow();
    Press(dialog, IDOK);
  });
  EXPECT_EQ(device_.RunDialog(nullptr, "HOOKED", 0), 0);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(innerNesting, 2);
  EXPECT_EQ(windowInside, dialogs[1]);
  EXPECT_EQ(windowAfterInner, dialogs[0]);
  EXPECT_EQ(device_.GetDialogNesting(), 0);
  EXPECT_EQ(device_.GetDialogWindow(), nullptr);
}

// The 0x20 flag turns off the value snapshot, so what comes back here is the separate push of the
// window tag. With HOOKED the tag goes from 1 to 0 inside, is set to -1 and ends at 1; with
// KEEPWINDOW it stays 1 inside and the -1 remains.
TEST_F(ModalDialogTest, TheWindowTagsArePushedUnlessTheCaptionSaysNot) {
  struct Case {
    const char* dialog;
    long windowInside;
    std::string caption;
  } cases[] = {
      {"HOOKED", 0, "Hooked"},
      {"KEEPWINDOW", 1, "No window snapshot"},
  };
  for (const Case& c : cases) {
    device_.windows.window.SetLong(0, 1);
    // No case expects -5, so the check also fails if the user function never ran.
    long inside = -5;
    std::string caption;
    User([&](HWND dialog) {
      inside = device_.windows.window.GetLong(0);
      caption = Caption(dialog);
      device_.windows.window.SetLong(0, -1);
      Press(dialog, IDOK);
    });
    EXPECT_EQ(device_.RunDialog(nullptr, c.dialog, 0x20), 0);
    EXPECT_EQ(inside, c.windowInside) << c.dialog;
    EXPECT_EQ(caption, c.caption);
    // A pushed "Window" comes back when the dialog ends, even after OK.
    EXPECT_EQ(device_.windows.window.GetLong(0), c.windowInside == 0 ? 1 : -1) << c.dialog;
  }
}

TEST_F(ModalDialogTest, TheAboutDialogWithShiftAndCtrlHeldTurnsOnTheDeveloperDisplay) {
  struct Case {
    const char* dialog;
    bool keys;
    bool display;
  } cases[] = {{"HOOKED", true, false}, {"ABOUTDIALOG", false, false}, {"ABOUTDIALOG", true, true}};
  for (const Case& c : cases) {
    // A fresh device per case keeps a display turned on by one case from showing up in the next.
    // The fixture's destructor releases the keys held at the end.
    zeftest::RunnerDevice device;
    zefwin::SetKeyDown(VK_SHIFT, c.keys);
    zefwin::SetKeyDown(VK_CONTROL, c.keys);
    device.RunDialog(nullptr, c.dialog, 0);
    zefwin::TakeMessageBoxCalls();
    EXPECT_EQ(device.IsDeveloperDisplay(), c.display) << c.dialog << c.keys;
  }
}

// The refusal comes before any hook is called, and it leaves the nesting count at 0.
TEST_F(ModalDialogTest, ASheetIsRefusedUntilTheSheetRunnerIsThere) {
  EXPECT_EQ(device_.RunDialog(nullptr, "HOOKED|MODELED,Title", 0x80), SDK_ERR_NOT_SUPPORTED);
  EXPECT_TRUE(zeftest::TakeHookCalls().empty());
  EXPECT_EQ(device_.GetDialogNesting(), 0);
}

}  // namespace
