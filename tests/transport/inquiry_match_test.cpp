// Matching INQUIRY data against a model's hex pattern and mask.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "include/sdkdev.h"

namespace {

// Device type 6 (scanner), then "TOV" as the start of the vendor name.
const std::vector<uint8_t> kData = {0x06, 0x00, 0x02, 0x02, 0x1F, 0x54, 0x4F, 0x56};

// Each mask character stands for one data byte and so for two hex digits of the pattern. The byte
// is compared as upper-case text: 0x1F becomes "1F", which differs from "1f". A byte is looked up
// only where the mask has '1', so data or a pattern that is too short fails only at a compared
// position.
TEST(InquiryMatchTest, ComparesTheMaskedBytesAgainstUpperCaseHex) {
  struct Case {
    const char* what;
    const char* hex;
    const char* mask;
    // Counted in bytes, not in hex digits: with 2, only "0600" of "0600FFFF" is looked at.
    long length;
    bool matches;
  } cases[] = {
      {"every byte equal", "060002021F544F56", "11111111", 8, true},
      {"a compared byte differs", "060002021F544F57", "11111111", 8, false},
      {"the differing byte is masked out", "060002021F544F57", "11111110", 8, true},
      {"any mask character but '1' skips", "FF0002021F544F56", "x1111111", 8, true},
      {"a NUL in the mask ends the comparison", "06FFFFFFFFFFFFFF", "1", 8, true},
      {"bytes past the length are not compared", "0600FFFF", "1111", 2, true},
      {"a length of 0 compares nothing", "FF", "1", 0, true},
      {"lower-case digits are not the formatted byte", "060002021f", "11111", 5, false},
      {"a pattern that ends before a compared byte", "0600", "111", 3, false},
      {"data that end before a compared byte", "060002021F544F5600", "111111111", 9, false},
      {"data that end before a skipped byte", "060002021F544F5600", "111111110", 9, true},
      {"no mask compares nothing", "FF", nullptr, 1, true},
      {"no pattern with a compared byte", nullptr, "1", 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SDKInquiryMatches(kData, c.hex, c.mask, c.length), c.matches) << c.what;
}

}  // namespace
