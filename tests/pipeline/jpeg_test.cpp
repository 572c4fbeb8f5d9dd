// The JPEG stage: a JPEG window collected whole and delivered as a complete
// JFIF stream (the frame header given the window's size, one JFIF APP0
// with its resolution), with the messages that followed its data after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

const Bytes kSoi = {0xFF, 0xD8};
// A segment's length counts its own two bytes but not the marker: 5 is those two and the three
// bytes after them. The tests need only the shape of a segment, not a usable table.
const Bytes kDqt = {0xFF, 0xDB, 0x00, 0x05, 0x00, 0x11, 0x22};
// Baseline frame: precision 8, 16 lines, 32 samples, three components.
const Bytes kSof = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20, 0x03,
                    0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
const Bytes kSos = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
// Holds a stuffed FF 00, a restart marker FF D0 and the end of image FF D9. All of them look like
// markers to a careless parser and have to come through unchanged.
const Bytes kEntropy = {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78, 0xFF, 0xD9};

// The frame with lines and samples per line of the window.
Bytes Sof(uint16_t lines, uint16_t samples) {
  // In the frame header the lines are at bytes 5 and 6 and the samples at 7 and 8, high byte
  // first: 3508 is 0x0DB4 and is stored as 0D B4.
  Bytes sof = kSof;
  sof[5] = static_cast<uint8_t>(lines >> 8);
  sof[6] = static_cast<uint8_t>(lines);
  sof[7] = static_cast<uint8_t>(samples >> 8);
  sof[8] = static_cast<uint8_t>(samples);
  return sof;
}

// The stage's APP0: JFIF 1.02, dots per inch, both densities `density`.
Bytes Jfif(uint16_t density) {
  // The length 0x0010 leaves out the two marker bytes, so the whole segment takes 18. The density
  // goes high byte first: 300 is stored as 01 2C.
  return {0xFF,
          0xE0,
          0x00,
          0x10,
          'J',
          'F',
          'I',
          'F',
          0x00,
          0x01,
          0x02,
          0x01,
          static_cast<uint8_t>(density >> 8),
          static_cast<uint8_t>(density),
          static_cast<uint8_t>(density >> 8),
          static_cast<uint8_t>(density),
          0x00,
          0x00};
}

// A JFIF APP0 of another writer, with `extra` bytes after the 16 usual ones.
Bytes ForeignApp0(uint8_t extra) {
  // The length has to fit its low byte, so extra may be at most 239. With 9 it reads 25 and the
  // segment takes 27 bytes.
  Bytes app0 = {
      0xFF, 0xE0, 0x00, static_cast<uint8_t>(16 + extra), 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x48, 0x00,
      0x48, 0x00, 0x00};
  app0.resize(app0.size() + extra, 0xAA);
  return app0;
}

// The window's tags: what a JPEG window is described with.
Script JpegTags(long width, long length, long xResolution) {
  // Compression 6 and the rewrite tag together turn the stage on. A length or resolution of 0
  // sends no tag at all, which is how a test describes a window that does not know it.
  Script tags{Start(), Tag(259, 6), Tag(SDK_TAG_FIX_JPEG, 1), Tag(256, width)};
  if (length) tags.push_back(Tag(257, length));
  if (xResolution) tags.push_back(Rat(282, xResolution, 1));
  return tags;
}

// Width and length are replaced separately: with no length given the frame keeps its 16 lines and
// only gets the width 64. 70000 by 65536 fits neither 16-bit field, so both stay. A stream that
// breaks off inside its first segment, or has no start of image, goes out without an added APP0.
TEST(Jpeg, TheWindowBecomesACompleteJfifStream) {
  struct Case {
    const char* name;
    long width, length, xResolution;
    Bytes stream;
    Bytes out;
  } cases[] = {
      {"APP0 put after the start of image, frame given the window's size", 2480, 3508, 300,
       kSoi + kDqt + kSof + kSos + kEntropy, kSoi + Jfif(300) + kDqt + Sof(3508, 2480) + kSos + kEntropy},
      {"a JFIF APP0 of 18 bytes is rewritten", 2480, 3508, 300, kSoi + ForeignApp0(0) + kDqt + kSof + kSos + kEntropy,
       kSoi + Jfif(300) + kDqt + Sof(3508, 2480) + kSos + kEntropy},
      {"a longer APP0 is replaced whole", 100, 200, 600, kSoi + ForeignApp0(9) + kSof + kSos + kEntropy,
       kSoi + Jfif(600) + Sof(200, 100) + kSos + kEntropy},
      {"a short APP0 is replaced too", 100, 200, 600,
       kSoi + Bytes{0xFF, 0xE0, 0x00, 0x04, 0x01, 0x02} + kSof + kSos + kEntropy,
       kSoi + Jfif(600) + Sof(200, 100) + kSos + kEntropy},
      {"an extension APP0 after the JFIF one stays", 100, 200, 600,
       kSoi + ForeignApp0(0) + Bytes{0xFF, 0xE0, 0x00, 0x08, 'J', 'F', 'X', 'X', 0x00, 0x13} + kSos + kEntropy,
       kSoi + Jfif(600) + Bytes{0xFF, 0xE0, 0x00, 0x08, 'J', 'F', 'X', 'X', 0x00, 0x13} + kSos + kEntropy},
      {"a JFIF APP0 after another segment is dropped", 100, 200, 600,
       kSoi + kDqt + ForeignApp0(0) + kSof + kSos + kEntropy,
       kSoi + Jfif(600) + kDqt + Sof(200, 100) + kSos + kEntropy},
      {"the APP0 also comes before a frame right after the start of image", 100, 200, 600,
       kSoi + kSof + kSos + kEntropy, kSoi + Jfif(600) + Sof(200, 100) + kSos + kEntropy},
      {"no resolution: densities 0, no length: the frame's own", 64, 0, 0, kSoi + kSof + kSos + kEntropy,
       kSoi + Jfif(0) + Sof(16, 64) + kSos + kEntropy},
      {"a size past 16 bits leaves the frame's", 70000, 65536, 300, kSoi + kSof + kSos + kEntropy,
       kSoi + Jfif(300) + kSof + kSos + kEntropy},
      {"fill bytes stay in front of their segment", 100, 200, 300,
       kSoi + Bytes{0xFF, 0xFF} + kDqt + Bytes{0xFF} + kSof + kSos + kEntropy,
       kSoi + Jfif(300) + Bytes{0xFF, 0xFF} + kDqt + Bytes{0xFF} + Sof(200, 100) + kSos + kEntropy},
      {"a segment that ends early: the rest goes on as it is", 100, 200, 300,
       kSoi + Bytes{0xFF, 0xDB, 0x00, 0x40, 0x11, 0x22}, kSoi + Bytes{0xFF, 0xDB, 0x00, 0x40, 0x11, 0x22}},
      {"no start of image", 100, 200, 300, Bytes{0x00, 0x11, 0x22, 0xFF}, Bytes{0x00, 0x11, 0x22, 0xFF}},
      {"nothing after the scan header is rewritten", 100, 200, 300, kSoi + kSos + kSof + kEntropy,
       kSoi + Jfif(300) + kSos + kSof + kEntropy},
  };
  for (const Case& c : cases) {
    // Every stream is sent whole, byte by byte and in sevens, so markers, lengths and segments are
    // also split between messages. The result may not depend on the split.
    for (size_t piece : {c.stream.size(), size_t{1}, size_t{7}}) {
      FixupQueue fixup;
      fixup.Put(JpegTags(c.width, c.length, c.xResolution) + Pieces(c.stream, piece) + Script{Tag(1448, 1), Done()});
      const std::vector<MsgPtr> msgs = fixup.ReadMessages();
      EXPECT_EQ(DataBytes(msgs), c.out) << c.name << ", pieces of " << piece;
      // At least three messages have to be there, because the checks below index back from the
      // end.
      ASSERT_GE(msgs.size(), 3u) << c.name;
      // The tags that followed the data, then the window's end, come after it.
      EXPECT_EQ(Describe(*msgs[msgs.size() - 2]), "tag 1448=1") << c.name;
      EXPECT_EQ(Describe(*msgs.back()), "done") << c.name;
      // No other message may come between the last data and the tag that followed it.
      EXPECT_EQ(msgs[msgs.size() - 3]->GetType(), SDK_MSG_DATA) << c.name;
    }
  }
}

TEST(Jpeg, ALengthGivenAfterTheDataReachesTheFrame) {
  FixupQueue fixup;
  // Length 0 leaves tag 257 out of the start; it comes only after all the data. The stage can
  // therefore not write the frame before the window ends, or the 777 would be missing from it.
  fixup.Put(JpegTags(100, 0, 300) + Script{Data(kSoi + kSof), Data(kSos + kEntropy), Tag(257, 777), Done()});
  const std::vector<MsgPtr> msgs = fixup.ReadMessages();
  EXPECT_EQ(DataBytes(msgs), kSoi + Jfif(300) + Sof(777, 100) + kSos + kEntropy);
  // Tag 30787 is SDK_TAG_FIX_JPEG, which is passed on like the others. The late 257 is passed on
  // as well, besides being used for the frame.
  EXPECT_EQ(NonData(msgs),
            (Lines{"start 1", "tag 259=6", "tag 30787=1", "tag 256=100", "rat 282=300/1", "tag 257=777", "done"}));
}

// Both conditions are needed for the rewrite, and each case lacks one of them. The sizes show that
// nothing was collected: 9 is the start of image (2) with the table segment (7), and 19 is the
// frame, just as they were put in.
TEST(Jpeg, WindowsWithoutTheRewritePassMessageByMessage) {
  struct Case {
    const char* name;
    long compression;
    bool rewrite;
  } cases[] = {{"JPEG without the rewrite", 6, false}, {"uncompressed with the rewrite", 1, true}};
  for (const Case& c : cases) {
    FixupQueue fixup;
    fixup.Put(Script{Start(), Tag(259, c.compression), Tag(SDK_TAG_FIX_JPEG, c.rewrite), Tag(256, 1), Data(kSoi + kDqt),
                     Data(kSof), Done()});
    const std::vector<MsgPtr> msgs = fixup.ReadMessages();
    EXPECT_EQ(DataSizes(msgs), (std::vector<uint32_t>{9, 19})) << c.name;
    EXPECT_EQ(DataBytes(msgs), kSoi + kDqt + kSof) << c.name;
  }
}

// What was collected before the break is still rewritten and delivered, not dropped. The bar-code
// message keeps its place between the data and the error.
TEST(Jpeg, AnErrorOrTheScansEndWhileCollectingComesAfterTheRewrittenData) {
  for (long code : {-4401L, SDK_ERR_SIDE_ENDED}) {
    FixupQueue fixup;
    fixup.Put(JpegTags(100, 200, 300) + Script{Data(kSoi + kSof), Barcode(), Error(code)});
    const std::vector<MsgPtr> msgs = fixup.ReadMessages();
    EXPECT_EQ(DataBytes(msgs), kSoi + Jfif(300) + Sof(200, 100)) << code;
    EXPECT_EQ(Describe(*msgs.back()), "error " + std::to_string(code));
    EXPECT_EQ(Describe(*msgs[msgs.size() - 2]), "bardata");
  }
  FixupQueue fixup;
  // The scan's end flushes the window in the same way although no end of window came before it.
  fixup.Put(JpegTags(100, 200, 300) + Script{Data(kSoi + kSof), ScanEnd()});
  const std::vector<MsgPtr> msgs = fixup.ReadMessages();
  EXPECT_EQ(DataBytes(msgs), kSoi + Jfif(300) + Sof(200, 100));
  EXPECT_EQ(Describe(*msgs.back()), "scan done");
}

TEST(Jpeg, ALargeWindowKeepsEveryByteInMessagesOfTheStagesSize) {
  Bytes entropy(200000);
  // The values repeat every 251 bytes, which does not divide the power-of-two piece size, so a
  // lost or swapped piece shifts the pattern and shows. They also stay below 0xFF, so no marker
  // appears by chance.
  for (size_t i = 0; i < entropy.size(); ++i) entropy[i] = static_cast<uint8_t>(i % 251);
  const Bytes stream = kSoi + kDqt + kSof + kSos + entropy;
  FixupQueue fixup;
  fixup.Put(JpegTags(100, 200, 300) + Pieces(stream, 65536) + Script{Done()});
  const std::vector<MsgPtr> msgs = fixup.ReadMessages();
  // The input comes in pieces of 65536; the output has to keep to the stage's own limit, whatever
  // the input's was.
  for (uint32_t size : DataSizes(msgs)) EXPECT_LE(size, SDK_FIX_JPEG_DATA_SIZE);
  EXPECT_TRUE(DataBytes(msgs) == kSoi + Jfif(300) + kDqt + Sof(200, 100) + kSos + entropy);
}

TEST(Jpeg, EachWindowStartsAfresh) {
  FixupQueue fixup;
  // The second window gives neither size nor resolution. Any state left from the first would show
  // as an added APP0 or as a frame of 200 lines and 100 samples.
  fixup.Put(JpegTags(100, 200, 300) +
            Script{Data(kSoi + kSof), Done(), Start(2), Tag(259, 6), Data(kSoi + kSof), Done()});
  const std::vector<MsgPtr> msgs = fixup.ReadMessages();
  // The second window was not asked to be rewritten.
  EXPECT_EQ(DataBytes(msgs), kSoi + Jfif(300) + Sof(200, 100) + kSoi + kSof);
}

}  // namespace
