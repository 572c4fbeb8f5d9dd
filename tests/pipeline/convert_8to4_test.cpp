// The 8-to-4 stage: 8-bit gray packed into 4-bit gray, two pixels a byte,
// each line starting a byte, and the windows it leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

Script Window(bool convert, long samples, long bits, long width, long compression = 1) {
  return {Start(),          Tag(SDK_TAG_FIX_8TO4, convert), Tag(277, samples),   Tag(258, bits),
          Tag(259, compression), Tag(262, samples == 3 ? 2 : 0), Tag(256, width)};
}

TEST(Convert8to4, PacksTheHighNibblesOfTwoPixelsAByteEachLineStartingAByte) {
  struct Case {
    const char* name;
    long width;
    Bytes pixels;
    Bytes out;
  } cases[] = {
      {"odd width, two lines", 3, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {0x13, 0x50, 0x79, 0xB0}},
      {"even width", 2, {0x12, 0x34, 0x56, 0x78}, {0x13, 0x57}},
      {"width 1", 1, {0xF0, 0x80}, {0xF0, 0x80}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {c.pixels.size(), size_t{1}, size_t{4}}) {
      FixupQueue fixup;
      fixup.Put(Window(true, 1, 8, c.width) + Pieces(c.pixels, piece) + Script{Done()});
      const std::vector<MsgPtr> msgs = fixup.ReadMessages();
      EXPECT_EQ(NonData(msgs), (Lines{"start 1", "tag 277=1", "tag 258=8", "tag 259=1", "tag 262=0",
                                      "tag 256=" + std::to_string(c.width), "tag 258=4", "done"}))
          << c.name;
      EXPECT_EQ(DataBytes(msgs), c.out) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(Convert8to4, WindowsItLeavesAlonePassUnchanged) {
  struct Case {
    const char* name;
    bool convert;
    long samples, bits, compression;
  } cases[] = {
      {"not asked", false, 1, 8, 1},
      {"colour", true, 3, 8, 1},
      {"4-bit gray", true, 1, 4, 1},
      {"compressed", true, 1, 8, 6},
  };
  for (const Case& c : cases) {
    FixupQueue fixup;
    fixup.Put(Window(c.convert, c.samples, c.bits, 2, c.compression) + Script{Data({0x12, 0x34}), Done()});
    const std::vector<MsgPtr> msgs = fixup.ReadMessages();
    Lines tags{"start 1", "tag 277=" + std::to_string(c.samples), "tag 258=" + std::to_string(c.bits),
               "tag 259=" + std::to_string(c.compression), "tag 262=" + std::to_string(c.samples == 3 ? 2 : 0),
               "tag 256=2"};
    if (c.samples == 3) tags.push_back("tag 262=2");  // the photometric stage's
    EXPECT_EQ(NonData(msgs), tags + Lines{"done"}) << c.name;
    EXPECT_EQ(DataBytes(msgs), (Bytes{0x12, 0x34})) << c.name;
  }
}

TEST(Convert8to4, AFullMessageGoesOutAndTheRestAtTheWindowsEnd) {
  Bytes pixels(140000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 16);
  Bytes expected;
  for (size_t i = 0; i < pixels.size(); i += 2) expected.push_back(static_cast<uint8_t>((pixels[i] & 0xF0) | pixels[i + 1] >> 4));
  FixupQueue fixup;
  fixup.Put(Window(true, 1, 8, 2) + Pieces(pixels, 65536) + Script{Done()});
  const std::vector<MsgPtr> msgs = fixup.ReadMessages();
  EXPECT_EQ(DataSizes(msgs), (std::vector<uint32_t>{65536, 4464}));
  EXPECT_TRUE(DataBytes(msgs) == expected);
}

}  // namespace
