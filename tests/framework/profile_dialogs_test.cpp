// The profile dialog functions: a new preset named in the dialog and
// selected after OK, the OK hook that refuses the default preset and asks
// before overwriting, deleting after the user confirms, and importing the
// preset files the user picks.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkfiledlg.h"
#include "preset_device.h"
#include "support/temp_root.h"
#include "win32/file.h"
#include "win32/path.h"
#include "winui/msgbox.h"

namespace {

// An arbitrary non-null handle. The tests compare it with the owner that the device and the
// message boxes record, so what matters is that it is passed on unchanged.
const HWND kWindow = reinterpret_cast<HWND>(0x4321);

// The dialogs answer as the test scripts them; the "PROFILE_NEW" dialog
// leaves the name the user typed.
class DialogDevice : public zeftest::PresetDevice {
 public:
  // The record is made before the typed name is stored, so `proposed` holds the name the driver
  // put into the field and not the user's answer. With "Office" proposed and "Typed" typed, the
  // record says "Office" and newName ends as "Typed". The OK hook is not run from here, so
  // OnProfileNewExit needs tests of its own.
  long RunDialog(HWND owner, const char* dialog, uint32_t flags) override {
    dialogs.push_back({owner, dialog, flags, newName.GetAscii()});
    if (typed) newName.SetAscii(typed->c_str());
    return dialogAnswer;
  }
  std::optional<std::string> RunOpenFileDialog(const SDKOpenFileRequestC& request) override {
    fileRequests.push_back(request);
    return fileAnswer;
  }

  // One opening of a dialog. The names are copied into strings, so a record stays valid after the
  // caller's text or newName changes.
  struct Dialog {
    HWND owner;
    std::string name;
    uint32_t flags;
    std::string proposed;
  };
  std::vector<Dialog> dialogs;
  // Unset means the user leaves the proposed name alone; an empty string would be written over it.
  std::optional<std::string> typed;
  // Handed back to the driver as the dialog's result: 0 stands for OK, SDK_ERR_CANCELLED for a
  // cancelled dialog.
  long dialogAnswer = 0;
  std::vector<SDKOpenFileRequestC> fileRequests;
  // Unset stands for a cancelled file dialog. Several picked files come in one string with NUL
  // characters inside, so the length has to travel with the text.
  std::optional<std::string> fileAnswer;
};

// The message box script and record belong to free functions, not to this fixture, so they outlive
// a test. SetUp empties the record and TearDown withdraws unused answers; otherwise one test's
// boxes or answers would show up in the next.
class ProfileDialogsTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    zeftest::StartDriver(driver_);
    // Called for its side effect: taking the recorded calls leaves the record empty, so the counts
    // below start from zero.
    zefwin::TakeMessageBoxCalls();
  }
  void TearDown() override { zefwin::ScriptMessageBoxAnswers({}); }

  void Save(const char* name, long level) {
    zeftest::SavePresetAs(driver_, name, level);
  }
  // The directory has to exist already, since an ofstream does not create one. The temporary
  // stream is closed at the end of the statement, so the contents are written out before the
  // caller goes on.
  void WriteHostFile(const std::string& windowsPath, const std::string& contents) {
    std::ofstream(zefwin::MapPath(windowsPath.c_str()), std::ios::binary) << contents;
  }

  DialogDevice driver_;
};

TEST_F(ProfileDialogsTest, ANewPresetIsSelectedAfterOk) {
  Save("Office", 1);
  // The proposed name follows the selection, except that "[Default]" proposes an empty name. In
  // the last case the dialog is cancelled: the selection stays "Office", yet OnProfileNew still
  // answers 0.
  struct Case {
    const char* selected;
    long answer;
    const char* proposed;
    const char* selectedAfter;
  } cases[] = {
      {"Office", 0, "Office", "Typed"},
      {"[Default]", 0, "", "Typed"},
      {"Office", SDK_ERR_CANCELLED, "Office", "Office"},
  };
  for (const Case& c : cases) {
    driver_.select.SetAscii(c.selected);
    driver_.dialogs.clear();
    // Also set for the cancelled case, so newName becomes "Typed" there too. That shows the
    // selection depends on the dialog's answer and not on what the name field holds.
    driver_.typed = "Typed";
    driver_.dialogAnswer = c.answer;
    EXPECT_EQ(driver_.OnProfileNew(kWindow), 0) << c.selected;
    // An ASSERT, because the next lines index the first record.
    ASSERT_EQ(driver_.dialogs.size(), 1u);
    EXPECT_EQ(driver_.dialogs[0].owner, kWindow);
    EXPECT_EQ(driver_.dialogs[0].name, "PROFILE_NEW");
    EXPECT_EQ(driver_.dialogs[0].flags, 4u);
    EXPECT_EQ(driver_.dialogs[0].proposed, c.proposed) << c.selected;
    EXPECT_STREQ(driver_.select.GetAscii(), c.selectedAfter) << c.selected;
  }
}

TEST_F(ProfileDialogsTest, TheOkHookGuardsTheDefaultAndExistingPresets) {
  Save("Existing", 1);
  // The order of the cases matters, as they share one stored "Existing". Its level is 1 until the
  // third case overwrites it with 9, and the last case still finds 9, since saving "Fresh" leaves
  // it alone. The box for the default preset needs no scripted answer, as it asks nothing.
  struct Case {
    const char* what;
    const char* name;
    std::vector<int> answers;
    long result;
    std::vector<std::string> boxes;
    long savedLevel;  // Existing's level afterwards
  } cases[] = {
      {"the default preset", "[Default]", {}, SDK_ERR_CANCELLED, {"The [Default] preset cannot be overwritten."}, 1},
      {"an existing preset, not overwritten", "Existing", {IDNO}, SDK_ERR_CANCELLED,
       {"Do you want to overwrite this preset with the current settings?"}, 1},
      {"an existing preset, overwritten", "Existing", {IDYES}, 0,
       {"Do you want to overwrite this preset with the current settings?"}, 9},
      {"a new preset", "Fresh", {}, 0, {}, 9},
  };
  for (const Case& c : cases) {
    driver_.newName.SetAscii(c.name);
    // Set again on each pass, because loading "Existing" at the end of the pass before put its
    // stored level back. Without this the overwriting case would save 1 once more and could not be
    // told from a refusal.
    driver_.level.SetLong(0, 9);
    zefwin::ScriptMessageBoxAnswers(c.answers);
    EXPECT_EQ(driver_.OnProfileNewExit(kWindow), c.result) << c.what;
    std::vector<std::string> boxes;
    // Taking the calls also clears them, so each case sees its own boxes and no earlier ones.
    for (const zefwin::MessageBoxCall& call : zefwin::TakeMessageBoxCalls()) {
      boxes.push_back(call.text);
      EXPECT_EQ(call.caption, "OVRA Driver Presets") << c.what;
      EXPECT_EQ(call.owner, kWindow) << c.what;
    }
    EXPECT_EQ(boxes, c.boxes) << c.what;
    // Reads the level back through the stored preset; the 9 still in the setting would say nothing
    // about the file.
    driver_.select.SetAscii("Existing");
    driver_.LoadPreset();
    EXPECT_EQ(driver_.level.GetLong(0), c.savedLevel) << c.what;
  }
  EXPECT_TRUE(driver_.PresetExists("Fresh"));
}

TEST_F(ProfileDialogsTest, AFailedSaveIsShownAndKeepsTheDialogOpen) {
  // With ".." as the scanner's id the save has no path to go to, which gives a failure without
  // touching the disk's permissions.
  driver_.scannerId.SetAscii("..");
  driver_.newName.SetAscii("Nowhere");
  // The same answer as for a refused name: the save's own code does not come back from the hook
  // and is found only in the box's text.
  EXPECT_EQ(driver_.OnProfileNewExit(kWindow), SDK_ERR_CANCELLED);
  const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Scanner Error");
  // The box is checked by its ending, the code in parentheses, so the wording before it may
  // change.
  const std::string code = "(" + std::to_string(SDK_ERR_PRESET_NO_PATH) + ")";
  EXPECT_TRUE(boxes[0].text.ends_with(code)) << boxes[0].text;
  EXPECT_FALSE(driver_.PresetExists("Nowhere"));
}

TEST_F(ProfileDialogsTest, DeletingAsksFirst) {
  Save("Doomed", 1);
  driver_.select.SetAscii("Doomed");
  zefwin::ScriptMessageBoxAnswers({IDNO});
  // A declined delete answers 0 just like a confirmed one; whether the file still exists is what
  // tells them apart.
  EXPECT_EQ(driver_.OnProfileDelete(kWindow), 0);
  EXPECT_TRUE(driver_.PresetExists("Doomed"));
  zefwin::ScriptMessageBoxAnswers({IDYES});
  EXPECT_EQ(driver_.OnProfileDelete(kWindow), 0);
  EXPECT_FALSE(driver_.PresetExists("Doomed"));
  // After its file is deleted the selection falls back to the default preset and does not keep
  // naming "Doomed".
  EXPECT_STREQ(driver_.select.GetAscii(), "[Default]");
  // Nothing was taken in between, so the record holds the questions of both calls, the declined
  // and the confirmed one.
  const std::vector<zefwin::MessageBoxCall> calls = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "Do you want to delete this preset?");
}

TEST_F(ProfileDialogsTest, ImportingCopiesEveryPickedFile) {
  // Makes the name "Taken" exist before the import, so that Taken.ODP collides with it.
  Save("Taken", 1);
  CreateDirectoryA("C:\\incoming", nullptr);
  for (const char* name : {"One", "Two", "Taken"}) WriteHostFile(std::string("C:\\incoming\\") + name + ".ODP", "x");
  // Several files come as the directory, then the bare names, each ended by a NUL, with one more
  // NUL at the end. The length 31 is 11 characters of directory, 7 and 9 of names, their three
  // NULs, and the literal's own terminator as the closing one. Without the length the string would
  // stop after the directory.
  struct Case {
    const char* what;
    std::optional<std::string> choice;
    long code;  // raised
    std::vector<const char*> imported;
  } cases[] = {
      {"cancelled", std::nullopt, 0, {}},
      {"one file", std::string("C:\\incoming\\One.ODP"), 0, {"One"}},
      {"several, one taken", std::string("C:\\incoming\0Two.ODP\0Taken.ODP\0", 31), SDK_ERR_PRESET_IMPORT, {"Two"}},
  };
  for (const Case& c : cases) {
    driver_.fileAnswer = c.choice;
    // The inner check counts only when ImportPresets returns. For the taken name it raises
    // instead, and the outer check sees the code; "Two" must be there all the same, so one
    // collision does not undo the other import.
    EXPECT_EQ(zeftest::RaisedCode([&] { EXPECT_EQ(driver_.ImportPresets(kWindow), 0); }), c.code) << c.what;
    for (const char* name : c.imported) EXPECT_TRUE(driver_.PresetExists(name)) << c.what << " " << name;
  }
  ASSERT_FALSE(driver_.fileRequests.empty());
  // This is the request of the cancelled case, recorded before the answer was given.
  const SDKOpenFileRequestC& request = driver_.fileRequests[0];
  EXPECT_EQ(request.owner, kWindow);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].description, "OVRA Driver Presets (*.ODP)");
  EXPECT_EQ(request.filters[0].pattern, "*.ODP");
  EXPECT_EQ(request.flags, 0x81A04u);
  EXPECT_EQ(request.bufferSize, 8192u);
}

// Runs without the fixture, so it makes its own root, declared first to outlive the driver, and
// empties the box record itself at the end.
TEST(ProfileDialogs, TheyNeedTheProfileSettings) {
  zeftest::TempRoot root;
  zeftest::TestDriver bare;
  zeftest::StartDriver(bare);
  EXPECT_EQ(zeftest::RaisedCode([&] { bare.OnProfileNew(kWindow); }), SDK_ERR_NO_SUCH_TAG);
  EXPECT_EQ(zeftest::RaisedCode([&] { bare.OnProfileNewExit(kWindow); }), SDK_ERR_NO_SUCH_TAG);
  // With a yes scripted, even a confirmed delete ends in the missing-setting error.
  zefwin::ScriptMessageBoxAnswers({IDYES});
  EXPECT_EQ(zeftest::RaisedCode([&] { bare.OnProfileDelete(kWindow); }), SDK_ERR_NO_SUCH_TAG);
  zefwin::TakeMessageBoxCalls();
}

}  // namespace
