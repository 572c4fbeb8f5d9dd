// Version information: a module's version block read back with
// VerQueryValueA, the versions built-in libraries report, and the Windows
// version records.
#include "win32/version.h"
#include "win32/version_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "probe_paths.h"
#include "support/temp_root.h"
#include "win32/error.h"
#include "win32/module.h"
#include "win32/resource.h"

namespace {

// Fixture for the version tests. Info fetches the block of a file and checks the size rules on the
// way; Fixed and Text then query that block, so a test needs to call Info only once per file.
class VersionTest : public zeftest::RootTest {
 protected:
  // The version information of a file, read as the driver reads it.
  std::vector<uint8_t> Info(const std::string& file) {
    // A value the call must overwrite: the size query sets the handle to 0, also when it finds no
    // version information.
    DWORD handle = 99;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) return {};
    // The 16 bytes past the reported size are a guard filled with 0xCC. A buffer one byte too
    // small must be refused, the exact size must do, and the guard must come through unchanged.
    std::vector<uint8_t> info(size + 16, 0xCC);
    SetLastError(0);
    EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size - 1, info.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, info.data()));
    for (size_t i = size; i < info.size(); ++i) EXPECT_EQ(info[i], 0xCC) << "written past the size given";
    // Cuts the guard off, so that callers get just the bytes of the block.
    info.resize(size);
    return info;
  }
  // Answers null when the root query fails or its length is not that of the fixed record. The
  // pointer leads into the given block, so the vector must outlive its use.
  static const VS_FIXEDFILEINFO* Fixed(const std::vector<uint8_t>& info) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\", &value, &length) || length != sizeof(VS_FIXEDFILEINFO)) return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }
  // A failed query becomes the text "<missing>", so that a table of cases can expect absence like
  // any other text. The length counts the terminating zero: "4.60.1024.7" has 11 characters and
  // must report 12.
  static std::string Text(const std::vector<uint8_t>& info, const char* path) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), path, &value, &length)) return "<missing>";
    const std::string text(static_cast<const char*>(value));
    EXPECT_EQ(length, text.size() + 1) << path;
    return text;
  }
};

TEST_F(VersionTest, AModulesVersionBlockAnswersItsValues) {
  const std::vector<uint8_t> info = Info("ProbeMod.dll");
  ASSERT_FALSE(info.empty());
  const VS_FIXEDFILEINFO* fixed = Fixed(info);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwStrucVersion, 0x00010000u);
  // Each half packs two numbers, the first in the high word: 4 and 60 here, 1024 and 7 in the
  // next, which together give the text 4.60.1024.7 expected below.
  EXPECT_EQ(fixed->dwFileVersionMS, (4u << 16) | 60);
  EXPECT_EQ(fixed->dwFileVersionLS, (1024u << 16) | 7);
  EXPECT_EQ(fixed->dwProductVersionMS, 2u << 16);
  EXPECT_EQ(fixed->dwProductVersionLS, 1u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0x2u);
  EXPECT_EQ(fixed->dwFileOS, 0x00040004u);
  EXPECT_EQ(fixed->dwFileType, 2u);

  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // Copied out rather than read through a WORD pointer, as the value is only an address inside a
  // byte buffer. The pair is language 0x0409 and code page 1200; 1200 is 0x04B0, hence the table
  // key 040904b0 in the paths below.
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 1200);

  // The rows cover the plain path, other letter case, a path without the leading backslash, a
  // value that is absent and a language that is absent. The description literal is split because
  // the "d" would otherwise be read as one more digit of the \xF6 escape.
  struct Case {
    const char* path;
    std::string text;
  } cases[] = {
      {"\\StringFileInfo\\040904b0\\FileVersion", "4.60.1024.7"},
      {"\\stringfileinfo\\040904B0\\FILEDESCRIPTION", "Probe m\xF6" "dule"},  // keys without regard to case
      {"StringFileInfo\\040904b0\\FileVersion", "4.60.1024.7"},
      {"\\StringFileInfo\\040904b0\\CompanyName", "<missing>"},
      {"\\StringFileInfo\\040704b0\\FileVersion", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(info, c.path), c.text) << c.path;
}

TEST_F(VersionTest, RawVersionResourcesHaveNoNarrowTexts) {
  HMODULE probe = LoadLibraryExA("ProbeMod.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(probe, nullptr);
  const std::span<const uint8_t> raw = zefwin::ResourceBytes(probe, RT_VERSION, MAKEINTRESOURCEA(1));
  // The bytes are taken straight from the resource, without GetFileVersionInfoA. VerQueryValueA is
  // told no length, so 64 zero bytes follow the copy and a look a little past the resource still
  // stays inside the vector.
  std::vector<uint8_t> block(raw.begin(), raw.end());
  block.resize(block.size() + 64, 0);
  LPVOID value = nullptr;
  UINT length = 0;
  // The fixed record is binary and can be answered from the raw resource as it is; the text query
  // below is refused with ERROR_INVALID_DATA.
  EXPECT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  SetLastError(0);
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  FreeLibrary(probe);
}

TEST_F(VersionTest, BuiltinLibrariesReportTheirConfiguredVersion) {
  zefwin::RegisterBuiltinLibrary("zefver.dll", {}, {4, 71, 0, 0});
  // The expected words follow from the version: 71 is 0x47 and 82 is 0x52, each below its major
  // number in the high word.
  struct Case {
    zefwin::FileVersion version;
    DWORD high, low;
    std::string text;
  } cases[] = {
      {{4, 71, 0, 0}, 0x00040047, 0, "4.71.0.0"},
      {{5, 82, 2900, 5512}, 0x00050052, (2900u << 16) | 5512, "5.82.2900.5512"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(zefwin::SetBuiltinLibraryVersion("zefver.dll", c.version));
    // The name differs in case from the registered one and must still find the library, with the
    // version set just before.
    const std::vector<uint8_t> info = Info("ZEFVER.DLL");
    const VS_FIXEDFILEINFO* fixed = Fixed(info);
    ASSERT_NE(fixed, nullptr) << c.text;
    EXPECT_EQ(fixed->dwFileVersionMS, c.high) << c.text;
    EXPECT_EQ(fixed->dwFileVersionLS, c.low) << c.text;
    EXPECT_EQ(Text(info, "\\StringFileInfo\\040904b0\\FileVersion"), c.text);
  }
  // A library that is registered but not installed answers like a missing file.
  ASSERT_TRUE(zefwin::SetBuiltinLibraryInstalled("zefver.dll", false));
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeA("zefver.dll", nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  zefwin::SetBuiltinLibraryInstalled("zefver.dll", true);
}

TEST_F(VersionTest, FilesWithoutVersionInformationAnswerZero) {
  root_.WriteFile("Data/plain.txt", "no version here");
  // The size is 0 in each row, so only the last error tells the reasons apart: a module without a
  // version resource, a name that finds no file, and a file that is no module.
  struct Case {
    std::string file;
    DWORD error;
  } cases[] = {
      // A trailing "." keeps ".dll" from being added to a name without extension.
      {zefwin::WindowsPathOf(zeftest::ProgramHostPath()) + ".", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {zefwin::WindowsPathOf(zeftest::ProgramHostPath()), ERROR_FILE_NOT_FOUND},
      {"C:\\Data\\missing.dll", ERROR_FILE_NOT_FOUND},
      {"C:\\Data\\plain.txt", ERROR_BAD_EXE_FORMAT},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeA(c.file.c_str(), nullptr), 0u) << c.file;
    EXPECT_EQ(GetLastError(), c.error) << c.file;
  }
}

TEST_F(VersionTest, WindowsVersionRecordsAreTakenByTheirSize) {
  // Only the exact sizes of the two records are taken, 148 and 156 bytes. Zero, a size between
  // nothing and the short record, and one byte more than the long record are refused.
  struct Case {
    DWORD size;
    bool accepted;
  } cases[] = {
      {sizeof(OSVERSIONINFOA), true}, {sizeof(OSVERSIONINFOEXA), true}, {0, false}, {100, false},
      {sizeof(OSVERSIONINFOEXA) + 1, false},
  };
  for (const Case& c : cases) {
    OSVERSIONINFOEXA info;
    std::memset(&info, 0xCC, sizeof info);
    // Set after the fill, which would otherwise overwrite it.
    info.dwOSVersionInfoSize = c.size;
    SetLastError(0);
    EXPECT_EQ(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)), c.accepted ? TRUE : FALSE) << c.size;
    if (!c.accepted) {
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << c.size;
      continue;
    }
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 7601u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_STREQ(info.szCSDVersion, "Service Pack 1");
    if (c.size == sizeof(OSVERSIONINFOEXA)) {
      EXPECT_EQ(info.wServicePackMajor, 1);
      EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
    } else {
      // This field is the first one past the short record, so the fill must still be there when
      // only 148 bytes were announced.
      EXPECT_EQ(info.wServicePackMajor, 0xCCCC) << "the short record was written past its end";
    }
  }
}

TEST_F(VersionTest, TheReportedWindowsVersionCanBeSet) {
  zefwin::SetWindowsVersion({5, 1, 2600, VER_PLATFORM_WIN32_NT, "Service Pack 3", 3, 0});
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 2600u);
  EXPECT_STREQ(info.szCSDVersion, "Service Pack 3");
  EXPECT_EQ(info.wServicePackMajor, 3);
  // An empty record brings back the default, which the last check sees as major version 6. The
  // setting would otherwise stay in force after this test, and the record test above expects the
  // default.
  zefwin::SetWindowsVersion({});
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)));
  EXPECT_EQ(info.dwMajorVersion, 6u);
}

}  // namespace

// A node whose key runs to its end has its empty value at that end, not
// past it (the value's offset is used as a pointer into the block).
TEST(VersionBlockTest, AnEmptyValueNeverLiesPastItsNode) {
  const uint8_t block[] = {0x0e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x3a, 0x36, 0x01, 0x00, 0x00, 0x00};
  const auto value = zefwin::FindVersionValue(block, sizeof block, {});
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->size, 0u);
  // Equality is allowed: a pointer to the end of the block may be formed as long as nothing is
  // read through it. For these 14 bytes an offset of 14 passes and 15 fails.
  EXPECT_LE(value->offset, sizeof block);
}
