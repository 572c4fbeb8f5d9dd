// Tag persistence: the keys and value texts a tag saves for each index
// combination, and reading them back raw, with the lengths and value
// texts from outside checked before anything is allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "checked_tags.h"
#include "test_driver.h"
#include "framework/sdkdrvr.h"
#include "include/sdk.h"

namespace {

using zeftest::CheckedLong;
using zeftest::CheckedRat;
using zeftest::CheckedText;
using zeftest::RaisedCode;

using Lines = std::vector<std::pair<std::string, std::string>>;

// A settings section as the callbacks see it.
struct Section {
  // The accepted writes in the order they came; the tests compare this order, since a length has
  // to stand before its values.
  Lines written;
  std::map<std::string, std::string> values;
  std::vector<long> sizesAsked;
  long failWith = 0;
  long failAfter = 0;  // writes that succeed before failWith
  bool claimsFull = false;

  // Static because Save takes a plain function and a context pointer; the context carries the
  // Section back in.
  static long Writer(void* context, const char* key, const char* value, const char* section) {
    Section& s = *static_cast<Section*>(context);
    EXPECT_STREQ(section, "KRV400-test");
    // Checked before the line is recorded, so failAfter is also the number of lines kept. With
    // failAfter at 1 the first write is recorded and the second returns the code.
    if (s.failWith != 0 && static_cast<long>(s.written.size()) >= s.failAfter) return s.failWith;
    s.written.emplace_back(key, value ? value : "(null)");
    return 0;
  }

  // Copies at most size - 1 characters, ends them with a zero and returns how many were copied. A
  // result of size - 1 can mean a text cut short, so Load takes it as a reason to ask again with a
  // larger buffer. A key that is absent gives the default text.
  static long Reader(void* context, const char* key, const char* defaultText, char* buffer, long size,
                     const char* section) {
    Section& s = *static_cast<Section*>(context);
    EXPECT_STREQ(section, "KRV400-test");
    if (s.failWith != 0) return s.failWith;
    s.sizesAsked.push_back(size);
    if (s.claimsFull) {
      memset(buffer, 'x', static_cast<size_t>(size));  // and no terminator
      // The same result a cut text gives, so the caller is told at every size that there may be
      // more.
      return size - 1;
    }
    const auto found = s.values.find(key);
    const std::string value = found == s.values.end() ? defaultText : found->second;
    const size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<long>(n);
  }
};

constexpr const char* kSection = "KRV400-test";

class TagPersistenceTest : public ::testing::Test {
 protected:
  zeftest::TestDriver driver_;
  zeftest::WindowTags windows_{driver_};
  CheckedLong resolution_{driver_, {1600, "Resolution", {}}, zeftest::LongRange(50, 1200, 25, 300)};
  CheckedRat ratio_{driver_, {1601, "Ratio", {}}};
  CheckedText page_{driver_, {1602, "Page", {}}, zeftest::TextList({"Letter", "A4"}, "Letter")};
  CheckedLong sides_{driver_, {1603, "Sides", {"Window"}}};
  CheckedLong areas_{driver_, {1604, "Areas", {"Window", "SubWindow"}}};
  Section section_;

  void SetUp() override { zeftest::StartDriver(driver_); }

  void Save(SDKTagBaseC& tag) { tag.Save(&Section::Writer, &section_, kSection); }
  void Load(SDKTagBaseC& tag) { tag.Load(&Section::Reader, &section_, kSection); }

  // Reads without the checks of the tag's choice, as the tests store values such as 7 that lie
  // outside the range from 50 to 1200.
  std::vector<long> Raw(CheckedLong& tag) {
    std::vector<long> values;
    for (long k = 0; k < tag.GetCount(); ++k) values.push_back(tag.GetLongRaw(k));
    return values;
  }
};

TEST_F(TagPersistenceTest, OneValueIsSavedUnderTheNameAndSeveralAfterTheirLength) {
  resolution_.SetLong(0, 300);
  Save(resolution_);
  resolution_.SetCount(3);
  for (long k = 0; k < 3; ++k) resolution_.SetLong(k, k + 1);
  Save(resolution_);
  // A count of 0 is saved with its length and an empty text. Of the three saves here, the one with
  // a single value is the one without a length line.
  resolution_.SetCount(0);
  Save(resolution_);
  EXPECT_EQ(section_.written, (Lines{{"Resolution", "300"},
                                     {"Resolution.Length", "3"},
                                     {"Resolution", "1 2 3"},
                                     {"Resolution.Length", "0"},
                                     {"Resolution", ""}}));
}

TEST_F(TagPersistenceTest, ValuesAreSavedAsStoredWhateverTheChoiceSays) {
  resolution_.SetLongRaw(0, 7);  // outside the range
  ratio_.SetCount(3);
  ratio_.SetRatRaw(0, 1, 3);
  // Stored raw, 4/2 is not reduced and is written as it stands, while the denominator 1 of -5/1 is
  // left out of the text.
  ratio_.SetRatRaw(1, 4, 2);
  ratio_.SetRatRaw(2, -5, 1);
  page_.SetAsciiRaw("Legal");  // not in the list
  page_.enabled = false;       // and disabled
  // The vector names the base type because the three pointers have different types, which a bare
  // braced list could not bring together.
  for (SDKTagBaseC* tag : std::vector<SDKTagBaseC*>{&resolution_, &ratio_, &page_}) Save(*tag);
  EXPECT_EQ(section_.written, (Lines{{"Resolution", "7"},
                                     {"Ratio.Length", "3"},
                                     {"Ratio", "1/3 4/2 -5"},
                                     {"Page", "Legal"}}));
}

TEST_F(TagPersistenceTest, EveryIndexCombinationHasItsKeyAndTheIndexTagsComeBack) {
  windows_.window.SetLong(0, 1);
  windows_.subWindow.SetLong(0, 2);
  Save(sides_);
  Save(areas_);
  std::vector<std::string> keys;
  for (const auto& line : section_.written) keys.push_back(line.first);
  std::vector<std::string> want{"Sides(-1)", "Sides(0)", "Sides(1)"};
  // The index values follow the name in the order the tag lists its index tags, as in
  // "Areas(-1)(0)", and the last of them runs fastest. That makes 3 * 4 = 12 keys.
  for (long w : {-1, 0, 1})
    for (long s : {0, 1, 2, 3}) want.push_back("Areas(" + std::to_string(w) + ")(" + std::to_string(s) + ")");
  EXPECT_EQ(keys, want);
  EXPECT_EQ(windows_.window.GetLong(0), 1);
  EXPECT_EQ(windows_.subWindow.GetLong(0), 2);
}

TEST_F(TagPersistenceTest, AFailingWriterEndsTheSaveWithItsCode) {
  section_.failWith = -4512;
  section_.failAfter = 1;
  windows_.window.SetLong(0, 1);
  // The write for window -1 is accepted and the one for window 0 fails, which ends the save before
  // window 1. The window setting is at 0 at that moment and still has to come back as 1.
  EXPECT_EQ(RaisedCode([&] { Save(sides_); }), -4512);
  EXPECT_EQ(section_.written, (Lines{{"Sides(-1)", "0"}}));
  EXPECT_EQ(windows_.window.GetLong(0), 1);
}

TEST_F(TagPersistenceTest, ReadingBackStoresTheValuesRaw) {
  section_.values = {{"Resolution", "7"}, {"Ratio", "-3/4"}, {"Page", "Legal"}, {"Sides(-1)", "11"},
                     {"Sides(1)", "12"}};
  page_.enabled = false;
  for (SDKTagBaseC* tag : std::vector<SDKTagBaseC*>{&resolution_, &ratio_, &page_, &sides_}) Load(*tag);
  EXPECT_EQ(resolution_.GetLongRaw(0), 7);
  SDKRatC r;
  ratio_.GetRatRaw(r, 0);
  EXPECT_EQ(r.numerator, -3);
  EXPECT_EQ(r.denominator, 4);
  EXPECT_STREQ(page_.GetAsciiRaw(), "Legal");
  const std::vector<long> sides{11, 0, 12};  // Sides(0) is absent: left as it was
  for (long w : {-1, 0, 1}) {
    windows_.window.SetLong(0, w);
    // Adding 1 turns the windows -1 to 1 into the positions 0 to 2 of the vector.
    EXPECT_EQ(sides_.GetLongRaw(0), sides[static_cast<size_t>(w + 1)]) << w;
  }
}

TEST_F(TagPersistenceTest, ALengthKeyResizesAndAShortTextLeavesTheLaterValues) {
  // Without a length key the count stays: "1 2" leaves the third value at 9, and "1 2 3 4" fills
  // two values and drops the rest. A length key alone cuts three values to two and keeps 7 and 8.
  // Extra blanks around the numbers do not matter.
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<long> before;
    std::vector<long> after;
  } cases[] = {
      {{{"Resolution", "1 2"}}, {7, 8, 9}, {1, 2, 9}},
      {{{"Resolution", "1 2 3 4"}}, {7, 8}, {1, 2}},
      {{{"Resolution.Length", "3"}, {"Resolution", "4 5 6"}}, {7}, {4, 5, 6}},
      {{{"Resolution.Length", "2"}}, {7, 8, 9}, {7, 8}},
      {{{"Resolution", " 1   2 "}}, {7, 8, 9}, {1, 2, 9}},
      {{{"Resolution.Length", "0"}, {"Resolution", ""}}, {7}, {}},
  };
  for (const Case& c : cases) {
    resolution_.SetCount(static_cast<long>(c.before.size()));
    // Stored raw because 7, 8 and 9 are below the range's lower end of 50.
    for (size_t k = 0; k < c.before.size(); ++k) resolution_.SetLongRaw(static_cast<long>(k), c.before[k]);
    // Emptied first, or a length key from an earlier case would resize the tag in a later one.
    section_.values.clear();
    for (const auto& [key, value] : c.keys) section_.values[key] = value;
    Load(resolution_);
    EXPECT_EQ(Raw(resolution_), c.after) << c.keys.back().second;
  }
}

TEST_F(TagPersistenceTest, ALengthBeyondTheTagsLimitsIsRefusedBeforeAnythingChanges) {
  resolution_.SetCount(2);
  // The last text does not fit a 32-bit long, so the refusal has to cover numbers that overflow
  // while they are read as well as those that are too large or negative.
  for (const char* length : {"65537", "-1", "99999999999"}) {
    section_.values = {{"Resolution.Length", length}, {"Resolution", "1 2"}};
    EXPECT_EQ(RaisedCode([&] { Load(resolution_); }), SDK_ERR_NOT_SUPPORTED) << length;
    // Still two values: the length is checked before the tag is resized.
    EXPECT_EQ(resolution_.GetCount(), 2) << length;
  }
}

TEST_F(TagPersistenceTest, ALongValueIsReadAgainWithALargerBuffer) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::to_string(100 + i) + " ";
  section_.values = {{"Resolution.Length", "40"}, {"Resolution", text}};
  Load(resolution_);
  EXPECT_EQ(resolution_.GetCount(), 40);
  EXPECT_EQ(resolution_.GetLongRaw(39), 139);
  // The length is read with 64 bytes. The values are 40 numbers of three digits and a blank, 160
  // characters, so buffers of 64 and 128 come back full and 256 holds them all.
  EXPECT_EQ(section_.sizesAsked, (std::vector<long>{64, 64, 128, 256}));
}

TEST_F(TagPersistenceTest, AReaderThatNeverEndsItsTextIsStopped) {
  // The reader reports a full buffer at every size, so doubling alone would not end. Load has to
  // give up at some size, and it must not look for a terminator that is not there.
  section_.claimsFull = true;
  EXPECT_EQ(RaisedCode([&] { Load(page_); }), SDK_ERR_NOT_SUPPORTED);
  section_.claimsFull = false;
  // A failing reader is a different case: its own code reaches the caller unchanged.
  section_.failWith = -4512;
  EXPECT_EQ(RaisedCode([&] { Load(page_); }), -4512);
}

}  // namespace
