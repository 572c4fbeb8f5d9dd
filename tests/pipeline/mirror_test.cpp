// The mirror stage: lines reversed pixel by pixel at every depth it knows,
// cut or widened to another width, and the windows it leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

// Puts the two fix tags behind the image's own tags. ImageWindowLines takes neither of them, so a
// tag that leaked downstream would show up as an extra line and fail the comparison.
Script Window(long samples, long bits, long width, bool mirror, long outputWidth, long compression = 1) {
  return ImageWindow(samples, bits, width, compression,
                     {Tag(SDK_TAG_FIX_MIRROR, mirror), Tag(SDK_TAG_FIX_OUTPUT_WIDTH, outputWidth)});
}

struct Case {
  const char* name;
  long samples, bits, width;
  bool mirror;
  long outputWidth;  // 0: as input
  Bytes lines;
  Bytes out;
};

TEST(Mirror, ReversesAndResizesLines) {
  // Pixels move as units: 24-bit pixels keep their three bytes in order and 16-bit ones their two.
  // Below 8 bits the whole byte row is turned round, pad included: 0xAB 0xC0 at width 12 is 1010
  // 1011 1100 plus four pad bits, which reversed gives 0000 0011 1101 0101, or 0x03 0xD5.
  // Mirroring comes before cutting: 1 2 3 4 cut to 2 gives 4 3, where cutting first would give 2
  // 1.
  Case cases[] = {
      {"8-bit gray", 1, 8, 3, true, 0, {1, 2, 3}, {3, 2, 1}},
      {"8-bit gray, two lines", 1, 8, 3, true, 0, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {"1 bit", 1, 1, 8, true, 0, {0x80}, {0x01}},
      {"1 bit, pad bits come first", 1, 1, 12, true, 0, {0xAB, 0xC0}, {0x03, 0xD5}},
      {"2 bits", 1, 2, 4, true, 0, {0x1B}, {0xE4}},
      {"4 bits, odd width", 1, 4, 3, true, 0, {0x12, 0x30}, {0x03, 0x21}},
      {"24-bit colour", 3, 8, 2, true, 0, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},
      {"16-bit gray", 1, 16, 2, true, 0, {1, 2, 3, 4}, {3, 4, 1, 2}},
      {"cut to a shorter width", 1, 8, 4, false, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 5, 6}},
      {"mirrored, then cut", 1, 8, 4, true, 2, {1, 2, 3, 4}, {4, 3}},
      {"widened with 0", 1, 8, 2, false, 4, {1, 2, 3, 4}, {1, 2, 0, 0, 3, 4, 0, 0}},
      {"24-bit colour mirrored and widened", 3, 8, 2, true, 3, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3, 0, 0, 0}},
      {"1 bit widened", 1, 1, 8, false, 16, {0xA5}, {0xA5, 0x00}},
      {"the same width changes nothing", 1, 8, 3, false, 3, {1, 2, 3}, {1, 2, 3}},
      {"12 bits a pixel passes as it is", 1, 12, 2, true, 0, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // A second tag 256 is expected only when the width really changes; 0 and the input's own width
    // both count as no resize.
    const bool resized = c.outputWidth != 0 && c.outputWidth != c.width;
    const Lines expected = ImageWindowLines(c.samples, c.bits, c.width, 1) +
                           (resized ? Lines{"tag 256=" + std::to_string(c.outputWidth)} : Lines{}) + Lines{"done"};
    // With pieces of 1 and 5 bytes a line, or even a pixel, is split between messages, so the
    // stage has to carry a partial line over to the next one.
    for (size_t piece : {c.lines.size(), size_t{1}, size_t{5}}) {
      FixupQueue fixup;
      fixup.Put(Window(c.samples, c.bits, c.width, c.mirror, c.outputWidth) + Pieces(c.lines, piece) + Script{Done()});
      const std::vector<MsgPtr> msgs = fixup.ReadMessages();
      EXPECT_EQ(NonData(msgs), expected) << c.name;
      EXPECT_EQ(DataBytes(msgs), c.out) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(Mirror, WindowsItLeavesAlonePassMessageByMessage) {
  struct Untouched {
    const char* name;
    Script window;
    Lines tags;
  } cases[] = {
      {"nothing asked", Window(1, 8, 3, false, 0), ImageWindowLines(1, 8, 3, 1)},
      {"compressed", Window(1, 8, 3, true, 5, 6), ImageWindowLines(1, 8, 3, 6)},
  };
  for (Untouched& c : cases) {
    FixupQueue fixup;
    fixup.Put(c.window + Script{Data({1, 2}), Data({3}), Done()});
    // Read also shows where messages end. The three bytes of one line must stay two messages, so a
    // stage that gathered lines here would fail even with the right bytes. The compressed window
    // asks for width 5, yet no tag 256=5 may appear.
    EXPECT_EQ(fixup.Read(), (c.tags + Lines{"data 01 02", "data 03", "done"})) << c.name;
  }
}

TEST(Mirror, TheOutputWidthLastsOneWindowAndMirroringGoesOn) {
  FixupQueue fixup;
  // First window: 1 2 is mirrored to 2 1 and cut to 2. The second window sends neither fix tag:
  // its line keeps both pixels, so the width of 1 is gone, but comes out as 04 03, so mirroring
  // still holds.
  fixup.Put(Window(1, 8, 2, true, 1) + Script{Data({1, 2}), Done(), Start(2), Tag(256, 2), Data({3, 4}), Done()});
  EXPECT_EQ(fixup.Read(), (ImageWindowLines(1, 8, 2, 1) +
                           Lines{"tag 256=1", "data 02", "done", "start 2", "tag 256=2", "data 04 03", "done"}));
}

TEST(Mirror, MessagesHoldWholeLinesAndALongerLineIsSplit) {
  // A message holds at most 65536 bytes, and the longer of the input and output line decides how
  // many lines go in: 65536 / 1000 gives 65, leaving 5 of the 70. Two lines of 70000 bytes make
  // 140000, which is 65536 + 65536 + 8928, so the second line starts inside the second message.
  struct Sizes {
    long width;
    long outputWidth;
    long lines;
    std::vector<uint32_t> sizes;
  } cases[] = {
      {1000, 0, 70, {65000, 5000}},          // 65 lines a message
      {1000, 500, 70, {32500, 2500}},        // as many lines as fit the input's length
      {500, 1000, 70, {65000, 5000}},        // as many as fit the output's length
      {10, 70000, 2, {65536, 65536, 8928}},  // a line longer than a message
  };
  for (const Sizes& c : cases) {
    Bytes lines;
    Bytes expected;
    const size_t outputWidth = static_cast<size_t>(c.outputWidth ? c.outputWidth : c.width);
    for (long line = 0; line < c.lines; ++line) {
      for (long x = 0; x < c.width; ++x) lines.push_back(static_cast<uint8_t>(x + line));
      for (size_t x = 0; x < outputWidth; ++x) {
        // Output pixel x comes from input pixel width - 1 - x, and anything past the input's width
        // is 0. Adding the line number makes neighbouring lines differ, so a swapped or repeated
        // line is noticed.
        expected.push_back(x < static_cast<size_t>(c.width) ? static_cast<uint8_t>(c.width - 1 - x + line) : 0);
      }
    }
    FixupQueue fixup;
    fixup.Put(Window(1, 8, c.width, true, c.outputWidth) + Pieces(lines, 4096) + Script{Done()});
    const std::vector<MsgPtr> msgs = fixup.ReadMessages();
    EXPECT_EQ(DataSizes(msgs), c.sizes) << c.width << " to " << c.outputWidth;
    EXPECT_TRUE(DataBytes(msgs) == expected) << c.width << " to " << c.outputWidth;
  }
}

}  // namespace
