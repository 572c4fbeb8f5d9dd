// The dialog requests of the host's messages: the settings and more
// dialogs' frame and preset transaction, the area dialog, and the state
// the settings read while they run.
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

constexpr long kCancelled = SDK_ERR_CANCELLED;
constexpr uint32_t kTransaction = 0x800;

class SettingsDialogTest : public zeftest::DialogTest {
 protected:
  // The request takes its flags in a pointer argument. Going through uintptr_t widens the 32-bit
  // value to the pointer's size first.
  void* Flags(uint32_t flags) { return reinterpret_cast<void*>(static_cast<uintptr_t>(flags)); }
};

// Everything saved while the dialog runs belongs to the transaction. OK keeps the preset "Other"
// and also saves the selected "Mine"; a cancel removes "Other" again and never creates "Mine".
TEST_F(SettingsDialogTest, TheSettingsDialogIsAPresetTransaction) {
  struct Case {
    int button;
    uint32_t pageFlags;
    long result;
    bool keepsSavedPreset;
  } cases[] = {
      {IDOK, kTransaction, 0, true},
      {IDCANCEL, kTransaction, 0, false},  // without 0x04 the answer is 0
      {IDCANCEL, kTransaction | 0x04, kCancelled, false},
  };
  for (const Case& c : cases) {
    // A new root per case, so presets kept by the OK case cannot be found by the cancel cases.
    zeftest::TempRoot root;
    // The transaction flag comes from the page list and not from the request, which passes 0: the
    // device adds these bits when it is asked for its pages.
    device_.pageFlags = c.pageFlags;
    device_.select.SetAscii("Mine");
    bool transactionInside = false;
    User([&](HWND dialog) {
      transactionInside = device_.IsPresetTransaction();
      zeftest::SavePresetAs(device_, "Other", 12);
      device_.level.SetLong(0, 77);
      Press(dialog, c.button);
    });
    EXPECT_EQ(device_.RunSettingsDialog(0, Flags(0)), c.result) << c.button;
    EXPECT_TRUE(transactionInside);
    EXPECT_FALSE(device_.IsPresetTransaction());
    EXPECT_EQ(device_.PresetExists("Other"), c.keepsSavedPreset) << c.button;
    // OK saves the settings into the selected preset.
    EXPECT_EQ(device_.PresetExists("Mine"), c.keepsSavedPreset) << c.button;
  }
}

// The counterpart of the transaction: with 0x04 alone the cancel is reported, but a preset saved
// inside the dialog stays on disk.
TEST_F(SettingsDialogTest, WithoutTheTransactionThePresetsAreLeftAlone) {
  device_.pageFlags = 0x04;
  User([&](HWND dialog) {
    EXPECT_FALSE(device_.IsPresetTransaction());
    zeftest::SavePresetAs(device_, "Other", 12);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(device_.RunSettingsDialog(0, Flags(0)), kCancelled);
  EXPECT_TRUE(device_.PresetExists("Other"));
}

// Both requests push the window tag in the same way: 1 before, 0 while the dialog runs and 1 again
// after OK.
TEST_F(SettingsDialogTest, WindowIsZeroWhileTheDialogRunsAndComesBackAfter) {
  for (bool settings : {true, false}) {
    device_.windows.window.SetLong(0, 1);
    long inside = -5;
    User([&](HWND dialog) {
      inside = device_.windows.window.GetLong(0);
      Press(dialog, IDOK);
    });
    if (settings)
      device_.RunSettingsDialog(0, Flags(0));
    else
      device_.RunMoreDialog(0);
    EXPECT_EQ(inside, 0) << settings;
    EXPECT_EQ(device_.windows.window.GetLong(0), 1) << settings;
    EXPECT_FALSE(device_.IsDialogRunning());
  }
}

// The settings request asks the page list with its own 0x11 and runs with 0x04 added, 0x11 | 0x04
// = 0x15. The more dialog has no flags argument, so both values are 0.
TEST_F(SettingsDialogTest, TheRequestsFlagsReachThePageListAndTheDialog) {
  struct Case {
    bool settings;
    uint32_t requested;
    uint32_t asked;    // what the page list is asked with
    uint32_t running;  // the flags while the dialog runs
  } cases[] = {
      {true, 0x11, 0x11, 0x15},
      {false, 0x11, 0, 0},  // the more dialog asks with none and runs with none
  };
  for (const Case& c : cases) {
    device_.askedFlags.clear();
    // A value no case expects, so a dialog that never ran cannot pass for one that ran with 0.
    uint32_t running = 0xFFFF;
    User([&](HWND dialog) {
      running = device_.GetDialogFlags();
      Press(dialog, IDOK);
    });
    if (c.settings)
      device_.RunSettingsDialog(0, Flags(c.requested));
    else
      device_.RunMoreDialog(0);
    EXPECT_EQ(device_.askedFlags, std::vector<uint32_t>{c.asked}) << c.settings;
    EXPECT_EQ(running, c.running) << c.settings;
  }
}

// The getters answer from the flags only while a request has marked a dialog as running. The area
// dialog with 0x11 reads both flags as set and is not editable; a plain dialog with the same 0x11
// reads as if none were running, which counts as editable.
TEST_F(SettingsDialogTest, TheSettingsReadTheRunningDialogsFlags) {
  struct Case {
    bool area;  // else a plain dialog, which sets no dialog-running word
    uint32_t flags;
    bool flag1, flag10, editable;
  } cases[] = {
      {true, 0x11, true, true, false},
      {true, 0x40, false, false, true},
      {false, 0x11, false, false, true},
  };
  for (const Case& c : cases) {
    bool flag1 = false, flag10 = false, editable = false;
    User([&](HWND dialog) {
      flag1 = device_.IsDialogFlag1();
      flag10 = device_.IsDialogFlag10();
      editable = device_.IsDialogEditable();
      Press(dialog, IDOK);
    });
    if (c.area)
      device_.RunAreaDialog(0, Flags(c.flags));
    else
      device_.RunDialog(nullptr, "AREADIALOG", c.flags);
    EXPECT_EQ(flag1, c.flag1) << c.area << c.flags;
    EXPECT_EQ(flag10, c.flag10) << c.area << c.flags;
    EXPECT_EQ(editable, c.editable) << c.area << c.flags;
    EXPECT_FALSE(device_.IsDialogFlag1());
    EXPECT_TRUE(device_.IsDialogEditable());
  }
}

// A result of 0 does not tell refusal from success here, so the refusal shows in what is left:
// "Mine" was not saved, and neither the running mark nor the transaction stays set.
TEST_F(SettingsDialogTest, ASheetIsRefusedAndItsTransactionUndone) {
  device_.sheet = 1;
  device_.pageFlags = kTransaction;
  device_.select.SetAscii("Mine");
  EXPECT_EQ(device_.RunSettingsDialog(0, Flags(0)), 0);  // no 0x04: 0 whatever the end
  EXPECT_FALSE(device_.PresetExists("Mine"));
  EXPECT_FALSE(device_.IsDialogRunning());
  EXPECT_FALSE(device_.IsPresetTransaction());
}

}  // namespace
