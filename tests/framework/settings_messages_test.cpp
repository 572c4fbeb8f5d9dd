// The settings through ZefMain, as a host reaches them: values set and read
// by each message family, choices and their special indices, narrowing by
// the host, text copies within the host's buffers, what goes on to the next
// module, and tag number 0.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "checked_tags.h"
#include "test_driver.h"
#include "host/modulehost.h"
#include "host/nextmodule.h"
#include "support/temp_root.h"
#include "test_device.h"

namespace {

using zeftest::CheckedLong;
using zeftest::CheckedRat;
using zeftest::CheckedText;

// Each test plays a host: it sends messages to ZefMain through host_ and checks the answer, the
// value the tag keeps, and what next_ received. A factory hands the module a SettingsDevice and
// keeps a bare pointer to it, so a test can look behind the messages at the raw values. The
// recurring rule is that a tag keeps what was set, while a read forces that value into the choice
// as it stands now. Narrowing or disabling a tag thus changes reads without touching the store.
// SetUp has to run first, as it opens the module and links the chain.
constexpr uint16_t kId = 5;

// Numbers of the device's settings.
enum : uint16_t {
  kResolution = 1400,
  kDepth = 1401,
  kScale = 1402,
  kPage = 1403,
  kName = 1404,
  kOff = 1405,
  kWide = 1406,
  kSides = 1407,
  kTextSides = 1408,
  kRatSides = 1409,
  // No tag of the device has this number, so a set for it can only be passed on.
  kUnknown = 4242,
};

class SettingsDevice : public zeftest::TestDriver {
 public:
  zeftest::WindowTags windows{*this};
  // From 50 to 1200 in steps of 25, which makes (1200 - 50) / 25 + 1 = 47 items; the default is
  // 300.
  CheckedLong resolution{*this, {kResolution, "Resolution", {}}, zeftest::LongRange(50, 1200, 25, 300)};
  CheckedLong depth{*this, {kDepth, "Depth", {}}, zeftest::LongList({1, 2, 4}, 2)};
  // From 1 to 10 in halves, 9 / (1/2) + 1 = 19 items.
  CheckedRat scale{*this, {kScale, "Scale", {}}, zeftest::RatRange(SDKRatC(1), SDKRatC(10), SDKRatC(1, 2), SDKRatC(1))};
  // The default differs from its item "Letter" in letter case. Several tests depend on that.
  CheckedText page{*this, {kPage, "Page", {}}, zeftest::TextList({"Letter", "A4", "Legal"}, "letter")};
  CheckedText name{*this, {kName, "Name", {}}, zeftest::AnyText("None")};
  CheckedLong off{*this, {kOff, "Off", {}}, zeftest::LongList({0, 1, 2}, 1)};
  // 100001 items, more than a 16-bit count can tell.
  CheckedLong wide{*this, {kWide, "Wide", {}}, zeftest::LongRange(0, 100000, 1, 0)};
  // Its value is kept for each window, as are those of the two settings below.
  CheckedLong sides{*this, {kSides, "Sides", {"Window"}}, zeftest::LongRange(0, 1000, 1, 0)};
  CheckedText textSides{*this, {kTextSides, "TextSides", {"Window"}}, zeftest::AnyText("")};
  // A step of 0 leaves the values in between alone, so 3/4 reads back as 3/4.
  CheckedRat ratSides{*this, {kRatSides, "RatSides", {"Window"}},
                      zeftest::RatRange(SDKRatC(0), SDKRatC(100), SDKRatC(0), SDKRatC(0))};
  // Number 0 keeps this tag out of the host's reach; only the test's own pointer gets at it.
  CheckedLong hidden{*this, {0, "Hidden", {}}, zeftest::LongList({7, 8}, 7)};
  // This tag and the next sit on the first and last of the module's own numbers, 0x700 and 0x76A.
  // The two after them lie just outside on either side.
  CheckedLong own{*this, {0x700, "Own", {}}};
  CheckedLong lastOwn{*this, {0x76A, "LastOwn", {}}};
  CheckedLong below{*this, {0x6FF, "Below", {}}};
  CheckedLong above{*this, {0x76B, "Above", {}}};

  SettingsDevice() {
    // The disabled value 0 differs from the default 1, so a read shows which of the two it got.
    off.enabled = false;
    off.disabledValue = 0;
  }
};

class SettingsMessagesTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    // "Letter" is shown as "US Letter".
    root_.WriteFile("Windows/" + SDKDriverBaseC().GetModuleName() + ".loc", "Letter\tUS Letter\n");
    ASSERT_EQ(host_.Open(), 0);
    ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
    ASSERT_EQ(host_.SetNext(next_), 0);
    // From here on a refused message answers with kId in its low word, as Status builds it.
    ASSERT_EQ(host_.Send(ZEF_DRV_SET_ERROR, kId), 0);
  }

  // The high word is widened before the shift, as 0xFFFF shifted as an int would overflow. Item 2
  // of tag 1400 is 2 << 16 | 1400.
  static long P1(uint16_t lo, uint16_t hi = 0) { return static_cast<long>((uint32_t{hi} << 16) | lo); }
  static void* Value(long v) { return reinterpret_cast<void*>(v); }
  // A failure carries the error code in its high word and the id from SetUp in its low word.
  static long Status(long code) { return static_cast<long>((static_cast<uint32_t>(code) << 16) | kId); }

  long Send(uint16_t code, long p1, void* p2 = nullptr) { return host_.Send(code, p1, p2); }
  // The high word is an item's index for the choice messages, and a position in the list of tags
  // when the tag is 0. The value starts at -1, so an answer that was never written does not pass
  // for 0.
  long GetLong(uint16_t tag, uint16_t code = ZEF_TAG_GET_LONG, uint16_t hi = 0) {
    long value = -1;
    EXPECT_EQ(Send(code, P1(tag, hi), &value), 0) << tag;
    return value;
  }
  uint16_t GetShort(uint16_t tag, uint16_t code, uint16_t hi = 0) {
    uint16_t value = 0xDEAD;
    EXPECT_EQ(Send(code, P1(tag, hi), &value), 0) << tag;
    return value;
  }
  std::string GetRational(uint16_t tag, uint16_t code = ZEF_TAG_GET_RATIONAL, uint16_t hi = 0) {
    SDKRatC r;
    EXPECT_EQ(Send(code, P1(tag, hi), &r), 0) << tag;
    // The pair is written out as it came, without reducing it, so a comparison sees the exact
    // numerator and denominator.
    return std::to_string(r.numerator) + "/" + std::to_string(r.denominator);
  }
  std::string GetText(uint16_t tag, uint16_t code = ZEF_TAG_GET_ASCII) {
    std::array<char, 256> buffer{};
    EXPECT_EQ(Send(code, P1(tag, static_cast<uint16_t>(buffer.size())), buffer.data()), 0) << tag;
    return buffer.data();
  }
  std::string ChoiceText(uint16_t tag, uint16_t item) {
    // This message carries the item where others carry the size, so the buffer has to hold the
    // longest text the module copies, SDK_SCRATCH_SIZE bytes with the terminator.
    std::array<char, SDK_SCRATCH_SIZE + 16> buffer{};
    EXPECT_EQ(Send(ZEF_CHOICE_GET_ASCII, P1(tag, item), buffer.data()), 0) << tag;
    return buffer.data();
  }
  long SetRational(uint16_t tag, long n, long d) {
    long pair[2] = {n, d};
    return Send(ZEF_TAG_SET_RATIONAL, tag, pair);
  }
  long SetText(uint16_t tag, const char* text) { return Send(ZEF_TAG_SET_ASCII, tag, const_cast<char*>(text)); }
  // The operation takes the high word of p1; the value may be left out for operations that clear a
  // list.
  long Modify(uint16_t code, uint16_t tag, uint16_t operation, void* value = nullptr) {
    return Send(code, P1(tag, operation), value);
  }

  SettingsDevice& device() { return *device_; }

  // Not owned: the factory gives the device itself to the module. The pointer is set when the
  // module asks for a device, so it is of no use before SetUp.
  SettingsDevice* device_ = nullptr;
  // Declared before host_, so the factory is in place before the module can be opened and is
  // withdrawn only after the host is gone.
  zeftest::DeviceFactoryScope factory_{[this] {
    auto device = std::make_unique<SettingsDevice>();
    device_ = device.get();
    return device;
  }};
  zefhost::ModuleHost host_{&ZefMain};
  zefhost::NextModule next_;
};

// ---- Values ----

TEST_F(SettingsMessagesTest, AValueIsStoredAsSetAndReadForcedIntoItsChoice) {
  // A range goes to its nearest item: 112 is 2.48 steps above 50, which gives item 2, or 100, and
  // 5000 is cut to 1200. A list has no nearest item, so 3 reads as the default 2.
  struct Case {
    uint16_t tag;
    long set;
    long stored;
    long read;
  } longs[] = {{kResolution, 112, 112, 100}, {kResolution, 5000, 5000, 1200}, {kDepth, 3, 3, 2}, {kDepth, 4, 4, 4}};
  // The last resolution case leaves 5000 stored, which is why the text read after the tables gives
  // "1200".
  for (const Case& c : longs) {
    ASSERT_EQ(Send(ZEF_TAG_SET_LONG, c.tag, Value(c.set)), 0);
    EXPECT_EQ(GetLong(c.tag), c.read) << c.tag << " " << c.set;
    auto& tag = c.tag == kResolution ? device().resolution : device().depth;
    EXPECT_EQ(tag.GetLongRaw(0), c.stored);
  }

  // Stored reduced, so 7/3 and 14/6 are the same; a denominator of 0 is stored as 1. On reading,
  // 7/3 is 2.67 steps above 1 and goes to item 3, which is 5/2.
  struct RatCase {
    long n, d;
    std::string stored, read;
  } rats[] = {{7, 3, "7/3", "5/2"}, {14, 6, "7/3", "5/2"}, {20, 0, "20/1", "10/1"}, {3, 2, "3/2", "3/2"}};
  for (const RatCase& c : rats) {
    ASSERT_EQ(SetRational(kScale, c.n, c.d), 0);
    EXPECT_EQ(GetRational(kScale), c.read) << c.n << "/" << c.d;
    SDKRatC raw;
    device().scale.GetRatRaw(raw, 0);
    EXPECT_EQ(std::to_string(raw.numerator) + "/" + std::to_string(raw.denominator), c.stored);
  }

  // A shown text is turned back into its item, so "US Letter" is stored as "Letter". "Tabloid" is
  // no item and reads as the default "letter", which the table does not translate as its case
  // differs.
  struct TextCase {
    const char* set;
    const char* stored;
    const char* read;
  } texts[] = {{"A4", "A4", "A4"}, {"Tabloid", "Tabloid", "letter"}, {"US Letter", "Letter", "US Letter"}};
  for (const TextCase& c : texts) {
    ASSERT_EQ(SetText(kPage, c.set), 0);
    EXPECT_EQ(GetText(kPage), c.read) << c.set;
    EXPECT_STREQ(device().page.GetAsciiRaw(), c.stored);
  }
  // Any type reads as text; a rational is set from "n/d".
  EXPECT_EQ(GetText(kResolution), "1200");
  ASSERT_EQ(SetText(kScale, "9/2"), 0);
  EXPECT_EQ(GetRational(kScale), "9/2");
  EXPECT_EQ(GetText(kScale), "9/2");
}

TEST_F(SettingsMessagesTest, ADisabledTagIgnoresSetsButTakesItsDefaultWhenAllValuesAreSet) {
  // Stored directly, past the check for a disabled tag. The 2 is neither the default 1 nor the
  // disabled value 0, so each of the three can be told apart below.
  device().off.SetLongRaw(0, 2);
  ASSERT_EQ(Send(ZEF_TAG_SET_LONG, kOff, Value(1)), 0);
  EXPECT_EQ(device().off.GetLongRaw(0), 2);
  EXPECT_EQ(GetLong(kOff), 0);  // its disabled value
  // While disabled, the choice is down to one item, although the list has three.
  EXPECT_EQ(GetShort(kOff, ZEF_CHOICE_GET_COUNT), 1);
  ASSERT_EQ(Send(ZEF_TAG_SET_DEFAULT, kOff), 0);
  EXPECT_EQ(device().off.GetLongRaw(0), 1);
  device().off.enabled = true;
  EXPECT_EQ(GetLong(kOff), 1);
}

TEST_F(SettingsMessagesTest, ASetForTheFirstFrontWindowAlsoReachesTheFirstBackWindowForEveryType) {
  // Window 1 is the first front window and -1 the first back window.
  device().windows.window.SetLong(0, 1);
  ASSERT_EQ(Send(ZEF_TAG_SET_LONG, kSides, Value(9)), 0);
  ASSERT_EQ(SetText(kTextSides, "both"), 0);
  ASSERT_EQ(SetRational(kRatSides, 3, 4), 0);
  // Reaching the back window must leave the selected window as the host had it.
  EXPECT_EQ(GetLong(SDK_TAG_WINDOW), 1);
  // Only now are the back window's values in view; what is read from here on was set while window
  // 1 was selected.
  device().windows.window.SetLong(0, -1);
  EXPECT_EQ(device().sides.GetLongRaw(0), 9);
  EXPECT_STREQ(device().textSides.GetAsciiRaw(), "both");
  EXPECT_EQ(GetRational(kRatSides), "3/4");
}

// ---- Choices ----

TEST_F(SettingsMessagesTest, ChoicesCountTheirItemsAndAnswerTheSpecialIndices) {
  struct Case {
    uint16_t tag;
    long flags;
    uint16_t count;
  } kinds[] = {{kResolution, SDK_CHOICE_RANGE, 47}, {kDepth, SDK_CHOICE_LIST, 3}, {kScale, SDK_CHOICE_RANGE, 19},
               {kPage, SDK_CHOICE_LIST, 3},         {kName, SDK_CHOICE_ANY, 1},   {kOff, SDK_CHOICE_LIST, 1},
               {kWide, SDK_CHOICE_RANGE, 0xFFFF}};  // 100001 items: as many as 16 bits tell
  for (const Case& c : kinds) {
    EXPECT_EQ(GetLong(c.tag, ZEF_CHOICE_GET_FLAGS), c.flags) << c.tag;
    EXPECT_EQ(GetShort(c.tag, ZEF_CHOICE_GET_COUNT), c.count) << c.tag;
  }
  // Index 0xFFFF asks for the first or lowest value, 0xFFFE for the last or highest and 0xFFFD for
  // the step. The last also works where the count is capped: the wide range answers 100000 at
  // 0xFFFE. An ordinary index counts from 0, so item 2 of the resolution is 50 + 2 * 25 = 100.
  struct Item {
    uint16_t tag;
    uint16_t index;
    long value;
  } longs[] = {{kResolution, 0xFFFF, 50}, {kResolution, 0xFFFE, 1200}, {kResolution, 0xFFFD, 25},
               {kResolution, 2, 100},     {kDepth, 0xFFFF, 1},         {kDepth, 0xFFFE, 4},
               {kDepth, 1, 2},            {kWide, 0xFFFE, 100000}};
  for (const Item& i : longs) EXPECT_EQ(GetLong(i.tag, ZEF_CHOICE_GET_LONG, i.index), i.value) << i.tag << " " << i.index;
  EXPECT_EQ(GetRational(kScale, ZEF_CHOICE_GET_RATIONAL, 0xFFFF), "1/1");
  EXPECT_EQ(GetRational(kScale, ZEF_CHOICE_GET_RATIONAL, 0xFFFE), "10/1");
  EXPECT_EQ(GetRational(kScale, ZEF_CHOICE_GET_RATIONAL, 0xFFFD), "1/2");
  EXPECT_EQ(GetRational(kScale, ZEF_CHOICE_GET_RATIONAL, 3), "5/2");
  // The step of a list and an item beyond the last are refused.
  long value = 0;
  // The last resolution is item 46 and the last scale item 18, so 47 and 19 are one too far.
  // 0xFFFC is not a special index and counts as an item far beyond the end.
  for (const auto& [tag, index] : std::vector<std::pair<uint16_t, uint16_t>>{
           {kDepth, 0xFFFD}, {kDepth, 3}, {kResolution, 47}, {kResolution, 0xFFFC}, {kScale, 19}})
    EXPECT_EQ(Send(ZEF_CHOICE_GET_LONG, P1(tag, index), &value), Status(SDK_ERR_NOT_SUPPORTED)) << tag << " " << index;
  EXPECT_EQ(ChoiceText(kPage, 0), "US Letter");
  EXPECT_EQ(ChoiceText(kPage, 0xFFFE), "Legal");
  // The length is that of the text as shown, "US Letter", with its terminator: 9 + 1.
  EXPECT_EQ(GetShort(kPage, ZEF_CHOICE_GET_ASCII_LEN, 0), 10);
  EXPECT_EQ(ChoiceText(kResolution, 1), "75");
}

TEST_F(SettingsMessagesTest, TheHostNarrowsAListAndTheFallbacksApply) {
  // Stored before the list is narrowed to 4, so that the reads below can show a kept value which
  // is no longer allowed.
  ASSERT_EQ(Send(ZEF_TAG_SET_LONG, kDepth, Value(2)), 0);
  ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_LONG, kDepth, SDK_LIST_ADD_ALLOWED, Value(4)), 0);
  EXPECT_EQ(GetShort(kDepth, ZEF_CHOICE_GET_COUNT), 1);
  EXPECT_EQ(GetLong(kDepth, ZEF_CHOICE_GET_LONG, 0), 4);
  EXPECT_EQ(GetLong(kDepth, ZEF_TAG_GET_LONG_DEF), 4);  // the default moved to the kept item
  EXPECT_EQ(GetLong(kDepth), 4);                        // and the stored 2 reads as it
  EXPECT_EQ(device().depth.GetLongRaw(0), 2);
  ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_LONG, kDepth, SDK_LIST_CLEAR_ALLOWED), 0);
  EXPECT_EQ(GetShort(kDepth, ZEF_CHOICE_GET_COUNT), 3);
  // The 2 was never replaced, only hidden, and shows again once every item is allowed.
  EXPECT_EQ(GetLong(kDepth), 2);
  for (long v : {1, 2, 4}) ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_LONG, kDepth, SDK_LIST_ADD_EXCLUDED, Value(v)), 0);
  EXPECT_EQ(GetShort(kDepth, ZEF_CHOICE_GET_COUNT), 1);
  EXPECT_EQ(GetLong(kDepth, ZEF_CHOICE_GET_LONG, 0), 2);  // all excluded: the middle item
  // Leaves 1 and 2 excluded, so the fallback to the middle item ends as soon as one item is free.
  ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_LONG, kDepth, SDK_LIST_REMOVE_EXCLUDED, Value(4)), 0);
  EXPECT_EQ(GetLong(kDepth, ZEF_CHOICE_GET_LONG, 0), 4);

  // Text items are the same by their text.
  SDKAsciiChoiceRecord letter{"Letter", 99, 99};
  ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_ASCII, kPage, SDK_LIST_ADD_EXCLUDED, &letter), 0);
  EXPECT_EQ(GetShort(kPage, ZEF_CHOICE_GET_COUNT), 2);
  // The default names the excluded "Letter", so it moves to an item that is left.
  EXPECT_EQ(GetText(kPage, ZEF_TAG_GET_ASCII_DEF), "A4");
  ASSERT_EQ(SetText(kPage, "Letter"), 0);
  EXPECT_EQ(GetText(kPage), "A4");
}

TEST_F(SettingsMessagesTest, ANarrowedRangeBecomesAListAndComesBackWhenCleared) {
  // Both values are items of the range, and the list that results holds just these two.
  for (long v : {100, 300}) ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_LONG, kResolution, SDK_LIST_ADD_ALLOWED, Value(v)), 0);
  EXPECT_EQ(GetLong(kResolution, ZEF_CHOICE_GET_FLAGS), SDK_CHOICE_LIST);
  EXPECT_EQ(GetShort(kResolution, ZEF_CHOICE_GET_COUNT), 2);
  EXPECT_EQ(GetLong(kResolution, ZEF_CHOICE_GET_LONG, 0xFFFE), 300);
  long value = 0;
  EXPECT_EQ(Send(ZEF_CHOICE_GET_LONG, P1(kResolution, 0xFFFD), &value), Status(SDK_ERR_NOT_SUPPORTED));
  ASSERT_EQ(Send(ZEF_TAG_SET_LONG, kResolution, Value(112)), 0);
  // As a list the choice no longer looks for the nearest item: 112 reads as the default 300, not
  // as 100. Once the list is cleared below, the same stored 112 reads as 100 again.
  EXPECT_EQ(GetLong(kResolution), 300);
  ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_LONG, kResolution, SDK_LIST_CLEAR_ALLOWED), 0);
  EXPECT_EQ(GetLong(kResolution, ZEF_CHOICE_GET_FLAGS), SDK_CHOICE_RANGE);
  EXPECT_EQ(GetLong(kResolution), 100);

  long one[2] = {1, 1};
  // Excluding works on a range as well: without 1/1 the first item is 3/2, and the default, which
  // was 1/1, moves there.
  ASSERT_EQ(Modify(ZEF_CHOICE_MODIFY_RATIONAL, kScale, SDK_LIST_ADD_EXCLUDED, one), 0);
  EXPECT_EQ(GetRational(kScale, ZEF_CHOICE_GET_RATIONAL, 0), "3/2");
  EXPECT_EQ(GetRational(kScale, ZEF_TAG_GET_RATIONAL_DEF), "3/2");
}

TEST_F(SettingsMessagesTest, AModifyOfAnotherTypeOrAnUnknownOperationChangesNothing) {
  long half[2] = {1, 2};
  SDKAsciiChoiceRecord a4{"A4", 0, 0};
  struct Case {
    uint16_t code;
    uint16_t tag;
    uint16_t operation;
    void* value;
  } cases[] = {
      {ZEF_CHOICE_MODIFY_LONG, kPage, SDK_LIST_ADD_ALLOWED, Value(1)},
      {ZEF_CHOICE_MODIFY_RATIONAL, kDepth, SDK_LIST_ADD_ALLOWED, half},
      {ZEF_CHOICE_MODIFY_ASCII, kDepth, SDK_LIST_ADD_ALLOWED, &a4},
      {ZEF_CHOICE_MODIFY_LONG, kScale, SDK_LIST_ADD_ALLOWED, Value(2)},
      {ZEF_CHOICE_MODIFY_LONG, kDepth, 7, Value(1)},
      {ZEF_CHOICE_MODIFY_LONG, kDepth, 0, Value(1)},
  };
  // A mismatch is answered with 0 like a success, so only the counts and flags below show that
  // nothing was changed.
  for (const Case& c : cases) EXPECT_EQ(Modify(c.code, c.tag, c.operation, c.value), 0) << c.code << " " << c.tag;
  EXPECT_EQ(GetShort(kPage, ZEF_CHOICE_GET_COUNT), 3);
  EXPECT_EQ(GetShort(kDepth, ZEF_CHOICE_GET_COUNT), 3);
  EXPECT_EQ(GetLong(kScale, ZEF_CHOICE_GET_FLAGS), SDK_CHOICE_RANGE);
  // An operation that needs its value is refused without one; a clear is not.
  EXPECT_EQ(Modify(ZEF_CHOICE_MODIFY_RATIONAL, kScale, SDK_LIST_ADD_EXCLUDED), Status(SDK_ERR_NOT_SUPPORTED));
  EXPECT_EQ(Modify(ZEF_CHOICE_MODIFY_ASCII, kPage, SDK_LIST_ADD_EXCLUDED), Status(SDK_ERR_NOT_SUPPORTED));
  EXPECT_EQ(Modify(ZEF_CHOICE_MODIFY_RATIONAL, kScale, SDK_LIST_CLEAR_EXCLUDED), 0);
}

// ---- Texts for the host ----

TEST_F(SettingsMessagesTest, ATextCopyStaysWithinTheSizeTheMessageGives) {
  ASSERT_EQ(SetText(kName, "Scan01"), 0);
  struct Case {
    uint16_t size;
    // Built with an explicit length, since a plain literal would end at the NUL and leave the
    // terminator out of the comparison.
    std::string copied;  // with the terminator
  } cases[] = {{4, std::string("Sca\0", 4)}, {1, std::string("\0", 1)}, {7, std::string("Scan01\0", 7)},
               {0, ""}};
  for (const Case& c : cases) {
    std::array<char, 16> buffer;
    buffer.fill('X');
    ASSERT_EQ(Send(ZEF_TAG_GET_ASCII, P1(kName, c.size), buffer.data()), 0);
    EXPECT_EQ(std::string(buffer.data(), c.copied.size()), c.copied) << c.size;
    // The byte behind the copy must be untouched. For a size of 0 that is the first byte, so
    // nothing at all may be written.
    EXPECT_EQ(buffer[c.copied.size()], 'X') << c.size;
  }
  EXPECT_EQ(Send(ZEF_TAG_GET_ASCII, P1(kName, 0), nullptr), 0);
  // A missing buffer is refused only when the message claims one; with a size of 0 just above it
  // is accepted.
  EXPECT_EQ(Send(ZEF_TAG_GET_ASCII, P1(kName, 8), nullptr), Status(SDK_ERR_NOT_SUPPORTED));
  // Six characters and the terminator, so a host can use the answer directly as its buffer size.
  EXPECT_EQ(GetLong(kName, ZEF_TAG_GET_LENGTH), 7);
  std::array<char, 8> def;
  def.fill('X');
  ASSERT_EQ(Send(ZEF_TAG_GET_ASCII_DEF, P1(kName, 3), def.data()), 0);
  EXPECT_EQ(std::string(def.data(), 4), std::string("No\0X", 4));
}

TEST_F(SettingsMessagesTest, AChoiceTextWithoutASizeNeverRunsPastTheLongestText) {
  // Longer than the longest text a choice message copies; the tag itself keeps all of it, as its
  // length of 3001 shows.
  const std::string longText(3000, 'a');
  ASSERT_EQ(SetText(kName, longText.c_str()), 0);
  EXPECT_EQ(GetLong(kName, ZEF_TAG_GET_LENGTH), 3001);
  EXPECT_EQ(GetShort(kName, ZEF_CHOICE_GET_ASCII_LEN, 0), SDK_SCRATCH_SIZE);
  std::vector<char> buffer(SDK_SCRATCH_SIZE + 8, 'X');
  ASSERT_EQ(Send(ZEF_CHOICE_GET_ASCII, P1(kName, 0), buffer.data()), 0);
  // The text is cut to leave room for its terminator, and the byte after that must still be the
  // 'X'.
  EXPECT_EQ(strlen(buffer.data()), SDK_SCRATCH_SIZE - 1);
  EXPECT_EQ(buffer[SDK_SCRATCH_SIZE], 'X');
  EXPECT_EQ(Send(ZEF_CHOICE_GET_ASCII, P1(kName, 0), nullptr), Status(SDK_ERR_NOT_SUPPORTED));
}

// The default's length is that of the item it names, letter case aside, as
// shown; the default text itself is the exact item or the default.
TEST_F(SettingsMessagesTest, TheDefaultTextAndItsLength) {
  EXPECT_EQ(GetLong(kPage, ZEF_TAG_GET_LENGTH_DEF), 10);  // "US Letter"
  EXPECT_EQ(GetText(kPage, ZEF_TAG_GET_ASCII_DEF), "letter");
  EXPECT_EQ(GetLong(kName, ZEF_TAG_GET_LENGTH_DEF), 5);
  EXPECT_EQ(GetText(kName, ZEF_TAG_GET_ASCII_DEF), "None");
  // For a whole number the answer is 1, not the 2 bytes that its default "2" would take as a text.
  EXPECT_EQ(GetLong(kDepth, ZEF_TAG_GET_LENGTH_DEF), 1);
  EXPECT_EQ(GetLong(kResolution, SDK_MSG_GET_EXTRA_INFO), 0);
}

TEST_F(SettingsMessagesTest, TheImageTagsThatDependOnATag) {
  // The index counts from 1, and one outside the list gives the last dependent. Tag 258 has two,
  // 262 and 259, so 0 and 3 both answer 259. A tag without dependents answers 0.
  struct Case {
    uint16_t tag;
    uint16_t index;
    uint16_t dependent;
  } cases[] = {{258, 1, 262}, {258, 2, 259}, {258, 0, 259}, {258, 3, 259}, {259, 1, 262}, {259, 4, 262},
               {277, 1, 259}, {277, 2, 262}, {277, 3, 258}, {277, 9, 258}, {300, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(GetShort(c.tag, SDK_MSG_GET_DEPENDENT_TAG, c.index), c.dependent) << c.tag << " " << c.index;
  for (const auto& [tag, count] : std::vector<std::pair<uint16_t, uint16_t>>{{258, 2}, {259, 1}, {277, 3}, {300, 0}})
    EXPECT_EQ(GetShort(tag, SDK_MSG_GET_DEPENDENT_COUNT), count) << tag;
}

// ---- The chain and tag number 0 ----

TEST_F(SettingsMessagesTest, SetsForThisModulesOwnNumbersAreNeverPassedOn) {
  long pair[2] = {3, 4};
  struct Message {
    uint16_t code;
    void* value;
  } messages[] = {{ZEF_TAG_SET_LONG, Value(9)},
                  {ZEF_TAG_SET_RATIONAL, pair},
                  {ZEF_TAG_SET_ASCII, const_cast<char*>("7")},
                  {ZEF_TAG_SET_LENGTH, Value(1)}};
  // Both ends of the own range belong to it. 0x720 lies inside but has no tag here: it is still
  // kept back, and the send still answers 0.
  struct Tag {
    uint16_t number;
    bool passedOn;
  } tags[] = {{0x700, false}, {0x76A, false}, {0x720, false}, {0x6FF, true}, {0x76B, true}, {kUnknown, true}};
  // The messages form the outer loop, so every tag takes the text "7" after the long and the
  // rational. The length message that follows leaves it alone, which is why the check at the end
  // finds 7 in all four tags.
  for (const Message& m : messages) {
    for (const Tag& t : tags) {
      next_.Clear();
      EXPECT_EQ(Send(m.code, t.number, m.value), 0);
      ASSERT_EQ(next_.Received().size(), t.passedOn ? 1u : 0u) << std::hex << m.code << " " << t.number;
      if (t.passedOn) {
        EXPECT_EQ(next_.Received()[0].Code(), m.code);
      }
    }
  }
  // Stored here whether passed on or not.
  for (CheckedLong* tag : {&device().own, &device().lastOwn, &device().below, &device().above})
    EXPECT_EQ(tag->GetLongRaw(0), 7) << tag->GetName();
}

TEST_F(SettingsMessagesTest, TagNumberZeroNeverReachesAHiddenTag) {
  long value = 0;
  SDKRatC rat;
  std::array<char, 16> text{};
  // The long and length reads are left out, because with number 0 they enumerate the tags, as the
  // end of this test does.
  const uint16_t codes[] = {ZEF_TAG_GET_RATIONAL, ZEF_TAG_GET_ASCII,    ZEF_TAG_GET_TYPE,      ZEF_TAG_GET_LONG_DEF,
                            ZEF_TAG_GET_ASCII_DEF, ZEF_TAG_GET_LENGTH_DEF, SDK_MSG_GET_EXTRA_INFO, ZEF_CHOICE_GET_COUNT,
                            ZEF_CHOICE_GET_LONG,  ZEF_CHOICE_GET_FLAGS, ZEF_CHOICE_GET_ASCII,  ZEF_CHOICE_MODIFY_LONG};
  for (uint16_t code : codes) {
    void* p2 = code == ZEF_TAG_GET_RATIONAL ? static_cast<void*>(&rat)
               : (code == ZEF_TAG_GET_ASCII || code == ZEF_CHOICE_GET_ASCII) ? static_cast<void*>(text.data())
                                                                              : &value;
    EXPECT_EQ(Send(code, P1(0, 0), p2), Status(SDK_ERR_NO_SUCH_TAG)) << std::hex << code;
  }
  next_.Clear();
  // A set for number 0 is not refused like the reads. It is passed on as for an unknown tag, and
  // the hidden tag keeps its 7.
  EXPECT_EQ(Send(ZEF_TAG_SET_LONG, 0, Value(8)), 0);
  EXPECT_EQ(SetText(0, "8"), 0);
  EXPECT_EQ(device().hidden.GetLongRaw(0), 7);
  EXPECT_EQ(next_.Received().size(), 2u);
  // Enumerating by number 0 lists the numbered tags only.
  const long count = GetLong(0, ZEF_TAG_GET_LENGTH);
  // The high word is the position in the list, from 0 to count - 1.
  for (long i = 0; i < count; ++i) EXPECT_NE(GetLong(0, ZEF_TAG_GET_LONG, static_cast<uint16_t>(i)), 0);
  // Ten settings from 1400 to 1409 and the four around the own range make 14, which leaves one for
  // the window tags. The hidden tag is not counted, and the tags that the driver adds at its start
  // come on top.
  EXPECT_EQ(count, 15 + static_cast<long>(device().AddedStartTagNumbers().size()));
}

}  // namespace
