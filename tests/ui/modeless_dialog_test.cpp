// Modeless dialogs: created by the request, ended through the host's
// record and their buttons.
#include <gtest/gtest.h>

#include "ui/sdkdlghook.h"

#include "dialog_fixture.h"
#include "ui/sdkdlgparams.h"

namespace {

using zeftest::HookCall;

// The host's record with what its callbacks answer and how often they ran.
struct HostRecord {
  // Must stay the first member: the callbacks receive a pointer to the record and cast it back to
  // the HostRecord around it.
  SDKModelessDialogRecord record{};
  long applyAnswer = 0;
  long cancelAnswer = 0;
  int applied = 0;
  int cancelled = 0;
};

long WINAPI Apply(SDKModelessDialogRecord* record) {
  auto* host = reinterpret_cast<HostRecord*>(record);
  ++host->applied;
  return host->applyAnswer;
}

long WINAPI Cancel(SDKModelessDialogRecord* record) {
  auto* host = reinterpret_cast<HostRecord*>(record);
  ++host->cancelled;
  return host->cancelAnswer;
}

// Wires the two callbacks into the host's record, which must outlive the window because the dialog
// calls back through it.
class ModelessDialogTest : public zeftest::DialogTest {
 protected:
  ModelessDialogTest() {
    host_.record.apply = Apply;
    host_.record.cancel = Cancel;
  }
  // Runs before the base class destroys the device, so a window left open is closed while its
  // driver still exists. Tests whose window is already gone clear the handle when the dialog has
  // not done so.
  ~ModelessDialogTest() override {
    if (host_.record.window) DestroyWindow(host_.record.window);
  }
  // Returns the handle the request stored in the record. A failed request is reported by the
  // expectation but does not stop the test, so callers that need the window check it themselves.
  HWND Open(const char* name = "FLOATING") {
    EXPECT_EQ(device_.RunModelessDialog(nullptr, name, &host_.record, 0), 0);
    return host_.record.window;
  }
  // SendMessageA returns only after the dialog has handled the command, so the checks can follow
  // at once.
  static void Command(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  HostRecord host_;
};

TEST_F(ModelessDialogTest, TheRequestReturnsWithTheWindowUpAndItsStartHookCalled) {
  device_.level.SetLong(0, 50);
  const HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(device_.GetDialogWindow(), dialog);
  EXPECT_EQ(device_.GetDialogNesting(), 1);
  EXPECT_EQ(zeftest::TakeHookCalls(), (std::vector<HookCall>{{"FLOATING_start", &device_, dialog}}));
}

// OK gives up the snapshot taken at the start: the level goes from 50 to 77, and the later cancel
// closes the window without bringing 50 back.
TEST_F(ModelessDialogTest, OkKeepsTheValuesAndLeavesTheWindowOpen) {
  device_.level.SetLong(0, 50);
  const HWND dialog = Open();
  device_.level.SetLong(0, 77);
  Command(dialog, IDOK);
  EXPECT_EQ(host_.applied, 1);
  EXPECT_TRUE(IsWindow(dialog));
  Command(dialog, IDCANCEL);  // nothing left to put back
  EXPECT_EQ(device_.level.GetLong(0), 77);
  EXPECT_FALSE(IsWindow(dialog));
}

// A failing apply callback runs the cancel hook, with no window, although the window itself stays
// up.
TEST_F(ModelessDialogTest, AnApplyThatFailsEndsTheDialogsValuesButNotItsWindow) {
  host_.applyAnswer = -1;
  const HWND dialog = Open();
  zeftest::TakeHookCalls();
  Command(dialog, IDOK);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(zeftest::TakeHookCalls(), (std::vector<HookCall>{{"FLOATING_exitcancel", &device_, nullptr}}));
}

// The values go back whatever the callback answers: the level from 77 to 50 and the window tag
// from -1 to 1. Only the window depends on the answer: 0 closes it, SDK_ERR_CANCELLED keeps it
// without a message, and 5 keeps it and shows one message box.
TEST_F(ModelessDialogTest, CancelPutsTheValuesBackAndTheCallbackDecidesTheWindow) {
  struct Case {
    long answer;
    bool open;
    size_t boxes;
  } cases[] = {{0, false, 0}, {SDK_ERR_CANCELLED, true, 0}, {5, true, 1}};
  for (const Case& c : cases) {
    host_.cancelAnswer = c.answer;
    device_.level.SetLong(0, 50);
    device_.windows.window.SetLong(0, 1);
    const HWND dialog = Open();
    zeftest::TakeHookCalls();
    device_.level.SetLong(0, 77);
    device_.windows.window.SetLong(0, -1);
    Command(dialog, IDCANCEL);
    EXPECT_EQ(device_.level.GetLong(0), 50) << c.answer;
    EXPECT_EQ(device_.windows.window.GetLong(0), 1) << c.answer;
    EXPECT_EQ(IsWindow(dialog) != FALSE, c.open) << c.answer;
    EXPECT_EQ(host_.record.window != nullptr, c.open) << c.answer;
    EXPECT_EQ(zeftest::TakeHookCalls(), (std::vector<HookCall>{{"FLOATING_exitcancel", &device_, nullptr}}));
    EXPECT_EQ(zefwin::TakeMessageBoxCalls().size(), c.boxes) << c.answer;
    // A window kept open by the callback still counts as a running dialog, so it is destroyed
    // before the nesting count is expected to be 0.
    if (c.open) DestroyWindow(dialog);
    EXPECT_EQ(device_.GetDialogNesting(), 0) << c.answer;
    EXPECT_EQ(device_.GetDialogWindow(), nullptr) << c.answer;
    host_.record.window = nullptr;
  }
}

// Destruction counts as keeping the values, not as a cancel: the level stays 77. The cancel hook
// still runs, exactly once, and the record's handle is cleared.
TEST_F(ModelessDialogTest, AWindowDestroyedFromOutsideKeepsTheValuesOnce) {
  device_.level.SetLong(0, 50);
  const HWND dialog = Open();
  zeftest::TakeHookCalls();
  device_.level.SetLong(0, 77);
  DestroyWindow(dialog);
  EXPECT_EQ(device_.level.GetLong(0), 77);
  EXPECT_EQ(host_.record.window, nullptr);
  EXPECT_EQ(device_.GetDialogNesting(), 0);
  EXPECT_EQ(zeftest::TakeHookCalls(), (std::vector<HookCall>{{"FLOATING_exitcancel", &device_, nullptr}}));
}

TEST_F(ModelessDialogTest, ADialogWithoutATemplateLeavesNothingOpen) {
  // A made-up handle, there to show that the request clears the field even when no window is
  // created.
  host_.record.window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(device_.RunWiaDialog(0, &host_.record), 0);
  EXPECT_EQ(host_.record.window, nullptr);
  EXPECT_EQ(device_.GetDialogNesting(), 0);
  // No snapshot of the values stays behind for a later restore.
  device_.level.SetLong(0, 50);
  // One save allows one restore: the first brings 77 back to 50, and the second must leave 64
  // alone. A snapshot left behind by the failed dialog would be taken by that second restore and
  // change the 64.
  device_.SaveValue(0);
  device_.level.SetLong(0, 77);
  device_.RestoreValue(0);
  EXPECT_EQ(device_.level.GetLong(0), 50);
  device_.level.SetLong(0, 64);
  device_.RestoreValue(0);
  EXPECT_EQ(device_.level.GetLong(0), 64);
}

// The inner scope destroys the device while its dialog is still open, which must take the window
// down with it.
TEST_F(ModelessDialogTest, AWindowThatOutlivesItsDriverIsClosed) {
  HWND dialog = nullptr;
  {
    zeftest::RunnerDevice device;
    zeftest::StartDriver(device);
    ASSERT_EQ(device.RunModelessDialog(nullptr, "FLOATING", &host_.record, 0), 0);
    dialog = host_.record.window;
    ASSERT_NE(dialog, nullptr);
  }
  EXPECT_FALSE(IsWindow(dialog));
  // Nothing finds the driver that is gone.
  EXPECT_EQ(SDKGetCurrentDriver(), nullptr);
  // The window is already gone, so the handle is cleared to keep the fixture's destructor from
  // destroying it again.
  host_.record.window = nullptr;
}

}  // namespace
