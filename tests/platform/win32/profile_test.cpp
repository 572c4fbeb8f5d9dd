// Profile files: reads of hand-written files, the list forms, truncation,
// edits that keep the rest of a file, the Windows folder for bare names, and
// writers on several threads.
#include "win32/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_root.h"
#include "win32/error.h"

namespace {

// Exercises the Windows profile calls against small files and checks both what the calls answer
// and which bytes they leave on disk. A typical test puts a file in place through root_, calls the
// API with the Windows path, then reads the result back through the Read helpers or compares the
// raw text of the file. The helpers flatten zero-separated lists into one string, so a whole
// answer fits in a single comparison. kFile and kHostFile have to name the same file, because
// tests write by one name and read by the other.
constexpr const char* kFile = "C:\\Data\\test.ini";
constexpr const char* kHostFile = "Data/test.ini";

// The texts of a zero-separated list, each followed by "|".
std::string ListText(const char* buffer, DWORD length) {
  // The loop goes by the length and not by a closing zero, because zero bytes inside the list are
  // separators. For "ab\0cd\0" with length 6 the result is "ab|cd|".
  std::string text;
  for (DWORD i = 0; i < length; ++i) text += buffer[i] ? buffer[i] : '|';
  return text;
}

std::string ReadString(const char* section, const char* key, const char* defaultText = "<none>") {
  char buffer[256];
  const DWORD length = GetPrivateProfileStringA(section, key, defaultText, buffer, sizeof buffer, kFile);
  // The answered length leaves out the closing zero, so it must agree with strlen.
  EXPECT_EQ(std::strlen(buffer), length);
  return buffer;
}

// A null key asks for the names of the keys in the section instead of a value. The default
// "unused" would show up in the result if the call fell back on it.
std::string ReadKeys(const char* section) {
  char buffer[256];
  const DWORD length = GetPrivateProfileStringA(section, nullptr, "unused", buffer, sizeof buffer, kFile);
  // The length counts the zero after each name but not the extra one that ends the list. For
  // "ab\0cd\0\0" it is 6, and byte 6 is that last zero.
  EXPECT_EQ(buffer[length], '\0');
  return ListText(buffer, length);
}

// Unlike ReadKeys, this returns whole "key=value" entries, so repeated keys and quotation marks
// stay visible.
std::string ReadSection(const char* section) {
  char buffer[256];
  const DWORD length = GetPrivateProfileSectionA(section, buffer, sizeof buffer, kFile);
  EXPECT_EQ(buffer[length], '\0');
  return ListText(buffer, length);
}

std::string ReadSectionNames() {
  char buffer[256];
  const DWORD length = GetPrivateProfileSectionNamesA(buffer, sizeof buffer, kFile);
  EXPECT_EQ(buffer[length], '\0');
  return ListText(buffer, length);
}

class ProfileTest : public zeftest::RootTest {
 protected:
  // The profile calls do not create folders, so Data must exist before a test writes through
  // kFile.
  void SetUp() override { std::filesystem::create_directories(root_.HostPath("Data")); }
};

// One hand-written file, in every line-end style a file may come in.
constexpr const char* kHandWritten[] = {
    "; settings written by hand",
    "orphan=outside any section",
    "[Settings]",
    "  Name = Scanner One  ",
    "path=C:\\a=b",
    "Quoted = \"  padded  \"",
    "Single='x'",
    "Half=\"open",
    "Bare",
    "Empty=",
    "Dup=first",
    "dup=second",
    ";Hidden=commented out",
    "[broken",
    "=no key",
    "[ Other ]",
    "Key=other",
    "[settings]",
    "Late=from the second copy",
    "Dup=third",
};

// Builds the file text with one line ending throughout. `start` goes in front of the first line,
// which is where a byte-order mark belongs. Without a final end, exactly the bytes of the last
// ending are cut off, two for CR LF and one for LF.
std::string Joined(const char* ending, bool finalEnd, const char* start = "") {
  std::string text = start;
  for (const char* line : kHandWritten) text += std::string(line) + ending;
  if (!finalEnd) text.resize(text.size() - std::strlen(ending));
  return text;
}

// Runs one table of reads over the same lines in four encodings of the file, so a difference
// between styles shows as a failure that names the style.
TEST_F(ProfileTest, HandWrittenFilesReadAsWindowsReadsThem) {
  // Names match without case and with blanks around them ignored. One matching pair of quotes,
  // single or double, is stripped from a value, while the lone quote in "Half" stays. "Dup"
  // answers its first entry. "Late" is found although it stands in a second [settings] block, so a
  // lookup goes on past the first block. Lines before the first header belong to no section, not
  // even to the one with an empty name.
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } reads[] = {
      {"SETTINGS", "name", "Scanner One"},
      {" settings ", " NAME ", "Scanner One"},
      {"Settings", "PATH", "C:\\a=b"},
      {"Settings", "Quoted", "  padded  "},
      {"Settings", "Single", "x"},
      {"Settings", "Half", "\"open"},
      {"Settings", "Bare", ""},
      {"Settings", "Empty", ""},
      {"Settings", "Dup", "first"},
      {"Settings", ";Hidden", "<none>"},
      {"Settings", "Late", "from the second copy"},
      {"Other", "Key", "other"},
      {"", "orphan", "<none>"},
      {"Settings", "", "<none>"},
      {"Settings", "Missing", "<none>"},
      {"Missing", "Name", "<none>"},
  };
  const struct {
    const char* style;
    std::string text;
  } files[] = {
      {"CR LF", Joined("\r\n", true)},
      {"LF", Joined("\n", true)},
      {"no final line end", Joined("\r\n", false)},
      {"byte-order mark", Joined("\n", true, "\xEF\xBB\xBF")},
  };
  for (const auto& file : files) {
    root_.WriteFile(kHostFile, file.text);
    for (const auto& read : reads) {
      EXPECT_EQ(ReadString(read.section, read.key), read.expected)
          << file.style << ": [" << read.section << "] " << read.key;
    }
    // The second [settings] header adds no name to the list, and "[broken" is not taken for a
    // header because it lacks its bracket.
    EXPECT_EQ(ReadSectionNames(), "Settings|Other|") << file.style;
    // Key names are listed once, in the spelling and place of their first appearance, so "dup" and
    // the later "Dup" are absent.
    EXPECT_EQ(ReadKeys("settings"), "Name|path|Quoted|Single|Half|Bare|Empty|Dup|Late|") << file.style;
    // The section form merges both blocks but drops no duplicates. Blanks around names and values
    // go, quotes stay, and comments and the line without a key are left out. "Bare" and "Empty="
    // remain distinct here, although both read as an empty value.
    EXPECT_EQ(ReadSection("Settings"),
              "Name=Scanner One|path=C:\\a=b|Quoted=\"  padded  \"|Single='x'|Half=\"open|Bare|Empty=|"
              "Dup=first|dup=second|Late=from the second copy|Dup=third|")
        << file.style;
  }
}

// The default goes through its own trimming: blanks and tabs at the end are removed, blanks at the
// start are kept, and a null default answers as an empty string. The file does not exist, so the
// default is what comes back.
TEST_F(ProfileTest, DefaultLosesTrailingBlanksOnly) {
  const struct {
    const char* given;
    const char* answered;
  } cases[] = {{nullptr, ""}, {"", ""}, {"plain", "plain"}, {"trail \t ", "trail"}, {"  lead", "  lead"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReadString("Any", "Key", c.given), c.answered) << (c.given ? c.given : "null");
  }
}

TEST_F(ProfileTest, MissingFileAnswersDefaultsAndEmptyLists) {
  EXPECT_EQ(ReadString("Section", "Key", "fallback"), "fallback");
  // The last error must be read directly after the call under test, before another API call can
  // replace it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrivateProfileIntA("Section", "Key", 77, kFile), 77u);
  char buffer[8];
  // Filling the buffer with 'x' proves that the two zeros below were written by the call. An empty
  // list must end in two zeros like any other, and the default text is not used for a list.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "fallback", buffer, sizeof buffer, kFile), 0u);
  EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileSectionA("Section", buffer, sizeof buffer, kFile), 0u);
  EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
  // Reading must not bring the file into being.
  EXPECT_FALSE(std::filesystem::exists(root_.HostPath(kHostFile)));
}

// Reads into a buffer of `size` bytes inside a larger one, so that a write past the end shows.
struct Answer {
  DWORD result;
  std::string bytes;  // the `size` bytes of the buffer
  bool overrun;
};

template <class Read>
Answer ReadInto(DWORD size, Read read) {
  // The eight '#' bytes behind the first `size` bytes act as a guard. They lie inside the string,
  // so a call that writes too far damages them without touching foreign memory.
  std::string buffer(size + 8, '#');
  Answer answer;
  // Size 0 is paired with a null pointer, so a call that writes even one closing zero in that case
  // would crash.
  answer.result = read(size ? buffer.data() : nullptr, size);
  answer.bytes = buffer.substr(0, size);
  answer.overrun = buffer.substr(size) != std::string(8, '#');
  return answer;
}

// A cut value keeps its closing zero and answers size - 1. With "abcdef" and size 3 the buffer
// holds "ab" and a zero, and the result is 2. Size 7 is an exact fit and answers 6, also size - 1,
// so the result alone does not tell a cut value from a complete one.
TEST_F(ProfileTest, TruncatedValueAnswersSizeLessOne) {
  root_.WriteFile(kHostFile, "[S]\nkey=abcdef\n");
  const struct {
    DWORD size;
    DWORD result;
    // Lengths are given explicitly because a string built from a plain literal would stop at its
    // first zero byte.
    std::string bytes;
  } cases[] = {
      {0, 0, ""},
      {1, 0, std::string("\0", 1)},
      {3, 2, std::string("ab\0", 3)},
      {6, 5, std::string("abcde\0", 6)},
      {7, 6, std::string("abcdef\0", 7)},
  };
  for (const auto& c : cases) {
    const Answer answer = ReadInto(c.size, [](char* buffer, DWORD size) {
      return GetPrivateProfileStringA("S", "key", "", buffer, size, kFile);
    });
    EXPECT_EQ(answer.result, c.result) << "size " << c.size;
    EXPECT_EQ(answer.bytes, c.bytes) << "size " << c.size;
    EXPECT_FALSE(answer.overrun) << "size " << c.size;
  }
}

// Lists reserve two closing zeros when cut, so a cut list answers size - 2 while an exact fit
// answers size - 1. "one\0two\0\0" takes 9 bytes: size 9 gives 8, and size 8 gives 6 with the
// second name shortened to "tw". This difference is what lets a caller detect that it needs a
// larger buffer.
TEST_F(ProfileTest, TruncatedListsAnswerSizeLessTwoAndEndTwice) {
  root_.WriteFile(kHostFile, "[one]\nab=1\ncd=2\n[two]\n");
  const struct {
    const char* form;
    // A plain function pointer is enough because the lambdas capture nothing; kFile is a constant
    // at namespace scope.
    DWORD (*read)(char*, DWORD);
    DWORD size;
    DWORD result;
    // Expected bytes cover the whole buffer. In the last row the "##" shows that an empty section
    // writes its two zeros and leaves the rest alone.
    std::string bytes;
  } cases[] = {
      {"sections", [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); }, 9, 8,
       std::string("one\0two\0\0", 9)},
      {"sections", [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); }, 8, 6,
       std::string("one\0tw\0\0", 8)},
      {"sections", [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); }, 5, 3,
       std::string("one\0\0", 5)},
      {"sections", [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); }, 4, 2,
       std::string("on\0\0", 4)},
      {"sections", [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); }, 2, 0,
       std::string("\0\0", 2)},
      {"sections", [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); }, 1, 0,
       std::string("\0", 1)},
      {"null section", [](char* b, DWORD s) { return GetPrivateProfileStringA(nullptr, "ab", "d", b, s, kFile); }, 8,
       6, std::string("one\0tw\0\0", 8)},
      {"keys", [](char* b, DWORD s) { return GetPrivateProfileStringA("one", nullptr, "d", b, s, kFile); }, 7, 6,
       std::string("ab\0cd\0\0", 7)},
      {"keys", [](char* b, DWORD s) { return GetPrivateProfileStringA("one", nullptr, "d", b, s, kFile); }, 6, 4,
       std::string("ab\0c\0\0", 6)},
      {"entries", [](char* b, DWORD s) { return GetPrivateProfileSectionA("one", b, s, kFile); }, 11, 10,
       std::string("ab=1\0cd=2\0\0", 11)},
      {"entries", [](char* b, DWORD s) { return GetPrivateProfileSectionA("one", b, s, kFile); }, 10, 8,
       std::string("ab=1\0cd=\0\0", 10)},
      {"empty section", [](char* b, DWORD s) { return GetPrivateProfileSectionA("two", b, s, kFile); }, 4, 0,
       std::string("\0\0##", 4)},
  };
  for (const auto& c : cases) {
    const Answer answer = ReadInto(c.size, c.read);
    EXPECT_EQ(answer.result, c.result) << c.form << " size " << c.size;
    EXPECT_EQ(answer.bytes, c.bytes) << c.form << " size " << c.size;
    EXPECT_FALSE(answer.overrun) << c.form << " size " << c.size;
  }
}

// Parsing takes an optional sign and decimal digits and stops at the first other character, so
// "12abc" gives 12 and "0x10" gives 0. Text without digits gives 0, whereas an empty value or a
// missing key gives the default of 99.
TEST_F(ProfileTest, IntegersAreTheLeadingNumber) {
  root_.WriteFile(kHostFile,
                  "[N]\nplain=42\nnegative=-7\nplus=+5\ntrailing=12abc\nletters=abc\nempty=\nblanks=  9  \n"
                  "quoted=\"13\"\nhex=0x10\nstored=203\n");
  const struct {
    const char* key;
    // The result is unsigned, so -7 comes back as 4294967289. The cast states the same wrapped
    // value.
    UINT expected;
  } cases[] = {
      {"plain", 42},   {"negative", static_cast<UINT>(-7)}, {"plus", 5},   {"trailing", 12},
      {"letters", 0},  {"empty", 99},                       {"blanks", 9}, {"quoted", 13},
      {"hex", 0},      {"stored", 203},                     {"missing", 99},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileIntA("N", c.key, 99, kFile), c.expected) << c.key;
  EXPECT_EQ(GetPrivateProfileIntA("N", "missing", -1, kFile), static_cast<UINT>(-1));
}

// A new file gets CR LF line ends. A new key goes below the last entry of its section, and a new
// section goes at the end of the file.
TEST_F(ProfileTest, WritingCreatesTheFileAndTheSection) {
  ASSERT_TRUE(WritePrivateProfileStringA("Scanner", "Model", "KR-4400", kFile));
  EXPECT_EQ(root_.ReadFile(kHostFile), "[Scanner]\r\nModel=KR-4400\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("Scanner", "Connection", "Network", kFile));
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "Key", "value", kFile));
  EXPECT_EQ(root_.ReadFile(kHostFile), "[Scanner]\r\nModel=KR-4400\r\nConnection=Network\r\n[Other]\r\nKey=value\r\n");
  EXPECT_EQ(ReadString("scanner", "MODEL"), "KR-4400");
}

TEST_F(ProfileTest, WritingIntoAMissingFolderFails) {
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "C:\\NoSuchFolder\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// An edit may touch only the lines it is about, so the expected texts are compared byte for byte.
TEST_F(ProfileTest, RewritesKeepCommentsOrderAndUnknownLines) {
  const std::string original =
      "; top comment\n"
      "stray line\n"
      "[Main]\n"
      "  Alpha = 1   ; not a comment, part of the value\n"
      "[unclosed\n"
      "=no key\n"
      "Beta=2\n"
      "\n"
      "; about the next section\n"
      "[Next]\n"
      "Gamma=3\n";
  // "Beta" still belongs to [Main], because "[unclosed" does not start a section. A new key goes
  // right after the last entry, before the blank line and the comment that lead to the next
  // header. Deleting [Next] leaves the comment above it, since that line lies in the section
  // before.
  const struct {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {"change a value", "MAIN", "beta", "20",
       "; top comment\nstray line\n[Main]\n  Alpha = 1   ; not a comment, part of the value\n[unclosed\n=no key\n"
       "Beta=20\n\n; about the next section\n[Next]\nGamma=3\n"},
      {"add a key", "Main", "Delta", "4",
       "; top comment\nstray line\n[Main]\n  Alpha = 1   ; not a comment, part of the value\n[unclosed\n=no key\n"
       "Beta=2\nDelta=4\n\n; about the next section\n[Next]\nGamma=3\n"},
      {"add a section", "Last", "Key", "v",
       "; top comment\nstray line\n[Main]\n  Alpha = 1   ; not a comment, part of the value\n[unclosed\n=no key\n"
       "Beta=2\n\n; about the next section\n[Next]\nGamma=3\n[Last]\nKey=v\n"},
      {"delete a key", "Main", "Alpha", nullptr,
       "; top comment\nstray line\n[Main]\n[unclosed\n=no key\nBeta=2\n\n; about the next section\n[Next]\n"
       "Gamma=3\n"},
      {"delete a section", "Next", nullptr, nullptr,
       "; top comment\nstray line\n[Main]\n  Alpha = 1   ; not a comment, part of the value\n[unclosed\n=no key\n"
       "Beta=2\n\n; about the next section\n"},
  };
  for (const auto& c : cases) {
    // The original is written again for each case, so edits do not build on one another.
    root_.WriteFile(kHostFile, original);
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, kFile)) << c.what;
    EXPECT_EQ(root_.ReadFile(kHostFile), c.expected) << c.what;
  }
}

// A rewrite takes its line end from the file instead of forcing CR LF. A last line without an end
// gains one, and the byte-order mark stays in front.
TEST_F(ProfileTest, RewritesKeepLineEndsAndByteOrderMark) {
  const struct {
    std::string original;
    std::string expected;
  } cases[] = {
      {"[S]\r\na=1\r\n", "[S]\r\na=2\r\n"},
      {"[S]\na=1\n", "[S]\na=2\n"},
      {"[S]\na=1", "[S]\na=2\n"},
      {"\xEF\xBB\xBF[S]\na=1\n", "\xEF\xBB\xBF[S]\na=2\n"},
  };
  for (const auto& c : cases) {
    root_.WriteFile(kHostFile, c.original);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "a", "2", kFile));
    EXPECT_EQ(root_.ReadFile(kHostFile), c.expected);
  }
}

// Reads answer the first match, so deleting only that one would bring the next duplicate to light.
// The deletion therefore removes "k=1", "K=2" and the "k=3" in the second block, and spares the
// same key in [B].
TEST_F(ProfileTest, DeletionsLeaveNoEarlierCopyBehind) {
  root_.WriteFile(kHostFile, "[A]\nk=1\nK=2\nother=x\n[B]\nk=b\n[a]\n; second copy\nk=3\n");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "k", nullptr, kFile));
  EXPECT_EQ(ReadString("A", "k"), "<none>");
  EXPECT_EQ(ReadString("B", "k"), "b");
  EXPECT_EQ(root_.ReadFile(kHostFile), "[A]\nother=x\n[B]\nk=b\n[a]\n; second copy\n");
  // Deleting the section takes both spellings of the header, with the comment inside the second
  // block.
  ASSERT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, kFile));
  EXPECT_EQ(ReadString("A", "other"), "<none>");
  EXPECT_EQ(root_.ReadFile(kHostFile), "[B]\nk=b\n");
}

// Removing something from a file that does not exist counts as success, since there is nothing
// left to remove.
TEST_F(ProfileTest, DeletingFromAMissingFileCreatesNothing) {
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, kFile));
  EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, kFile));
  EXPECT_TRUE(WritePrivateProfileSectionA("S", nullptr, kFile));
  EXPECT_FALSE(std::filesystem::exists(root_.HostPath(kHostFile)));
}

// A section write clears the entries of every block with that name but keeps headers and comments.
// The new entries go where the first block had its own, and the later [SEC] stays as an empty
// header. Their text is stored as given, so "o = spaced " keeps its blanks.
TEST_F(ProfileTest, SectionWritesReplaceEveryEntry) {
  const std::string original = "[Keep]\nx=1\n[Sec]\n; about a\na=1\nb=2\n[Mid]\nm=1\n[SEC]\nc=3\n";
  const struct {
    const char* what;
    std::string entries;  // a zero-separated list, ended by a second zero
    std::string expected;
  } cases[] = {
      {"new entries take the place of the first", std::string("n=new\0o = spaced \0", 18),
       "[Keep]\nx=1\n[Sec]\n; about a\nn=new\no = spaced \n[Mid]\nm=1\n[SEC]\n"},
      {"an empty list keeps an empty section", std::string("\0", 1),
       "[Keep]\nx=1\n[Sec]\n; about a\n[Mid]\nm=1\n[SEC]\n"},
  };
  for (const auto& c : cases) {
    root_.WriteFile(kHostFile, original);
    // The string holds one zero after its last entry, and c_str() supplies the second one that
    // ends the list.
    ASSERT_TRUE(WritePrivateProfileSectionA("sec", c.entries.c_str(), kFile)) << c.what;
    EXPECT_EQ(root_.ReadFile(kHostFile), c.expected) << c.what;
  }
  // The file now holds the result of the last case, an emptied section, and the steps below build
  // on it.
  EXPECT_EQ(ReadString("Sec", "c"), "<none>");
  ASSERT_TRUE(WritePrivateProfileSectionA("New", std::string("k=v\0\0", 5).c_str(), kFile));
  EXPECT_EQ(ReadSection("New"), "k=v|");
  // A null list deletes the section, headers included, unlike the empty list above, which keeps
  // them.
  ASSERT_TRUE(WritePrivateProfileSectionA("Sec", nullptr, kFile));
  EXPECT_EQ(ReadSectionNames(), "Keep|Mid|New|");
}

// A section read that does not fit grows its buffer and asks again, as the
// settings reader does.
TEST_F(ProfileTest, LargeSectionsReadWholeAfterGrowing) {
  std::string entries;
  // The entries come to 27890 bytes: 25 per entry apart from the number, plus 2890 digits.
  for (int i = 0; i < 1000; ++i) entries += "Key" + std::to_string(i) + "=" + std::string(20, 'a' + i % 26) + '\0';
  entries += '\0';
  ASSERT_TRUE(WritePrivateProfileSectionA("Big", entries.c_str(), kFile));
  std::vector<char> buffer;
  DWORD size = 8192;
  DWORD length = 0;
  for (;;) {
    buffer.assign(size, '\0');
    length = GetPrivateProfileSectionA("Big", buffer.data(), size, kFile);
    // A result of size - 2 means the list was cut. The sizes 8192 and 16384 end that way, and
    // 32768 is the first with room for the 27891 bytes.
    if (length != size - 2) break;
    size *= 2;
  }
  EXPECT_EQ(size, 32768u);
  // One byte beyond the length is compared too, which covers the zero that ends the list.
  EXPECT_EQ(std::string(buffer.data(), length + 1), entries);
}

// Text that would change its meaning when parsed again must be turned away before the file is
// touched. A value with a line break and "[Evil]" in it, for instance, would otherwise open a
// section of its own.
TEST_F(ProfileTest, WritesThatWouldNotReadBackAreRefused) {
  root_.WriteFile(kHostFile, "[S]\nk=v\n");
  const struct {
    const char* what;
    BOOL (*write)();
  } cases[] = {
      {"line break in a value", [] { return WritePrivateProfileStringA("S", "k", "a\r\n[Evil]\r\nx=1", kFile); }},
      {"line break in a key", [] { return WritePrivateProfileStringA("S", "a\nb", "v", kFile); }},
      {"line break in a section", [] { return WritePrivateProfileStringA("S\n", "k", "v", kFile); }},
      {"\"]\" in a section", [] { return WritePrivateProfileStringA("a]b", "k", "v", kFile); }},
      {"\"=\" in a key", [] { return WritePrivateProfileStringA("S", "a=b", "v", kFile); }},
      {"key that reads as a comment", [] { return WritePrivateProfileStringA("S", ";k", "v", kFile); }},
      {"key that reads as a header", [] { return WritePrivateProfileStringA("S", "[k]", "v", kFile); }},
      {"empty key", [] { return WritePrivateProfileStringA("S", "  ", "v", kFile); }},
      {"entry that reads as a header",
       [] { return WritePrivateProfileSectionA("S", std::string("a=1\0[Evil]\0\0", 13).c_str(), kFile); }},
      {"entry with a line break",
       [] { return WritePrivateProfileSectionA("S", std::string("a=1\nb=2\0\0", 10).c_str(), kFile); }},
      {"null section", [] { return WritePrivateProfileStringA(nullptr, "k", "v", kFile); }},
  };
  for (const auto& c : cases) {
    // Clearing the error first keeps the code left by the previous case from passing as this
    // one's.
    SetLastError(0);
    EXPECT_FALSE(c.write()) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    EXPECT_EQ(root_.ReadFile(kHostFile), "[S]\nk=v\n") << c.what;
  }
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsFolder) {
  // With the variable unset, the Windows folder is the one named Windows under the test root.
  unsetenv("windir");
  ASSERT_TRUE(WritePrivateProfileStringA("KRV400", "Model", "KR-2400", "ridevar.ini"));
  EXPECT_EQ(root_.ReadFile("Windows/ridevar.ini"), "[KRV400]\r\nModel=KR-2400\r\n");
  root_.WriteFile("Windows/Legacy.INI", "[S]\nk=from the Windows folder\n");
  char buffer[64];
  // The file on disk is called Legacy.INI, so the lookup of a bare name has to ignore case.
  GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, "legacy.ini");
  EXPECT_STREQ(buffer, "from the Windows folder");
  root_.WriteFile("Windows/win.ini", "[S]\nk=win\n");
  // A null file name stands for win.ini.
  GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "win");
  // A name with a folder is not looked for in the Windows folder.
  GetPrivateProfileStringA("S", "k", "none", buffer, sizeof buffer, "C:\\legacy.ini");
  EXPECT_STREQ(buffer, "none");
}

// Eight threads write 25 keys apiece into one file, a read-change-write cycle each time, so a
// missing lock would let one writer undo another's key.
TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kKeys = 25;
  ASSERT_TRUE(WritePrivateProfileStringA("Fixed", "Present", "yes", kFile));
  std::atomic<bool> writing{true};
  std::atomic<int> missed{0};
  // The reader runs alongside the writers and looks for a value that was set beforehand and is
  // never changed. It would read "no" if a rewrite ever showed the file missing or incomplete.
  std::thread reader([&] {
    char buffer[16];
    while (writing) {
      GetPrivateProfileStringA("Fixed", "Present", "no", buffer, sizeof buffer, kFile);
      if (std::strcmp(buffer, "yes") != 0) ++missed;
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      // Eight threads share three sections, for example 0, 3 and 6 use Thread0, so they compete
      // inside a section as well as for the file. Key names carry the thread number and do not
      // collide.
      const std::string section = "Thread" + std::to_string(t % 3);
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = std::string("T").append(std::to_string(t)).append("K").append(std::to_string(k));
        // The result is not looked at here; a write that failed shows up when the keys are read
        // back.
        WritePrivateProfileStringA(section.c_str(), key.c_str(), key.c_str(), kFile);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  // The flag may fall only after the writers have been joined, otherwise the reader would stop
  // watching too early. `missed` is read once the reader has been joined too.
  writing = false;
  reader.join();
  EXPECT_EQ(missed, 0);
  for (int t = 0; t < kThreads; ++t) {
    const std::string section = "Thread" + std::to_string(t % 3);
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = std::string("T").append(std::to_string(t)).append("K").append(std::to_string(k));
      EXPECT_EQ(ReadString(section.c_str(), key.c_str()), key);
    }
  }
  // The folder must hold test.ini and nothing else, so a helper file left over from a rewrite
  // fails the test.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_.HostPath("Data"))) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "test.ini");
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
