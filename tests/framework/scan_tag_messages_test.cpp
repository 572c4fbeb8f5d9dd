// The scan's tag messages on the host thread: stored in the tag of their
// number when it takes tag messages, passed on as the matching set message
// when asked, the next module's refusal raised after the store; and the
// colour map that a palette image announces.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/nextmodule.h"
#include "support/temp_root.h"
#include "tests/pipeline/scan_device.h"

namespace {

using zefhost::NextModule;
using zeftest::LongTag;
using zeftest::RaisedCode;

// The tests hand tag messages straight to the device's Apply methods, with a NextModule chained
// behind it that records what is passed on and can be told what to answer. The fixture starts the
// driver, links the two through the chain record and installs a hook that copies the colour map
// out of the array message. A test then applies a message and compares two sides: what the
// device's own tag holds and what the next module received. Tables of cases share one device and
// one record, so each loop resets both before it sends.
class SettingsOnlyTag : public LongTag {
 public:
  using LongTag::LongTag;
  bool AcceptsTagMessage() override { return false; }
};

class ChainedDevice : public zeftest::ScanDevice {
 public:
  LongTag taking{*this, {4000, "Taking", {}}};
  SettingsOnlyTag refusing{*this, {4001, "Refusing", {}}};
  zeftest::TextTag text{*this, {4002, "Text", {}}};
  zeftest::RatTag ratio{*this, {4003, "Ratio", {}}};
  LongTag paletteSource{*this, {5412, "PaletteSource", {}}};
};

class ScanTagMessages : public zeftest::RootTest {
 protected:
  ScanTagMessages() {
    zeftest::StartDriver(device);
    const SDKChainRecord record = next.Record();
    device.SetChainRecord(&record);
    // The values of a colour map, which the next module gets only for the
    // time of the message.
    next.AnswerWith(SDK_MSG_SET_ARRAY, [this](long, long p1, void* p2) {
      // The high word of p1 is the number of 16-bit values and the low word the tag, so a
      // 256-entry map arrives with 768 in the high word. Shifting as unsigned keeps a sign bit out
      // of the count.
      const size_t count = static_cast<uint32_t>(p1) >> 16;
      map_.assign(static_cast<const uint16_t*>(p2), static_cast<const uint16_t*>(p2) + count);
      return 0L;
    });
  }
  // The colour map the next module was given, all its values.
  std::vector<uint16_t> ColourMap() {
    // Emptied first, so that a message that announces no map gives an empty result and not the map
    // of the case before.
    map_.clear();
    device.ApplyTagLongMsg(std::make_unique<SDKMsgTagLongC>(SDK_TAG_COLOR_MAP, 0), true);
    return map_;
  }
  // Entry i of a map of `entries` entries: {red, green, blue}.
  static std::vector<uint16_t> Entry(const std::vector<uint16_t>& map, size_t entries, size_t i) {
    // The map holds all reds, then all greens, then all blues. Entry 5 of 16 is therefore at 5, 21
    // and 37.
    return {map[i], map[entries + i], map[2 * entries + i]};
  }

  std::vector<uint16_t> map_;
  // Declared before the device, so it is built before it and destroyed after it, and the device is
  // never linked to a module that is gone.
  NextModule next;
  ChainedDevice device;
};

TEST_F(ScanTagMessages, ASettingIsStoredWhereItIsTakenAndPassedOnWhenAsked) {
  struct Case {
    const char* what;
    uint16_t tag;
    bool forward;
    long stored;
    size_t sent;
  } cases[] = {
      {"taken and passed on", 4000, true, 5, 1},
      {"taken, kept here", 4000, false, 5, 0},
      {"refused here, passed on", 4001, true, 0, 1},
      {"unknown here, passed on", 4009, true, 0, 1},
  };
  for (const Case& c : cases) {
    // Without this reset the 5 stored by the first case would make the second pass even if it
    // stored nothing.
    device.taking.SetLong(0, 0);
    next.Clear();
    device.ApplyTagLongMsg(std::make_unique<SDKMsgTagLongC>(c.tag, 5), c.forward);
    // The device has no tag 4009, so only the passing on can be checked for it.
    if (c.tag != 4009) {
      EXPECT_EQ(device.GetLong(c.tag, 0), c.stored) << c.what;
    }
    ASSERT_EQ(next.Received().size(), c.sent) << c.what;
    if (c.sent == 0) continue;
    EXPECT_EQ(next.Received()[0].Code(), ZEF_TAG_SET_LONG) << c.what;
    EXPECT_EQ(next.Received()[0].p1, c.tag) << c.what;
    // A long travels in the pointer argument itself, so the expected value is 5 cast to a pointer
    // and not the address of a 5.
    EXPECT_EQ(next.Received()[0].data, zefhost::CopyOfData(ZEF_TAG_SET_LONG, reinterpret_cast<void*>(5))) << c.what;
  }
}

TEST_F(ScanTagMessages, TextsAndRationalsArePassedOnAsTheirOwnSetMessages) {
  device.ApplyTagAsciiMsg(std::make_unique<SDKMsgTagAsciiC>(4002, "side"), true);
  device.ApplyTagRatMsg(std::make_unique<SDKMsgTagRatC>(4003, 600, 2), true);
  EXPECT_STREQ(device.text.GetAscii(), "side");
  EXPECT_EQ(device.ratio.GetRat(), SDKRatC(300, 1));
  ASSERT_EQ(next.Received().size(), 2u);
  EXPECT_EQ(next.Received()[0].Code(), ZEF_TAG_SET_ASCII);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(next.Received()[0].data.data())), "side");
  EXPECT_EQ(next.Received()[1].Code(), ZEF_TAG_SET_RATIONAL);
  // The next module gets the pair as it was sent, 600 over 2, although the device's own tag
  // compares equal to 300/1.
  const long pair[2] = {600, 2};
  EXPECT_EQ(next.Received()[1].data, zefhost::CopyOfData(ZEF_TAG_SET_RATIONAL, pair));
}

TEST_F(ScanTagMessages, TheNextModulesRefusalIsRaisedAfterTheSettingIsStored) {
  constexpr long kRefusal = static_cast<long>(0xEE6A0005u);
  next.AnswerWith(ZEF_TAG_SET_LONG, kRefusal);
  next.AnswerWith(ZEF_TAG_SET_ASCII, kRefusal);
  EXPECT_EQ(RaisedCode([&] { device.ApplyTagLongMsg(std::make_unique<SDKMsgTagLongC>(4000, 8), true); }), kRefusal);
  // Read after the raise: had the message been passed on before the store, the 8 would be missing
  // here.
  EXPECT_EQ(device.taking.GetLong(0), 8);
  EXPECT_EQ(RaisedCode([&] { device.ApplyTagAsciiMsg(std::make_unique<SDKMsgTagAsciiC>(4002, "x"), true); }),
            kRefusal);
  EXPECT_STREQ(device.text.GetAscii(), "x");
}

TEST_F(ScanTagMessages, APaletteImageGetsTheColourMapOfItsDepthAndPaletteSource) {
  struct Case {
    const char* what;
    long bits;
    long source;
    // The size follows the depth alone, 16 entries for 4 bits and 256 for 8. Entries past the
    // colours in use are black.
    size_t entries;
    // With 64 colours an index is 16r + 4g + b with levels 0 to 3, so 21 is level 1 of each, 65535
    // / 3 = 21845. With 216 it is 36r + 6g + b with levels 0 to 5, so 36 is red level 1, 65535 / 5
    // = 13107, and 215 is white.
    size_t entry;
    std::vector<uint16_t> colour;
  } cases[] = {
      {"16 colours: a corner", 4, 0, 16, 5, {65535, 0, 65535}},
      {"16 colours: past the corners", 4, 0, 16, 8, {0, 0, 0}},
      {"64 colours", 8, 6, 256, 21, {21845, 21845, 21845}},
      {"64 colours: past them", 8, 6, 256, 64, {0, 0, 0}},
      {"216 colours: the last", 8, 0, 256, 215, {65535, 65535, 65535}},
      {"216 colours: past them", 8, 12, 256, 216, {0, 0, 0}},
      {"216 colours: red outermost", 8, 0, 256, 36, {13107, 0, 0}},
  };
  for (const Case& c : cases) {
    device.bitsPerSample.SetLong(0, c.bits);
    device.paletteSource.SetLong(0, c.source);
    next.Clear();
    const std::vector<uint16_t> map = ColourMap();
    ASSERT_EQ(map.size(), 3 * c.entries) << c.what;
    EXPECT_EQ(Entry(map, c.entries, c.entry), c.colour) << c.what;
    ASSERT_GE(next.Received().size(), 2u) << c.what;
    // The length goes ahead of the values, as a set of its own: 48 for 16 entries, 768 for 256.
    EXPECT_EQ(next.Received()[0].Code(), ZEF_TAG_SET_LENGTH) << c.what;
    EXPECT_EQ(next.Received()[0].p1, SDK_TAG_COLOR_MAP) << c.what;
    EXPECT_EQ(next.Received()[0].data,
              zefhost::CopyOfData(ZEF_TAG_SET_LENGTH, reinterpret_cast<void*>(static_cast<long>(3 * c.entries))))
        << c.what;
    EXPECT_EQ(next.Received()[1].p1, static_cast<long>((3 * c.entries) << 16 | SDK_TAG_COLOR_MAP)) << c.what;
  }
}

}  // namespace
