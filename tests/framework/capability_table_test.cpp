// The capability table: numbers and texts read from one model's section,
// values written in place, free pairs taken over by a write of a missing
// key, and walks that stop at the end pair.
#include "include/sdkdefv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kLetter = "Letter - 8.5 x 11 in,8.5in,11in";
constexpr const char* kA4 = "A4 - 210 x 297 mm,21.0cm,29.7cm";

class CapabilityTableTest : public ::testing::Test {
 protected:
  // Held in a vector that ends at the end pair, so that a walk past it is a
  // read past the allocation.
  std::vector<SDKDefPair> table_{
      {SDK_DEF_SECTION, 150},
      {1000, 1},
      SDKDefText(3001, kLetter),
      {SDK_DEF_FREE, 0},
      {12003, 2500},
      {SDK_DEF_FREE, 0},
      {SDK_DEF_SECTION, 151},
      {1000, 7},
      {1100, -3},
      {1000, 99},  // the first occurrence wins
      SDKDefText(3002, kA4),
      {SDK_DEF_FREE, 0},
      {SDK_DEF_SECTION, 152},
      {1205, 5},
      {SDK_DEF_END, 0},
  };
  SDKDefValuesC Section(long section) { return SDKDefValuesC(table_.data(), section); }
  std::vector<SDKDefPair> Copy() const { return table_; }
  bool Unchanged(const std::vector<SDKDefPair>& before) const {
    return memcmp(before.data(), table_.data(), table_.size() * sizeof(SDKDefPair)) == 0;
  }
};

TEST_F(CapabilityTableTest, NumbersComeFromTheBoundSectionOnly) {
  struct Case {
    long section;
    long key;
    long want;
  } cases[] = {
      {150, 1000, 1},   {151, 1000, 7},     {151, 1100, -3},  {150, 1100, -1},  // only another model has it
      {152, 1000, -1},  {150, 12003, 2500}, {152, 1205, 5},   {153, 1000, -1},  // no such section
      {150, 3001, -1},                                                           // the text entry is another key
      {150, SDK_DEF_FREE, -1}, {150, SDK_DEF_SECTION, -1}, {150, SDK_DEF_END, -1},  // markers name no entry
  };
  for (const Case& c : cases)
    EXPECT_EQ(Section(c.section).GetLong(c.key, -1), c.want) << c.section << " " << c.key;
}

TEST_F(CapabilityTableTest, TextsAreTheTextEntriesOfTheirKey) {
  struct Case {
    long section;
    long key;
    const char* want;
  } cases[] = {
      {150, 3001, kLetter},
      {150, static_cast<long>(SDK_DEF_TEXT | 3001), kLetter},  // asked with bit 31 already set
      {151, 3001, "none"},
      {151, 3002, kA4},
      {150, 1000, "none"},  // a number is not a text
  };
  for (const Case& c : cases) EXPECT_STREQ(Section(c.section).GetString(c.key, "none"), c.want) << c.key;

  // A text entry that holds no text reads as the default.
  table_[2].value = 0;
  EXPECT_STREQ(Section(150).GetString(3001, "none"), "none");
}

TEST_F(CapabilityTableTest, AWriteChangesTheKeyOfTheBoundSectionInPlace) {
  EXPECT_EQ(Section(151).SetLong(1000, 42, false), 42);
  EXPECT_EQ(Section(151).GetLong(1000, -1), 42);
  EXPECT_EQ(table_[9].value, 99);  // the later twin stays
  EXPECT_EQ(Section(150).GetLong(1000, -1), 1);

  // A text is written as a pointer in the value word.
  const std::string custom = "Custom,8.5in,14in";
  Section(150).SetLong(static_cast<long>(SDK_DEF_TEXT | 3001), reinterpret_cast<long>(custom.c_str()), false);
  EXPECT_EQ(Section(150).GetString(3001, "none"), custom.c_str());
}

TEST_F(CapabilityTableTest, AWriteOfAMissingKeyTakesAFreePairOnlyWhenAsked) {
  const std::vector<SDKDefPair> before = Copy();
  EXPECT_EQ(Section(150).SetLong(4000, 200, false), 200);
  EXPECT_TRUE(Unchanged(before));
  EXPECT_EQ(Section(150).GetLong(4000, -1), -1);

  // Claimed: the section's first free pair, then its second.
  Section(150).SetLong(4000, 200, true);
  EXPECT_EQ(table_[3].key, 4000);
  EXPECT_EQ(table_[3].value, 200);
  Section(150).SetLong(4001, 150, true);
  EXPECT_EQ(table_[5].key, 4001);
  EXPECT_EQ(Section(150).GetLong(4000, -1), 200);
  EXPECT_EQ(Section(150).GetLong(4001, -1), 150);
  // A key that has its pair is written there, not in a free one.
  Section(151).SetLong(1100, 8, true);
  EXPECT_EQ(table_[8].value, 8);
  EXPECT_EQ(table_[11].key, SDK_DEF_FREE);

  // No free pair left in the section: another section's is not taken.
  const std::vector<SDKDefPair> full = Copy();
  Section(150).SetLong(4002, 1, true);
  Section(152).SetLong(4002, 1, true);
  Section(153).SetLong(4002, 1, true);
  EXPECT_TRUE(Unchanged(full));
  EXPECT_EQ(Section(151).GetLong(4002, -1), -1);
}

TEST_F(CapabilityTableTest, MarkersCannotBeWritten) {
  const std::vector<SDKDefPair> before = Copy();
  for (long key : {long{SDK_DEF_SECTION}, long{SDK_DEF_FREE}, long{SDK_DEF_END}}) {
    Section(150).SetLong(key, 151, true);
    Section(150).SetLong(key, 151, false);
  }
  EXPECT_TRUE(Unchanged(before));
}

TEST_F(CapabilityTableTest, PairsAfterTheEndPairAreNotPartOfTheTable) {
  table_.back() = SDKDefPair{SDK_DEF_SECTION, 153};
  table_.push_back(SDKDefPair{1000, 5});
  table_.push_back(SDKDefPair{SDK_DEF_END, 0});
  EXPECT_EQ(Section(153).GetLong(1000, -1), 5);
  table_[table_.size() - 3] = SDKDefPair{SDK_DEF_END, 0};
  EXPECT_EQ(Section(153).GetLong(1000, -1), -1);
  EXPECT_EQ(SDKDefValuesC(nullptr, 150).GetLong(1000, -1), -1);
}

}  // namespace
