// The C runtime's calls on Windows paths: names without case, text and
// binary mode, and the refusals of folders and read-only files.
#include "win32/crt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_root.h"

namespace {

// Opens, reads, writes, removes and queries files by Windows paths and compares the outcome with
// what lies on the host's disk. The fixture's root_ stands for drive C:, so a test prepares a file
// by its host name, reaches it through a zefwin_ call in another spelling, and checks the bytes
// through root_ again. Streams are ordinary FILE pointers, used with the standard calls and closed
// before the disk is checked, since buffered output may reach it only then. MakeSamples gives the
// refusal tests their files, and ReadAll drains a stream without closing it.
class CrtTest : public zeftest::RootTest {
 protected:
  // C:\a.txt ("a"), the read-only C:\locked.txt ("locked") and the folder C:\Folder.
  void MakeSamples() const {
    root_.WriteFile("a.txt", "a");
    root_.WriteFile("locked.txt", "locked");
    // Write permission goes only after the content is in place; the remaining read bits are what
    // the tests see as read-only.
    chmod(root_.HostPath("locked.txt").c_str(), 0444);
    std::filesystem::create_directories(root_.HostPath("Folder"));
  }

  static std::string ReadAll(FILE* file) {
    std::string text;
    char buffer[1000];
    while (size_t got = fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    return text;
  }
};

TEST_F(CrtTest, OpensAMixedCaseWindowsPath) {
  root_.WriteFile("Program Files/Vorstad/Help/KRV400.chm", "help");
  // Every folder and the file name differ in case from the names on disk.
  FILE* file = zefwin_fopen("c:\\PROGRAM FILES\\vorstad\\HELP\\krv400.CHM", "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file), "help");
  fclose(file);

  file = zefwin_fopen("C:\\program files\\VORSTAD\\Gamma_gray.zfg", "w");
  ASSERT_NE(file, nullptr);
  fputs("x", file);
  fclose(file);
  // The new file lands in the folder that exists, not in a second one spelled as in the call, and
  // keeps the case it was created with.
  EXPECT_EQ(root_.ReadFile("Program Files/Vorstad/Gamma_gray.zfg"), "x");
}

TEST_F(CrtTest, TextModeWritesAndReadsWindowsLineEnds) {
  // In text mode "\n" becomes "\r\n" on disk and the pair becomes "\n" again on reading; binary
  // mode changes nothing. Mixing the modes in one row shows each half alone: "a\n" written with
  // "w" and read with "rb" comes back as "a\r\n".
  struct Case {
    const char* writeMode;
    const char* readMode;
    std::string written;
    std::string onDisk;
    std::string readBack;
  } cases[] = {
      {"w", "r", "Portrait\n256\n", "Portrait\r\n256\r\n", "Portrait\n256\n"},
      {"wt", "rt", "a\n\nb", "a\r\n\r\nb", "a\n\nb"},
      {"wb", "r", "a\r\nb\rc\n", "a\r\nb\rc\n", "a\nb\rc\n"},  // a lone CR stays
      {"w", "rb", "a\n", "a\r\n", "a\r\n"},
      {"wb", "rb", "a\r\n\n", "a\r\n\n", "a\r\n\n"},
  };
  // Opening for writing makes a file but no folder, so the folder must be there first.
  std::filesystem::create_directories(root_.HostPath("Gamma"));
  for (const Case& c : cases) {
    FILE* file = zefwin_fopen("C:\\Gamma\\table.zfg", c.writeMode);
    ASSERT_NE(file, nullptr) << c.writeMode;
    // The count is that of the caller's bytes: "a\n" counts as 2 although 3 reach the disk.
    EXPECT_EQ(fwrite(c.written.data(), 1, c.written.size(), file), c.written.size());
    EXPECT_EQ(fclose(file), 0);
    EXPECT_EQ(root_.ReadFile("Gamma/table.zfg"), c.onDisk) << c.writeMode;
    file = zefwin_fopen("c:\\gamma\\TABLE.ZFG", c.readMode);
    ASSERT_NE(file, nullptr) << c.readMode;
    EXPECT_EQ(ReadAll(file), c.readBack) << c.writeMode << " then " << c.readMode;
    fclose(file);
  }
}

TEST_F(CrtTest, TextModeLineEndsSurviveBufferBoundaries) {
  std::string onDisk;
  std::string text;
  // The numbers grow from one digit to four, so the line ends fall at shifting offsets. The 28890
  // bytes on disk far exceed the 1000 that ReadAll takes at a time, and a pair split between two
  // reads must still become one "\n".
  for (int i = 0; i < 5000; ++i) {
    onDisk += std::to_string(i) + "\r\n";
    text += std::to_string(i) + "\n";
  }
  root_.WriteFile("lines.txt", onDisk);
  FILE* file = zefwin_fopen("C:\\lines.txt", "r");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file), text);
  fclose(file);
}

TEST_F(CrtTest, AppendAddsAtTheEndInTextMode) {
  root_.WriteFile("Presets/Scan.ODP", "one\r\n");
  FILE* file = zefwin_fopen("C:\\Presets\\scan.odp", "a");
  ASSERT_NE(file, nullptr);
  fputs("two\n", file);
  fclose(file);
  // The old content stays byte for byte; only the added line has its end translated.
  EXPECT_EQ(root_.ReadFile("Presets/Scan.ODP"), "one\r\ntwo\r\n");
  // Opening for appending makes a missing file, empty.
  file = zefwin_fopen("C:\\Presets\\New.ODP", "a");
  ASSERT_NE(file, nullptr);
  fclose(file);
  EXPECT_EQ(root_.ReadFile("Presets/New.ODP"), "");
}

TEST_F(CrtTest, OpenRefusals) {
  MakeSamples();
  struct Case {
    const char* path;
    const char* mode;
    int error;
  } cases[] = {
      {"C:\\missing.txt", "r", ENOENT},   {"C:\\Missing\\a.txt", "w", ENOENT}, {"C:\\Folder", "r", EACCES},
      {"C:\\locked.txt", "w", EACCES},    {"C:\\LOCKED.TXT", "r+", EACCES},    {"C:\\locked.txt", "a", EACCES},
      {"C:\\a.txt", "z", EINVAL},         {"C:\\a.txt", "", EINVAL},           {"C:\\a.txt", "wx", EEXIST},
  };
  // The rows cover missing names, a folder opened as a file, each way of writing to a read-only
  // file, unusable modes, and "x" on a file that exists.
  for (const Case& c : cases) {
    // Cleared so that the error of the row before cannot satisfy this one.
    errno = 0;
    EXPECT_EQ(zefwin_fopen(c.path, c.mode), nullptr) << c.path << " " << c.mode;
    EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
  }
  // A refused "w" must not have emptied the file first.
  EXPECT_EQ(root_.ReadFile("locked.txt"), "locked");
  EXPECT_EQ(root_.ReadFile("a.txt"), "a");
  FILE* file = zefwin_fopen("C:\\Locked.txt", "r");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file), "locked");
  fclose(file);
}

TEST_F(CrtTest, RemoveAccessAndStatusOfFiles) {
  MakeSamples();
  // The rows run in order on the same files, each asking for access and then removing. The refused
  // removal leaves the locked file for the second row, while a.txt is really removed by its first
  // row.
  struct Case {
    const char* path;
    // A mask of the access constants; the 1 in the table is not an accepted value and gives EINVAL
    // even though the file exists.
    int accessMode;
    int accessError;  // 0: allowed
    int removeError;  // 0: removed
  } cases[] = {
      {"C:\\LOCKED.txt", ZEFWIN_ACCESS_READ, 0, EACCES},
      {"C:\\locked.txt", ZEFWIN_ACCESS_WRITE, EACCES, EACCES},
      {"C:\\folder", ZEFWIN_ACCESS_EXISTS, 0, EACCES},
      {"C:\\missing.txt", ZEFWIN_ACCESS_EXISTS, ENOENT, ENOENT},
      {"C:\\a.txt", 1, EINVAL, 0},
      {"C:\\A.TXT", ZEFWIN_ACCESS_READ | ZEFWIN_ACCESS_WRITE, ENOENT, ENOENT},  // removed by the case above
  };
  // errno tells only of a failure.
  for (const Case& c : cases) {
    const int access = zefwin_access(c.path, c.accessMode);
    // Must be read before the removal below, which may set errno anew.
    EXPECT_EQ(access == 0 ? 0 : errno, c.accessError) << c.path;
    EXPECT_EQ(access, c.accessError ? -1 : 0) << c.path;
    const int removal = zefwin_remove(c.path);
    EXPECT_EQ(removal == 0 ? 0 : errno, c.removeError) << c.path;
    EXPECT_EQ(removal, c.removeError ? -1 : 0) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(root_.HostPath("a.txt")));
  EXPECT_TRUE(std::filesystem::exists(root_.HostPath("locked.txt")));
  EXPECT_TRUE(std::filesystem::exists(root_.HostPath("Folder")));

  zefwin_file_status status{};
  ASSERT_EQ(zefwin_stat("C:\\Locked.TXT", &status), 0);
  EXPECT_FALSE(status.directory);
  EXPECT_TRUE(status.readOnly);
  // The length of "locked".
  EXPECT_EQ(status.size, 6);
  EXPECT_GT(status.modified, 1577836800);  // written now, after 2020
  ASSERT_EQ(zefwin_stat("C:\\FOLDER", &status), 0);
  EXPECT_TRUE(status.directory);
  EXPECT_FALSE(status.readOnly);
  EXPECT_EQ(zefwin_stat("C:\\missing.txt", &status), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
