// "FROMZEFM" delivers the image it is connected to as it is asked for:
// decoded from JPEG, encoded to JPEG, turned, in planes or side by side.
#include <gtest/gtest.h>

#include <string>

#include "kit/image_support.h"
#include "win32/memory.h"

namespace {

using kittest::Bytes;
using kittest::Image;
using kittest::Module;
using kittest::Pack;
using kittest::Pixels;
using kittest::ReadToEnd;

// A raw image of pixels with the attributes the pipeline gives it.
void Describe(Image& image, const Pixels& pixels, long samples, long bits) {
  // The width comes from the first row, so pixels needs at least one row. Resolutions are packed
  // with the denominator in the high half and the numerator in the low half: 300/1 is 0x10000 +
  // 0x12C.
  image.Set(kittest::kSamples, samples)
      .Set(kittest::kBits, bits)
      .Set(kittest::kPhotometric, samples == 3 ? 2 : 1)
      .Set(kittest::kCompression, 1)
      .Set(kittest::kWidth, static_cast<long>(pixels[0].size()))
      .Set(kittest::kLength, static_cast<long>(pixels.size()))
      .Set(kittest::kXResolution, 0x1012C)   // 300/1
      .Set(kittest::kYResolution, 0x100C8);  // 200/1
  ASSERT_EQ(image.Write(Pack(pixels, static_cast<unsigned>(samples * bits))), 0);
}

// Smooth samples, which JPEG keeps close.
Bytes Gradient(uint32_t width, uint32_t length, uint32_t channels) {
  Bytes samples;
  for (uint32_t y = 0; y < length; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The largest value used here is at x 39, y 23, channel 2: 117 + 46 + 80 = 243. Staying
      // below 256 matters, as a wrap to 0 would put a sharp edge into the samples and raise the
      // JPEG error.
      for (uint32_t c = 0; c < channels; ++c) samples.push_back(static_cast<uint8_t>(x * 3 + y * 2 + c * 40));
    }
  }
  return samples;
}

class SourceElementTest : public ::testing::Test {
 protected:
  SourceElementTest() : source_("FROMZEFM") { EXPECT_EQ(source_.Opened(), 0); }
  // Runs also when an assertion leaves a test early, so a scripted allocation failure cannot reach
  // the next test.
  void TearDown() override { zefwin::StopFailingAllocations(); }

  Module source_;
  Image image_;
};

TEST_F(SourceElementTest, AnImageAskedAsItIsPassesUnchanged) {
  Describe(image_, {{1, 2, 3}, {4, 5, 6}}, 1, 8);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  // Compression and orientation are asked for with the values the image already has, so no byte
  // may change.
  source_.SetLong(kittest::kCompression, 1);
  source_.SetLong(kittest::kOrientation, 1);
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{1, 2, 3, 4, 5, 6}));
  const std::pair<long, long> attributes[] = {{kittest::kSamples, 1}, {kittest::kBits, 8}, {kittest::kPhotometric, 1},
                                              {kittest::kCompression, 1}, {kittest::kWidth, 3}, {kittest::kLength, 2},
                                              {kittest::kXResolution, 0x1012C}, {kittest::kOrientation, 1}};
  for (const auto& [tag, value] : attributes) EXPECT_EQ(source_.GetLong(tag), value) << "tag " << tag;
}

TEST_F(SourceElementTest, AJpegImageIsDeliveredRawWithinJpegError) {
  const struct {
    const char* name;
    uint32_t channels;
    long photometric;
  } cases[] = {{"gray", 1, 1}, {"colour", 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes samples = Gradient(40, 24, c.channels);
    Image image;
    // The stated size is not the picture's: the picture's own counts.
    image.Set(kittest::kCompression, 6)
        .Set(kittest::kSamples, c.channels)
        .Set(kittest::kBits, 8)
        .Set(kittest::kPhotometric, c.photometric)
        .Set(kittest::kWidth, 1000)
        .Set(kittest::kLength, 1000);
    ASSERT_EQ(image.Write(kittest::MakeJpeg(samples, 40, 24, c.channels)), 0);
    Module source("FROMZEFM");
    ASSERT_EQ(source.Connect(image.Handle()), 0);
    source.SetLong(kittest::kCompression, 1);
    const kittest::ReadOut out = ReadToEnd(source);
    ASSERT_EQ(out.bytes.size(), samples.size());
    // JPEG loses detail, so samples are compared within 8 steps and only the byte count has to
    // match exactly.
    EXPECT_LE(kittest::LargestDifference(out.bytes, samples), 8);
    EXPECT_EQ(source.GetLong(kittest::kCompression), 1);
    // 40 and 24 come from the JPEG stream; the image itself states 1000 by 1000.
    EXPECT_EQ(source.GetLong(kittest::kWidth), 40);
    EXPECT_EQ(source.GetLong(kittest::kLength), 24);
    EXPECT_EQ(source.GetLong(kittest::kSamples), static_cast<long>(c.channels));
    EXPECT_EQ(source.GetLong(kittest::kBits), 8);
    EXPECT_EQ(source.GetLong(kittest::kPhotometric), c.photometric);
  }
}

TEST_F(SourceElementTest, ARawImageAskedAsJpegReadsBackClose) {
  const Bytes samples = Gradient(32, 16, 3);
  // No length is stated. The 1536 bytes at 32 * 3 bytes a row make the 16 rows.
  image_.Set(kittest::kSamples, 3).Set(kittest::kBits, 8).Set(kittest::kWidth, 32).Set(kittest::kCompression, 1);
  ASSERT_EQ(image_.Write(samples), 0);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  source_.SetLong(kittest::kCompression, 6);
  const Bytes stream = ReadToEnd(source_).bytes;
  ASSERT_GE(stream.size(), 2u);
  // FF D8 is the marker that starts a JPEG stream.
  EXPECT_EQ(stream[0], 0xFF);
  EXPECT_EQ(stream[1], 0xD8);

  Image jpeg;
  // Only the compression is stated, so the decoder has to take size and samples from the stream
  // itself.
  jpeg.Set(kittest::kCompression, 6);
  ASSERT_EQ(jpeg.Write(stream), 0);
  Module decoder("FROMZEFM");
  ASSERT_EQ(decoder.Connect(jpeg.Handle()), 0);
  decoder.SetLong(kittest::kCompression, 1);
  const Bytes decoded = ReadToEnd(decoder).bytes;
  ASSERT_EQ(decoded.size(), samples.size());
  EXPECT_LE(kittest::LargestDifference(decoded, samples), 8);
}

TEST_F(SourceElementTest, TheAskedOrientationTurnsTheImageOverItsOwn) {
  const Pixels upright = {{1, 2, 3}, {4, 5, 6}};
  // A quarter turn clockwise: the left column read from the bottom up, 4 1, becomes the top row,
  // and 3 by 2 becomes 2 by 3.
  const Pixels quarter = {{4, 1}, {5, 2}, {6, 3}};
  const struct {
    const char* name;
    long own;    // the image's orientation, 0 for none
    long asked;  // the source's, 0 for none
    const Pixels* expected;
  } cases[] = {
      {"asked of the source", 0, 2, &quarter},
      {"the image's own", 2, 0, &quarter},
      {"asked upright over the image's", 2, 1, &upright},
      {"neither", 0, 0, &upright},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new image and source for each case, since attributes stay set and would carry over into
    // the next one.
    Image image;
    Describe(image, upright, 1, 8);
    if (c.own) image.Set(kittest::kOrientation, c.own);
    Module source("FROMZEFM");
    ASSERT_EQ(source.Connect(image.Handle()), 0);
    // A 0 leaves the attribute unset, which differs from asking for 1: an asked 1 overrides the
    // image's own 2, while an unset one lets it apply.
    if (c.asked) source.SetLong(kittest::kOrientation, c.asked);
    EXPECT_EQ(ReadToEnd(source).bytes, Pack(*c.expected, 8));
    EXPECT_EQ(source.GetLong(kittest::kWidth), static_cast<long>((*c.expected)[0].size()));
    EXPECT_EQ(source.GetLong(kittest::kLength), static_cast<long>(c.expected->size()));
  }
}

TEST_F(SourceElementTest, SamplesGoIntoPlanesAndBackAsAsked) {
  const Pixels pixels = {{0x010203, 0x040506}};
  // The first samples of both pixels, 1 and 4, then the second ones, then the third. Side by side
  // the same pixels are 1 2 3 4 5 6.
  const Bytes planes = {1, 4, 2, 5, 3, 6};
  Describe(image_, pixels, 3, 8);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  source_.SetLong(kittest::kPlanar, 2);
  EXPECT_EQ(ReadToEnd(source_).bytes, planes);
  EXPECT_EQ(source_.GetLong(kittest::kPlanar), 2);

  Image planar;
  // The length is needed here: one row of two pixels puts the planes 2 bytes apart. Without it the
  // request is refused, as WhatCannotBeDoneIsRefused checks.
  planar.Set(kittest::kSamples, 3).Set(kittest::kBits, 8).Set(kittest::kWidth, 2).Set(kittest::kLength, 1);
  planar.Set(kittest::kPlanar, 2);
  ASSERT_EQ(planar.Write(planes), 0);
  Module source("FROMZEFM");
  ASSERT_EQ(source.Connect(planar.Handle()), 0);
  source.SetLong(kittest::kPlanar, 1);
  EXPECT_EQ(ReadToEnd(source).bytes, Pack(pixels, 24));
}

TEST_F(SourceElementTest, LowBitFirstDataIsTurnedAndKeepsItsFillOrder) {
  // Pixels 1 1 0 0 0 0 0 0 over 0 0 0 0 0 0 0 1, each byte low bit first.
  image_.Set(kittest::kWidth, 8).Set(kittest::kBits, 1).Set(kittest::kFillOrder, 2).Set(kittest::kOrientation, 2);
  ASSERT_EQ(image_.Write(Bytes{0x03, 0x80}), 0);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  // Turned: rows of two pixels, 0 1, 0 1, six rows 0 0, then 1 0.
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{0x02, 0x02, 0, 0, 0, 0, 0, 0x01}));
}

TEST_F(SourceElementTest, RawRowsAreAsLongAsTheirData) {
  // Two and a half rows of three: the part row is completed with zeros,
  // whatever length was stated.
  image_.Set(kittest::kWidth, 3).Set(kittest::kBits, 8).Set(kittest::kLength, 10).Set(kittest::kOrientation, 3);
  ASSERT_EQ(image_.Write(Bytes{1, 2, 3, 4, 5, 6, 7}), 0);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  // Orientation 3 is a half turn, so the two zeros that complete the last row come out first.
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{0, 0, 7, 6, 5, 4, 3, 2, 1}));
  // Three rows, counted from the 7 bytes at 3 a row and rounded up, in place of the stated 10.
  EXPECT_EQ(source_.GetLong(kittest::kLength), 3);
}

TEST_F(SourceElementTest, WhatCannotBeDoneIsRefused) {
  const struct {
    const char* name;
    std::vector<std::pair<long, long>> own;
    std::vector<std::pair<long, long>> asked;
  } cases[] = {
      {"a mirrored orientation", {{kittest::kWidth, 2}, {kittest::kBits, 8}}, {{kittest::kOrientation, 5}}},
      {"a turn of data it cannot decode",
       {{kittest::kWidth, 2}, {kittest::kCompression, 4}},
       {{kittest::kOrientation, 2}}},
      {"a compression it cannot make", {{kittest::kWidth, 2}, {kittest::kBits, 8}}, {{kittest::kCompression, 5}}},
      {"raw data without a width", {{kittest::kBits, 8}}, {{kittest::kOrientation, 3}}},
      {"a pixel of three bits", {{kittest::kWidth, 2}, {kittest::kBits, 1}, {kittest::kSamples, 3}},
       {{kittest::kOrientation, 3}}},
      {"bitonal data as JPEG", {{kittest::kWidth, 16}, {kittest::kBits, 1}}, {{kittest::kCompression, 6}}},
      {"a JPEG stream that is none", {{kittest::kCompression, 6}}, {{kittest::kCompression, 1}}},
      {"separate planes without a length",
       {{kittest::kWidth, 1}, {kittest::kBits, 8}, {kittest::kSamples, 3}, {kittest::kPlanar, 2}},
       {{kittest::kPlanar, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    for (const auto& [tag, value] : c.own) image.Set(tag, value);
    // The same four bytes serve every case. As a JPEG stream they fail because they do not begin
    // with FF D8.
    ASSERT_EQ(image.Write(Bytes{1, 2, 3, 4}), 0);
    Module source("FROMZEFM");
    // Connecting succeeds even for an image that cannot be delivered; the refusal comes only when
    // output is asked for.
    ASSERT_EQ(source.Connect(image.Handle()), 0);
    for (const auto& [tag, value] : c.asked) source.SetLong(tag, value);
    EXPECT_EQ(ReadToEnd(source).end, -4501);
    long value = 0;
    // Asking for an attribute meets the same refusal as reading, because the width of an output
    // that cannot be made has no answer. CodeOf takes the error code out of a message's answer,
    // which also carries a module number.
    EXPECT_EQ(kittest::CodeOf(source.Send(ZEF_TAG_GET_LONG, kittest::kWidth, &value)), -4501);
  }
}

TEST_F(SourceElementTest, DataItCannotDecodePassesWhenNothingIsToChange) {
  image_.Set(kittest::kCompression, 4).Set(kittest::kWidth, 100);
  ASSERT_EQ(image_.Write(Bytes{9, 8, 7}), 0);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  // Both requests equal what the image has, so the bytes need no decoding. Orientation 2 on the
  // same compression is refused in WhatCannotBeDoneIsRefused.
  source_.SetLong(kittest::kCompression, 4);
  source_.SetLong(kittest::kOrientation, 1);
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{9, 8, 7}));
  EXPECT_EQ(source_.GetLong(kittest::kCompression), 4);
}

TEST_F(SourceElementTest, AnImageWithoutDataGivesAnEmptyOutput) {
  image_.Set(kittest::kWidth, 50).Set(kittest::kLength, 60).Set(kittest::kCompression, 6);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  source_.SetLong(kittest::kCompression, 1);
  source_.SetLong(kittest::kOrientation, 2);
  const kittest::ReadOut out = ReadToEnd(source_);
  EXPECT_TRUE(out.bytes.empty());
  // No data is not an error of the stream: the reader meets the ordinary end, -4522, where a
  // broken JPEG stream would give -4501.
  EXPECT_EQ(kittest::CodeOf(out.end), -4522);
  // The width stays the stated 50 although a quarter turn was asked, which would otherwise
  // exchange it with the length of 60.
  EXPECT_EQ(source_.GetLong(kittest::kWidth), 50);
}

TEST_F(SourceElementTest, AnAttributeSetLaterChangesTheNextOutput) {
  Describe(image_, {{1, 2}}, 1, 8);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  // Asking for the width first makes the source work out its output, so the turns set afterwards
  // show that an earlier result is not kept.
  EXPECT_EQ(source_.GetLong(kittest::kWidth), 2);
  source_.SetLong(kittest::kOrientation, 2);
  EXPECT_EQ(source_.GetLong(kittest::kWidth), 1);
  source_.SetLong(kittest::kOrientation, 3);
  // The half turn replaces the quarter turn and is not added to it: 1 2 becomes 2 1.
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{2, 1}));
}

TEST_F(SourceElementTest, DataAppendedLaterIsInTheNextOutput) {
  Describe(image_, {{1, 2}}, 1, 8);
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{1, 2}));
  ASSERT_EQ(image_.Write({3, 4}), 0);
  // The new bytes form a second row below 1 2, although the stated length is still 1. The half
  // turn then gives 4 3 2 1. This orientation is set on the image, after the source has already
  // been read once.
  image_.Set(kittest::kOrientation, 3);
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{4, 3, 2, 1}));
}

TEST_F(SourceElementTest, WithoutAnImageNothingCanBeRead) {
  // Starts as a non-null address, so the check below proves that a failed open clears it.
  void* reader = &reader;
  EXPECT_EQ(kittest::OpenReader()(&source_.Record(), &reader), -4433);
  EXPECT_EQ(reader, nullptr);
  EXPECT_EQ(source_.Connect(&reader), -4501);  // no image of the runtime
  long value = 0;
  // Still the answer for no image, so the refused connection left nothing connected.
  EXPECT_EQ(kittest::CodeOf(source_.Send(ZEF_TAG_GET_LONG, kittest::kWidth, &value)), -4433);
}

TEST_F(SourceElementTest, AFailedAppendIsAnsweredByTheOutput) {
  Describe(image_, {{1, 2}}, 1, 8);
  // With a count of 0 the first allocation from here on fails.
  zefwin::FailAllocationsAfter(0);
  Bytes more(64 * 1024, 1);
  // The answer is left unchecked on purpose of this test: the failure has to stay with the image
  // and show up when its output is read.
  kittest::AppendImageData()(image_.Handle(), more.data(), static_cast<long>(more.size()));
  // Must come before connecting and reading, or their own allocations would fail and give the
  // error for another reason.
  zefwin::StopFailingAllocations();
  ASSERT_EQ(source_.Connect(image_.Handle()), 0);
  EXPECT_EQ(ReadToEnd(source_).end, -4500);
}

TEST_F(SourceElementTest, TheImageOutlivesItsHandleWhileConnected) {
  auto image = std::make_unique<Image>();
  Describe(*image, {{7, 8}}, 1, 8);
  ASSERT_EQ(source_.Connect(image->Handle()), 0);
  // The source is still connected when the image's owner goes, and the bytes must remain readable
  // through it.
  image.reset();
  EXPECT_EQ(ReadToEnd(source_).bytes, (Bytes{7, 8}));
}

}  // namespace
