// The pack stage: line-planar colour interleaved into pixels at every
// depth, pad bytes stripped from the device's lines, lines split across
// messages on the way in, and whole lines (or one line split) on the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

// The tags of a window of line-planar colour, and what the reader gets of
// them before the first interleaved data.
Script PlanarTags(long bits, long width, long alignment) {
  return {Start(),     Tag(277, 3),    Tag(258, bits),        Tag(259, 1),
          Tag(262, 2), Tag(284, 5000), Tag(41055, alignment), Tag(256, width)};
}
// Differs from PlanarTags in three ways: tag 41055 is gone, tag 262 comes a second time, and tag
// 284=1 follows the original 5000 once the data is about to be interleaved.
Lines PlanarTagLines(long bits, long width) {
  return {"start 1",   "tag 277=3",    "tag 258=" + std::to_string(bits),  "tag 259=1",
          "tag 262=2", "tag 284=5000", "tag 256=" + std::to_string(width),
          "tag 262=2",  // announced by the photometric stage below
          "tag 284=1"};
}

// The expected data is kept as printed messages, not bare bytes, so these cases also fix where the
// output messages end.
struct InterleaveCase {
  const char* name;
  long bits;
  long width;
  long alignment;
  Bytes planes;  // the device's plane lines, one after the other
  std::vector<std::string> data;
};

TEST(Pack, InterleavesTheThreePlanesOfEachLineAtEveryDepth) {
  // Samples are taken in turn from the three planes and packed without gaps. For 1 bit and width 3
  // the planes 0xA0, 0x60, 0xC0 start with 101, 011, 110; the pixels are 101, 011, 110, and those
  // nine bits fill 0xAF 0x00. At 2 bits, 11 10, 01 00 and 10 01 become 110110 100001, or 0xDA
  // 0x10. With alignment 4 the line of every plane is padded by itself, so one pixel at 4 bits
  // takes 12 input bytes.
  InterleaveCase cases[] = {
      {"8 bits", 8, 2, 1, {1, 2, 3, 4, 5, 6}, {"data 01 03 05 02 04 06"}},
      {"8 bits, two lines",
       8,
       2,
       1,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {"data 01 03 05 02 04 06 07 09 0b 08 0a 0c"}},
      {"1 bit", 1, 3, 1, {0xA0, 0x60, 0xC0}, {"data af 00"}},
      {"1 bit, a full byte a plane", 1, 8, 1, {0xFF, 0x00, 0xFF}, {"data b6 db 6d"}},
      {"4 bits, lines aligned to 4", 4, 1, 4, {0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x30, 0, 0, 0}, {"data 12 30"}},
      {"8 bits, lines aligned to 4",
       8,
       3,
       4,
       {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0},
       {"data 01 04 07 02 05 08 03 06 09"}},
      {"16 bits", 16, 1, 1, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {"data 11 22 33 44 55 66"}},
      {"2 bits, width 2", 2, 2, 1, {0xE0, 0x40, 0x90}, {"data da 10"}},
  };
  for (const InterleaveCase& c : cases) {
    // The output must be the same single message however the input is cut, so a line is held back
    // until its third plane is complete.
    for (size_t piece : {c.planes.size(), size_t{1}, size_t{5}}) {
      FixupQueue fixup;
      fixup.Put(PlanarTags(c.bits, c.width, c.alignment) + Pieces(c.planes, piece) + Script{Done()});
      EXPECT_EQ(fixup.Read(), PlanarTagLines(c.bits, c.width) + c.data + Lines{"done"})
          << c.name << ", pieces of " << piece;
    }
  }
}

TEST(Pack, ALineBegunWhenTheWindowEndsIsDropped) {
  FixupQueue fixup;
  // A line needs 6 bytes, three planes of 2. Of the 8 sent, the last two begin a second line that
  // never completes; they must vanish without holding up the window's end or the scan's end.
  fixup.Put(PlanarTags(8, 2, 1) + Script{Data({1, 2, 3, 4, 5, 6, 7, 8}), Done(), ScanEnd()});
  EXPECT_EQ(fixup.Read(), (PlanarTagLines(8, 2) + Lines{"data 01 03 05 02 04 06", "done", "scan done"}));
}

TEST(Pack, MessagesHoldWholeInterleavedLinesAndALongerLineIsSplit) {
  // 218 lines of 300 bytes make 65400, and one more would pass 65536; the other 82 lines make
  // 24600. For two lines of 90000 bytes the total of 180000 is cut as 65536 + 65536 + 48928, so
  // the second message holds the end of the first line and the start of the second.
  struct Case {
    long width;
    long lines;
    std::vector<uint32_t> sizes;
  } cases[] = {
      {100, 300, {65400, 24600}},         // 218 lines of 300 bytes fill a message
      {30000, 1, {65536, 24464}},         // one line of 90000 bytes
      {30000, 2, {65536, 65536, 48928}},  // split lines go on where the last ended
  };
  for (const Case& c : cases) {
    const size_t width = static_cast<size_t>(c.width);
    Bytes planes;
    Bytes interleaved;
    for (long line = 0; line < c.lines; ++line) {
      for (size_t plane = 0; plane < 3; ++plane) {
        // Input and expected output use the same formula with the loops swapped: plane by plane
        // here, pixel by pixel below. Sample values thus depend on column, plane and line, and a
        // mix-up of any of them changes the bytes.
        for (size_t x = 0; x < width; ++x) planes.push_back(static_cast<uint8_t>(x * 3 + plane + line));
      }
      for (size_t x = 0; x < width; ++x) {
        for (size_t plane = 0; plane < 3; ++plane) interleaved.push_back(static_cast<uint8_t>(x * 3 + plane + line));
      }
    }
    FixupQueue fixup;
    fixup.Put(PlanarTags(8, c.width, 1) + Pieces(planes, 65536) + Script{Done()});
    const std::vector<MsgPtr> msgs = fixup.ReadMessages();
    EXPECT_EQ(DataSizes(msgs), c.sizes) << c.width << " x " << c.lines;
    EXPECT_TRUE(DataBytes(msgs) == interleaved) << c.width << " x " << c.lines;
  }
}

struct StripCase {
  const char* name;
  long samples, bits, width, alignment, compression;
  Bytes lines;
  Bytes kept;
};

TEST(Pack, StripsThePadBytesAtTheEndOfTheDevicesLines) {
  Bytes gray10;  // two lines of 10 bytes, each padded to 12
  for (uint8_t line = 0; line < 2; ++line) {
    // Pixel values reach at most 1 * 16 + 9 = 25, so a 0xEE in the output can only be a pad byte
    // that got through.
    for (uint8_t x = 0; x < 12; ++x) gray10.push_back(x < 10 ? static_cast<uint8_t>(line * 16 + x) : 0xEE);
  }
  Bytes gray10Kept;
  for (uint8_t line = 0; line < 2; ++line) {
    for (uint8_t x = 0; x < 10; ++x) gray10Kept.push_back(static_cast<uint8_t>(line * 16 + x));
  }
  // Only whole pad bytes go. At 1 bit and width 12 a line has 2 bytes of data padded to 4; the low
  // four bits of 0xC0 are unused too but stay in the output. Without alignment even the fourth
  // byte, which starts an unfinished line of width 3, passes. Compressed data has no fixed line
  // length, so all 24 bytes are kept.
  StripCase cases[] = {
      {"8-bit gray, width 10, alignment 4", 1, 8, 10, 4, 1, gray10, gray10Kept},
      {"RGB, width 3, alignment 4",
       3,
       8,
       3,
       4,
       1,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"1 bit, width 12, alignment 4",
       1,
       1,
       12,
       4,
       1,
       {0xAB, 0xC0, 0xEE, 0xEE, 0x12, 0x30, 0xEE, 0xEE},
       {0xAB, 0xC0, 0x12, 0x30}},
      {"lines already a multiple of the alignment", 1, 8, 8, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"no alignment", 1, 8, 3, 0, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"compressed data keeps every byte", 1, 8, 10, 4, 6, gray10, gray10},
  };
  for (const StripCase& c : cases) {
    // Odd sizes put message borders inside the padding as well as inside the pixels. With pieces
    // of 7, the second message has three pixels of a 12-byte line, its two pad bytes and two
    // pixels of the next line.
    for (size_t piece : {c.lines.size(), size_t{1}, size_t{5}, size_t{7}}) {
      FixupQueue fixup;
      fixup.Put(Script{Start(), Tag(277, c.samples), Tag(258, c.bits), Tag(259, c.compression),
                       Tag(262, c.samples == 3 ? 2 : 0), Tag(41055, c.alignment), Tag(256, c.width)} +
                Pieces(c.lines, piece) + Script{Done()});
      const std::vector<MsgPtr> msgs = fixup.ReadMessages();
      EXPECT_EQ(DataBytes(msgs), c.kept) << c.name << ", pieces of " << piece;
      // The window's end must come after the last stripped data; comparing the data bytes alone
      // would not show a message queued behind it.
      EXPECT_EQ(msgs.back()->GetType(), SDK_MSG_WINDOW_DONE) << c.name;
    }
  }
}

TEST(Pack, TheLineAlignmentTagGoesNoFurtherAndEachWindowDecidesAgain) {
  FixupQueue fixup;
  // The second window sets tag 284 to 1 and one sample a pixel, so 9 8 must pass untouched and no
  // further 262 or 284 may be announced. State kept from the planar window would hold these two
  // bytes back as part of a three-plane line.
  fixup.Put(PlanarTags(8, 1, 1) +
            Script{Data({1, 2, 3}), Done(), Start(2), Tag(277, 1), Tag(256, 2), Tag(284, 1), Data({9, 8}), Done()});
  EXPECT_EQ(fixup.Read(), (PlanarTagLines(8, 1) + Lines{"data 01 02 03", "done", "start 2", "tag 277=1", "tag 256=2",
                                                        "tag 284=1", "data 09 08", "done"}));
}

}  // namespace
