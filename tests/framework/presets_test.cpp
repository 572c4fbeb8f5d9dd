// Presets: the settings saved as named files with a description, loaded,
// compared, listed, deleted and imported, the names made safe file names,
// and the preset folder's backup that a cancelled dialog puts back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device_host.h"
#include "preset_device.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkpreset.h"
#include "test_driver.h"
#include "test_tags.h"
#include "win32/file.h"
#include "win32/path.h"
#include "win32/profile.h"

namespace {

using zeftest::PresetDevice;

// Reads in binary, so that CR LF pairs compare byte for byte. A file that cannot be opened gives
// an empty string, not a failure, so a missing file and an empty one look alike to the caller.
std::string ReadHostFile(const std::string& windowsPath) {
  std::ifstream in(zefwin::MapPath(windowsPath.c_str()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole file, and the temporary stream closes it before the next statement reads it.
// The folder must exist already, because opening a stream does not create one and a failed write
// goes unreported.
void WriteHostFile(const std::string& windowsPath, const std::string& contents) {
  std::ofstream(zefwin::MapPath(windowsPath.c_str()), std::ios::binary) << contents;
}

class PresetsTest : public zeftest::RootTest {
 protected:
  void SetUp() override { zeftest::StartDriver(driver_); }

  // Saves the settings as it stands as the preset of that name.
  void Save(const char* name, long level) {
    // Goes through all parts of the preset (flags 0) and leaves `level` and `newName` changed on
    // the driver. An ASSERT that fails in the helper ends only the helper, so the calling test is
    // marked failed but runs on.
    zeftest::SavePresetAs(driver_, name, level);
  }
  std::string Folder() { return driver_.GetPresetFolder(); }
  std::string Value(const std::string& file, const char* key) {
    // Larger than the longest description a test expects back (1023 characters), so a cut seen
    // there comes from the save and not from this read. A missing key reads as "(none)", which
    // tells it from an empty value.
    char value[2048] = "";
    GetPrivateProfileStringA(SDK_PRESET_SECTION, key, "(none)", value, sizeof value, file.c_str());
    return value;
  }

  PresetDevice driver_;
};

TEST_F(PresetsTest, APresetKeepsTheSettingsItsDescriptionAndItsDriver) {
  driver_.newDescription.SetAscii("first line\r\nsecond line");
  Save("Office", 300);
  const std::string file = driver_.GetPresetPath("Office");
  EXPECT_EQ(file, Folder() + "\\Office.ODP");
  EXPECT_EQ(Value(file, "Level"), "300");
  // A profile value is a single line, so the save stores CR as \x01 and LF as \x02. The load below
  // turns them back into a line break.
  EXPECT_EQ(Value(file, "Preset Description"), "first line\x01\x02second line");
  EXPECT_EQ(Value(file, "Preset Driver"), driver_.GetModuleName());
  EXPECT_EQ(driver_.dialogUpdate.GetLong(0), 1);

  // Level and description are moved away from the saved values first, so that only a real load can
  // bring back 300 and the two lines. LoadPreset takes the preset's name from the selection, not
  // from `newName`.
  driver_.level.SetLong(0, 75);
  driver_.newDescription.SetAscii("");
  driver_.select.SetAscii("Office");
  ASSERT_EQ(driver_.LoadPreset(), 0);
  EXPECT_EQ(driver_.level.GetLong(0), 300);
  EXPECT_STREQ(driver_.newDescription.GetAscii(), "first line\r\nsecond line");
}

TEST_F(PresetsTest, ASaveWritesOnlyThePartsItIsAskedFor) {
  driver_.newDescription.SetAscii("kept");
  Save("Parts", 10);
  const std::string file = driver_.GetPresetPath("Parts");
  driver_.level.SetLong(0, 20);
  driver_.newDescription.SetAscii("changed");
  // Changes the description inside the existing section and leaves the rest alone: Level stays 10
  // in the file although the setting is already 20.
  ASSERT_EQ(driver_.SavePreset(SDK_PRESET_DESCRIPTION), 0);
  EXPECT_EQ(Value(file, "Level"), "10");
  EXPECT_EQ(Value(file, "Preset Description"), "changed");
  // Saving the values rewrites the section, dropping the other parts.
  ASSERT_EQ(driver_.SavePreset(SDK_PRESET_VALUES), 0);
  EXPECT_EQ(Value(file, "Level"), "20");
  EXPECT_EQ(Value(file, "Preset Description"), "(none)");
  EXPECT_EQ(Value(file, "Preset Driver"), "(none)");
}

TEST_F(PresetsTest, ADescriptionKeepsItsFirst1023Characters) {
  driver_.newDescription.SetAscii(std::string(2000, 'd').c_str());
  Save("Long", 1);
  // The save cuts the 2000 characters without raising an error.
  EXPECT_EQ(Value(driver_.GetPresetPath("Long"), "Preset Description"), std::string(1023, 'd'));
}

// Characters that mean something in a path, and other punctuation, each become one "_", so the
// length is kept: the 22 listed give 22 underscores. ".." turns into "__" and cannot lead to the
// parent folder. Spaces and square brackets stay, which the "[2]" of unique names depends on.
TEST_F(PresetsTest, PresetNamesBecomeOneSafeFileName) {
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"a/b:c", "a_b_c"},
      {"~`!@#$%^&*\\|\"':;?/.,<>", std::string(22, '_')},
      {"..", "__"},
      {"with space [2]", "with space [2]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(driver_.GetPresetPath(c.name), Folder() + "\\" + c.file + ".ODP") << c.name;
    // Saving and looking up both start from the raw name, so they must map it to the same file.
    Save(c.name, 5);
    EXPECT_TRUE(driver_.PresetExists(c.name)) << c.name;
  }
  // Folder, "\" and name hold at most 255 characters, the extension follows.
  const std::string path = driver_.GetPresetPath(std::string(400, 'n').c_str());
  // 255 characters for folder, "\" and cut name, plus 4 for ".ODP", make 259. With the closing
  // null that is 260, the MAX_PATH of Windows.
  EXPECT_EQ(path.size(), 259u);
  EXPECT_EQ(path.substr(0, Folder().size() + 1), Folder() + "\\");
}

TEST_F(PresetsTest, NamesThatGiveNoPresetFileAreRefused) {
  driver_.newName.SetAscii("");
  // Both refusals in this test are raised, not returned, so the code is caught by RaisedCode. The
  // name is set to a good one afterwards, which leaves the folder as the only reason for the next
  // refusals.
  EXPECT_EQ(zeftest::RaisedCode([&] { driver_.SavePreset(0); }), SDK_ERR_PRESET_NO_NAME);
  driver_.newName.SetAscii("Safe");
  // The scanner's name becomes a folder: it must be one.
  for (const char* scanner : {"..", "a\\b", "c:d", "e/f"}) {
    driver_.scannerId.SetAscii(scanner);
    EXPECT_EQ(driver_.GetPresetFolder(), "") << scanner;
    EXPECT_EQ(zeftest::RaisedCode([&] { driver_.SavePreset(0); }), SDK_ERR_PRESET_NO_PATH) << scanner;
  }
  driver_.scannerId.SetAscii("");
  // An empty scanner name is no error: the folder is then named after the model number, which is
  // -1 for this driver.
  EXPECT_EQ(Folder().substr(Folder().rfind('\\') + 1), "Model -1");
}

// An existing index is dropped before the search, so "Scan[7]" is tried as "Scan" and gets the
// first gap, 3, not 8. The bare name counts as the first, which is why "Solo" goes on with [2]. A
// name that is still free, such as "New" or "Scan[x]", comes back unchanged.
TEST_F(PresetsTest, AUniqueNameTakesTheFirstFreeIndex) {
  for (const char* name : {"Scan", "Scan[2]", "Scan[7]", "Solo"}) Save(name, 1);
  struct Case {
    const char* name;
    const char* unique;
  } cases[] = {
      {"Scan", "Scan[3]"}, {"Scan[7]", "Scan[3]"}, {"Solo", "Solo[2]"}, {"New", "New"}, {"Scan[x]", "Scan[x]"},
  };
  for (const Case& c : cases) EXPECT_EQ(driver_.MakeUniquePresetName(c.name), c.unique) << c.name;
  // Takes every index from 2 to 1000. Empty files are enough, because a name counts as taken when
  // its file exists. With no index left at the end, the number moves to the front: "[2]Full".
  for (int n = 2; n <= 1000; ++n) WriteHostFile(Folder() + "\\Full[" + std::to_string(n) + "].ODP", "");
  Save("Full", 1);
  EXPECT_EQ(driver_.MakeUniquePresetName("Full"), "[2]Full");
}

// The comparison runs one way: the keys of the first file are looked up in the second, so an extra
// key counts in the first and is ignored in the second. The order of keys and the letter case of
// values do not matter. The description, the selection and the driver name are left out, even
// where one file lacks them.
TEST_F(PresetsTest, PresetsDifferOnlyInKeysThatCount) {
  const std::string a = Folder() + "\\a.ini";
  const std::string b = Folder() + "\\b.ini";
  // Only a save creates the preset folder, and WriteHostFile needs it to be there.
  Save("Make the folder", 1);
  struct Case {
    const char* what;
    std::string a;
    std::string b;
    bool differ;
  } cases[] = {
      {"the same values", "Level=1\r\nMode=x\r\n", "Mode=x\r\nLevel=1\r\n", false},
      {"letter case aside", "Mode=Gray\r\n", "Mode=GRAY\r\n", false},
      {"a value differs", "Level=1\r\n", "Level=2\r\n", true},
      {"only the description and selection differ",
       "Level=1\r\nPreset Description=a\r\nProfileNameSelect=x\r\nPreset Driver=D1\r\n",
       "Level=1\r\nPreset Description=b\r\nprofilenameselect=y\r\n", false},
      {"the first has a key the second lacks", "Level=1\r\nExtra=1\r\n", "Level=1\r\n", true},
      {"only the second has a key", "Level=1\r\n", "Level=1\r\nExtra=1\r\n", false},
  };
  for (const Case& c : cases) {
    WriteHostFile(a, "[Preset]\r\n" + c.a);
    WriteHostFile(b, "[Preset]\r\n" + c.b);
    EXPECT_EQ(driver_.PresetsDiffer(a.c_str(), b.c_str()), c.differ) << c.what;
  }
}

TEST_F(PresetsTest, TheListStartsWithTheDefaultAndHoldsAtMostTheMaximum) {
  for (const char* name : {"[Default]", "Alpha", "Beta", "Gamma"}) Save(name, 1);
  // Has another extension than .ODP, so the list must pass over it.
  WriteHostFile(Folder() + "\\notes.txt", "");
  std::vector<std::string> names;
  for (const SDKAsciiChoiceItemC& item : driver_.ListPresets(255)) names.push_back(item.Text());
  EXPECT_EQ(names, (std::vector<std::string>{"[Default]", "Alpha", "Beta", "Gamma"}));
  // The default takes one of the places: of the four presets saved above, a maximum of 3 leaves
  // one out.
  EXPECT_EQ(driver_.ListPresets(3).size(), 3u);
  EXPECT_EQ(driver_.ListPresets(1).size(), 1u);
}

TEST_F(PresetsTest, DeletingAPresetByNameKeepsAnotherSelection) {
  Save("Keep", 1);
  Save("Drop", 2);
  driver_.select.SetAscii("Keep");
  // The saves above have set the flag to 1, so it is cleared to show that the deletion sets it
  // again.
  driver_.dialogUpdate.SetLong(0, 0);
  EXPECT_EQ(driver_.DeletePresetByName("Drop"), 0);
  EXPECT_FALSE(driver_.PresetExists("Drop"));
  EXPECT_TRUE(driver_.PresetExists("Keep"));
  EXPECT_STREQ(driver_.select.GetAscii(), "Keep");
  EXPECT_EQ(driver_.dialogUpdate.GetLong(0), 1);
  // Deleting the selected one selects the default preset.
  driver_.select.SetAscii("Keep");
  EXPECT_EQ(driver_.DeleteSelectedPreset(), 0);
  EXPECT_STREQ(driver_.select.GetAscii(), "[Default]");
}

TEST_F(PresetsTest, AnImportNeverReplacesAPreset) {
  Save("Existing", 7);
  // Keeps the preset's bytes, so the end of the test can show that the refused import left them as
  // they were.
  const std::string existing = ReadHostFile(driver_.GetPresetPath("Existing"));
  CreateDirectoryA("C:\\incoming", nullptr);
  WriteHostFile("C:\\incoming\\Existing.ODP", "[Preset]\r\nLevel=1\r\n");
  WriteHostFile("C:\\incoming\\Fresh.ODP", "[Preset]\r\nLevel=2\r\n");
  struct Case {
    const char* source;
    long result;
  } cases[] = {
      {"C:\\incoming\\Fresh.ODP", 0},
      {"C:\\incoming\\Existing.ODP", SDK_ERR_PRESET_IMPORT},
      {"C:\\incoming\\Missing.ODP", SDK_ERR_PRESET_IMPORT},
      {"Fresh.ODP", SDK_ERR_PRESET_IMPORT},
      {"C:\\incoming\\..", SDK_ERR_PRESET_IMPORT},
      {"C:\\incoming\\", SDK_ERR_PRESET_IMPORT},
  };
  // The import answers with a code instead of raising one. Refused here are a taken name, a
  // missing file, a source without its folder, and sources that end in ".." or "\" and so name no
  // file.
  for (const Case& c : cases) EXPECT_EQ(driver_.ImportPresetFile(c.source), c.result) << c.source;
  EXPECT_EQ(ReadHostFile(driver_.GetPresetPath("Fresh")), "[Preset]\r\nLevel=2\r\n");
  EXPECT_EQ(ReadHostFile(driver_.GetPresetPath("Existing")), existing);
}

TEST_F(PresetsTest, TheDefaultPresetHoldsTheDefaults) {
  driver_.level.SetLong(0, 99);
  // With true the default preset is written from the settings' defaults (50 for Level) while the
  // current 99 stays in force. The call with false below also brings the driver back to 50.
  driver_.ResetToDefaultPreset(true);
  EXPECT_EQ(Value(driver_.GetPresetPath("[Default]"), "Level"), "50");
  EXPECT_EQ(Value(driver_.GetPresetPath("[Default]"), "Preset Description"), "Default settings.");
  EXPECT_EQ(driver_.level.GetLong(0), 99);
  driver_.ResetToDefaultPreset(false);
  EXPECT_EQ(driver_.level.GetLong(0), 50);
}

TEST_F(PresetsTest, ACancelledTransactionPutsThePresetFolderBack) {
  Save("Before", 1);
  Save("Doomed", 2);
  const std::string before = ReadHostFile(driver_.GetPresetPath("Before"));
  // The three steps that follow replace, add and delete a preset, so the restore has to undo each
  // kind of change: "Before" gets its old bytes back, "During" goes and "Doomed" returns.
  driver_.BackupPresets();
  Save("Before", 3);
  Save("During", 4);
  DeleteFileA(driver_.GetPresetPath("Doomed").c_str());
  driver_.RestorePresetsBackup();
  std::vector<std::string> names;
  for (const SDKAsciiChoiceItemC& item : driver_.ListPresets(255)) names.push_back(item.Text());
  EXPECT_EQ(names, (std::vector<std::string>{"[Default]", "Before", "Doomed"}));
  EXPECT_EQ(ReadHostFile(driver_.GetPresetPath("Before")), before);
  // The backup is gone: a second restore changes nothing.
  Save("After", 5);
  driver_.RestorePresetsBackup();
  EXPECT_TRUE(driver_.PresetExists("After"));
}

TEST_F(PresetsTest, FolderFilesAreDeletedOnlyForAPlainFolderPath) {
  CreateDirectoryA("C:\\scratch", nullptr);
  CreateDirectoryA("C:\\scratch\\folder", nullptr);
  WriteHostFile("C:\\scratch\\folder\\one.txt", "1");
  // Refused are an empty path, one without a drive, one that ends in "\", and "C:\scr", which is
  // only the beginning of the real folder's path. The file is checked after each, as a deletion
  // here could not be undone.
  for (const char* refused : {"", "\\scratch\\folder", "C:\\scratch\\folder\\", "C:\\scr"}) {
    DeleteFolderFiles(refused);
    EXPECT_NE(GetFileAttributesA("C:\\scratch\\folder\\one.txt"), INVALID_FILE_ATTRIBUTES) << refused;
  }
  DeleteFolderFiles("C:\\scratch\\folder");
  EXPECT_EQ(GetFileAttributesA("C:\\scratch\\folder\\one.txt"), INVALID_FILE_ATTRIBUTES);
}

// The host's preset messages through ZefMain.
class PresetMessagesTest : public zeftest::DeviceHostTest<PresetDevice> {};

TEST_F(PresetMessagesTest, TheHostSavesDeletesAndImportsPresets) {
  device().newName.SetAscii("Hosted");
  // p2 carries the parts to save, here the values alone, so the file holds Level at its default of
  // 50 but no driver name.
  EXPECT_EQ(host_.Send(SDK_MSG_SAVE_PRESET, 0, Value(SDK_PRESET_VALUES)), 0);
  const std::string file = device().GetPresetPath("Hosted");
  EXPECT_NE(ReadHostFile(file).find("Level=50"), std::string::npos);
  EXPECT_EQ(ReadHostFile(file).find("Preset Driver"), std::string::npos);
  // The file is the preset itself, so its name is already taken. This refusal is returned and
  // reaches the host as the bare code, unlike the missing name below, which is raised and arrives
  // as a Status value.
  EXPECT_EQ(host_.Send(SDK_MSG_IMPORT_PRESET, 0, const_cast<char*>(file.c_str())), SDK_ERR_PRESET_IMPORT);
  EXPECT_EQ(host_.Send(SDK_MSG_DELETE_PRESET, 0, const_cast<char*>("Hosted")), 0);
  EXPECT_FALSE(device().PresetExists("Hosted"));
  device().newName.SetAscii("");
  EXPECT_EQ(host_.Send(SDK_MSG_SAVE_PRESET, 0, Value(0)), Status(SDK_ERR_PRESET_NO_NAME));
  EXPECT_TRUE(next_.Received().empty());
}

// A driver without the profile settings has no presets to save or delete.
class BareDevice : public zeftest::TestDriver {};
class BarePresetMessagesTest : public zeftest::DeviceHostTest<BareDevice> {};

// The missing setting is raised as an error status for both messages, so a host can tell such a
// driver from one where only the name is empty.
TEST_F(BarePresetMessagesTest, PresetsNeedTheProfileSettings) {
  EXPECT_EQ(host_.Send(SDK_MSG_SAVE_PRESET, 0, Value(0)), Status(SDK_ERR_NO_SUCH_TAG));
  EXPECT_EQ(host_.Send(SDK_MSG_DELETE_PRESET, 0, const_cast<char*>("x")), Status(SDK_ERR_NO_SUCH_TAG));
}

}  // namespace
