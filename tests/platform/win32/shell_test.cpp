// Special folders: the layout under the C: root, made on the host when
// asked for, and the switch that makes every lookup fail.
#include "win32/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_root.h"
#include "win32/environment.h"
#include "win32/path.h"

namespace {

// Asks for special folders through both shell calls and compares the answers with a table that
// pairs each id with its Windows path and the host directory behind it. The tests loop over that
// table, deleting the directories first where creation is checked. The failure switch outlives a
// single test, so the destructor clears it even when a test stops early.
class ShellTest : public zeftest::RootTest {
 protected:
  ~ShellTest() override { zefwin::SetSpecialFolderFailure(false); }

  struct Folder {
    int csidl;
    std::string windows;  // the answer
    std::string host;     // where it is made
  };
  std::vector<Folder> Folders() const {
    const std::string profile = "Users\\" + zefwin::UserName();
    const std::string user = "Users/" + zefwin::UserName();
    return {
        {CSIDL_APPDATA, "C:\\" + profile + "\\AppData\\Roaming", root_.HostPath(user + "/AppData/Roaming")},
        {CSIDL_LOCAL_APPDATA, "C:\\" + profile + "\\AppData\\Local", root_.HostPath(user + "/AppData/Local")},
        {CSIDL_COMMON_APPDATA, "C:\\ProgramData", root_.HostPath("ProgramData")},
        {CSIDL_WINDOWS, zefwin::WindowsFolder(), zefwin::MapPath(zefwin::WindowsFolder().c_str())},
    };
  }
};

TEST_F(ShellTest, FoldersLieUnderTheRootAndExist) {
  for (const Folder& folder : Folders()) {
    // The folder must appear on the host with and without the create flag.
    for (int flags : {0, CSIDL_FLAG_CREATE}) {
      // Removed before each of the two calls, so a directory found afterwards was made by that
      // call and is no leftover.
      std::filesystem::remove_all(folder.host);
      char path[MAX_PATH] = {};
      EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, folder.csidl | flags, FALSE)) << folder.windows;
      EXPECT_EQ(path, folder.windows);
      EXPECT_TRUE(std::filesystem::is_directory(folder.host)) << folder.windows;

      std::filesystem::remove_all(folder.host);
      // A fresh buffer, so the first call's answer cannot pass for the second's.
      char other[MAX_PATH] = {};
      EXPECT_EQ(SHGetFolderPathA(nullptr, folder.csidl | flags, nullptr, SHGFP_TYPE_CURRENT, other), S_OK);
      EXPECT_EQ(other, folder.windows);
      EXPECT_TRUE(std::filesystem::is_directory(folder.host)) << folder.windows;
    }
  }
}

TEST_F(ShellTest, UnknownFoldersAreRefused) {
  char path[MAX_PATH] = "unchanged";
  // Asking for creation does not help an unknown id, and the caller's buffer must stay untouched.
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x0005, TRUE));
  EXPECT_STREQ(path, "unchanged");
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
}

TEST_F(ShellTest, TheFailureSwitchFailsEveryLookupUntilCleared) {
  zefwin::SetSpecialFolderFailure(true);
  for (const Folder& folder : Folders()) {
    char path[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, folder.csidl, TRUE)) << folder.windows;
    // E_FAIL sets this apart from an unknown folder, which gives E_INVALIDARG.
    EXPECT_EQ(SHGetFolderPathA(nullptr, folder.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL)
        << folder.windows;
  }
  // The stand-in's own lookups still answer.
  EXPECT_EQ(zefwin::StandardFolder(CSIDL_COMMON_APPDATA), "C:\\ProgramData");

  zefwin::SetSpecialFolderFailure(false);
  char path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_APPDATA, FALSE));
  EXPECT_STREQ(path, "C:\\ProgramData");
}

}  // namespace
