// How the preset controls show the profile settings: preset names as they
// are, the default preset's name and the deleted mark in the user's
// language; the read-only name of the selection; and the profile buttons
// and hooks as the user interface finds them by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdkdevlist.h"
#include "framework/sdkpreset.h"
#include "framework/sdkprofile.h"
#include "preset_device.h"
#include "support/temp_root.h"
#include "test_driver.h"
#include "test_tags.h"
#include "win32/file.h"
#include "winui/msgbox.h"

namespace {

const HWND kWindow = reinterpret_cast<HWND>(0x2468);

// No enabler here, but the read-only name, which is built from the selection. The class lives in
// this file's unnamed namespace, so it does not clash with one of the same name elsewhere.
class ProfileDevice : public zeftest::TestDriver {
 public:
  zeftest::TextTag scannerId{*this, {SDK_TAG_SCANNER_ID, "ScannerID", {}}, "Scanner C"};
  zeftest::LongTag level{*this, {1600, "Level", {}}, {}, {50}};
  SDKTagProfileNewNameC newName{*this};
  SDKTagProfileNewDescriptionC newDescription{*this};
  SDKTagProfileNameSelectC select{*this};
  SDKTagProfileReadOnlyNameC readOnlyName{*this};
  SDKTagProfileDialogUpdateC dialogUpdate{*this};
  SDKTagProfileNameSelectUpdateC selectUpdate{*this};
};

class ProfileTextsTest : public zeftest::RootTest {
 protected:
  // Each test that uses device_ calls this first, as the fixture starts nothing by itself. A
  // translation is one line, the original text and the shown one with a tab between:
  // "[Default]\t[Standard]" makes the default preset read "[Standard]". An empty string leaves the
  // names as they are.
  void Start(const std::string& translations) {
    // The driver loads its translations when it is opened.
    root_.WriteFile("Windows/" + device_.GetModuleName() + ".loc", translations);
    zeftest::StartDriver(device_);
  }
  void Save(const char* name, long level) { zeftest::SavePresetAs(device_, name, level); }
  // Collects the texts as the control shows them, through GetChoiceText, and not the choice's own.
  // Only the count is kept from the fresh choice, which is destroyed at the end of its statement.
  std::vector<std::string> ChoiceTexts(SDKTagBaseC& tag) {
    std::vector<std::string> texts;
    const long count = tag.FreshChoice()->GetCount();
    for (long k = 0; k < count; ++k) texts.emplace_back(tag.GetChoiceText(k, 0));
    return texts;
  }

  ProfileDevice device_;
};

TEST_F(ProfileTextsTest, PresetNamesAreShownAsTheyAreAndTheDefaultInTheUsersLanguage) {
  // "Office" is given a translation on purpose: a preset that happens to share its name with a
  // translated text must still be shown as the user named it.
  Start("[Default]\t[Standard]\nOffice\tBuero\n");
  Save("Office", 1);
  // Here the default's name is only part of the preset's name, and just that part is translated,
  // giving "Copy of [Standard]".
  Save("Copy of [Default]", 2);
  device_.select.SetAscii("Office");
  EXPECT_STREQ(device_.select.GetValueText(0, 0), "Office");
  const std::vector<std::string> texts = ChoiceTexts(device_.select);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "[Standard]");
  // Only the default's place at the top is fixed; the other names are searched for, so their order
  // is left open.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Office"), texts.end()) << "not translated as a text";
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Copy of [Standard]"), texts.end()) << "its mark is";
}

TEST_F(ProfileTextsTest, TheReadOnlyNameIsTheSelectionsDisplayName) {
  Start("");
  Save("Office", 1);
  // The case that deletes the file has to come last, since the first one needs "Office" on disk.
  // Its text is plain "Office", where the selection itself would add the deleted mark.
  struct Case {
    const char* what;
    const char* select;
    bool deleteFile;
    const char* shown;
  } cases[] = {
      {"a preset", "Office", false, "Office"},
      {"the default preset", "[Default]", false, "[Default]"},
      {"a preset whose file is gone", "Office", true, "Office"},
  };
  for (const Case& c : cases) {
    device_.select.SetAscii(c.select);
    // Deleted after it was selected; a name without a file could not be selected in the first
    // place.
    if (c.deleteFile) DeleteFileA(device_.GetPresetPath(c.select).c_str());
    const std::unique_ptr<SDKChoiceBaseC> choice = device_.readOnlyName.FreshChoice();
    // The choice has exactly one item, which is also its default, so the control can show the name
    // but offers nothing else to pick.
    ASSERT_EQ(choice->GetCount(), 1) << c.what;
    EXPECT_STREQ(choice->GetText(0), c.shown) << c.what;
    EXPECT_STREQ(choice->GetDefaultText(), c.shown) << c.what;
    EXPECT_STREQ(device_.readOnlyName.GetAscii(), c.shown) << c.what;
    EXPECT_STREQ(device_.readOnlyName.GetValueText(0, 0), c.shown) << c.what;
  }
  EXPECT_FALSE(device_.readOnlyName.IsPersistent());
}

TEST_F(ProfileTextsTest, TheReadOnlyNameOfADriverWithoutASelectionIsEmpty) {
  // Has no selection to read from. The name is then an empty text and not an error, unlike the
  // profile functions, which answer SDK_ERR_NO_SUCH_TAG.
  class Bare : public zeftest::TestDriver {
   public:
    SDKTagProfileReadOnlyNameC readOnlyName{*this};
  } bare;
  zeftest::StartDriver(bare);
  EXPECT_STREQ(bare.readOnlyName.GetAscii(), "");
}

TEST_F(ProfileTextsTest, TheExportsAnswerTheDriversResultOrItsError) {
  Start("");
  zefwin::TakeMessageBoxCalls();
  // A driver without the profile settings, used below to provoke an error in each function.
  class Bare : public zeftest::TestDriver {
  } bare;
  zeftest::StartDriver(bare);
  EXPECT_EQ(PROFILE_NEW_start(&device_, kWindow), 0);
  // The default preset cannot be overwritten: the dialog stays open.
  device_.newName.SetAscii("[Default]");
  EXPECT_EQ(PROFILE_NEW_exit(&device_, kWindow), SDK_ERR_CANCELLED);
  // Counts the refusal's box and clears the record in one step.
  EXPECT_EQ(zefwin::TakeMessageBoxCalls().size(), 1u);
  device_.newName.SetAscii("Fresh");
  EXPECT_EQ(PROFILE_NEW_exit(&device_, kWindow), 0);
  EXPECT_TRUE(device_.PresetExists("Fresh"));
  // The user interface gets the errors as answers.
  for (auto* exported : {SDKProfileNewFunc, SDKProfileDeleteFunc, PROFILE_NEW_exit}) {
    // Scripted anew on each pass, so that a function that asks for confirmation gets a yes and
    // goes on to the missing setting.
    zefwin::ScriptMessageBoxAnswers({IDYES});
    // Called directly, without RaisedCode: the driver's methods raise this code, while the
    // exported functions must turn it into their return value.
    EXPECT_EQ(exported(&bare, kWindow), SDK_ERR_NO_SUCH_TAG);
  }
  // A null driver is answered with a code of its own before any setting is looked for, also by the
  // import and start functions left out of the loop above.
  for (auto* exported : {SDKProfileNewFunc, SDKProfileDeleteFunc, SDKProfileImportFunc, PROFILE_NEW_start,
                         PROFILE_NEW_exit})
    EXPECT_EQ(exported(nullptr, kWindow), SDK_ERR_NOT_SUPPORTED);
  // This fixture has no TearDown for the message boxes, so the test clears the script and the
  // record itself.
  zefwin::ScriptMessageBoxAnswers({});
  zefwin::TakeMessageBoxCalls();
}

}  // namespace
