// Kobla.dll: one binarisation context per process, made, used and ended in
// order; pair records that do not add up are refused before a byte is
// touched; the adaptive threshold turns flat, graded and stroked gray pages
// into clean black-and-white ones, and brightness and contrast move it the
// way the parameter record says.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gray_page.h"
#include "maker_libraries.h"

namespace {

using maker::ImagePairRecord;
using maker::ParameterRecord;
using zeftest::GrayPage;

// Version 1 is the one that opens a context; AContextIsRefusedForRecordsItCannotUse shows version
// 2 being refused.
ParameterRecord ParametersAt(uint32_t resolution, int32_t brightness = 0, int32_t contrast = 0) {
  return ParameterRecord{1, resolution, brightness, contrast, {}};
}

// Rounds up to whole bytes: 8 pixels take 15 / 8 = 1 byte, 10 pixels take 17 / 8 = 2.
uint32_t OutputBytesPerLine(uint32_t width) { return (width + 7) / 8; }

// Describes input and output with the same width and length, since pairs that differ are refused.
// The input keeps the page's own stride, padding included; the output stride is the caller's
// choice.
ImagePairRecord PairOf(const GrayPage& page, uint32_t outputBytesPerLine) {
  ImagePairRecord pair;
  pair.input = {page.width, page.length, page.bytesPerLine, 8};
  pair.output = {page.width, page.length, outputBytesPerLine, 1};
  return pair;
}

// A 1-bit page as text, a line per string: '#' black (bit 0), '.' white (bit 1).
using Picture = std::vector<std::string>;

Picture PictureOf(const std::vector<uint8_t>& bits, uint32_t width, uint32_t length, uint32_t bytesPerLine) {
  Picture picture(length, std::string(width, '.'));
  // Pixel x sits in byte x / 8 with the leftmost pixel in the top bit: x = 10 is looked up in byte
  // 1 with 0x80 >> 2 = 0x20. The line offset uses bytesPerLine, so longer output lines are read
  // correctly too.
  for (uint32_t y = 0; y < length; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (!(bits[size_t{y} * bytesPerLine + x / 8] & (0x80 >> x % 8))) picture[y][x] = '#';
  return picture;
}

Picture Uniform(uint32_t width, uint32_t length, char pixel) { return Picture(length, std::string(width, pixel)); }

// The documented rule, pixel by pixel, with the window summed afresh.
Picture ReferenceBinarise(const GrayPage& page, const ParameterRecord& parameters) {
  // Half the window's side, growing with the resolution but at least 1: 300 gives 18, a window of
  // 37 by 37 pixels, and 16 gives 1, a window of 3 by 3.
  const int r = static_cast<int>(std::max<uint32_t>(1, parameters.resolution / 16));
  // How far below the local mean a pixel must lie to turn black. Contrast 0 gives 20 and contrast
  // 8 gives 12; from contrast 20 upwards it stays at 0, and at -255 the 275 is cut to 255.
  const int offset = std::clamp(20 - parameters.contrast, 0, 255);
  const int width = static_cast<int>(page.width), length = static_cast<int>(page.length);
  Picture picture = Uniform(page.width, page.length, '.');
  for (int y = 0; y < length; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum = 0, count = 0;
      // The window is cut off at the page's edges and count holds the pixels really summed, so a
      // corner pixel with r = 1 on a larger page is averaged over four pixels, not nine.
      for (int wy = std::max(0, y - r); wy <= std::min(length - 1, y + r); ++wy) {
        for (int wx = std::max(0, x - r); wx <= std::min(width - 1, x + r); ++wx) {
          sum += page.at(wx, wy);
          ++count;
        }
      }
      // The limits 64 and 224 apply before brightness is taken off, so brightness can carry the
      // threshold beyond them. A flat 50 gives 50 - 20 = 30, raised to 64; brightness 14 then
      // makes it 50.
      const int threshold = std::clamp(sum / count - offset, 64, 224) - parameters.brightness;
      // The comparison is strict: a pixel equal to the threshold stays white.
      if (page.at(x, y) < threshold) picture[y][x] = '#';
    }
  }
  return picture;
}

// Helpers that take a page through a whole context, from new_ to delete_. As the process has room
// for one context, a test must not call them while it holds one itself, or new_ answers busy.
class KoblaTest : public zeftest::MakerTest {
 protected:
  // Binarises through a context of its own into output bytes that start as
  // 0xEE; outputBytesPerLine 0 means (width + 7) / 8.
  std::vector<uint8_t> Run(const GrayPage& page, const ParameterRecord& parameters,
                           uint32_t outputBytesPerLine = 0) {
    if (!outputBytesPerLine) outputBytesPerLine = OutputBytesPerLine(page.width);
    // The 0xEE start value lets a test tell bytes the library wrote from bytes it left alone.
    std::vector<uint8_t> output(size_t{outputBytesPerLine} * page.length, 0xEE);
    const ImagePairRecord pair = PairOf(page, outputBytesPerLine);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; it also
    // means that delete_ still runs after a failed page, so the context does not leak into the
    // next call.
    EXPECT_EQ(new_(&parameters, 0), maker::kKoblaOk);
    EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaOk);
    EXPECT_EQ(delete_(), maker::kKoblaOk);
    return output;
  }
  Picture Binarise(const GrayPage& page, const ParameterRecord& parameters) {
    // Run is left to choose the shortest stride, the same one PictureOf is given here; the two
    // must agree or the lines would be read askew.
    return PictureOf(Run(page, parameters), page.width, page.length, OutputBytesPerLine(page.width));
  }
  size_t BlackCount(const GrayPage& page, const ParameterRecord& parameters) {
    size_t black = 0;
    for (const std::string& line : Binarise(page, parameters)) black += std::count(line.begin(), line.end(), '#');
    return black;
  }
};

TEST_F(KoblaTest, TheOneContextIsMadeUsedAndEndedInOrder) {
  const GrayPage page = GrayPage::Flat(8, 2, 0);
  const ImagePairRecord pair = PairOf(page, 1);
  // Two lines of eight pixels, one byte each.
  std::vector<uint8_t> output(2, 0xEE);
  const ParameterRecord parameters = ParametersAt(300);
  const ParameterRecord other = ParametersAt(600);

  // Without a context both calls are refused, and the output keeps its start value.
  EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaNoContext);
  EXPECT_EQ(delete_(), maker::kKoblaNoContext);
  EXPECT_EQ(output, std::vector<uint8_t>(2, 0xEE));

  EXPECT_EQ(new_(&parameters, 0), maker::kKoblaOk);
  // The second request is refused even though its parameters differ, and the first context goes on
  // working.
  EXPECT_EQ(new_(&other, 0), maker::kKoblaBusy);
  EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaOk);
  // A value of 0 lies below the lowest limit of 64, so the page comes out black, which is clear
  // bits.
  EXPECT_EQ(output, std::vector<uint8_t>(2, 0x00));
  // A refused page leaves the context for the next one.
  EXPECT_EQ(do_(page.bytes.data(), output.data(), nullptr), maker::kKoblaBadParameter);
  EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaOk);

  // Ended after a failure and again at the end: the second end finds nothing.
  EXPECT_EQ(delete_(), maker::kKoblaOk);
  EXPECT_EQ(delete_(), maker::kKoblaNoContext);
  EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaNoContext);
  // A new context can be opened after the old one has ended, so delete_ really gave the place
  // free.
  EXPECT_EQ(new_(&other, 0), maker::kKoblaOk);
  EXPECT_EQ(delete_(), maker::kKoblaOk);
}

TEST_F(KoblaTest, AContextIsRefusedForRecordsItCannotUse) {
  // Resolution 0 is no obstacle when a context is made, as the next test shows. The refusals below
  // therefore come from the missing record, the nonzero second argument and the version.
  ParameterRecord parameters = ParametersAt(0);
  EXPECT_EQ(new_(nullptr, 0), maker::kKoblaBadParameter);
  EXPECT_EQ(new_(&parameters, 1), maker::kKoblaBadParameter);
  parameters.version = 2;
  EXPECT_EQ(new_(&parameters, 0), maker::kKoblaBadParameter);
  // None of them made a context.
  EXPECT_EQ(delete_(), maker::kKoblaNoContext);
}

// Changes made to the record after new_ take effect at the next do_, so the context works from the
// caller's record and not from a copy. The record must stay alive until delete_.
TEST_F(KoblaTest, TheParameterRecordIsReadAgainAtEveryPage) {
  const GrayPage page = GrayPage::Flat(8, 1, 50);
  const ImagePairRecord pair = PairOf(page, 1);
  std::vector<uint8_t> output(1, 0xEE);
  // The driver makes the context before it knows the resolution.
  ParameterRecord parameters = ParametersAt(0);
  ASSERT_EQ(new_(&parameters, 0), maker::kKoblaOk);
  // Resolution 0 is refused only now, when a page needs it, and the context survives the refusal.
  EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaBadParameter);
  EXPECT_EQ(output[0], 0xEE);

  parameters.resolution = 300;
  EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaOk);
  EXPECT_EQ(output[0], 0x00);
  parameters.brightness = 14;
  // The threshold falls from 64 to 64 - 14 = 50. A pixel of 50 is no longer below it, so the eight
  // bits turn from black to white.
  EXPECT_EQ(do_(page.bytes.data(), output.data(), &pair), maker::kKoblaOk);
  EXPECT_EQ(output[0], 0xFF);
  EXPECT_EQ(delete_(), maker::kKoblaOk);
}

TEST_F(KoblaTest, PagesThatDoNotAddUpAreRefusedUntouched) {
  struct Case {
    std::string name;
    // The two pointers are passed by reference so that a case can replace them, not just the
    // records.
    std::function<void(ImagePairRecord&, ParameterRecord&, const uint8_t*& in, uint8_t*& out)> change;
  };
  using P = ImagePairRecord&;
  using R = ParameterRecord&;
  using I = const uint8_t*&;
  using O = uint8_t*&;
  // Each case spoils a pair that is valid for 20 by 6 pixels. Where the fault is not a mismatch,
  // input and output change together, so that the comparison of the two does not hide the check
  // meant. In the wrapping case 0x80000000 bytes times 6 lines is three times 2^32, which is 0 in
  // 32 bits, so the size has to be worked out in a wider type.
  const std::vector<Case> cases = {
      {"1-bit input", [](P p, R, I, O) { p.input.bitsPerPixel = 1; }},
      {"8-bit output", [](P p, R, I, O) { p.output.bitsPerPixel = 8; }},
      {"widths that differ", [](P p, R, I, O) { --p.output.width; }},
      {"lengths that differ", [](P p, R, I, O) { --p.input.length; }},
      {"no width", [](P p, R, I, O) { p.input.width = p.output.width = 0; }},
      {"no length", [](P p, R, I, O) { p.input.length = p.output.length = 0; }},
      {"input lines shorter than the width", [](P p, R, I, O) { --p.input.bytesPerLine; }},
      {"output lines too short for the width", [](P p, R, I, O) { --p.output.bytesPerLine; }},
      {"an input plane over 2 GiB",
       [](P p, R, I, O) {
         // 65536 * 32768 is 2^31 bytes, one more than a signed 32-bit number holds. The output
         // line of 65536 / 8 = 8192 bytes is right, which leaves the size as the reason for
         // refusal.
         p.input = {65536, 32768, 65536, 8};
         p.output = {65536, 32768, 8192, 1};
       }},
      {"output lines so long that the plane size wraps", [](P p, R, I, O) { p.output.bytesPerLine = 0x80000000u; }},
      {"no input bytes", [](P, R, I in, O) { in = nullptr; }},
      {"no output bytes", [](P, R, I, O out) { out = nullptr; }},
      {"output over the input", [](P, R, I in, O out) { out = const_cast<uint8_t*>(in) + 7; }},
      {"no resolution", [](P, R r, I, O) { r.resolution = 0; }},
      {"above the highest resolution", [](P, R r, I, O) { r.resolution = maker::kMaxResolution + 1; }},
      {"brightness above 255", [](P, R r, I, O) { r.brightness = 256; }},
      {"brightness below -255", [](P, R r, I, O) { r.brightness = -256; }},
      {"contrast above 255", [](P, R r, I, O) { r.contrast = 256; }},
      {"contrast below -255", [](P, R r, I, O) { r.contrast = -256; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrayPage page = GrayPage::Random(20, 6, 11);
    const std::vector<uint8_t> before = page.bytes;
    // Twenty pixels need three bytes a line, for six lines.
    std::vector<uint8_t> output(3 * 6, 0xEE);
    ImagePairRecord pair = PairOf(page, 3);
    ParameterRecord parameters = ParametersAt(300);
    const uint8_t* in = page.bytes.data();
    uint8_t* out = output.data();
    c.change(pair, parameters, in, out);
    // Opening succeeds even for cases whose resolution, brightness or contrast is already out of
    // range: those ranges are checked by do_, not by new_.
    ASSERT_EQ(new_(&parameters, 0), maker::kKoblaOk);
    EXPECT_EQ(do_(in, out, &pair), maker::kKoblaBadParameter);
    EXPECT_EQ(delete_(), maker::kKoblaOk);
    EXPECT_EQ(output, std::vector<uint8_t>(3 * 6, 0xEE));
    // The input is compared as well, because in the overlapping case a write to the output would
    // land in it.
    EXPECT_EQ(page.bytes, before);
  }
}

// A ramp from 0 on the left to 255 on the right, in every line.
GrayPage Ramp(uint32_t length) {
  // The width of 256 makes a pixel's value equal to its column.
  GrayPage page = GrayPage::Flat(256, length, 0);
  for (uint32_t y = 0; y < length; ++y)
    for (uint32_t x = 0; x < 256; ++x) page.at(x, y) = static_cast<uint8_t>(x);
  return page;
}

// A flat page of `value` with one pixel of `mark` in its middle.
GrayPage Marked(uint8_t value, uint8_t mark) {
  GrayPage page = GrayPage::Flat(5, 5, value);
  page.at(2, 2) = mark;
  return page;
}

Picture MarkedPicture(char mark) {
  Picture picture = Uniform(5, 5, '.');
  picture[2][2] = mark;
  return picture;
}

TEST_F(KoblaTest, FlatAndGradedPagesFollowTheLimitsAndTheOffset) {
  struct Case {
    std::string name;
    GrayPage page;
    ParameterRecord parameters;
    Picture expected;
  };
  // The lower limit decides here: up to 63 the values are below 64 and turn black. Further right
  // the local mean less 20 stays below the pixel, so the rest is white whatever the window's size.
  const Picture ramp(4, std::string(64, '#') + std::string(192, '.'));
  // Several cases come in pairs on either side of a switch. Around the mark the mean is (8 * 160 +
  // 145) / 9 = 158. Contrast 7 makes the offset 13 and the threshold 145, which 145 is not below;
  // contrast 8 makes it 146, and the mark shows. A flat 230 has the threshold 210, and brightness
  // -20 lifts that to 230, still white, while -21 lifts it to 231, which is black.
  const std::vector<Case> cases = {
      {"flat white", GrayPage::Flat(20, 3, 255), ParametersAt(300), Uniform(20, 3, '.')},
      {"flat black", GrayPage::Flat(20, 3, 0), ParametersAt(300), Uniform(20, 3, '#')},
      {"flat middle gray", GrayPage::Flat(20, 3, 128), ParametersAt(300), Uniform(20, 3, '.')},
      {"flat just under the dark limit", GrayPage::Flat(9, 2, 63), ParametersAt(300), Uniform(9, 2, '#')},
      {"flat at the dark limit", GrayPage::Flat(9, 2, 64), ParametersAt(300), Uniform(9, 2, '.')},
      {"a ramp at 300 dpi", Ramp(4), ParametersAt(300), ramp},
      {"a ramp at 16 dpi", Ramp(4), ParametersAt(16), ramp},
      {"a faint mark at no contrast", Marked(160, 145), ParametersAt(16), MarkedPicture('.')},
      {"a faint mark just under the contrast that shows it", Marked(160, 145), ParametersAt(16, 0, 7),
       MarkedPicture('.')},
      {"a faint mark at the contrast that shows it", Marked(160, 145), ParametersAt(16, 0, 8),
       MarkedPicture('#')},
      {"dark gray just under the brightness that lifts it", GrayPage::Flat(9, 2, 50), ParametersAt(300, 13),
       Uniform(9, 2, '#')},
      {"dark gray at the brightness that lifts it", GrayPage::Flat(9, 2, 50), ParametersAt(300, 14),
       Uniform(9, 2, '.')},
      {"light gray at the brightness that still keeps it", GrayPage::Flat(9, 2, 230), ParametersAt(300, -20),
       Uniform(9, 2, '.')},
      {"light gray at the brightness that darkens it", GrayPage::Flat(9, 2, 230), ParametersAt(300, -21),
       Uniform(9, 2, '#')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Binarise(c.page, c.parameters), c.expected);
  }
}

TEST_F(KoblaTest, StrokesOnAGrayBackgroundComeOutBlackOnWhite) {
  struct Case {
    std::string name;
    uint8_t background, stroke;
    uint32_t resolution;
  };
  // Strokes of 40 and 10 are under the lower limit of 64 and would turn black in any window. The
  // stroke of 120 depends on the mean: the window must take in enough white paper to keep it above
  // 140.
  const std::vector<Case> cases = {
      {"dark strokes on light gray at 300 dpi", 160, 40, 300},
      {"dark strokes on light gray at 600 dpi", 160, 40, 600},
      {"gray strokes on white paper at 200 dpi", 235, 120, 200},
      {"black strokes on dark paper at 300 dpi", 110, 10, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A line of text-like strokes: a bar across, two stems down, a dot.
    GrayPage page = GrayPage::Flat(64, 48, c.background);
    Picture expected = Uniform(64, 48, '.');
    // Draws into the page and the expected picture together, so the two cannot drift apart. Both
    // corners are included.
    auto stroke = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
      for (uint32_t y = y0; y <= y1; ++y)
        for (uint32_t x = x0; x <= x1; ++x) {
          page.at(x, y) = c.stroke;
          expected[y][x] = '#';
        }
    };
    stroke(5, 10, 58, 11);
    stroke(20, 15, 21, 40);
    stroke(40, 15, 42, 40);
    stroke(50, 30, 51, 31);
    EXPECT_EQ(Binarise(page, ParametersAt(c.resolution)), expected);
  }
}

TEST_F(KoblaTest, BrightnessLightensAndContrastDarkensStepByStep) {
  // A page with some of everything, so that each step can move pixels.
  const GrayPage page = GrayPage::Random(40, 30, 5);
  // At brightness -255 the threshold is at least 64 + 255 = 319, above any pixel value, so the
  // 1200 pixels start out black.
  size_t previous = BlackCount(page, ParametersAt(300, -255));
  const size_t darkest = previous;
  // Thirty-three steps of 15 lead from -240 to exactly 255, where the threshold is at most 224 -
  // 255 = -31 and no pixel can be black. A step may leave the count as it was, hence "less or
  // equal".
  for (int32_t brightness = -240; brightness <= 255; brightness += 15) {
    SCOPED_TRACE(testing::Message() << "brightness " << brightness);
    const size_t black = BlackCount(page, ParametersAt(300, brightness));
    EXPECT_LE(black, previous);
    previous = black;
  }
  EXPECT_EQ(darkest, size_t{40 * 30});
  EXPECT_EQ(previous, 0u);

  // At contrast -255 the offset is 255, which pushes the threshold down to the limit of 64. Pixels
  // darker than that stay black, so this count need not be 0.
  previous = BlackCount(page, ParametersAt(300, 0, -255));
  const size_t fewest = previous;
  for (int32_t contrast = -240; contrast <= 255; contrast += 15) {
    SCOPED_TRACE(testing::Message() << "contrast " << contrast);
    const size_t black = BlackCount(page, ParametersAt(300, 0, contrast));
    EXPECT_GE(black, previous);
    previous = black;
  }
  // A contrast without effect would also pass the loop, so the end must differ from the start.
  EXPECT_GT(previous, fewest);
}

TEST_F(KoblaTest, BitsArePackedFromTheTopBitAndLinesStartOnAByte) {
  // Ten pixels a line, the first three black: 0001 1111, then 11 and six 0 bits.
  GrayPage page = GrayPage::Flat(10, 2, 255);
  // Values 0 and 255 lie outside the limits 64 and 224, so the window has no say and only the
  // packing is tested.
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) page.at(x, y) = 0;
  EXPECT_EQ(Run(page, ParametersAt(16)), (std::vector<uint8_t>{0x1F, 0xC0, 0x1F, 0xC0}));
  // Output lines longer than the pixels need keep their extra bytes.
  EXPECT_EQ(Run(page, ParametersAt(16), 3), (std::vector<uint8_t>{0x1F, 0xC0, 0xEE, 0x1F, 0xC0, 0xEE}));
}

TEST_F(KoblaTest, InputPaddingTakesNoPartInTheWindow) {
  const GrayPage packed = GrayPage::Random(9, 7, 3);
  // Padding that slipped into the sums would pull the mean down if it is 0 and up if it is 255, so
  // both are tried. At 50 dpi r is 3, and windows from column 6 on reach past the ninth pixel.
  for (const uint8_t padding : {uint8_t{0}, uint8_t{255}}) {
    SCOPED_TRACE(testing::Message() << "padding " << int{padding});
    GrayPage padded = GrayPage::Flat(9, 7, 0, 12, padding);
    for (uint32_t y = 0; y < 7; ++y)
      for (uint32_t x = 0; x < 9; ++x) padded.at(x, y) = packed.at(x, y);
    EXPECT_EQ(Binarise(padded, ParametersAt(50)), Binarise(packed, ParametersAt(50)));
  }
}

TEST_F(KoblaTest, RandomPagesFollowTheRulePixelForPixel) {
  struct Case {
    uint32_t width, length, seed;
    ParameterRecord parameters;
  };
  // The sizes include a single pixel, a single column and a single row. At 1200 dpi r is 75, so
  // the window covers the whole 33 by 29 page from any pixel. Contrast 25 would make the offset
  // -5, which is held at 0.
  const std::vector<Case> cases = {
      {1, 1, 1, ParametersAt(300)},         {1, 40, 2, ParametersAt(100)},
      {40, 1, 3, ParametersAt(100, 10)},    {33, 29, 4, ParametersAt(300)},
      {33, 29, 4, ParametersAt(1200, -30, 12)}, {70, 50, 6, ParametersAt(48, 5, -40)},
      {17, 90, 7, ParametersAt(16, 0, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.length << " at " << c.parameters.resolution);
    // Smooth the noise a little so that pages have regions as well as edges.
    GrayPage page = GrayPage::Random(c.width, c.length, c.seed);
    // Works in place from left to right, so x - 1 is already smoothed and earlier values fade by
    // half at each step. Column 0 has no left neighbour and keeps its noise.
    for (uint32_t y = 0; y < c.length; ++y)
      for (uint32_t x = 1; x < c.width; ++x) page.at(x, y) = static_cast<uint8_t>((page.at(x - 1, y) + page.at(x, y)) / 2);
    EXPECT_EQ(Binarise(page, c.parameters), ReferenceBinarise(page, c.parameters));
  }
}

}  // namespace
