// The palette stage: colour into palette indices at 8, 1, 2 and 4 bits,
// the attributes announced before the data, and the windows it leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

// The mode comes first here, unlike in ImageWindow, and all the arguments are long, so a swapped
// pair would compile.
Script Window(long mode, long samples, long bits, long width, long compression = 1) {
  return ImageWindow(samples, bits, width, compression, {Tag(SDK_TAG_FIX_PALETTE, mode)});
}

TEST(Palette, TurnsColourIntoIndicesAtEachDepth) {
  // At 8 bits a sample v falls into step v * 6 / 256, and the index is 36r + 6g + b: 42, 43, 85
  // give steps 0, 1, 1 and index 7. At 1 bit the three bits are the index, two to a byte: 111 000
  // 101 becomes 0x70 0x50, the odd last nibble being 0. At 2 bits it is 16r + 4g + b, so 3, 0, 1
  // give 49. At 4 bits F, 2, 5 become steps 5, 1, 2.
  struct Case {
    const char* name;
    long bits, width;
    Bytes pixels;
    Bytes out;
    long outBits;
  } cases[] = {
      {"8 bits: a 6 x 6 x 6 cube", 8, 3, {255, 255, 255, 0, 0, 0, 128, 0, 0}, {215, 0, 108}, 8},
      {"8 bits: the edges of each step", 8, 3, {42, 43, 85, 86, 170, 171, 213, 214, 1, 2, 3, 4}, {7, 94, 174, 0}, 8},
      {"1 bit, odd width", 1, 3, {0xE2, 0x80}, {0x70, 0x50}, 4},
      {"1 bit, two lines", 1, 2, {0x28, 0x70}, {0x12, 0x34}, 4},
      {"2 bits", 2, 2, {0xC4, 0x60}, {49, 6}, 8},
      {"4 bits", 4, 2, {0xF2, 0x51, 0x0E}, {36 * 5 + 6 * 1 + 2, 36 * 0 + 0 + 5}, 8},
  };
  for (const Case& c : cases) {
    // Pieces of 1 and 2 bytes cut through the three samples of a pixel, so its start must be kept
    // until the rest arrives.
    for (size_t piece : {c.pixels.size(), size_t{1}, size_t{2}}) {
      FixupQueue fixup;
      fixup.Put(Window(2, 3, c.bits, c.width) + Pieces(c.pixels, piece) + Script{Done()});
      const std::vector<MsgPtr> msgs = fixup.ReadMessages();
      const Lines announced{"tag 277=1", "tag 258=" + std::to_string(c.outBits), "tag 262=3", "tag 320=0", "done"};
      EXPECT_EQ(NonData(msgs), ImageWindowLines(3, c.bits, c.width, 1) + announced) << c.name;
      EXPECT_EQ(DataBytes(msgs), c.out) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(Palette, WindowsItLeavesAlonePassUnchanged) {
  // Each row gives one reason to stay out: mode 0 or 1, a single sample, compression, or 16 bits a
  // sample. None may announce new attributes.
  struct Case {
    const char* name;
    long mode, samples, bits, compression;
  } cases[] = {
      {"no palette", 0, 3, 8, 1}, {"mode 1", 1, 3, 8, 1},   {"gray", 2, 1, 8, 1},
      {"compressed", 3, 3, 8, 6}, {"16 bits", 2, 3, 16, 1},
  };
  for (const Case& c : cases) {
    FixupQueue fixup;
    fixup.Put(Window(c.mode, c.samples, c.bits, 2, c.compression) + Script{Data({10, 20, 30, 40, 50, 60}), Done()});
    const std::vector<MsgPtr> msgs = fixup.ReadMessages();
    EXPECT_EQ(NonData(msgs), (ImageWindowLines(c.samples, c.bits, 2, c.compression) + Lines{"done"})) << c.name;
    EXPECT_EQ(DataBytes(msgs), (Bytes{10, 20, 30, 40, 50, 60})) << c.name;
  }
}

TEST(Palette, OutputComesInMessagesOf8192Bytes) {
  // Three bytes a pixel become one index, so 9000 pixels leave as 8192 + 808 bytes. White is step
  // 5 in each colour: 36 * 5 + 6 * 5 + 5 = 215.
  Bytes pixels(3 * 9000, 255);
  FixupQueue fixup;
  fixup.Put(Window(2, 3, 8, 9000) + Pieces(pixels, 65536) + Script{Done()});
  const std::vector<MsgPtr> msgs = fixup.ReadMessages();
  EXPECT_EQ(DataSizes(msgs), (std::vector<uint32_t>{8192, 808}));
  EXPECT_EQ(DataBytes(msgs), Bytes(9000, 215));
}

}  // namespace
