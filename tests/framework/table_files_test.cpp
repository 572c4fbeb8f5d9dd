// Gamma tables and dither patterns loaded from files the user picks: the
// host's requests through ZefMain, the files read byte for byte into the
// settings, and the files and picks that are refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device_host.h"
#include "framework/readgd.h"
#include "framework/sdkfiledlg.h"
#include "test_driver.h"
#include "test_tags.h"

namespace {

using zeftest::LongTag;

constexpr uint16_t kGammaData = 1387;
// The number lies 16 below the table's, 1387 - 16 = 1371, the same distance as from a pattern to
// its width setting. For kLoneGamma that would be 1484, which TableDevice does not declare, so
// that table takes whatever count its file gives.
constexpr uint16_t kGammaLength = 1371;
// A gamma table without a length setting.
constexpr uint16_t kLoneGamma = 1500;
constexpr uint16_t kPattern = 3000;
constexpr uint16_t kPatternWidth = kPattern - 16;
constexpr uint16_t kPatternHeight = kPattern - 48;
// A pattern with only its width setting.
constexpr uint16_t kHalfSizedPattern = 3100;
// A height setting would be 3100 - 48 = 3052, which TableDevice does not declare. With the width
// alone, a file for this pattern has to be square.
constexpr uint16_t kHalfSizedWidth = kHalfSizedPattern - 16;

// A made-up handle: the tests just compare it with the owner in the recorded request, so no window
// has to exist.
const HWND kOwner = reinterpret_cast<HWND>(0x1234);

// A device with gamma and dither settings whose open-file dialog answers as
// the test scripts it, and whose send hooks tell which setting they sent.
class TableDevice : public zeftest::TestDriver {
 public:
  LongTag gammaData{*this, {kGammaData, "GammaDataGray", {}}};
  // The first list holds the lengths the setting takes, the second its starting value. A gamma
  // file for kGammaData has to count 256 or 1024 entries.
  LongTag gammaLength{*this, {kGammaLength, "GammaLengthGray", {}}, {256, 1024}, {256}};
  LongTag loneGamma{*this, {kLoneGamma, "LoneGamma", {}}};
  LongTag pattern{*this, {kPattern, "Pattern", {}}};
  LongTag patternWidth{*this, {kPatternWidth, "PatternWidth", {}}, {2, 4, 8}, {4}};
  LongTag patternHeight{*this, {kPatternHeight, "PatternHeight", {}}, {2, 4, 8}, {4}};
  LongTag halfSized{*this, {kHalfSizedPattern, "HalfSized", {}}};
  LongTag halfSizedWidth{*this, {kHalfSizedWidth, "HalfSizedWidth", {}}, {3, 4, 40}, {4}};

  // The request is recorded before the answer is given, so cancelled dialogs count too. The answer
  // is not used up: it serves later requests until a test replaces or resets it, and an empty
  // optional means the user cancelled.
  std::optional<std::string> RunOpenFileDialog(const SDKOpenFileRequestC& request) override {
    requests.push_back(request);
    return answer;
  }
  // The result differs from 0 and from the dither hook's 80, so the status the host gets back
  // tells which hook ran.
  long SendGammaHook(SDKTagBaseC& table) override {
    sent.push_back(table.GetNumber());
    return 70;
  }
  long SendDitherHook(SDKTagBaseC& sentPattern) override {
    sent.push_back(sentPattern.GetNumber());
    return 80;
  }

  std::optional<std::string> answer;
  std::vector<SDKOpenFileRequestC> requests;
  std::vector<uint16_t> sent;
};

std::vector<long> Values(LongTag& tag) {
  std::vector<long> values;
  for (long i = 0; i < tag.GetCount(); ++i) values.push_back(tag.GetLong(i));
  return values;
}

// A file of lines, each ended by a carriage return and a line feed.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A gamma file of these entries.
std::string GammaFile(const std::vector<std::string>& entries, std::string count = "") {
  // Without a count the file states its true number of entries. A given count is written as it
  // stands, which lets a test make the file claim more entries than follow.
  std::vector<std::string> lines = {"gamma table", count.empty() ? std::to_string(entries.size()) : count};
  lines.insert(lines.end(), entries.begin(), entries.end());
  return Lines(lines);
}

std::vector<std::string> Ramp(size_t n) {
  std::vector<std::string> entries;
  // The values climb by 3 and wrap at 256: entry 85 is 255 and entry 86 is 258 - 256 = 2. As 3 and
  // 256 share no factor, 256 entries are all different, so a shifted or swapped entry shows up in
  // a comparison.
  for (size_t i = 0; i < n; ++i) entries.push_back(std::to_string(i * 3 % 256));
  return entries;
}

class TableFilesTest : public zeftest::DeviceHostTest<TableDevice> {
 protected:
  // Writes the file and scripts the dialog to pick it.
  void Pick(const std::string& contents) {
    // Each pick overwrites the same file, so a loop over cases has to pick again before each read.
    // The dialog's answer is a Windows path that is looked up below root_.
    root_.WriteFile("tables/picked.zfg", contents);
    device().answer = std::string("C:\\tables\\picked.zfg");
  }
  long ReadGamma(uint16_t number) {
    return host_.Send(ZEF_DRV_READGAMMAFILE, number, kOwner);
  }
  long ReadDither(uint16_t number) {
    return host_.Send(ZEF_DRV_READDITHERFILE, number, kOwner);
  }
};

TEST_F(TableFilesTest, AGammaFileLoadsItsEntriesAndLength) {
  // An entry keeps its value modulo 65536, so 65537 loads as 1 and 70000 as 70000 - 65536 = 4464.
  // The 80-character line is "9" with 79 blanks. Replacing the 11 characters of "gamma table" by
  // 99 shows that a number on the first line is taken neither as the count nor as an entry.
  struct Case {
    const char* what;
    std::string file;
    uint16_t table;
    std::vector<long> values;
  } cases[] = {
      {"a table of the length the length setting takes", GammaFile(Ramp(256)), kGammaData, {}},
      {"an entry keeps its low 16 bits", GammaFile({"65537", "65535", "0", "70000"}), kLoneGamma,
       {1, 65535, 0, 4464}},
      {"digits at the start of a line, the rest not read", GammaFile({"12 and text", "7x", "003"}), kLoneGamma,
       {12, 7, 3}},
      {"a line of exactly 80 characters is read whole", GammaFile({"9" + std::string(79, ' '), "8"}), kLoneGamma,
       {9, 8}},
      {"the last line needs no line end", "title\r\n2\r\n5\r\n6", kLoneGamma, {5, 6}},
      {"the first line is never read", GammaFile({"4"}).replace(0, 11, "99"), kLoneGamma, {4}},
  };
  for (Case& c : cases) {
    // An empty list stands for the 256 values of Ramp, filled in here because they are too many to
    // write out. That is why the loop takes its cases by non-const reference.
    if (c.values.empty())
      for (const std::string& entry : Ramp(256)) c.values.push_back(std::stol(entry));
    Pick(c.file);
    EXPECT_EQ(ReadGamma(c.table), 0) << c.what;
    LongTag& table = c.table == kGammaData ? device().gammaData : device().loneGamma;
    // The whole vectors are compared, so this also checks that a table without a length setting
    // has taken the file's count, such as four values and then three.
    EXPECT_EQ(Values(table), c.values) << c.what;
    if (c.table == kGammaData) {
      EXPECT_EQ(device().gammaLength.GetLong(0), 256) << c.what;
    }
  }
  // The message is answered here and goes no further.
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(TableFilesTest, TheGammaDialogOffersTableFilesThatExist) {
  device().answer.reset();
  // The gamma request answers a cancel with the bare code, not wrapped in Status as the other
  // errors are.
  EXPECT_EQ(ReadGamma(kGammaData), SDK_ERR_CANCELLED);
  ASSERT_EQ(device().requests.size(), 1u);
  // The reference points into the vector, so it holds just as long as no further request is
  // recorded: another push_back could move the elements.
  const SDKOpenFileRequestC& request = device().requests[0];
  EXPECT_EQ(request.owner, kOwner);
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].description, "Gamma Table (*.ZFG)");
  EXPECT_EQ(request.filters[0].pattern, "*.zfg");
  EXPECT_EQ(request.filters[1].description, "All Files (*.*)");
  EXPECT_EQ(request.filters[1].pattern, "*.*");
  EXPECT_EQ(request.filterIndex, 1u);
  EXPECT_EQ(request.flags, 0x1800u);
  EXPECT_EQ(request.bufferSize, 261u);
}

TEST_F(TableFilesTest, ARefusedGammaFileLeavesWhatWasWrittenBefore) {
  // Read once for all cases, since none of them may change the table.
  const std::vector<long> before = Values(device().gammaData);
  // 300 is not among the lengths 256 and 1024. 4294967552 is 4294967296 + 256, so a count cut to
  // 32 bits would turn into the accepted 256; it has to be checked before it is narrowed.
  struct Case {
    const char* what;
    std::string file;
    long status;
    // The table afterwards: its values, or unchanged when empty.
    std::vector<long> after;
  } cases[] = {
      {"a count the length setting does not take", GammaFile(Ramp(300)), Status(SDK_ERR_NOT_SUPPORTED), {}},
      {"a count that wraps to one it takes", GammaFile(Ramp(3), "4294967552"), Status(SDK_ERR_NOT_SUPPORTED), {}},
      {"an empty file", "", Status(SDK_ERR_NOT_SUPPORTED), {}},
      {"a file without its count line", "title\r\n", Status(SDK_ERR_NOT_SUPPORTED), {}},
  };
  for (const Case& c : cases) {
    Pick(c.file);
    EXPECT_EQ(ReadGamma(kGammaData), c.status) << c.what;
    EXPECT_EQ(Values(device().gammaData), before) << c.what;
    EXPECT_EQ(device().gammaLength.GetLong(0), 256) << c.what;
  }
}

TEST_F(TableFilesTest, AGammaFileShortOfEntriesFailsPartlyLoaded) {
  std::vector<std::string> entries = Ramp(256);
  struct Case {
    const char* what;
    std::string file;
    // How many leading entries are in the table when the read fails. Entries are stored as they
    // are read, so a failure leaves the earlier ones in place. In the last case the line has 86
    // characters: its start gives 2, its blank rest is taken as the next line and holds no number,
    // so the 3 is not reached and two entries are loaded.
    size_t loaded;
  } cases[] = {
      {"an entry line without a number", GammaFile({"1", "2", "x3"}, "256"), 2},
      {"fewer entry lines than the count", GammaFile({"1", "2", "3"}, "256"), 3},
      {"a line past 80 characters runs into the next", GammaFile({"1", "2" + std::string(85, ' '), "3"}, "256"), 2},
  };
  for (const Case& c : cases) {
    Pick(c.file);
    EXPECT_EQ(ReadGamma(kGammaData), Status(SDK_ERR_NOT_SUPPORTED)) << c.what;
    const std::vector<long> values = Values(device().gammaData);
    // The size has to be right before the loop below indexes the vector, hence the assertion that
    // ends the test.
    ASSERT_EQ(values.size(), 256u) << c.what;
    for (size_t i = 0; i < c.loaded; ++i) EXPECT_EQ(values[i], static_cast<long>(i + 1)) << c.what << " " << i;
  }
}

TEST_F(TableFilesTest, APickThatNamesNoPlainFileIsNotOpened) {
  // The file exists, so the picks that reach it through "." or ".." are refused for their form and
  // not because nothing is there.
  root_.WriteFile("tables/picked.zfg", GammaFile({"1"}));
  const std::vector<long> before = Values(device().loneGamma);
  const std::string picks[] = {
      "C:\\tables\\missing.zfg", "C:\\tables\\..\\tables\\picked.zfg", "C:\\tables\\.\\picked.zfg",
      "C:\\tables\\",            "C:\\tables\\picked.zfg:stream",       "",
      "C:\\tables\\" + std::string(260, 'a'),
  };
  for (const std::string& pick : picks) {
    device().answer = pick;
    EXPECT_EQ(ReadGamma(kLoneGamma), Status(SDK_ERR_FILE_OPEN)) << pick;
    EXPECT_EQ(Values(device().loneGamma), before) << pick;
  }
  // Forward slashes and other letter case still name the file. This pick loads it, which shows
  // that the refusals above did not come from a file that could not be read.
  device().answer = std::string("C:/tables/PICKED.zfg");
  EXPECT_EQ(ReadGamma(kLoneGamma), 0);
  EXPECT_EQ(Values(device().loneGamma), std::vector<long>{1});
}

TEST_F(TableFilesTest, ADitherFileLoadsItsPatternAndSize) {
  // The size line and the rows take different characters as separators. In "10  20" one blank is
  // skipped and the next value starts at the second blank, so it reads as 0. 65539 keeps its low
  // 16 bits and loads as 3.
  struct Case {
    const char* what;
    std::string file;
    uint16_t pattern;
    std::vector<long> values;
  } cases[] = {
      {"four rows of four", Lines({"dither", "4x4", "1,2,3,4,", "5,6,7,8,", "9,10,11,12,", "13,14,15,16,"}),
       kPattern, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"each value after exactly one separator", Lines({"d", "2 2", "10  20", "30;40;"}), kPattern,
       {10, 0, 30, 40}},
      {"a short row reads 0 past its end", Lines({"d", "2,2", "1", "65539,7"}), kPattern, {1, 0, 3, 7}},
      {"a square pattern with one size setting", Lines({"d", "4,4", "1,1,1,1", "2,2,2,2", "3,3,3,3", "4,4,4,4"}),
       kHalfSizedPattern, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    Pick(c.file);
    EXPECT_EQ(ReadDither(c.pattern), 0) << c.what;
    LongTag& pattern = c.pattern == kPattern ? device().pattern : device().halfSized;
    EXPECT_EQ(Values(pattern), c.values) << c.what;
  }
  // The last file for kPattern was 2 by 2, so both settings have moved from their starting 4 to
  // the size of that file.
  EXPECT_EQ(device().patternWidth.GetLong(0), 2);
  EXPECT_EQ(device().patternHeight.GetLong(0), 2);
  EXPECT_EQ(device().halfSizedWidth.GetLong(0), 4);
  ASSERT_FALSE(device().requests.empty());
  EXPECT_EQ(device().requests[0].filters[0].description, "Dither Pattern (*.ZFH)");
  EXPECT_EQ(device().requests[0].filters[0].pattern, "*.zfh");
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(TableFilesTest, ARefusedDitherFileLeavesThePattern) {
  const std::vector<long> before = Values(device().pattern);
  // 3 is not a size the settings take, and 40 by 40 would be 1600 values. 4294967300 is 4294967296
  // + 4 and would become 4 in 32 bits. The file with rows missing has an accepted size but brings
  // two of its four values. 4,3 is not square, which a pattern without a height setting needs.
  struct Case {
    const char* what;
    std::string file;
    uint16_t pattern;
  } cases[] = {
      {"a size the size settings do not take", Lines({"d", "3,3", "1,2,3,", "1,2,3,", "1,2,3,"}), kPattern},
      {"more values than a pattern holds", Lines({"d", "40,40", "1"}), kPattern},
      {"a size that wraps to a small one", Lines({"d", "4294967300,1", "1,2,3,4,"}), kPattern},
      {"rows missing", Lines({"d", "2,2", "1,2,"}), kPattern},
      {"width and height differ without both size settings", Lines({"d", "4,3", "1,1,1,1,"}), kHalfSizedPattern},
  };
  for (const Case& c : cases) {
    Pick(c.file);
    EXPECT_EQ(ReadDither(c.pattern), Status(SDK_ERR_NOT_SUPPORTED)) << c.what;
    EXPECT_EQ(Values(device().pattern), before) << c.what;
    // This holds even after the file that states the accepted size 2,2 and then lacks a row: a
    // file that fails at its rows leaves no new height behind.
    EXPECT_EQ(device().patternHeight.GetLong(0), 4) << c.what;
  }
}

TEST_F(TableFilesTest, CancelledAndMissingTablesAnswerTheirCodes) {
  device().answer.reset();
  struct Case {
    const char* what;
    long code;
    uint16_t number;
    long status;
  } cases[] = {
      // Gamma answers its cancel; dither raises it.
      {"cancelled gamma", ZEF_DRV_READGAMMAFILE, kGammaData, SDK_ERR_CANCELLED},
      {"cancelled dither", ZEF_DRV_READDITHERFILE, kPattern, Status(SDK_ERR_CANCELLED)},
      {"no gamma table of that number", ZEF_DRV_READGAMMAFILE, 4242, Status(SDK_ERR_NO_SUCH_TAG)},
      {"no pattern of that number", ZEF_DRV_READDITHERFILE, 4242, Status(SDK_ERR_NO_SUCH_TAG)},
      {"no gamma table at number 0", ZEF_DRV_READGAMMAFILE, 0, Status(SDK_ERR_NO_SUCH_TAG)},
  };
  for (const Case& c : cases) EXPECT_EQ(host_.Send(c.code, c.number, kOwner), c.status) << c.what;
  // Just the two cancelled cases opened the dialog. An unknown number is refused before the user
  // is asked for a file.
  EXPECT_EQ(device().requests.size(), 2u);
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(TableFilesTest, SendRequestsReachTheDeviceHooks) {
  EXPECT_EQ(host_.Send(ZEF_DRV_SENDGAMMA, kGammaData), 70);
  EXPECT_EQ(host_.Send(ZEF_DRV_SENDDITHER, kPattern), 80);
  EXPECT_EQ(host_.Send(ZEF_DRV_SENDGAMMA, 4242), Status(SDK_ERR_NO_SUCH_TAG));
  EXPECT_EQ(host_.Send(ZEF_DRV_SENDDITHER, 0), Status(SDK_ERR_NO_SUCH_TAG));
  // The hooks ran once each and in the order of the requests; the numbers 4242 and 0 were refused
  // without reaching a hook.
  EXPECT_EQ(device().sent, (std::vector<uint16_t>{kGammaData, kPattern}));
  EXPECT_TRUE(next_.Received().empty());
}

}  // namespace
