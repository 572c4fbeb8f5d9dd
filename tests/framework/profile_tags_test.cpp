// The profile settings: selecting a preset loads it (the default one resets
// the settings), the selection reads as a proposed new name once the
// settings changed and as deleted once its file is gone, the preset list
// behind it, and the marks and the enabler around it.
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

namespace {

class ProfileDevice : public zeftest::TestDriver {
 public:
  zeftest::TextTag scannerId{*this, {SDK_TAG_SCANNER_ID, "ScannerID", {}}, "Scanner B"};
  // The 50 is the level that selecting "[Default]" brings back below.
  zeftest::LongTag level{*this, {1600, "Level", {}}, {}, {50}};
  SDKTagProfileNewNameC newName{*this};
  SDKTagProfileNewDescriptionC newDescription{*this};
  SDKTagProfileNameSelectC select{*this};
  SDKTagProfileDialogUpdateC dialogUpdate{*this};
  SDKTagProfileNameSelectUpdateC selectUpdate{*this};
  SDKTagProfileUnprotectedEnablerC enabler{*this};
};

class ProfileTagsTest : public zeftest::RootTest {
 protected:
  void SetUp() override { zeftest::StartDriver(driver_); }

  void Save(const char* name, long level) {
    zeftest::SavePresetAs(driver_, name, level);
  }
  // Outside the scope GetAsciiValue may give a proposed name such as "Office[3]" or a name with
  // the deleted mark; inside it the tests get the preset last selected. The text is copied into
  // the returned string before the scope ends.
  std::string Stored() {
    const SDKAllValuesScopeC allValues(driver_);
    return driver_.select.GetAsciiValue();
  }
  // Asks for a fresh choice on each call, so a list marked as out of date is rebuilt here. The
  // texts are copied, as the choice is destroyed on return.
  std::vector<std::string> Choices() {
    std::vector<std::string> texts;
    const std::unique_ptr<SDKChoiceBaseC> choice = driver_.select.FreshChoice();
    for (long i = 0; i < choice->GetCount(); ++i) texts.push_back(choice->GetText(i));
    return texts;
  }

  ProfileDevice driver_;
};

TEST_F(ProfileTagsTest, SelectingAPresetLoadsIt) {
  // Set before saving, so the description goes into the preset with the level.
  driver_.newDescription.SetAscii("two\r\nlines");
  Save("Office", 300);
  driver_.level.SetLong(0, 10);
  // Both values are moved away from what was saved; afterwards 300 and the two lines can come only
  // from the loaded preset.
  driver_.newDescription.SetAscii("");
  driver_.select.SetAscii("Office");
  EXPECT_EQ(Stored(), "Office");
  EXPECT_EQ(driver_.level.GetLong(0), 300);
  EXPECT_STREQ(driver_.newDescription.GetAscii(), "two\r\nlines");
  EXPECT_STREQ(driver_.select.GetAscii(), "Office");
  // A name that names no preset changes nothing.
  driver_.select.SetAscii("Nowhere");
  EXPECT_EQ(Stored(), "Office");
}

TEST_F(ProfileTagsTest, SelectingTheDefaultResetsEverySetting) {
  Save("Office", 300);
  driver_.select.SetAscii("Office");
  // 99 is neither the saved 300 nor the default 50, so the 50 read below proves a reset and not a
  // reload of "Office".
  driver_.level.SetLong(0, 99);
  driver_.select.SetAscii("[Default]");
  EXPECT_EQ(driver_.level.GetLong(0), 50);
  // Holds although this test saves no preset under that name.
  EXPECT_TRUE(driver_.PresetExists("[Default]"));
  EXPECT_EQ(Stored(), "[Default]");
}

TEST_F(ProfileTagsTest, ChangedSettingsReadAsAProposedName) {
  Save("Office", 300);
  // Takes the name that would come next, so the proposal has to count on: "Office[2]" exists,
  // hence "Office[3]".
  Save("Office[2]", 300);
  driver_.select.SetAscii("Office");
  driver_.select.CheckModified();
  EXPECT_FALSE(driver_.select.IsModified());
  driver_.level.SetLong(0, 10);
  // The changed level is noticed by this explicit comparison; the mark is read only after it.
  driver_.select.CheckModified();
  EXPECT_TRUE(driver_.select.IsModified());
  EXPECT_STREQ(driver_.select.GetAsciiValue(), "Office[3]");
  // Choosing a preset again clears the mark.
  driver_.select.SetAscii("Office");
  EXPECT_FALSE(driver_.select.IsModified());
  EXPECT_STREQ(driver_.select.GetAsciiValue(), "Office");
}

TEST_F(ProfileTagsTest, ASelectionWhoseFileIsGoneReadsAsDeletedAndStaysListed) {
  Save("Alpha", 1);
  Save("Office", 300);
  driver_.select.SetAscii("Office");
  // Removes the file directly and not through the driver, so the selection still names "Office"
  // and has to find out by itself that the preset is gone.
  DeleteFileA(driver_.GetPresetPath("Office").c_str());
  driver_.dialogUpdate.SetLong(0, 1);
  EXPECT_STREQ(driver_.select.GetAsciiValue(), "Office [Deleted]");
  // The files alone would give two entries, the default and "Alpha". The selection is kept as a
  // third, so the control still has an item that matches what it shows.
  EXPECT_EQ(Choices(), (std::vector<std::string>{"[Default]", "Alpha", "Office [Deleted]"}));
  EXPECT_STREQ(driver_.select.GetAscii(), "Office [Deleted]");
}

TEST_F(ProfileTagsTest, TheListIsRebuiltOnlyWhenMarked) {
  Save("Alpha", 1);
  driver_.select.SetAscii("Alpha");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"[Default]", "Alpha"}));
  Save("Beta", 2);
  // Saving "Beta" has set the mark to 1. It is read before the list is asked for, because that
  // rebuild puts it back to 0.
  EXPECT_EQ(driver_.selectUpdate.GetLong(0), 1);
  EXPECT_EQ(Choices(), (std::vector<std::string>{"[Default]", "Alpha", "Beta"}));
  EXPECT_EQ(driver_.selectUpdate.GetLong(0), 0);
}

// Three conditions in turn: the default preset disables, an existing preset enables, and a preset
// whose file is gone disables again.
TEST_F(ProfileTagsTest, TheEnablerNeedsARealExistingPreset) {
  Save("Alpha", 1);
  driver_.select.SetAscii("[Default]");
  EXPECT_FALSE(driver_.enabler.IsEnabled());
  driver_.select.SetAscii("Alpha");
  EXPECT_TRUE(driver_.enabler.IsEnabled());
  DeleteFileA(driver_.GetPresetPath("Alpha").c_str());
  EXPECT_FALSE(driver_.enabler.IsEnabled());
  // The file is still missing, so the enabler's change to true comes from the scope alone, which
  // lasts until the end of the test.
  const SDKAllValuesScopeC allValues(driver_);
  EXPECT_TRUE(driver_.enabler.IsEnabled());
}

TEST_F(ProfileTagsTest, TheNewNameIsNeverSavedAndTheDescriptionKeepsItsLines) {
  EXPECT_FALSE(driver_.newName.IsPersistent());
  EXPECT_TRUE(driver_.newDescription.IsPersistent());
  // The CR and LF inside the value must survive the settings file. The value is blanked after
  // saving, so the final text can come only from the restore.
  driver_.newDescription.SetAscii("one\r\ntwo");
  ASSERT_EQ(driver_.SaveTagsToFile("Kept", nullptr), 0);
  driver_.newDescription.SetAscii("");
  ASSERT_EQ(driver_.RestoreTagsFromFile("Kept", nullptr), 0);
  EXPECT_STREQ(driver_.newDescription.GetAscii(), "one\r\ntwo");
}

}  // namespace
