// Kotrun.dll: processors open and close in order with the result codes the
// driver maps, records that do not add up are refused before a pixel is
// touched, and a processor removes lone specks and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gray_page.h"
#include "maker_libraries.h"

namespace {

using maker::GeometryRecord;
using maker::ImageRecord;
using maker::KotrunProcessor;
using maker::ScanRecord;
using zeftest::GrayPage;

// Input and output get the same shape, because opening refuses any difference between them.
GeometryRecord GeometryOf(uint32_t width, uint32_t length, uint32_t bytesPerLine) {
  return GeometryRecord{width, length, bytesPerLine, width, length, bytesPerLine, 8, 0};
}

ScanRecord ScanAt(uint32_t resolution) { return ScanRecord{1, resolution, {}}; }

// The record borrows the page's buffer: the page must outlive it and its bytes must not be resized
// meanwhile. That is also why the page cannot be const here.
ImageRecord ImageOf(GrayPage& page) {
  return ImageRecord{page.bytes.data(), page.width, page.length, page.bytesPerLine, 8, 0};
}

// The rule, pixel by pixel: clamp to the range of the in-page neighbours.
GrayPage ReferenceDespeckle(const GrayPage& input) {
  GrayPage output = input;
  for (uint32_t y = 0; y < input.length; ++y) {
    for (uint32_t x = 0; x < input.width; ++x) {
      // Both start outside the range of a byte, so the first neighbour found replaces them, and a
      // high still at -1 means there was none.
      int low = 256, high = -1;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Signed arithmetic, so that stepping left from column 0 gives -1 and is caught below
          // instead of wrapping to a huge column.
          const int nx = static_cast<int>(x) + dx, ny = static_cast<int>(y) + dy;
          // The pixel itself is left out of the range; counted in, it would always lie within it
          // and nothing would ever change.
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= static_cast<int>(input.width) ||
              ny >= static_cast<int>(input.length)) {
            continue;
          }
          low = std::min<int>(low, input.at(nx, ny));
          high = std::max<int>(high, input.at(nx, ny));
        }
      }
      // A page of one pixel has no neighbours and keeps its value. Without the check clamp would
      // get a low above its high, which is undefined.
      if (high >= 0) output.at(x, y) = static_cast<uint8_t>(std::clamp<int>(input.at(x, y), low, high));
    }
  }
  return output;
}

class KotrunTest : public zeftest::MakerTest {
 protected:
  // Opens a processor for the page, filters it into a page of the same
  // shape whose bytes start as 0xEE, and closes the processor.
  GrayPage Filter(GrayPage input) {
    // The padding starts as 0xEE as well, so a caller can see whether the filter wrote past the
    // width.
    GrayPage output = GrayPage::Flat(input.width, input.length, 0xEE, input.bytesPerLine, 0xEE);
    const GeometryRecord geometry = GeometryOf(input.width, input.length, input.bytesPerLine);
    const ScanRecord scan = ScanAt(300);
    KotrunProcessor* processor = nullptr;
    EXPECT_EQ(init_(&geometry, &scan, &processor), maker::kKotrunOk);
    // Without a processor the calls below would go through a null pointer. The failure is already
    // recorded, and the caller gets the page of 0xEE.
    if (!processor) return output;
    const ImageRecord in = ImageOf(input);
    const ImageRecord out = ImageOf(output);
    EXPECT_EQ(processor->Process(&in, &out), maker::kKotrunOk);
    EXPECT_EQ(close_(processor), maker::kKotrunOk);
    return output;
  }
};

TEST_F(KotrunTest, ProcessorsCloseOnceAndOnlyIfKotrunOpenedThem) {
  const GeometryRecord geometry = GeometryOf(4, 3, 4);
  const ScanRecord scan = ScanAt(300);
  KotrunProcessor* first = nullptr;
  KotrunProcessor* second = nullptr;
  ASSERT_EQ(init_(&geometry, &scan, &first), maker::kKotrunOk);
  // Two processors are open at once, unlike the single context that Kobla allows, and they must be
  // different objects.
  ASSERT_EQ(init_(&geometry, &scan, &second), maker::kKotrunOk);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first, second);

  EXPECT_EQ(close_(first), maker::kKotrunOk);
  // Closing answers "internal" for any pointer that does not stand for an open processor: one
  // closed before, null, or an address that Kotrun did not hand out.
  EXPECT_EQ(close_(first), maker::kKotrunInternal);
  EXPECT_EQ(close_(nullptr), maker::kKotrunInternal);
  int stranger = 0;
  EXPECT_EQ(close_(reinterpret_cast<KotrunProcessor*>(&stranger)), maker::kKotrunInternal);

  // The other processor is still open and still works.
  GrayPage input = GrayPage::Flat(4, 3, 90);
  // Starts at 0, so the 90s found below must have been written by the processor. A flat page
  // passes unchanged, as the range of its neighbours is 90 to 90.
  GrayPage output = GrayPage::Flat(4, 3, 0);
  const ImageRecord in = ImageOf(input);
  const ImageRecord out = ImageOf(output);
  EXPECT_EQ(second->Process(&in, &out), maker::kKotrunOk);
  EXPECT_EQ(output.bytes, input.bytes);
  EXPECT_EQ(close_(second), maker::kKotrunOk);
}

TEST_F(KotrunTest, OpeningRefusesRecordsThatDoNotAddUp) {
  struct Case {
    std::string name;
    std::function<void(GeometryRecord&, ScanRecord&)> change;
    int32_t expected;
  };
  // Changes that are not about a mismatch touch input and output alike, so the comparison of the
  // two cannot be what refuses them. The size limit is tested from both sides: 65536 * 32768 is
  // 2^31 bytes and refused, 65535 * 32768 is 32768 bytes less and accepted. In the last case
  // 0x80000000 * 2 is 2^32, which would pass for 0 in 32 bits.
  const std::vector<Case> cases = {
      {"a page as the driver fills it", [](GeometryRecord&, ScanRecord&) {}, maker::kKotrunOk},
      {"1 bit per pixel", [](GeometryRecord& g, ScanRecord&) { g.bitsPerPixel = 1; }, maker::kKotrunBitCount},
      {"16 bits per pixel", [](GeometryRecord& g, ScanRecord&) { g.bitsPerPixel = 16; }, maker::kKotrunBitCount},
      {"no width", [](GeometryRecord& g, ScanRecord&) { g.inputWidth = g.outputWidth = 0; }, maker::kKotrunDataLack},
      {"no length", [](GeometryRecord& g, ScanRecord&) { g.inputLength = g.outputLength = 0; },
       maker::kKotrunDataLack},
      {"scan record version 0", [](GeometryRecord&, ScanRecord& s) { s.version = 0; }, maker::kKotrunBadParameter},
      {"no resolution", [](GeometryRecord&, ScanRecord& s) { s.resolution = 0; }, maker::kKotrunBadParameter},
      {"the highest resolution", [](GeometryRecord&, ScanRecord& s) { s.resolution = maker::kMaxResolution; },
       maker::kKotrunOk},
      {"above the highest resolution",
       [](GeometryRecord&, ScanRecord& s) { s.resolution = maker::kMaxResolution + 1; },
       maker::kKotrunOverResolution},
      {"output wider than input", [](GeometryRecord& g, ScanRecord&) { ++g.outputWidth; },
       maker::kKotrunBadParameter},
      {"output longer than input", [](GeometryRecord& g, ScanRecord&) { ++g.outputLength; },
       maker::kKotrunBadParameter},
      {"output lines of another stride", [](GeometryRecord& g, ScanRecord&) { ++g.outputBytesPerLine; },
       maker::kKotrunBadParameter},
      {"lines shorter than the width",
       [](GeometryRecord& g, ScanRecord&) { g.inputBytesPerLine = g.outputBytesPerLine = g.inputWidth - 1; },
       maker::kKotrunBadParameter},
      {"padded lines",
       [](GeometryRecord& g, ScanRecord&) { g.inputBytesPerLine = g.outputBytesPerLine = g.inputWidth + 3; },
       maker::kKotrunOk},
      {"a plane of 2 GiB",
       [](GeometryRecord& g, ScanRecord&) { g = GeometryOf(65536, 32768, 65536); }, maker::kKotrunBadParameter},
      {"a plane just under 2 GiB",
       [](GeometryRecord& g, ScanRecord&) { g = GeometryOf(65535, 32768, 65535); }, maker::kKotrunOk},
      {"lines so long that the plane size wraps",
       [](GeometryRecord& g, ScanRecord&) { g = GeometryOf(16, 2, 0x80000000u); }, maker::kKotrunBadParameter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeometryRecord geometry = GeometryOf(40, 30, 40);
    ScanRecord scan = ScanAt(300);
    c.change(geometry, scan);
    // A marker that is compared but not followed. A refused opening must leave the caller's
    // pointer as it was; a successful one must replace it, or the close below would fail.
    KotrunProcessor* const untouched = reinterpret_cast<KotrunProcessor*>(0x1234);
    KotrunProcessor* processor = untouched;
    EXPECT_EQ(init_(&geometry, &scan, &processor), c.expected);
    if (c.expected == maker::kKotrunOk) {
      EXPECT_EQ(close_(processor), maker::kKotrunOk);
    } else {
      EXPECT_EQ(processor, untouched);
    }
  }
}

TEST_F(KotrunTest, OpeningRefusesMissingRecords) {
  const GeometryRecord geometry = GeometryOf(4, 3, 4);
  const ScanRecord scan = ScanAt(300);
  KotrunProcessor* processor = nullptr;
  // One argument is missing at a time, the place for the result included. The pointer must still
  // be null after the refusals.
  EXPECT_EQ(init_(nullptr, &scan, &processor), maker::kKotrunBadParameter);
  EXPECT_EQ(init_(&geometry, nullptr, &processor), maker::kKotrunBadParameter);
  EXPECT_EQ(init_(&geometry, &scan, nullptr), maker::kKotrunBadParameter);
  EXPECT_EQ(processor, nullptr);
}

TEST_F(KotrunTest, ProcessingRefusesImagesOtherThanTheOpenedGeometry) {
  struct Case {
    std::string name;
    std::function<void(ImageRecord& in, ImageRecord& out)> change;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"1-bit input", [](ImageRecord& in, ImageRecord&) { in.bitsPerPixel = 1; }, maker::kKotrunBitCount},
      {"1-bit output", [](ImageRecord&, ImageRecord& out) { out.bitsPerPixel = 1; }, maker::kKotrunBitCount},
      {"no input pixels", [](ImageRecord& in, ImageRecord&) { in.pixels = nullptr; }, maker::kKotrunDataLack},
      {"no output pixels", [](ImageRecord&, ImageRecord& out) { out.pixels = nullptr; }, maker::kKotrunDataLack},
      {"a wider input", [](ImageRecord& in, ImageRecord&) { ++in.width; }, maker::kKotrunBadParameter},
      {"a longer output", [](ImageRecord&, ImageRecord& out) { ++out.length; }, maker::kKotrunBadParameter},
      {"another output stride", [](ImageRecord&, ImageRecord& out) { ++out.bytesPerLine; },
       maker::kKotrunBadParameter},
      {"output over the input", [](ImageRecord& in, ImageRecord& out) { out.pixels = in.pixels + 1; },
       maker::kKotrunBadParameter},
      {"output the input itself", [](ImageRecord& in, ImageRecord& out) { out.pixels = in.pixels; },
       maker::kKotrunBadParameter},
  };
  // One processor serves the whole table, so a refused image must not spoil it for the next case,
  // and it must still close normally at the end.
  const GeometryRecord geometry = GeometryOf(6, 5, 6);
  const ScanRecord scan = ScanAt(200);
  KotrunProcessor* processor = nullptr;
  ASSERT_EQ(init_(&geometry, &scan, &processor), maker::kKotrunOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Room for the longer page that one case claims, so that only the check stops it.
    GrayPage input = GrayPage::Random(6, 6, 7);
    GrayPage output = GrayPage::Flat(6, 6, 0xEE);
    const std::vector<uint8_t> before = input.bytes;
    ImageRecord in = ImageOf(input);
    ImageRecord out = ImageOf(output);
    // Brings the records back to the five lines that were opened; the buffers keep their sixth
    // line. A case then changes one thing in records that would otherwise be accepted.
    in.length = out.length = 5;
    c.change(in, out);
    EXPECT_EQ(processor->Process(&in, &out), c.expected);
    // The whole buffer of 6 * 6 bytes is compared, the spare line included. The input is checked
    // too, since two cases point the output into it.
    EXPECT_EQ(output.bytes, std::vector<uint8_t>(36, 0xEE));
    EXPECT_EQ(input.bytes, before);
  }
  // The empty record has no pixels, which alone would be answered with "data lack", but the
  // missing partner is reported as a bad parameter.
  const ImageRecord image{};
  EXPECT_EQ(processor->Process(nullptr, &image), maker::kKotrunBadParameter);
  EXPECT_EQ(processor->Process(&image, nullptr), maker::kKotrunBadParameter);
  EXPECT_EQ(close_(processor), maker::kKotrunOk);
}

TEST_F(KotrunTest, LoneSpecksTakeTheirNeighboursRangeAndStrokesStay) {
  struct Case {
    std::string name;
    GrayPage input;
    GrayPage expected;
  };
  // Among unlike neighbours the 255 has a range of 10 to 80 and falls to 80, while the 10 in the
  // corner sees 20, 40 and 255 and rises to 20. The lines stay because their pixels have at least
  // one neighbour of the same value. In the single row the outer pixels have one neighbour each
  // and take its 200, and the middle one, with a range of 10 to 30, becomes 30.
  const std::vector<Case> cases = {
      {"a flat page", GrayPage::Flat(3, 3, 120), GrayPage::Flat(3, 3, 120)},
      {"a light speck on dark", GrayPage::Lines({{10, 10, 10}, {10, 200, 10}, {10, 10, 10}}),
       GrayPage::Flat(3, 3, 10)},
      {"a dark speck on light", GrayPage::Lines({{250, 250, 250}, {250, 0, 250}, {250, 250, 250}}),
       GrayPage::Flat(3, 3, 250)},
      {"a speck among unlike neighbours",
       GrayPage::Lines({{10, 20, 30}, {40, 255, 50}, {60, 70, 80}}),
       GrayPage::Lines({{20, 20, 30}, {40, 80, 50}, {60, 70, 80}})},
      {"a speck in the corner", GrayPage::Lines({{0, 200, 200}, {200, 200, 200}}), GrayPage::Flat(3, 2, 200)},
      {"a one-pixel line across",
       GrayPage::Lines({{200, 200, 200, 200, 200}, {0, 0, 0, 0, 0}, {200, 200, 200, 200, 200}}),
       GrayPage::Lines({{200, 200, 200, 200, 200}, {0, 0, 0, 0, 0}, {200, 200, 200, 200, 200}})},
      {"a one-pixel line down", GrayPage::Lines({{200, 0, 200}, {200, 0, 200}, {200, 0, 200}}),
       GrayPage::Lines({{200, 0, 200}, {200, 0, 200}, {200, 0, 200}})},
      {"a single line of pixels", GrayPage::Lines({{10, 200, 30}}), GrayPage::Lines({{200, 30, 200}})},
      {"a single pixel", GrayPage::Lines({{77}}), GrayPage::Lines({{77}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the whole buffers is fair here, because these pages have no padding.
    EXPECT_EQ(Filter(c.input).bytes, c.expected.bytes);
  }
}

TEST_F(KotrunTest, PaddedLinesAreFilteredAsTheirPixelsAloneSay) {
  // The padding of the input holds a speck-like 0; the output's padding is left alone.
  GrayPage input = GrayPage::Flat(3, 3, 150, 5, 0);
  // The eight neighbours are 150, so the speck becomes 150 too and the filtered page is even.
  input.at(1, 1) = 30;
  const GrayPage output = Filter(input);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(output.at(x, y), 150) << x << "," << y;
    // Columns 3 and 4 are the padding of a five-byte line; they still hold the value Filter put
    // there, so just the three pixels were written.
    EXPECT_EQ(output.at(3, y), 0xEE);
    EXPECT_EQ(output.at(4, y), 0xEE);
  }
}

TEST_F(KotrunTest, RandomPagesFollowTheRulePixelForPixel) {
  struct Case {
    uint32_t width, length, bytesPerLine, seed;
  };
  // A single column and a single row leave pixels with two neighbours or one, and in the 2 by 2
  // page each pixel is a corner. The last page has nine bytes of padding a line.
  const std::vector<Case> cases = {{1, 9, 1, 1}, {9, 1, 9, 2}, {2, 2, 2, 3}, {17, 13, 17, 4}, {31, 7, 40, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.length << " stride " << c.bytesPerLine);
    // Random fills the padding with noise as well, so a filter that took it for neighbours could
    // give other pixels than the reference.
    const GrayPage input = GrayPage::Random(c.width, c.length, c.seed, c.bytesPerLine);
    const GrayPage expected = ReferenceDespeckle(input);
    const GrayPage output = Filter(input);
    // Only the pixels are compared: the reference copies the input's padding, while Filter's
    // output keeps 0xEE there. ASSERT ends the test at the first wrong pixel instead of listing
    // hundreds.
    for (uint32_t y = 0; y < c.length; ++y)
      for (uint32_t x = 0; x < c.width; ++x) ASSERT_EQ(output.at(x, y), expected.at(x, y)) << x << "," << y;
  }
}

}  // namespace
