// Whole settings sections in memory: the writer that grows its buffer and
// replaces a section, and the reader that reads a section of any size and
// answers lookups with the later of two lines first.
#include "framework/sdkinisect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_root.h"
#include "win32/profile.h"

namespace {

constexpr const char* kFile = "C:\\section.ini";

class SettingsSectionTest : public zeftest::RootTest {
 protected:
  // The section's entries as the profile calls read them back.
  static std::vector<std::string> EntriesOf(const char* section) {
    std::vector<char> buffer(1 << 20);
    const DWORD n = GetPrivateProfileSectionA(section, buffer.data(), static_cast<DWORD>(buffer.size()), kFile);
    std::vector<std::string> entries;
    for (const char* p = buffer.data(); p < buffer.data() + n && *p; p += std::string(p).size() + 1)
      entries.emplace_back(p);
    return entries;
  }
  static std::string Numbered(const char* stem, int i, int width) {
    char text[64];
    snprintf(text, sizeof text, "%s%0*d", stem, width, i);
    return text;
  }
  // Writes the section directly, one entry a line.
  void WriteSection(const std::string& section, const std::vector<std::string>& lines) {
    std::string text = "[" + section + "]\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    root_.WriteFile("section.ini", text);
  }
};

TEST_F(SettingsSectionTest, TheWriterDoublesItsBufferAndKeepsEveryEntryInOrder) {
  SDKIniSectionWriterC writer;
  EXPECT_EQ(writer.GetCapacity(), 8192u);
  std::vector<uint32_t> capacities{writer.GetCapacity()};
  std::vector<std::string> written;
  for (int i = 0; i < 1000; ++i) {
    // Key and value 28 characters together: 30 bytes an entry.
    const std::string key = Numbered("Key", i, 11);
    const std::string value = Numbered("Val", i, 11);
    EXPECT_EQ(writer.Add(key.c_str(), value.c_str()), 0);
    if (writer.GetCapacity() != capacities.back()) capacities.push_back(writer.GetCapacity());
    written.push_back(key + "=" + value);
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{8192, 16384, 32768}));
  EXPECT_EQ(writer.Write("Tags", kFile), 0);
  EXPECT_EQ(EntriesOf("Tags"), written);
}

TEST_F(SettingsSectionTest, AWrittenSectionReplacesEveryEarlierKeyOfIt) {
  WriteSection("Tags", {"Old=1", "Kept=2"});
  SDKIniSectionWriterC writer;
  writer.Add("New", "3");
  writer.Add("Empty", "");
  writer.Add("Null", nullptr);
  writer.Write("Tags", kFile);
  EXPECT_EQ(EntriesOf("Tags"), (std::vector<std::string>{"New=3", "Empty=", "Null="}));
  // The write emptied the writer: the next section holds only what follows.
  writer.Add("Next", "4");
  writer.Write("Other", kFile);
  EXPECT_EQ(EntriesOf("Other"), std::vector<std::string>{"Next=4"});
}

TEST_F(SettingsSectionTest, TheReaderReadsASectionOfAnySizeWhole) {
  // Far past the first buffer, so that it has to grow more than once.
  std::vector<std::string> lines;
  size_t bytes = 0;
  for (int i = 0; bytes < 40000; ++i) {
    lines.push_back(Numbered("Key", i, 6) + "=" + Numbered("Value", i, 20));
    bytes += lines.back().size() + 1;
  }
  WriteSection("Big", lines);
  SDKIniSectionReaderC reader;
  EXPECT_EQ(reader.Load("Big", kFile), 0);
  // The walk runs from the last line to the first.
  std::vector<std::string> walked;
  const char* key = nullptr;
  const char* value = nullptr;
  reader.First();
  while (reader.Next(&key, &value) == 0) walked.push_back(std::string(key) + "=" + value);
  EXPECT_EQ(std::vector<std::string>(walked.rbegin(), walked.rend()), lines);
  char out[64];
  EXPECT_EQ(reader.GetString(Numbered("Key", 0, 6).c_str(), "none", out, sizeof out), 25);
  EXPECT_EQ(std::string(out), Numbered("Value", 0, 20));
}

TEST_F(SettingsSectionTest, LookupsFindTheLaterLineWithoutRegardToCase) {
  WriteSection("Tags", {"Mode=1", "Window=front", "Bare", "mode=2", "Url=a=b", "Blank="});
  SDKIniSectionReaderC reader;
  reader.Load("Tags", kFile);
  struct Case {
    const char* key;
    const char* defaultText;
    long size;
    std::string want;
  } cases[] = {
      {"MODE", "none", 64, "2"},         {"window", "none", 64, "front"}, {"Window", "none", 4, "fro"},
      {"Url", "none", 64, "a=b"},        {"Blank", "none", 64, ""},       {"Bare", "none", 64, "none"},
      {"Missing", "none", 64, "none"},   {"Missing", nullptr, 64, ""},    {"Mode", "none", 1, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    const long n = reader.GetString(c.key, c.defaultText, out, c.size);
    EXPECT_EQ(std::string(out), c.want) << c.key;
    EXPECT_EQ(n, static_cast<long>(c.want.size())) << c.key;
  }

  const char* value = "untouched";
  EXPECT_EQ(reader.Find("mode", &value), 0);
  EXPECT_STREQ(value, "2");
  EXPECT_EQ(reader.Find("Bare", &value), -1);
  EXPECT_EQ(value, nullptr);

  reader.Clear();
  EXPECT_EQ(reader.Find("Mode", &value), -1);
  reader.First();
  EXPECT_EQ(reader.Next(nullptr, nullptr), -1);
}

TEST_F(SettingsSectionTest, ALoadForgetsWhatTheReaderHeldBefore) {
  WriteSection("A", {"OnlyInA=1"});
  SDKIniSectionReaderC reader;
  reader.Load("A", kFile);
  reader.Load("B", kFile);
  const char* value = nullptr;
  EXPECT_EQ(reader.Find("OnlyInA", &value), -1);
}

}  // namespace
