// The path mapping: drives, separators, case-insensitive lookup of existing
// names, and "." and ".." that never climb above a drive.
#include "win32/path.h"

#include <gtest/gtest.h>

#include "support/temp_root.h"

namespace {

class PathTest : public zeftest::RootTest {};

// Z: stands for the host's own root, while other drives are folders under the test root. Surplus
// ".." steps stop at the drive, so "C:\..\..\x" ends as /C/x. In the second case the folder takes
// its stored spelling and the file name keeps the given one.
TEST_F(PathTest, DrivesMapUnderTheRoot) {
  const std::string root = root_.Folder();
  struct Case {
    const char* windows;
    std::string host;
  } cases[] = {
      {"C:\\Windows\\win.ini", root + "/C/Windows/win.ini"},
      {"c:/windows/WIN.INI", root + "/C/Windows/WIN.INI"},
      {"D:\\data", root + "/D/data"},
      {"C:\\a\\.\\b\\..\\c", root + "/C/a/c"},
      {"C:\\..\\..\\x", root + "/C/x"},
      {"C:\\", root + "/C"},
      {"Z:\\usr\\lib", "/usr/lib"},
  };
  for (const Case& c : cases) EXPECT_EQ(zefwin::MapPath(c.windows), c.host) << c.windows;
}

// Lookup goes name by name: "program files" finds the stored folder, then "New" finds nothing, so
// the rest stays as written.
TEST_F(PathTest, ExistingNamesMatchWithoutCase) {
  root_.WriteFile("Program Files/Vorstad/ridevar.ini", "x");
  EXPECT_EQ(zefwin::MapPath("C:\\PROGRAM FILES\\vorstad\\RIDEVAR.INI"),
            root_.Folder() + "/C/Program Files/Vorstad/ridevar.ini");
  // A name that does not exist keeps the spelling it was given.
  EXPECT_EQ(zefwin::MapPath("C:\\program files\\New\\File.TXT"),
            root_.Folder() + "/C/Program Files/New/File.TXT");
}

TEST_F(PathTest, HostPathsHaveWindowsForms) {
  EXPECT_EQ(zefwin::WindowsPathOf(root_.Folder() + "/C/Windows/x.ini"), "C:\\Windows\\x.ini");
  EXPECT_EQ(zefwin::WindowsPathOf(root_.Folder() + "/C"), "C:\\");
  EXPECT_EQ(zefwin::WindowsPathOf("/usr/lib/x.so"), "Z:\\usr\\lib\\x.so");
  EXPECT_EQ(zefwin::MapPath(zefwin::WindowsPathOf("/usr/lib/x.so").c_str()), "/usr/lib/x.so");
}

// A leading backslash keeps just the current drive, so "\top.txt" becomes C:\top.txt. "C:rel.txt"
// has no backslash after the colon, so it starts at that drive's current directory, C:\Work.
TEST_F(PathTest, RelativePathsStartAtTheCurrentDirectory) {
  zefwin::SetCurrentWindowsDirectory("C:\\Work");
  EXPECT_EQ(zefwin::FullWindowsPath("a\\b.txt"), "C:\\Work\\a\\b.txt");
  EXPECT_EQ(zefwin::FullWindowsPath("..\\b.txt"), "C:\\b.txt");
  EXPECT_EQ(zefwin::FullWindowsPath("\\top.txt"), "C:\\top.txt");
  EXPECT_EQ(zefwin::FullWindowsPath("C:rel.txt"), "C:\\Work\\rel.txt");
  EXPECT_EQ(zefwin::MapPath("a.txt"), root_.Folder() + "/C/Work/a.txt");
}

TEST_F(PathTest, WindowsFolderFollowsWindir) {
  unsetenv("windir");
  EXPECT_EQ(zefwin::WindowsFolder(), "C:\\Windows");
  setenv("windir", "D:\\WinNT\\", 1);
  // The trailing backslash of the variable is dropped, so callers can append "\name" themselves.
  EXPECT_EQ(zefwin::WindowsFolder(), "D:\\WinNT");
  unsetenv("windir");
  // Environment names have no case on Windows.
  setenv("WINDIR", "E:\\Win", 1);
  EXPECT_EQ(zefwin::WindowsFolder(), "E:\\Win");
  unsetenv("WINDIR");
}

}  // namespace
