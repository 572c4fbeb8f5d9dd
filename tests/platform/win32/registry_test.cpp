// The registry: opening and creating keys, the size rules of value queries,
// values that survive a reopen and a rewrite of the file, rights, handles.
#include "win32/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_root.h"
#include "win32/error.h"

namespace {

// Checks the registry calls and the text file, registry.txt in the root folder, in which their
// keys and values are kept. Seed stores a value through the API and Query fetches it through a
// newly opened key, so most tests cover the path from a set to a later open. WriteHive and
// ReadHive go round the API to supply or inspect the file itself. Handles opened in a test are
// closed there, and the value data is compared as raw bytes, closing zeros included.
constexpr const char* kVendorKey = "SOFTWARE\\Vorstad\\KRV400";

// The bytes of a literal, zero bytes inside it included, without its own closing zero.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // Only the zero that the language adds is dropped. A "\0" written in the literal counts, so
  // Bytes("a\0b\0") has four bytes; building a string from the plain literal would give one.
  return std::string(literal, N - 1);
}

class RegistryTest : public zeftest::RootTest {
 protected:
  std::string HiveFile() const { return root_.Folder() + "/registry.txt"; }

  // Binary mode keeps CR LF as written. The stream is a temporary, so it is flushed and closed by
  // the end of the statement, before a registry call can read the file.
  void WriteHive(const std::string& text) const { std::ofstream(HiveFile(), std::ios::binary) << text; }

  std::string ReadHive() const {
    std::ifstream in(HiveFile(), std::ios::binary);
    // Stream buffer iterators keep blanks and line ends, which formatted reading would skip.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Creates the key and sets one value in it.
  static void Seed(HKEY root, const char* path, const char* name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }

  // The value as a fresh open of the key reads it.
  static LONG Query(HKEY root, const char* path, const char* name, DWORD& type, std::string& data) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) return result;
    DWORD size = 0;
    result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    data.assign(size, '\0');
    if (result == ERROR_SUCCESS) {
      // `size` goes in as the room available and comes back as the bytes used. An empty value
      // takes this path too, with a size of 0.
      result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    }
    RegCloseKey(key);
    return result;
  }
};

// Crosses three value types with seven ways of calling the query. The sizes are 9, 4 and 3 bytes,
// and the text counts its closing zero, so a rule that held for only one type would fail here.
TEST_F(RegistryTest, QueriesFollowTheSizeRules) {
  const struct {
    const char* name;
    DWORD type;
    std::string data;
  } values[] = {
      {"HelpPath", REG_SZ, Bytes("C:\\Help\\\0")},
      {"Count", REG_DWORD, Bytes("\x2a\0\0\0")},
      {"Pattern", REG_BINARY, Bytes("\x01\0\xff")},
  };
  for (const auto& v : values) Seed(HKEY_LOCAL_MACHINE, kVendorKey, v.name, v.type, v.data);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const auto& v : values) {
    const DWORD needed = static_cast<DWORD>(v.data.size());
    // A size query and a refused copy both answer the full size needed, so a caller can allocate
    // and ask again. Data without a size is refused because there would be no limit for the copy,
    // while leaving out both just answers the type.
    const struct {
      const char* what;
      bool withData;
      bool withSize;
      DWORD size;
      LONG result;
      DWORD answeredSize;
      bool copied;
    } cases[] = {
        {"size asked for", false, true, 0, ERROR_SUCCESS, needed, false},
        {"one byte short", true, true, needed - 1, ERROR_MORE_DATA, needed, false},
        {"no room", true, true, 0, ERROR_MORE_DATA, needed, false},
        {"exact fit", true, true, needed, ERROR_SUCCESS, needed, true},
        {"room to spare", true, true, 64, ERROR_SUCCESS, needed, true},
        {"data without a size", true, false, 0, ERROR_INVALID_PARAMETER, 0, false},
        {"type only", false, false, 0, ERROR_SUCCESS, 0, false},
    };
    for (const auto& c : cases) {
      // The '#' bytes show exactly how far a copy went, and the odd starting type shows whether
      // the call filled it in.
      std::string buffer(64, '#');
      DWORD size = c.size;
      DWORD type = 0xdead;
      const LONG result =
          RegQueryValueExA(key, v.name, nullptr, &type, c.withData ? reinterpret_cast<BYTE*>(buffer.data()) : nullptr,
                           c.withSize ? &size : nullptr);
      EXPECT_EQ(result, c.result) << v.name << ": " << c.what;
      if (c.withSize) {
        EXPECT_EQ(size, c.answeredSize) << v.name << ": " << c.what;
      }
      if (result == ERROR_SUCCESS) {
        EXPECT_EQ(type, v.type) << v.name << ": " << c.what;
      }
      // On success the bytes after the data must be untouched. Otherwise only bytes past the
      // stated size are checked: with 8 offered for the 9-byte text, the first 8 may hold
      // anything. For a case with size 0 that means the whole buffer.
      if (c.copied) {
        EXPECT_EQ(buffer, v.data + std::string(64 - needed, '#')) << v.name << ": " << c.what;
      } else {
        // What a refused query leaves in the buffer is undefined, but never past its size.
        EXPECT_EQ(buffer.substr(c.size), std::string(64 - c.size, '#')) << v.name << ": " << c.what;
      }
    }
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The data is picked to strain a line-based text format: quotes, backslashes, tabs and line breaks
// in names or data, zeros inside a text, an unnamed value, a value with no bytes, and a number
// that is one byte long and must not be padded to four.
TEST_F(RegistryTest, ValuesSurviveAReopenAndARewrite) {
  const struct {
    HKEY root;
    const char* path;
    const char* name;
    DWORD type;
    std::string data;
  } values[] = {
      {HKEY_LOCAL_MACHINE, kVendorKey, "HelpPath", REG_SZ, Bytes("C:\\Program Files\\Help\\\0")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "", REG_SZ, Bytes("unnamed\0")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "Quote\"and\\slash", REG_SZ, Bytes("tab\there \"q\" \\\0")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "Line\nbreak", REG_SZ, Bytes("two\r\nlines\0")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "Zeros", REG_SZ, Bytes("a\0b\0")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "Number", REG_DWORD, Bytes("\x78\x56\x34\x12")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "ShortNumber", REG_DWORD, Bytes("\x01")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "Blob", REG_BINARY, Bytes("\0\x80\xff\n")},
      {HKEY_LOCAL_MACHINE, kVendorKey, "Empty", REG_BINARY, std::string()},
      {HKEY_CURRENT_USER, "Software\\Other", "Multi", REG_MULTI_SZ, Bytes("a\0b\0\0")},
  };
  for (const auto& v : values) Seed(v.root, v.path, v.name, v.type, v.data);
  // Rewrite the file once more, from what was read back.
  Seed(HKEY_CURRENT_USER, "Software\\Other", "Later", REG_DWORD, std::string(4, '\0'));
  // These reads come after an unrelated value was added, so the data has passed through the file
  // again and an escape that is undone wrongly would show.
  for (const auto& v : values) {
    DWORD type = 0;
    std::string data;
    ASSERT_EQ(Query(v.root, v.path, v.name, type, data), ERROR_SUCCESS) << v.name;
    EXPECT_EQ(type, v.type) << v.name;
    EXPECT_EQ(data, v.data) << v.name;
  }
  // Fixes the form on disk, since files from earlier runs must stay readable. Backslashes are
  // doubled, the closing zero of a text is not written, and the bytes 78 56 34 12 appear as
  // dword:12345678 because the lowest byte comes first.
  const std::string hive = ReadHive();
  EXPECT_NE(hive.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vorstad\\KRV400]\n"), std::string::npos) << hive;
  EXPECT_NE(hive.find("\"HelpPath\"=sz:\"C:\\\\Program Files\\\\Help\\\\\"\n"), std::string::npos) << hive;
  EXPECT_NE(hive.find("\"Number\"=dword:12345678\n"), std::string::npos) << hive;
}

// The second Seed must land in the existing key and replace the existing value, whatever the case.
// One trailing backslash on the path is accepted.
TEST_F(RegistryTest, NamesMatchWithoutCase) {
  Seed(HKEY_LOCAL_MACHINE, kVendorKey, "HelpPath", REG_SZ, Bytes("first\0"));
  Seed(HKEY_LOCAL_MACHINE, "software\\VORSTAD\\krv400", "HELPPATH", REG_SZ, Bytes("second\0"));
  DWORD type = 0;
  std::string data;
  ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Vorstad\\Krv400\\", "helppath", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, Bytes("second\0"));
  // The key keeps the spelling it was created with; the later capitals never reach the file.
  EXPECT_EQ(ReadHive().find("VORSTAD"), std::string::npos);
}

// The same path under another root is a different key: it is missing at first, and writing it
// leaves the machine value alone.
TEST_F(RegistryTest, RootsAreSeparate) {
  Seed(HKEY_LOCAL_MACHINE, kVendorKey, "HelpPath", REG_SZ, Bytes("machine\0"));
  DWORD type = 0;
  std::string data;
  EXPECT_EQ(Query(HKEY_CURRENT_USER, kVendorKey, "HelpPath", type, data), ERROR_FILE_NOT_FOUND);
  Seed(HKEY_CURRENT_USER, kVendorKey, "HelpPath", REG_SZ, Bytes("user\0"));
  ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, kVendorKey, "HelpPath", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, Bytes("machine\0"));
}

TEST_F(RegistryTest, CreatingMakesEveryLevel) {
  // Starting from a non-null handle proves that a failed open sets it to null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  // The path differs only in case, so this must report an existing key and not make a second one.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vorstad\\KRV400", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  // The parent exists, and a subkey opens relative to an open key.
  HKEY parent = nullptr;
  // This level was never created by name; it came into being with the key below it.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vorstad", 0, KEY_READ, &parent), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(parent, "KRV400", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExA(parent, "Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  RegCloseKey(parent);
}

// Create and open must refuse the same paths with the same error. A control character such as a
// line break has no place in a header that takes up one line of the file.
TEST_F(RegistryTest, MalformedPathsAreRefused) {
  const std::string tooLong(256, 'x');
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"leading backslash", "\\SOFTWARE"},
      {"empty level", "SOFTWARE\\\\Vorstad"},
      {"name of 256 characters", "SOFTWARE\\" + tooLong},
      {"control character", "SOFTWARE\\a\nb"},
  };
  for (const auto& c : cases) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_BAD_PATHNAME)
        << c.what;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, KEY_READ, &key), ERROR_BAD_PATHNAME) << c.what;
  }
  // 255 characters is the longest name allowed for a level, the counterpart of the 256 refused
  // above.
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(255, 'x').c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Rights are fixed when the handle is opened and checked on each call. KEY_WRITE does not include
// reading, so even a query for the size alone is denied.
TEST_F(RegistryTest, KeysAllowOnlyTheRightsTheyWereOpenedWith) {
  Seed(HKEY_LOCAL_MACHINE, kVendorKey, "Value", REG_DWORD, std::string(4, '\0'));
  const DWORD number = 7;
  const BYTE* data = reinterpret_cast<const BYTE*>(&number);
  const struct {
    REGSAM access;
    LONG query;
    LONG set;
  } cases[] = {
      {KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
      {KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, c.access, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, nullptr, &size), c.query) << std::hex << c.access;
    EXPECT_EQ(RegSetValueExA(key, "Value", 0, REG_DWORD, data, sizeof number), c.set) << std::hex << c.access;
    RegCloseKey(key);
  }
}

// A closed handle must be recognized as closed, both by a second close and by a query, and not be
// followed into freed state.
TEST_F(RegistryTest, HandlesAreCheckedAndClosedOnce) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // Predefined roots are not opened by the caller, so closing one succeeds and does nothing the
  // next calls could notice: HKEY_LOCAL_MACHINE still gets as far as the check of its null result
  // pointer.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  // Only some of the predefined roots are provided, and this one is refused like an unknown
  // handle.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

// Seven bytes go in without a zero and eight come back. A text that already ends in one gets no
// second, as the 9-byte size in the size rules test shows.
TEST_F(RegistryTest, TextsGainTheirClosingZero) {
  Seed(HKEY_LOCAL_MACHINE, kVendorKey, "HelpPath", REG_SZ, "C:\\Help");
  DWORD type = 0;
  std::string data;
  ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, kVendorKey, "HelpPath", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, Bytes("C:\\Help\0"));
}

// The file is read line by line, and a line that does not parse costs only itself. Blanks around
// an entry and CR LF ends are accepted, and of two entries with one name the first counts. Passed
// over are an unknown escape, an unclosed quote, a number of nine hex digits and a byte list with
// a gap.
TEST_F(RegistryTest, HandWrittenFileIsReadAndBadLinesPassedOver) {
  WriteHive(
      "; seeded by hand\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vorstad\\KRV400]\r\n"
      "  \"HelpPath\"=sz:\"D:\\\\Manuals\\\\\"  \r\n"
      "\"HelpPath\"=sz:\"second copy\"\r\n"
      "\"Bad escape\"=sz:\"\\q\"\r\n"
      "\"Open quote\"=sz:\"abc\r\n"
      "\"Big number\"=dword:123456789\r\n"
      "\"Odd hex\"=hex(3):1,,2\r\n"
      "\"Bytes\"=hex(3):0a,FF\r\n"
      "[HKEY_NOWHERE\\Software]\r\n"
      "\"Lost\"=dword:00000001\r\n"
      "[HKEY_CURRENT_USER\\Software\r\n"
      "\"Lost too\"=dword:00000001\r\n");
  // "Lost" and "Lost too" are looked up under the vendor key on purpose. They follow headers that
  // cannot be used, and must not be credited to the last good key before them.
  const struct {
    const char* name;
    LONG result;
    std::string data;
  } cases[] = {
      {"HelpPath", ERROR_SUCCESS, Bytes("D:\\Manuals\\\0")},
      {"Bytes", ERROR_SUCCESS, Bytes("\x0a\xff")},
      {"Bad escape", ERROR_FILE_NOT_FOUND, ""},
      {"Open quote", ERROR_FILE_NOT_FOUND, ""},
      {"Big number", ERROR_FILE_NOT_FOUND, ""},
      {"Odd hex", ERROR_FILE_NOT_FOUND, ""},
      {"Lost", ERROR_FILE_NOT_FOUND, ""},
      {"Lost too", ERROR_FILE_NOT_FOUND, ""},
  };
  for (const auto& c : cases) {
    DWORD type = 0;
    std::string data;
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kVendorKey, c.name, type, data), c.result) << c.name;
    if (c.result == ERROR_SUCCESS) {
      EXPECT_EQ(data, c.data) << c.name;
    }
  }
  HKEY key = nullptr;
  // The header without its closing bracket must not have created the key either.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// Six threads set 15 values apiece in one key, each through its own handle, so a rewrite based on
// an outdated copy of the file would drop values.
TEST_F(RegistryTest, ConcurrentSettersLoseNothing) {
  constexpr int kThreads = 6;
  constexpr int kValues = 15;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Race", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
          ERROR_SUCCESS) {
        return;
      }
      for (int v = 0; v < kValues; ++v) {
        // The number serves as name and data: thread 2 writes V200 to V214. Ranges stay apart as
        // long as kValues does not exceed 100.
        const DWORD number = static_cast<DWORD>(t * 100 + v);
        const std::string name = std::string("V").append(std::to_string(number));
        // Failures inside the threads, here or in the create above, are not reported on the spot.
        // They surface below as values that cannot be found.
        RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
      }
      RegCloseKey(key);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int v = 0; v < kValues; ++v) {
      const DWORD number = static_cast<DWORD>(t * 100 + v);
      DWORD type = 0;
      std::string data;
      const std::string name = std::string("V").append(std::to_string(number));
      ASSERT_EQ(Query(HKEY_CURRENT_USER, "Software\\Race", name.c_str(), type, data), ERROR_SUCCESS);
      // The bytes are compared in memory order, the same form in which the setter passed them.
      EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(&number), 4));
    }
  }
}

}  // namespace
