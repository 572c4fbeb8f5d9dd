// Tag values as text: bit fields, rationals, list items shown translated
// and mapped back, stepped ranges, translated defaults; and the kit's text
// buffers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include "checked_tags.h"
#include "test_driver.h"
#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "support/temp_root.h"

namespace {

using zeftest::CheckedLong;
using zeftest::CheckedRat;
using zeftest::CheckedText;

// Shows the pair as stored, without reducing it, so 2/1 and 4/2 stay distinct.
std::string Text(const SDKRatC& r) { return std::to_string(r.numerator) + "/" + std::to_string(r.denominator); }

// A list of speeds that shows its items by name, as standard tags do.
class SpeedTag : public CheckedLong {
 public:
  explicit SpeedTag(SDKDriverBaseC& driver)
      : CheckedLong(driver, {1505, "Speed", {}}, zeftest::LongList({1, 2, 3}, 1)) {}
  const char* GetChoiceText(long k, uint32_t mask) override {
    static constexpr const char* kNames[] = {"", "Slow", "Normal", "Fast"};
    // A masked read concerns a bit field, not a list item, so it stays with the base.
    if (mask != 0) return CheckedLong::GetChoiceText(k, mask);
    // The name is picked by the item's value, not its position k: item 0 holds 1 and reads "Slow".
    // The empty first name keeps values and names aligned, and a list value above 3 would index
    // past the array.
    return kNames[FreshChoice()->GetLong(k)];
  }
};

class OddTypeTag : public CheckedLong {
 public:
  explicit OddTypeTag(SDKDriverBaseC& driver) : CheckedLong(driver, {1506, "Odd", {}}) {}
  uint32_t GetType() override { return 7; }
};

class TagTextTest : public zeftest::RootTest {
 protected:
  // Declared before the tags, which take a reference to it and are destroyed first.
  zeftest::TestDriver driver_;
  zeftest::WindowTags windows_{driver_};
  CheckedLong bits_{driver_, {1500, "Bits", {}}};
  CheckedRat ratio_{driver_, {1501, "Ratio", {}}};
  CheckedText page_{driver_, {1502, "Page", {}}, zeftest::TextList({"Letter", "A4"}, "Letter")};
  CheckedLong resolution_{driver_, {1503, "Resolution", {}}, zeftest::LongRange(50, 1200, 25, 300)};
  CheckedText source_{driver_, {1504, "Source", {}}, zeftest::AnyText("None")};
  SpeedTag speed_{driver_};
  OddTypeTag odd_{driver_};
  CheckedLong anyStep_{driver_, {1507, "AnyStep", {}}, zeftest::LongRange(0, 10, 0, 0)};

  void SetUp() override {
    // The driver loads its translations when it is opened.
    root_.WriteFile("Windows/" + driver_.GetModuleName() + ".loc", "Letter\tBrief\nNone\tKeine\n");
    zeftest::StartDriver(driver_);
  }
};

TEST_F(TagTextTest, ABitFieldIsReadAndWrittenAsItsOwnNumber) {
  struct Read {
    uint32_t mask;
    const char* text;
  } reads[] = {{0xF0, "3"}, {0x0F, "4"}, {0x30, "3"}, {0x04, "1"}, {0xFFFFFFFF, "52"}};
  // The field is masked and shifted down by the mask's trailing zero bits: 0x34 & 0xF0 is 0x30,
  // shifted by 4 gives 3. A full mask reads all of 0x34, which is 52.
  for (const Read& r : reads) {
    bits_.SetLong(0, 0x34);
    EXPECT_STREQ(bits_.GetValueText(0, r.mask), r.text) << std::hex << r.mask;
  }
  struct Write {
    uint32_t mask;
    const char* text;
    long stored;
  } writes[] = {{0xF0, "5", 0x54}, {0xF0, "17", 0x114}, {0x0F, "9", 0x39}, {0xF0, " 2x", 0x24}, {0xF0, "", 0x04}};
  // Bits outside the mask are kept: 5 becomes 0x50 and joins the old 0x04 as 0x54. The number is
  // not cut to the field's width, so 17 gives 0x110 and then 0x114. Parsing skips leading blanks
  // and stops at the first non-digit; an empty text counts as 0.
  for (const Write& w : writes) {
    bits_.SetLong(0, 0x34);
    bits_.SetText(w.text, w.mask);
    EXPECT_EQ(bits_.GetLong(0), w.stored) << std::hex << w.mask << " " << w.text;
  }
  // A mask on a rational means the whole value.
  ratio_.SetRat(0, 3, 4);
  EXPECT_STREQ(ratio_.GetValueText(0, 0xF0), "3/4");
}

TEST_F(TagTextTest, RationalsReadAsWholeNumbersOrFractions) {
  struct Read {
    long numerator;
    long denominator;
    const char* text;
  } reads[] = {{600, 1, "600"}, {1, 3, "1/3"}, {4, 2, "2"}, {-3, 4, "-3/4"}, {5, 0, "5"}};
  // Stored raw, so the reading alone turns 4/2 into "2" and treats the zero denominator of 5/0 as
  // 1.
  for (const Read& r : reads) {
    ratio_.SetRatRaw(0, r.numerator, r.denominator);
    EXPECT_STREQ(ratio_.GetValueText(0, 0), r.text) << r.numerator << "/" << r.denominator;
  }
  struct Write {
    const char* text;
    std::string stored;
  } writes[] = {{"-3/4", "-3/4"}, {"5", "5/1"}, {"8/4", "2/1"}, {"6/0", "6/1"}, {"  7/2 in", "7/2"}, {"x", "0/1"}};
  // Text is reduced before it is stored, so 8/4 becomes 2/1. A zero denominator becomes 1,
  // trailing words are dropped, and a text without a number gives 0/1.
  for (const Write& w : writes) {
    ratio_.SetText(w.text, 0);
    SDKRatC raw;
    ratio_.GetRatRaw(raw, 0);
    EXPECT_EQ(Text(raw), w.stored) << w.text;
  }
}

TEST_F(TagTextTest, AListItemIsShownTranslatedAndStoredAsItself) {
  page_.SetAscii("Letter");
  EXPECT_STREQ(page_.GetValueText(0, 0), "Brief");
  EXPECT_STREQ(page_.GetChoiceText(0, 0), "Brief");
  EXPECT_STREQ(page_.GetChoiceText(SDK_ITEM_LAST, 0), "A4");
  struct Write {
    const char* text;
    const char* stored;
    const char* shown;
  } writes[] = {{"A4", "A4", "A4"}, {"Brief", "Letter", "Brief"}, {"Legal", "Legal", "Brief"}, {"Letter", "Letter", "Brief"}};
  // "Brief" is the translation of "Letter" and is mapped back to it. "Legal" matches no item: it
  // is stored unchanged, but the checked read falls back to the list's default, Letter, and so
  // shows "Brief".
  for (const Write& w : writes) {
    page_.SetText(w.text, 0);
    EXPECT_STREQ(page_.GetAsciiRaw(), w.stored) << w.text;
    EXPECT_STREQ(page_.GetValueText(0, 0), w.shown) << w.text;
  }
}

TEST_F(TagTextTest, AWholeNumberListMapsItsItemTextsBack) {
  speed_.SetLong(0, 2);
  EXPECT_STREQ(speed_.GetValueText(0, 0), "Normal");
  speed_.SetText("Fast", 0);
  EXPECT_EQ(speed_.GetLongRaw(0), 3);
  speed_.SetText("2", 0);  // no item reads "2": stored as the number
  EXPECT_EQ(speed_.GetLongRaw(0), 2);
  // No item matches and there are no digits, so 0 is stored. It is not in the list, and the read
  // answers the default item 1.
  speed_.SetText("Warp", 0);
  EXPECT_EQ(speed_.GetLongRaw(0), 0);
  EXPECT_STREQ(speed_.GetValueText(0, 0), "Slow");  // read as the list's default
}

TEST_F(TagTextTest, ARangeValueTextIsItsStepAndAnUnlistedTextIsStoredAsANumber) {
  struct Write {
    const char* text;
    long stored;
    const char* shown;
  } writes[] = {{"75", 75, "75"}, {"80", 80, "75"}, {"1200", 1200, "1200"}, {"112", 112, "100"},
                {"abc", 0, "50"}, {"99999", 99999, "1200"}};
  // The stored number stays as written; only the read fits it to the range. For 112, two whole
  // steps of 25 fit above 50, giving 100. Values beyond an end read as that end: 0 as 50, 99999 as
  // 1200.
  for (const Write& w : writes) {
    resolution_.SetText(w.text, 0);
    EXPECT_EQ(resolution_.GetLongRaw(0), w.stored) << w.text;
    EXPECT_STREQ(resolution_.GetValueText(0, 0), w.shown) << w.text;
  }
  // With a step of 0 there is nothing to round to, so a value within the limits reads unchanged.
  anyStep_.SetLong(0, 7);
  EXPECT_STREQ(anyStep_.GetValueText(0, 0), "7");
}

TEST_F(TagTextTest, AnAnyTextDefaultIsShownTranslatedAndStoredAsItself) {
  struct Write {
    const char* text;
    const char* stored;
    const char* shown;
  } writes[] = {{"None", "None", "Keine"}, {"Keine", "None", "Keine"}, {"Feeder", "Feeder", "Feeder"}};
  for (const Write& w : writes) {
    source_.SetText(w.text, 0);
    EXPECT_STREQ(source_.GetAsciiRaw(), w.stored) << w.text;
    EXPECT_STREQ(source_.GetValueText(0, 0), w.shown) << w.text;
    // Item 0 of an any-text choice follows the current value: after "Feeder" it is no longer the
    // default.
    EXPECT_STREQ(source_.GetChoiceText(0, 0), w.shown) << w.text;
  }
}

TEST_F(TagTextTest, ADisabledTagShowsItsDisabledValue) {
  page_.SetAscii("A4");
  page_.enabled = false;
  page_.disabledValue = "-";
  EXPECT_STREQ(page_.GetValueText(0, 0), "-");
  // A write to a disabled tag is dropped, so the raw value stays "A4" beneath the disabled one.
  page_.SetText("Letter", 0);
  EXPECT_STREQ(page_.GetAsciiRaw(), "A4");
}

TEST_F(TagTextTest, AnUnknownTypeHasNoText) {
  odd_.SetLong(0, 5);
  EXPECT_STREQ(odd_.GetValueText(0, 0), "bad type");
  EXPECT_STREQ(odd_.GetChoiceText(0, 0), "bad type");
  // Writing text to an unknown type changes nothing: the 5 remains.
  odd_.SetText("9", 0);
  EXPECT_EQ(odd_.GetLongRaw(0), 5);
}

TEST(TextBuffersTest, ABoundedCopyStopsAtTheSizeGiven) {
  struct Case {
    size_t size;
    const char* copied;
  } cases[] = {{7, "abcdef"}, {100, "abcdef"}, {4, "abc"}, {1, ""}};
  // The size includes the terminator, so 4 leaves room for "abc". With 100 the copy ends at the
  // source's terminator and does not pad, or it would overrun the 8 bytes.
  for (const Case& c : cases) {
    std::array<char, 8> out;
    out.fill('X');
    CopyStringBounded(out.data(), "abcdef", c.size);
    EXPECT_STREQ(out.data(), c.copied) << c.size;
    // The byte after the terminator must be untouched. For "abcdef" that is index 7, the last of
    // the array.
    EXPECT_EQ(out[strlen(c.copied) + 1], 'X') << c.size;
  }
  std::array<char, 2> untouched{'X', 'X'};
  // Size 0 writes nothing, not even a terminator, while a null source with room copies as an empty
  // text.
  CopyStringBounded(untouched.data(), "abcdef", 0);
  EXPECT_EQ(untouched[0], 'X');
  CopyStringBounded(untouched.data(), nullptr, 2);
  EXPECT_STREQ(untouched.data(), "");
}

TEST(TextBuffersTest, FourScratchBuffersRotate) {
  std::set<char*> seen;
  char* first = GetScratchBuffer();
  seen.insert(first);
  // Four distinct buffers, then the first again: a text left in one lasts only until its turn
  // comes round, four calls later.
  for (int i = 0; i < 3; ++i) seen.insert(GetScratchBuffer());
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(GetScratchBuffer(), first);
  EXPECT_EQ(SDKTranslateText(nullptr), nullptr);
  // A text longer than a buffer is cut to it.
  const std::string longText(3000, 'a');
  // The 3000 characters must exceed the scratch size for the cut to show; one byte goes to the
  // terminator.
  EXPECT_EQ(strlen(SDKTranslateText(longText.c_str())), SDK_SCRATCH_SIZE - 1);
}

}  // namespace
