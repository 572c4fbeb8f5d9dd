// Files and folders: dispositions and their last errors, reads, writes and
// positions, copies, moves, deletes, folders, attributes, searches with
// wildcards, temporary names and the folder calls' buffer-size answers.
#include "win32/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_root.h"
#include "win32/environment.h"
#include "win32/error.h"
#include "win32/kobject.h"

namespace {

// Closes a handle when the test leaves its scope.
class OpenFile {
 public:
  // Takes over the handle whatever its value, so a test can wrap the result of CreateFileA
  // directly and compare get() with INVALID_HANDLE_VALUE afterwards.
  explicit OpenFile(HANDLE handle) : handle_(handle) {}
  ~OpenFile() {
    if (handle_ != INVALID_HANDLE_VALUE) zefwin::RemoveHandle(handle_);
  }
  // Copies are deleted because two owners would each remove the same handle when they leave their
  // scopes.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The helpers work on the host file system below root_, while the tests name the same files by
// Windows paths. Samples are made and results checked without the calls under test, so a wrong
// path lookup cannot hide itself by being wrong twice.
class FileTest : public zeftest::RootTest {
 protected:
  // On a case-sensitive host the spelling has to match, unlike in the Windows calls. The move test
  // relies on this to tell Old/b.txt from Old/B.TXT.
  bool Exists(const std::string& relative) const { return std::filesystem::exists(root_.HostPath(relative)); }
  void MakeReadOnly(const std::string& relative) const { chmod(root_.HostPath(relative).c_str(), 0444); }
  // C:\a.txt ("a"), the read-only C:\locked.txt ("locked") and the folder C:\Folder.
  void MakeSamples() const {
    root_.WriteFile("a.txt", "a");
    root_.WriteFile("locked.txt", "locked");
    // Write permission goes only after the contents are in, since an ordinary user could no longer
    // write to a file of mode 0444.
    MakeReadOnly("locked.txt");
    std::filesystem::create_directories(root_.HostPath("Folder"));
  }

  // The names a search returns, or the last error when it finds nothing.
  std::vector<std::string> Search(const char* pattern, DWORD* error = nullptr) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) {
      if (error) *error = GetLastError();
      return names;
    }
    // FindFirstFileA has already filled data with the first entry, so its name is taken before
    // FindNextFileA overwrites it.
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    // FindNextFileA returns FALSE both at the end of the list and on a failure; only the last
    // error tells them apart. It is checked before FindClose, which could set another one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
  }
};

// The dot before a final star may be missing from the name: readme.* takes README, but not
// READMEs. A question mark stands for exactly one character, so s?an refuses both sn and scaan.
// The pattern must reach the end of the name, which is why *.ODP refuses Scan.ODP.bak. For *na on
// banana the star cannot stop before the first na; it has to grow to bana so that the last na ends
// the name.
TEST(WildcardTest, PatternsMatchNamesWithoutCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},          {"*.*", "scan.odp", true},    {"*.*", ".", true},
      {"*", "any name.txt", true},      {"*.ODP", "scan.odp", true},  {"*.ODP", "Scan.ODP.bak", false},
      {"*.ODP", "scanodp", false},      {"*.ODP", ".", false},        {"s?an.*", "SCAN.txt", true},
      {"s?an", "sn", false},            {"s?an", "scaan", false},     {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},       {"*a", "banana", true},       {"*na", "banana", true},
      {"readme.*", "README", true},     {"readme.*", "READMEs", false}, {"ZEF*.tmp", "zef1A2B.TMP", true},
      {"ridevar.ini", "RIDEVAR.INI", true}, {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zefwin::MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " on " << c.name;
  }
}

// The expected order ignores case: by byte value Sub would come before b.ODP, but it is expected
// last. The folder is found in whatever case it is asked for, forward slashes work too, and names
// come back as stored, so C.TXT answers c.txt.
TEST_F(FileTest, SearchListsDotsFirstThenNamesInOrder) {
  root_.WriteFile("Presets/b.ODP", "12345");
  root_.WriteFile("Presets/A.odp", "");
  root_.WriteFile("Presets/c.txt", "");
  std::filesystem::create_directories(root_.HostPath("Presets/Sub"));

  EXPECT_EQ(Search("c:\\PRESETS\\*.*"), (std::vector<std::string>{".", "..", "A.odp", "b.ODP", "c.txt", "Sub"}));
  EXPECT_EQ(Search("C:\\presets\\*.odp"), (std::vector<std::string>{"A.odp", "b.ODP"}));
  EXPECT_EQ(Search("C:/Presets/C.TXT"), (std::vector<std::string>{"c.txt"}));
  // A root has no "." and "..".
  EXPECT_EQ(Search("C:\\*"), (std::vector<std::string>{"Presets", "Windows"}));
}

TEST_F(FileTest, SearchEntriesCarryAttributesAndSizes) {
  root_.WriteFile("Presets/b.ODP", "12345");
  std::filesystem::create_directories(root_.HostPath("Presets/Sub"));
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA("C:\\Presets\\b.odp", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The search is over, but data belongs to the caller and keeps the entry after the handle is
  // closed.
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // Last write time in 100 ns steps since 1601: a file written now lies after 2020.
  const uint64_t written = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
  // The start of 2020 lies 13,222,310,400 seconds after the start of 1601; times ten million steps
  // a second this gives the bound. A time counted from 1970 by mistake would fall far below it.
  EXPECT_GT(written, 132223104000000000ull);

  search = FindFirstFileA("C:\\Presets\\sub", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(FindClose(search));
  // Callers depend on the Win32 layout: 44 bytes of numbers, 260 for the name and 14 for the short
  // name make 318, padded to 320 because the struct is aligned to 4.
  EXPECT_EQ(sizeof(WIN32_FIND_DATAA), 320u);
}

// ERROR_PATH_NOT_FOUND means the folder part is missing or is a file; ERROR_FILE_NOT_FOUND means
// the folder is there but nothing in it matches. The dots do not count as a match for *.ODP, and a
// path ending in a backslash leaves no name to look for.
TEST_F(FileTest, SearchFailuresSayWhy) {
  root_.WriteFile("Presets/a.txt", "");
  struct Case {
    const char* pattern;
    DWORD error;
  } cases[] = {
      {"C:\\Missing\\*.*", ERROR_PATH_NOT_FOUND},
      {"C:\\Presets\\a.txt\\*", ERROR_PATH_NOT_FOUND},
      {"C:\\Presets\\*.ODP", ERROR_FILE_NOT_FOUND},
      {"C:\\Presets\\", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Search writes the error only when it finds nothing, so the zero makes an unexpected success
    // fail the comparison as well.
    DWORD error = 0;
    EXPECT_TRUE(Search(c.pattern, &error).empty()) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
  WIN32_FIND_DATAA data;
  EXPECT_FALSE(FindNextFileA(reinterpret_cast<HANDLE>(0x7777), &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Programs often empty a folder while they walk it. The list must therefore be fixed when the
// search starts: if it were read afresh after each delete, entries could be passed over and seen
// would come out shorter than four names.
TEST_F(FileTest, SearchWalksTheFolderAsItWasWhileFilesAreDeleted) {
  for (const char* name : {"a", "b", "c", "d"}) root_.WriteFile(std::string("Backup/") + name, "x");
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA("C:\\Backup\\*.*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> seen;
  // The entry FindFirstFileA delivered is "." and is dropped here by calling FindNextFileA at
  // once; the check on the first letter then passes over "..".
  while (FindNextFileA(search, &data)) {
    if (data.cFileName[0] == '.') continue;
    seen.push_back(data.cFileName);
    EXPECT_TRUE(DeleteFileA(("C:\\Backup\\" + std::string(data.cFileName)).c_str()));
  }
  FindClose(search);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
  // A folder can be removed only when it is empty, so this also proves that the four deletes took
  // effect. The search is closed first, as on Windows an open one keeps the folder in use.
  EXPECT_TRUE(RemoveDirectoryA("C:\\Backup"));
}

// The last error carries news even when the open succeeds: CREATE_ALWAYS and OPEN_ALWAYS report
// ERROR_ALREADY_EXISTS for a file that was there, and ERROR_SUCCESS for one they made. CREATE_NEW
// is refused with a different code, ERROR_FILE_EXISTS.
TEST_F(FileTest, CreateDispositionsAndTheirLastErrors) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    const char* contentsAfter;  // null: no file
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_.HostPath("Data"));
    // The folder has to exist in each round, or the rows without a file would answer
    // ERROR_PATH_NOT_FOUND instead of ERROR_FILE_NOT_FOUND.
    std::filesystem::create_directories(root_.HostPath("Data"));
    if (c.exists) root_.WriteFile("Data/Old.txt", "old");
    // A value no row expects: rows with ERROR_SUCCESS pass only if the open clears the last error
    // itself.
    SetLastError(12345);
    OpenFile file(CreateFileA("c:\\DATA\\old.TXT", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string label = "disposition " + std::to_string(c.disposition) + (c.exists ? " on a file" : "");
    EXPECT_EQ(file.get() != INVALID_HANDLE_VALUE, c.opens) << label;
    EXPECT_EQ(GetLastError(), c.error) << label;
    // A file that was there keeps its stored spelling, even when it is emptied; a new file takes
    // the spelling that was asked for.
    const std::string host = c.exists ? "Data/Old.txt" : "Data/old.TXT";
    // This has to stop the test on a mismatch, since the contents are read next and a null
    // contentsAfter has nothing to compare with. The handle is still open then, so opening alone
    // must have emptied the file.
    ASSERT_EQ(Exists(host), c.contentsAfter != nullptr) << label;
    if (c.contentsAfter) {
      EXPECT_EQ(root_.ReadFile(host), c.contentsAfter) << label;
    }
  }
}

// Access and disposition are weighed together. CREATE_ALWAYS on the read-only file is denied even
// with GENERIC_READ, because it would replace the contents. TRUNCATE_EXISTING without
// GENERIC_WRITE is a wrong parameter, whatever the file's attributes, and so is a disposition of
// 0.
TEST_F(FileTest, CreateRefusesWhatCannotBeOpened) {
  MakeSamples();
  struct Case {
    const char* path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"C:\\Folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\Missing\\a.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"C:\\locked.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\locked.txt", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"C:\\locked.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {"C:\\a.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
      {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // No OpenFile is needed, as none of the rows should yield a handle.
    EXPECT_EQ(CreateFileA(c.path, c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // The refused CREATE_ALWAYS and TRUNCATE_EXISTING must not have emptied the file before they
  // failed.
  EXPECT_EQ(root_.ReadFile("locked.txt"), "locked");
  OpenFile reader(CreateFileA("C:\\LOCKED.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_NE(reader.get(), INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, ReadsWritesAndPositions) {
  OpenFile file(CreateFileA("C:\\log.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file.get(), "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  // Starts at 7 to show that GetFileSize writes the high half even when it is zero.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file.get(), &high), 11u);
  EXPECT_EQ(high, 0u);

  // Position 6 is the w of "world": five letters and a space come before it. The read that follows
  // asks for 100 bytes, gets the 5 that are left and still succeeds, so callers must go by done.
  EXPECT_EQ(SetFilePointer(file.get(), 6, nullptr, FILE_BEGIN), 6u);
  char buffer[100] = {};
  ASSERT_TRUE(ReadFile(file.get(), buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "world");
  // At the end a read succeeds with no bytes.
  ASSERT_TRUE(ReadFile(file.get(), buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);

  EXPECT_EQ(SetFilePointer(file.get(), -5, nullptr, FILE_END), 6u);
  // The position is 6 after the move to 11 - 5, so going back 7 would end at -1.
  EXPECT_EQ(SetFilePointer(file.get(), -7, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // A refused move leaves the position where it was.
  ASSERT_TRUE(ReadFile(file.get(), buffer, 5, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "world");
  // Read through the host while the handle is open, so written bytes must reach the file without
  // waiting for the close.
  EXPECT_EQ(root_.ReadFile("log.txt"), "hello world");
}

TEST_F(FileTest, PositionsAndSizesBeyondFourGigabytes) {
  OpenFile file(CreateFileA("C:\\big.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  LONG high = 1;
  // The high half is read and written through the same variable. With 1 in it and 5 as the low
  // half, the position is 4,294,967,296 + 5 = 4,294,967,301.
  EXPECT_EQ(SetFilePointer(file.get(), 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 1);
  // Without the high half a position past 32 bits cannot be answered.
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD done = 0;
  // One byte at 4,294,967,301 makes the file 4,294,967,302 bytes long, which GetFileSize answers
  // as a high half of 1 and a low half of 6.
  ASSERT_TRUE(WriteFile(file.get(), "x", 1, &done, nullptr));  // the file stays sparse
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(file.get(), &sizeHigh), 6u);
  EXPECT_EQ(sizeHigh, 1u);
  // A low half of 0xFFFFFFFF is a position, told apart by the cleared last error.
  high = 0;
  // The low half -1 with a high half of 0 is position 4,294,967,295. The answer then equals
  // INVALID_SET_FILE_POINTER, so only a last error of ERROR_SUCCESS shows that the move worked;
  // the odd value set here proves that the call clears it.
  SetLastError(12345);
  EXPECT_EQ(SetFilePointer(file.get(), -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(FileTest, HandlesOnlyDoWhatTheyWereOpenedFor) {
  MakeSamples();
  // Two handles on one ordinary file, each with half of the access. The file itself permits both,
  // so a refusal must come from the rights kept with the handle.
  OpenFile reader(CreateFileA("C:\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  OpenFile writer(CreateFileA("C:\\a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  char buffer[4];
  // Starts at 99 to show that a refused write sets the count to zero and does not leave an old
  // number for the caller to trust.
  DWORD done = 99;
  EXPECT_FALSE(WriteFile(reader.get(), "z", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(ReadFile(writer.get(), buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE unknown = reinterpret_cast<HANDLE>(0x7777);
  EXPECT_FALSE(ReadFile(unknown, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetFileSize(unknown, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(root_.ReadFile("a.txt"), "a");
}

TEST_F(FileTest, CopyHonoursFailIfExists) {
  struct Case {
    BOOL failIfExists;
    bool targetExists;
    BOOL copies;
    DWORD error;
    const char* target;
  } cases[] = {
      {TRUE, false, TRUE, 0, "new"},
      {TRUE, true, FALSE, ERROR_FILE_EXISTS, "old"},
      {FALSE, true, TRUE, 0, "new"},
      {FALSE, false, TRUE, 0, "new"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_.HostPath("Presets"));
    root_.WriteFile("Import/Scan.ODP", "new");
    if (c.targetExists) {
      root_.WriteFile("Presets/scan.odp", "old");
    } else {
      // The target's folder must be there, or the copy would fail for want of a path.
      std::filesystem::create_directories(root_.HostPath("Presets"));
    }
    // A successful copy is expected to leave the last error alone, unlike a successful
    // CreateFileA, so the rows with error 0 depend on this reset.
    SetLastError(0);
    EXPECT_EQ(CopyFileA("C:\\import\\scan.odp", "C:\\Presets\\Scan.ODP", c.failIfExists), c.copies);
    EXPECT_EQ(GetLastError(), c.error);
    // Copying over scan.odp keeps that spelling; a new target is spelled as the call asked,
    // Scan.ODP.
    EXPECT_EQ(root_.ReadFile(c.targetExists ? "Presets/scan.odp" : "Presets/Scan.ODP"), c.target);
    EXPECT_EQ(root_.ReadFile("Import/Scan.ODP"), "new");
  }
}

// A.TXT names the same file as a.txt. If that went unnoticed, opening the target for writing would
// empty the source before it was read, and the check of a.txt at the end would find nothing in it.
TEST_F(FileTest, CopyRefusalsLeaveBothFiles) {
  MakeSamples();
  struct Case {
    const char* from;
    const char* to;
    DWORD error;
  } cases[] = {
      {"C:\\missing.txt", "C:\\b.txt", ERROR_FILE_NOT_FOUND},
      {"C:\\Nowhere\\a.txt", "C:\\b.txt", ERROR_PATH_NOT_FOUND},
      {"C:\\a.txt", "C:\\A.TXT", ERROR_SHARING_VIOLATION},  // onto itself
      {"C:\\a.txt", "C:\\locked.txt", ERROR_ACCESS_DENIED},
      {"C:\\a.txt", "C:\\Folder", ERROR_ACCESS_DENIED},
      {"C:\\Folder", "C:\\b.txt", ERROR_ACCESS_DENIED},
      {"C:\\a.txt", "C:\\Nowhere\\b.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // With FALSE for failIfExists an existing target is no reason to refuse, so each error has to
    // come from the cause its row sets up.
    EXPECT_FALSE(CopyFileA(c.from, c.to, FALSE)) << c.from << " to " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " to " << c.to;
  }
  EXPECT_EQ(root_.ReadFile("a.txt"), "a");
  EXPECT_EQ(root_.ReadFile("locked.txt"), "locked");
  // Three rows name b.txt as the target of a copy whose source cannot be used; none may leave an
  // empty file behind.
  EXPECT_FALSE(Exists("b.txt"));
}

// The attribute stands alone, without FILE_ATTRIBUTE_NORMAL. The contents are checked as well,
// because a copy that ends up read-only still has to receive its bytes first.
TEST_F(FileTest, CopyKeepsTheReadOnlyAttribute) {
  MakeSamples();
  ASSERT_TRUE(CopyFileA("C:\\locked.txt", "C:\\b.txt", TRUE));
  EXPECT_EQ(GetFileAttributesA("C:\\b.txt"), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(root_.ReadFile("b.txt"), "locked");
}

TEST_F(FileTest, MoveRenamesButNeverReplaces) {
  root_.WriteFile("Old/a.txt", "a");
  root_.WriteFile("Old/b.txt", "b");
  std::filesystem::create_directories(root_.HostPath("New"));

  EXPECT_TRUE(MoveFileA("C:\\old\\A.TXT", "C:\\New\\moved.txt"));
  EXPECT_FALSE(Exists("Old/a.txt"));
  EXPECT_EQ(root_.ReadFile("New/moved.txt"), "a");

  // MOVED.TXT differs from the existing moved.txt only in case and still counts as taken. Both
  // files are checked afterwards, since a plain rename on a POSIX host would replace the target
  // silently.
  EXPECT_FALSE(MoveFileA("C:\\Old\\b.txt", "C:\\new\\MOVED.TXT"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(root_.ReadFile("Old/b.txt"), "b");
  EXPECT_EQ(root_.ReadFile("New/moved.txt"), "a");

  EXPECT_FALSE(MoveFileA("C:\\Old\\missing.txt", "C:\\New\\x.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Only the letter case changes: the name takes the new spelling.
  EXPECT_TRUE(MoveFileA("C:\\Old\\b.txt", "C:\\Old\\B.TXT"));
  // Looking up the new name without regard to case finds the source itself, so a move must not
  // take that for an existing target.
  EXPECT_TRUE(Exists("Old/B.TXT"));
  EXPECT_FALSE(Exists("Old/b.txt"));

  // A folder moves with what it holds, into another parent; the file inside keeps the spelling
  // B.TXT it was given above.
  EXPECT_TRUE(MoveFileA("C:\\Old", "C:\\New\\Inner"));
  EXPECT_EQ(root_.ReadFile("New/Inner/B.TXT"), "b");
}

// The rows run in order: the first deletes a.txt under another spelling, and the second finds it
// gone. The read-only row needs a check of its own in DeleteFileA, because on POSIX systems the
// right to delete depends on the folder's mode and not on the file's.
TEST_F(FileTest, DeleteRemovesOnlyWritableFiles) {
  MakeSamples();
  struct Case {
    const char* path;
    BOOL deletes;
    DWORD error;
  } cases[] = {
      {"C:\\A.TXT", TRUE, 0},
      {"C:\\a.txt", FALSE, ERROR_FILE_NOT_FOUND},
      {"C:\\Nowhere\\a.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"C:\\Folder", FALSE, ERROR_ACCESS_DENIED},
      {"C:\\locked.txt", FALSE, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(DeleteFileA(c.path), c.deletes) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(Exists("Folder"));
  EXPECT_EQ(root_.ReadFile("locked.txt"), "locked");
}

// CreateDirectoryA answers ERROR_ALREADY_EXISTS whether a folder or a file has the name, and for
// C:\A\B it does not make the missing C:\A. RemoveDirectoryA keeps a folder that holds anything,
// and names a file in its place with ERROR_DIRECTORY.
TEST_F(FileTest, FoldersAreMadeAndRemovedOneLevelAtATime) {
  root_.WriteFile("Full/a.txt", "a");
  EXPECT_TRUE(CreateDirectoryA("C:\\OVRA Drivers", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(root_.HostPath("OVRA Drivers")));
  struct Case {
    // One signature lets both calls share the table; the lambdas supply the second argument of
    // CreateDirectoryA and convert to plain pointers because they capture nothing.
    BOOL (*call)(const char*);
    const char* path;
    DWORD error;
  } cases[] = {
      {[](const char* p) { return CreateDirectoryA(p, nullptr); }, "C:\\ovra drivers", ERROR_ALREADY_EXISTS},
      {[](const char* p) { return CreateDirectoryA(p, nullptr); }, "C:\\Full\\a.txt", ERROR_ALREADY_EXISTS},
      {[](const char* p) { return CreateDirectoryA(p, nullptr); }, "C:\\A\\B", ERROR_PATH_NOT_FOUND},
      {RemoveDirectoryA, "C:\\Full", ERROR_DIR_NOT_EMPTY},
      {RemoveDirectoryA, "C:\\Full\\a.txt", ERROR_DIRECTORY},
      {RemoveDirectoryA, "C:\\Missing", ERROR_FILE_NOT_FOUND},
      {RemoveDirectoryA, "C:\\", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(RemoveDirectoryA("C:\\OVRA DRIVERS"));
  EXPECT_FALSE(Exists("OVRA Drivers"));
  EXPECT_TRUE(Exists("Full/a.txt"));
}

// FILE_ATTRIBUTE_NORMAL stands only where no other attribute applies, so each row expects a single
// value and not a combination.
TEST_F(FileTest, AttributesTellFoldersFilesAndReadOnlyFiles) {
  MakeSamples();
  struct Case {
    const char* path;
    DWORD attributes;
    DWORD error;
  } cases[] = {
      {"C:\\FOLDER", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"C:\\A.txt", FILE_ATTRIBUTE_NORMAL, 0},
      {"C:\\locked.txt", FILE_ATTRIBUTE_READONLY, 0},
      {"C:\\missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"C:\\Missing\\a.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA(c.path), c.attributes) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

TEST_F(FileTest, FolderCallsAnswerTheSizeTheyNeed) {
  std::string windir;
  const bool hadWindir = zefwin::EnvironmentValue("windir", windir);
  // The expected texts depend on windir, so it gets a known value. The environment is shared by
  // the whole process, which is why the old value is kept for the end.
  SetEnvironmentVariableA("windir", "C:\\Windows");
  const std::string temp = "C:\\Users\\" + zefwin::UserName() + "\\AppData\\Local\\Temp\\";
  struct Case {
    const char* call;
    // GetTempPathA takes the size before the buffer, the other way round from the other three, so
    // a lambda swaps the two.
    UINT (*answer)(char*, UINT);
    std::string text;
  } cases[] = {
      {"GetWindowsDirectoryA", GetWindowsDirectoryA, "C:\\Windows"},
      {"GetSystemWindowsDirectoryA", GetSystemWindowsDirectoryA, "C:\\Windows"},
      {"GetSystemDirectoryA", GetSystemDirectoryA, "C:\\Windows\\System32"},
      {"GetTempPathA", [](char* b, UINT n) { return static_cast<UINT>(GetTempPathA(n, b)); }, temp},
  };
  for (const Case& c : cases) {
    // The length leaves out the closing null. For C:\Windows it is 10: a size of 0 or 10 is too
    // small and answers 11, the size needed, while a size of 11 fits and answers 10, the length
    // written.
    const UINT length = static_cast<UINT>(c.text.size());
    EXPECT_EQ(c.answer(nullptr, 0), length + 1) << c.call;
    char buffer[MAX_PATH];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(c.answer(buffer, length), length + 1) << c.call;
    EXPECT_EQ(buffer[0], '#') << c.call << ": a buffer too small stays as it was";
    EXPECT_EQ(c.answer(buffer, length + 1), length) << c.call;
    EXPECT_STREQ(buffer, c.text.c_str()) << c.call;
  }
  // Programs write to the temporary folder straight away, so the path must also lead to a real
  // folder on the host.
  EXPECT_TRUE(Exists("Users/" + zefwin::UserName() + "/AppData/Local/Temp"));
  SetEnvironmentVariableA("windir", "D:\\WinNT\\");
  char buffer[MAX_PATH];
  // The backslash at the end of windir must not be doubled: D:\WinNT has 8 characters, one
  // backslash and System32 add 9, which makes 17.
  EXPECT_EQ(GetSystemDirectoryA(buffer, sizeof buffer), 17u);
  EXPECT_STREQ(buffer, "D:\\WinNT\\System32");
  // A null value removes the variable again if it was not set before. The checks above are all
  // EXPECTs, so a failing one does not skip this line.
  SetEnvironmentVariableA("windir", hadWindir ? windir.c_str() : nullptr);
}

TEST_F(FileTest, TempFileNamesAreUniqueAndCreated) {
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  char first[MAX_PATH];
  char second[MAX_PATH];
  // A number of 0 asks the call to choose one and to make the file. Only the first three letters
  // of the prefix go into the name.
  const UINT one = GetTempFileNameA(temp, "ZEFPRESET", 0, first);
  const UINT two = GetTempFileNameA(temp, "ZEFPRESET", 0, second);
  ASSERT_NE(one, 0u);
  ASSERT_NE(two, 0u);
  EXPECT_NE(one, two);
  for (auto [number, name] : {std::pair{one, first}, std::pair{two, second}}) {
    char hex[16];
    // The number is written in upper-case hex without leading zeros; 0x1A2B, for example, gives
    // ZEF1A2B.tmp.
    std::snprintf(hex, sizeof hex, "%X", number);
    EXPECT_EQ(std::string(name), std::string(temp) + "ZEF" + hex + ".tmp");
    EXPECT_EQ(GetFileAttributesA(name), FILE_ATTRIBUTE_NORMAL) << name;
  }
}

TEST_F(FileTest, TempFileNamesPassOverFilesThatExist) {
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  char name[MAX_PATH];
  const UINT first = GetTempFileNameA(temp, "ZEF", 0, name);
  ASSERT_NE(first, 0u);
  // The next numbers are taken by files of someone else.
  std::vector<std::string> taken;
  for (UINT n = 1; n <= 3; ++n) {
    // Numbers run from 1 to 65,535 and then start over. After 65,535 the next is (65,535 - 1 + 1)
    // % 65,535 + 1 = 1, never 0, which would ask the call to choose for itself.
    const UINT number = (first - 1 + n) % 0xFFFFu + 1;
    char other[MAX_PATH];
    ASSERT_EQ(GetTempFileNameA(temp, "ZEF", number, other), number);
    EXPECT_EQ(GetFileAttributesA(other), INVALID_FILE_ATTRIBUTES) << "a given number makes no file";
    // CREATE_NEW would fail if the call with a given number had made the file.
    OpenFile file(CreateFileA(other, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    DWORD done = 0;
    WriteFile(file.get(), "keep", 4, &done, nullptr);
    taken.push_back(other);
  }
  const UINT next = GetTempFileNameA(temp, "ZEF", 0, name);
  ASSERT_NE(next, 0u);
  for (const std::string& other : taken) EXPECT_STRNE(name, other.c_str());
  // The size is still that of "keep", so the search for a free number did not open and empty the
  // file on its way.
  OpenFile file(CreateFileA(taken[0].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(GetFileSize(file.get(), nullptr), 4u);
}

TEST_F(FileTest, TempFileNameNeedsAFolder) {
  char name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameA("C:\\Missing", "ZEF", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

}  // namespace
