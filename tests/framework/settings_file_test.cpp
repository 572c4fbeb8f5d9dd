// The settings file: reads fall from the user's copy to the machine's and
// to the Windows folder's, writes go to the user's copy, and the markers
// that tell a missing key are never taken for stored values.
#include "framework/sdkridevar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_root.h"
#include "win32/file.h"
#include "win32/path.h"
#include "win32/profile.h"
#include "win32/shell.h"

namespace {

// Three files can hold a setting, and the tests check which one answers a read and which one takes
// a write. Store and Stored go to one chosen file through the Windows profile calls, past the code
// under test, while String, RidevarGetInt and RidevarGetSection read through it. A test usually
// prepares files with Store, calls a Ridevar function and then compares the result or looks into a
// file with Stored. The files stay between the cases of one test, so cases either use sections of
// their own or overwrite the same keys.
enum Copy { kUser, kMachine, kLegacy };

class SettingsFileTest : public zeftest::RootTest {
 protected:
  static std::string PathOf(Copy copy) {
    switch (copy) {
      case kUser:
        return GetUserRidevarPath();
      case kMachine:
        return GetMachineRidevarPath();
      case kLegacy:
        // A bare file name without a folder, which the profile calls look up in the Windows
        // folder.
        return SDK_RIDEVAR_LEGACY;
    }
    return {};
  }
  static void Store(Copy copy, const char* section, const char* key, const char* value) {
    // A fatal assertion leaves only this helper: the test is marked as failed, but the caller goes
    // on.
    ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, PathOf(copy).c_str()));
  }
  static std::string Stored(Copy copy, const char* section, const char* key) {
    char text[256] = "";
    // The fallback text tells a key that is absent from one that is stored empty.
    GetPrivateProfileStringA(section, key, "(missing)", text, sizeof text, PathOf(copy).c_str());
    return text;
  }
  static std::string String(const char* section, const char* key, long size = 256) {
    std::string out(static_cast<size_t>(size), '#');
    // The count returned leaves out the terminator, so cutting to it gives the bare text. The
    // buffer starts full of '#', which makes a count that is too large show up in the comparison.
    const long n = RidevarGetString(section, key, "default", out.data(), size);
    out.resize(static_cast<size_t>(n));
    return out;
  }
  static bool Exists(const std::string& windowsPath) {
    // Windows paths are mapped to the place where the test keeps them before the file system is
    // asked.
    return std::filesystem::exists(zefwin::MapPath(windowsPath.c_str()));
  }
};

// The copies that hold the key in one case.
struct Holders {
  bool user, machine, legacy;
};

TEST_F(SettingsFileTest, ReadsFallFromTheUserToTheMachineToTheWindowsFolder) {
  struct Case {
    Holders holders;
    const char* text;
    long number;
    const char* firstEntry;
  } cases[] = {
      {{true, true, true}, "user", 1, "Key=user"},
      {{false, true, true}, "machine", 2, "Key=machine"},
      {{true, false, true}, "user", 1, "Key=user"},
      {{false, false, true}, "legacy", 3, "Key=legacy"},
      {{false, false, false}, "default", 77, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new section for each case, so that keys stored for an earlier one cannot answer for a copy
    // that is meant to lack them.
    const std::string section = "Case" + std::to_string(n++);
    const char* s = section.c_str();
    const struct {
      bool holds;
      Copy copy;
      const char* text;
      const char* number;
    } copies[] = {
        {c.holders.user, kUser, "user", "1"},
        {c.holders.machine, kMachine, "machine", "2"},
        {c.holders.legacy, kLegacy, "legacy", "3"},
    };
    for (const auto& copy : copies) {
      if (!copy.holds) continue;
      Store(copy.copy, s, "Key", copy.text);
      Store(copy.copy, s, "Number", copy.number);
    }
    EXPECT_EQ(String(s, "Key"), c.text) << s;
    EXPECT_EQ(RidevarGetInt(s, "Number", 77), c.number) << s;
    char entries[256];
    const long copied = RidevarGetSection(s, entries, sizeof entries);
    // The entries are separated by NULs, so this compares the first one only; the Number entry
    // behind it is not looked at.
    EXPECT_STREQ(entries, c.firstEntry) << s;
    EXPECT_EQ(copied > 0, c.firstEntry[0] != '\0') << s;
  }
}

// Text and number differ in what counts as missing. An empty text is a value, but an empty number
// falls through to the machine's 9. The number "x" is a value that reads as 0, and the marker as
// the user's text gives way to "machine".
TEST_F(SettingsFileTest, AKeyIsMissingOnlyWhenACopyHoldsNoValueForIt) {
  Store(kMachine, "S", "Key", "machine");
  Store(kMachine, "S", "Number", "9");
  struct Case {
    const char* what;
    const char* userText;
    const char* userNumber;
    std::string text;
    long number;
  } cases[] = {
      {"the text marker in any case reads as missing", "err5435454142677", "x", "machine", 0},
      {"an empty value is a value", "", "", "", 9},
      {"203 is a stored number", "u", "203", "u", 203},
      {"175 is a stored number", "u", "175", "u", 175},
      {"a negative number", "u", "-4", "u", -4},
  };
  for (const Case& c : cases) {
    // Overwrites the user's keys for each case and leaves the machine's alone, so "machine" or 9
    // in a result shows that the read fell through.
    Store(kUser, "S", "Key", c.userText);
    Store(kUser, "S", "Number", c.userNumber);
    EXPECT_EQ(String("S", "Key"), c.text) << c.what;
    EXPECT_EQ(RidevarGetInt("S", "Number", 77), c.number) << c.what;
  }
}

TEST_F(SettingsFileTest, AShortBufferGetsTheValueCutNotTheMarker) {
  Store(kMachine, "S", "Key", "machine");
  // Five bytes hold four characters and the terminator. The default is cut in the same way, and a
  // size of 1 leaves room for the terminator only.
  EXPECT_EQ(String("S", "Key", 5), "mach");
  EXPECT_EQ(String("S", "Missing", 5), "defa");
  EXPECT_EQ(String("S", "Key", 1), "");
  // Without a buffer the call reports 0 characters.
  EXPECT_EQ(RidevarGetString("S", "Key", "d", nullptr, 5), 0);
}

TEST_F(SettingsFileTest, WritesGoToTheUsersCopyOnly) {
  // Stored first, so that a write to the wrong copy would replace it and be seen below.
  Store(kMachine, "S", "Model", "machine");
  RidevarWriteString("S", "Model", "TOVAK KR-3400");
  RidevarWriteString("S", "Connection", "0:3:0");
  EXPECT_EQ(Stored(kUser, "S", "Model"), "TOVAK KR-3400");
  EXPECT_EQ(Stored(kUser, "S", "Connection"), "0:3:0");
  EXPECT_EQ(Stored(kMachine, "S", "Model"), "machine");
  EXPECT_EQ(Stored(kMachine, "S", "Connection"), "(missing)");
  EXPECT_FALSE(Exists(zefwin::WindowsFolder() + "\\" + SDK_RIDEVAR_LEGACY));
  EXPECT_EQ(String("S", "Model"), "TOVAK KR-3400");
}

TEST_F(SettingsFileTest, TheCopiesLieInTheApplicationDataFolders) {
  struct Case {
    int folder;
    std::string path;
  } cases[] = {
      {CSIDL_APPDATA, GetUserRidevarPath()},
      {CSIDL_COMMON_APPDATA, GetMachineRidevarPath()},
  };
  for (const Case& c : cases) {
    char folder[MAX_PATH] = "";
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, c.folder, FALSE));
    EXPECT_EQ(c.path, std::string(folder) + "\\OVRA Drivers\\ridevar.ini");
    // Nothing in this test has written a setting, so the folders must be there without one.
    EXPECT_TRUE(Exists(std::string(folder) + "\\OVRA Drivers"));
  }
  EXPECT_EQ(GetMachineRidevarPath(), "C:\\ProgramData\\OVRA Drivers\\ridevar.ini");
}

TEST_F(SettingsFileTest, WithoutTheShellTheSettingsLieInTheWindowsFolder) {
  struct ShellFails {
    // The failure is switched off again in the destructor, so it also ends when a test is left
    // early and does not reach later ones.
    ShellFails() { zefwin::SetSpecialFolderFailure(true); }
    ~ShellFails() { zefwin::SetSpecialFolderFailure(false); }
  } shellFails;
  // The user's and the machine's path become the same file here, so there is nothing left to fall
  // through to between them.
  const std::string expected = zefwin::WindowsFolder() + "\\korvane\\OVRA Drivers\\ridevar.ini";
  EXPECT_EQ(GetUserRidevarPath(), expected);
  EXPECT_EQ(GetMachineRidevarPath(), expected);
  RidevarWriteString("S", "Model", "TOVAK KR-2400");
  EXPECT_TRUE(Exists(expected));
  EXPECT_EQ(String("S", "Model"), "TOVAK KR-2400");
}

TEST_F(SettingsFileTest, ARemovedSettingsFolderIsMadeAgain) {
  RidevarWriteString("S", "Model", "first");
  // This is the path of the file itself; its parent is what gets removed, settings and folder
  // together.
  const std::string folder = zefwin::MapPath(GetUserRidevarPath().c_str());
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
  // The write has to make the folder again, or the value would be lost and the read would give
  // "default".
  RidevarWriteString("S", "Model", "second");
  EXPECT_EQ(String("S", "Model"), "second");
}

}  // namespace
