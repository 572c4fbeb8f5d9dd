// The 8-to-4 stage: 8-bit gray packed into 4-bit gray, two pixels a byte,
// each line starting a byte, and the windows it leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

// Feeds gray windows through the fixup stages and compares the packed bytes and the remaining
// messages with what is expected. Window builds the leading messages, with the convert tag set on
// or off, and each test appends its data and the window's end. Data and non-data messages are
// checked apart, because packing may change how the bytes are split into messages.
Script Window(bool convert, long samples, long bits, long width, long compression = 1) {
  return ImageWindow(samples, bits, width, compression, {Tag(SDK_TAG_FIX_8TO4, convert)});
}

// Each pixel keeps its high nibble. With width 3, 0x12 0x34 0x56 becomes 0x13 0x50: the third
// pixel has no partner, so its low nibble is 0, and the next line starts a new byte.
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
    // Pieces of 1 split every pixel pair and pieces of 4 cut across lines of 3, so the stage must
    // carry its position from one message to the next.
    for (size_t piece : {c.pixels.size(), size_t{1}, size_t{4}}) {
      FixupQueue fixup;
      fixup.Put(Window(true, 1, 8, c.width) + Pieces(c.pixels, piece) + Script{Done()});
      const std::vector<MsgPtr> msgs = fixup.ReadMessages();
      // The converted window announces its new depth with one more tag 258, after the original
      // tags.
      EXPECT_EQ(NonData(msgs), (ImageWindowLines(1, 8, c.width, 1) + Lines{"tag 258=4", "done"})) << c.name;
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
    EXPECT_EQ(NonData(msgs), (ImageWindowLines(c.samples, c.bits, 2, c.compression) + Lines{"done"})) << c.name;
    EXPECT_EQ(DataBytes(msgs), (Bytes{0x12, 0x34})) << c.name;
  }
}

// 140000 pixels pack into 70000 bytes, which leave as one full message of 65536 and a rest of 4464
// at the window's end.
TEST(Convert8to4, AFullMessageGoesOutAndTheRestAtTheWindowsEnd) {
  Bytes pixels(140000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 16);
  Bytes expected;
  for (size_t i = 0; i < pixels.size(); i += 2)
    expected.push_back(static_cast<uint8_t>((pixels[i] & 0xF0) | pixels[i + 1] >> 4));
  FixupQueue fixup;
  fixup.Put(Window(true, 1, 8, 2) + Pieces(pixels, 65536) + Script{Done()});
  const std::vector<MsgPtr> msgs = fixup.ReadMessages();
  EXPECT_EQ(DataSizes(msgs), (std::vector<uint32_t>{65536, 4464}));
  EXPECT_TRUE(DataBytes(msgs) == expected);
}

}  // namespace
