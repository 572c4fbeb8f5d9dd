// The scan parameter block: its bytes for a table of settings, how the
// simulated scanner reads those bytes back, the tone curve and tone table,
// the scan area with the feed orientation and a centring feeder, and the
// settings it refuses to send.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "device/krv400para.h"
#include "sim/para_block.h"
#include "support/raised_code.h"

namespace {

using zeftest::RaisedCode;

// Built from the byte range and not from a C string, because the tone tables contain zero bytes
// that would end the text early.
std::string Text(const DeviceParaBlock& block) { return std::string(block.begin(), block.end()); }

std::string Table(const std::array<uint8_t, KRV_GAMMA_TABLE_SIZE>& table) {
  return std::string(table.begin(), table.end());
}

// Taken from the driver's own table, so the block tests check where the table goes. Its levels are
// checked separately in DefaultTableHasTheScannersLevels.
const std::string kDefaultTone = Table(KRV400DefaultToneTable);

// The table that changes nothing: entry i holds i. Levels above 127 keep their bit pattern in the
// cast to char, which is what the comparison of bytes needs.
std::string Identity() {
  std::string table;
  for (int i = 0; i < 256; ++i) table.push_back(static_cast<char>(i));
  return table;
}

// A Letter page scanned whole at 300 dots per inch.
KRV400ParaInputC LetterAt300(KRV400OutputC output, long scanType) {
  KRV400ParaInputC in;
  in.output = output;
  in.scanType = scanType;
  // No separate y resolution is given, yet the block carries 300 for both directions. The page is
  // 17/2 by 11 inches, so at 300 it measures 2550 by 3300 pixels.
  in.xResolution = SDKRatC(300);
  in.imageWidthInch = SDKRatC(17, 2);
  in.imageLengthInch = SDKRatC(11);
  in.pageWidthInch = SDKRatC(17, 2);
  in.pageLengthInch = SDKRatC(11);
  return in;
}

// The end shared by the blocks for this page: both resolutions, then the area as x, y, width and
// length. These are typed decimal values, the letter "i" and seven digits.
const std::string kLetterTail = "#RSMi0000300#RSSi0000300#ACQi0000000i0000000i0002550i0003300";

// Entry i is first + i * step, so Ramp(255, -1) falls from 255 to 0, and Ramp(0x100, 1) runs from
// 256 to 511 to give values wider than a byte.
std::vector<long> Ramp(long first, long step) {
  std::vector<long> table(256);
  for (size_t i = 0; i < table.size(); ++i) table[i] = first + static_cast<long>(i) * step;
  return table;
}

// Keeps the low eight bits: 256 becomes 0 and 511 becomes 255, so Ramp(0x100, 1) goes out as the
// same bytes as the identity table.
std::string LowBytes(const std::vector<long>& table) {
  std::string bytes;
  for (long v : table) bytes.push_back(static_cast<char>(v & 0xFF));
  return bytes;
}

// The cases leave `expected` empty in the initializer and join it afterwards from tokens and
// tables. `gammaChannels` lists the channels that must arrive; a channel not listed must be
// absent.
struct BlockCase {
  const char* name;
  KRV400ParaInputC input;
  std::string expected;
  // What the scanner reads from it.
  krvsim::Source source;
  const char* colourWord;
  krvsim::Format format;
  std::vector<krvsim::GammaChannel> gammaChannels;
  uint32_t pageMode;
  // Last, so that a case gives only the capabilities it changes.
  KRV400CapabilitiesC caps{};
};

std::vector<BlockCase> BlockCases() {
  std::vector<BlockCase> cases;
  {
    BlockCase c{"flatbed colour JPEG", LetterAt300(KRV400OutputC::Colour, KRV_SCAN_TYPE_FLATBED), "",
                krvsim::Source::kFlatbed, "C024", krvsim::Format::kJpeg,
                {krvsim::kGammaRed, krvsim::kGammaGreen, krvsim::kGammaBlue}, 1};
    c.input.jpegQFactor = 80;
    // Colour output sends the tone table three times, for red, green and blue. The "h100" before
    // each table is its length in hex, 256 bytes, and the quality of 80 is padded to "d080".
    c.expected = "#FB #COLC024#FMTJPG #JPGd080#GMTRED h100" + kDefaultTone + "#GMTGRN h100" + kDefaultTone +
                 "#GMTBLU h100" + kDefaultTone + "#PAGd001" + kLetterTail;
    cases.push_back(c);
  }
  {
    BlockCase c{"duplex raw bitonal with double-feed detection",
                LetterAt300(KRV400OutputC::Bitonal, KRV_SCAN_TYPE_DUPLEX), "", krvsim::Source::kFeederDuplex,
                "M001", krvsim::Format::kRaw, {krvsim::kGammaMono}, 2};
    c.input.doubleFeedDetection = 1;
    c.input.threshold = 128;
    // Raw output carries no "#JPG" quality, and the threshold travels in its place as "#THR". The
    // tone table is the identity because bitonal output does not start from the default curve.
    // Duplex asks for two pages.
    c.expected = "#ADFDPLXDFL1#COLM001#FMTRAW #THRd128#GMTMONOh100" + Identity() + "#PAGd002" + kLetterTail;
    cases.push_back(c);
  }
  {
    BlockCase c{"duplex with scan-ahead asks for no feeding ahead",
                LetterAt300(KRV400OutputC::Gray, KRV_SCAN_TYPE_DUPLEX), "", krvsim::Source::kFeederDuplex,
                "M008", krvsim::Format::kJpeg, {krvsim::kGammaMono}, 0};
    // Scan-ahead turns the page token of a duplex scan from 2 to 0. No quality is set in this
    // case, and the input's default of 85 goes out.
    c.input.scanAhead = 1;
    c.expected = "#ADFDPLX#COLM008#FMTJPG #JPGd085#GMTMONOh100" + kDefaultTone + "#PAGd000" + kLetterTail;
    cases.push_back(c);
  }
  {
    BlockCase c{"bitonal with automatic levels is scanned as JPEG gray",
                LetterAt300(KRV400OutputC::Bitonal, 3), "", krvsim::Source::kFeeder, "M008",
                krvsim::Format::kJpeg, {krvsim::kGammaMono}, 1};
    // The automatic switch changes what the scanner is asked for: M008 instead of M001, JPEG
    // instead of raw, and no threshold token. The table stays the identity, since the automatic
    // levels leave the levels alone.
    c.input.uiAutoBrightnessContrast = 1;
    c.input.brightnessAuto = 1;
    c.input.contrastAuto = 1;
    c.input.jpegQFactor = 85;
    c.expected = "#ADF#COLM008#FMTJPG #JPGd085#GMTMONOh100" + Identity() + "#PAGd001" + kLetterTail;
    cases.push_back(c);
  }
  {
    BlockCase c{"gray dropout with the user's tables, gamma mode and colour matrix",
                LetterAt300(KRV400OutputC::Gray, 3), "", krvsim::Source::kFeeder, "G008",
                krvsim::Format::kJpeg, {krvsim::kGammaMono, krvsim::kGammaBlue}, 1};
    c.input.doubleFeedDetection = 1;
    // Together with double-feed detection this gives "DFL2" where detection alone gives "DFL1".
    c.input.dfDetectPaperThickness = 1;
    c.input.crop = 1;
    c.input.deskew = 1;
    c.input.dropoutColor = 2;
    c.input.jpegQFactor = 50;
    c.input.gamma = 1;
    c.input.userGamma[0] = Ramp(0x100, 1);  // only the low byte of each value goes out
    // A table of zeros counts as not given. Red is zero and green is left empty, so the block
    // holds just the mono and blue tables, from indexes 0 and 3.
    c.input.userGamma[1] = std::vector<long>(256, 0);
    c.input.userGamma[3] = Ramp(255, -1);
    // Both gamma modes are offered, and UG18 is the one named in the block.
    c.caps.gammaModes = KRV_GAMMA_UG18 | KRV_GAMMA_UG10;
    c.caps.colourMatrixModes = KRV_MATRIX_UM08;
    // The matrix is nine bytes, as "h009" says, with 0x20 on the diagonal. Its length is passed to
    // the string constructor because the literal contains zero bytes and would otherwise end after
    // the first one.
    c.expected = "#ADFDFL2CRP SKEW#COLG008#FMTJPG #JPGd050#GMMUG18#GMTMONOh100" + LowBytes(c.input.userGamma[0]) +
                 "#GMTBLU h100" + LowBytes(c.input.userGamma[3]) + "#CMXUM08h009" +
                 std::string("\x20\0\0\0\x20\0\0\0\x20", 9) + "#PAGd001" + kLetterTail;
    cases.push_back(c);
  }
  return cases;
}

TEST(ScanParameterBlock, HoldsTheSettingsTokensInOrder) {
  for (const BlockCase& c : BlockCases()) {
    EXPECT_EQ(Text(KRV400ParaBuilderC(c.input, c.caps).Build()), c.expected) << c.name;
  }
}

// Sends the built bytes through the simulated scanner's parser, so a block that matches its
// expected text but means something else to the scanner still fails.
TEST(ScanParameterBlock, IsReadByTheScannerAsMeant) {
  for (const BlockCase& c : BlockCases()) {
    const krvsim::ParaRequest request = krvsim::ParseParaBlock(KRV400ParaBuilderC(c.input, c.caps).Build());
    const auto* scan = std::get_if<krvsim::ScanSettings>(&request);
    // The parser returns either settings or an error. The error text is fetched only when the
    // assertion fails, as the streamed part is not evaluated otherwise; on success std::get would
    // throw.
    ASSERT_NE(scan, nullptr) << c.name << ": " << std::get<krvsim::ParaError>(request).problem;
    EXPECT_EQ(scan->source, c.source) << c.name;
    EXPECT_EQ(scan->colourWord, c.colourWord) << c.name;
    EXPECT_EQ(scan->format, c.format) << c.name;
    EXPECT_EQ(scan->pageMode, c.pageMode) << c.name;
    EXPECT_EQ(scan->mainDpi, 300u) << c.name;
    EXPECT_EQ(scan->subDpi, 300u) << c.name;
    EXPECT_EQ(scan->window, (krvsim::Window{0, 0, 2550, 3300})) << c.name;
    for (size_t channel = 0; channel < krvsim::kGammaChannels; ++channel) {
      // Compares presence in both directions, so a table sent for a channel the case does not list
      // fails just like a missing one.
      const bool sent = std::find(c.gammaChannels.begin(), c.gammaChannels.end(),
                                   static_cast<krvsim::GammaChannel>(channel)) != c.gammaChannels.end();
      EXPECT_EQ(scan->gamma[channel].has_value(), sent) << c.name << " channel " << channel;
    }
  }
}

// Dropout picks the letter: 1 gives R, 2 gives G, and 3 and 7 give B. Dropout leaves a single
// channel, so colour output with dropout 1 becomes R008 and not C024. The depth is 001 for
// bitonal, unless the automatic switch raises it to 008.
TEST(ScanParameterBlock, ColourWordFollowsDropoutAndOutput) {
  struct Case {
    long dropout;
    KRV400OutputC output;
    long automatic;
    const char* word;
  } cases[] = {
      {0, KRV400OutputC::Bitonal, 0, "M001"}, {0, KRV400OutputC::Bitonal, 1, "M008"},
      {0, KRV400OutputC::Gray, 0, "M008"},    {0, KRV400OutputC::Colour, 0, "C024"},
      {1, KRV400OutputC::Bitonal, 0, "R001"}, {1, KRV400OutputC::Colour, 0, "R008"},
      {2, KRV400OutputC::Bitonal, 0, "G001"}, {2, KRV400OutputC::Gray, 0, "G008"},
      {3, KRV400OutputC::Bitonal, 0, "B001"}, {7, KRV400OutputC::Gray, 0, "B008"},
  };
  const KRV400CapabilitiesC caps;
  for (const Case& c : cases) {
    KRV400ParaInputC in;
    in.dropoutColor = c.dropout;
    in.output = c.output;
    in.uiAutoBrightnessContrast = c.automatic;
    EXPECT_EQ(KRV400ParaBuilderC(in, caps).ColourWord(), c.word) << c.dropout << " " << static_cast<int>(c.output);
  }
}

TEST(ScanParameterBlock, RefusesWhatTheScannerCannotBeTold) {
  const KRV400CapabilitiesC caps;
  struct Case {
    const char* name;
    KRV400ParaInputC input;
    long code;
  };
  std::vector<Case> cases;
  {
    Case c{"user gamma with empty tables", LetterAt300(KRV400OutputC::Gray, 3), KRV_ERR_NO_USER_GAMMA};
    c.input.gamma = 1;
    // With gamma switched on, at least one table has to hold something. Here the first is all
    // zeros and the others are not filled, so there is nothing to send and the build is refused.
    c.input.userGamma[0] = std::vector<long>(256, 0);
    cases.push_back(c);
  }
  {
    Case c{"a quality of four digits", LetterAt300(KRV400OutputC::Colour, 3), SDK_ERR_NOT_SUPPORTED};
    // The quality field has three digits after its letter, so 1000 cannot be written and must not
    // be cut to fit.
    c.input.jpegQFactor = 1000;
    cases.push_back(c);
  }
  {
    Case c{"an area of eight digits", LetterAt300(KRV400OutputC::Colour, KRV_SCAN_TYPE_FLATBED),
           SDK_ERR_NOT_SUPPORTED};
    // 40000 inches at 300 dots per inch make 12000000 pixels, one digit more than the seven of an
    // "i" value.
    c.input.imageLengthInch = SDKRatC(40000);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedCode([&] { KRV400ParaBuilderC(c.input, caps).Build(); }), c.code) << c.name;
  }
}

// The tone is given as contrast, then brightness, with 50 as the middle. At {100, 50} the curve
// mirrors around 128: 64 gives 18 and 192 gives 238, which add up to 256. At {50, 75} the inner
// points rise by 48, from 64 to 112 and from 128 to 176, while 0 and 255 stay where they are.
TEST(ToneCurve, MatchesTheScannersCurve) {
  struct Case {
    KRV400ToneC tone;
    std::vector<std::pair<uint8_t, uint8_t>> points;
  } cases[] = {
      {{100, 50}, {{0, 0}, {32, 9}, {64, 18}, {128, 128}, {192, 238}, {224, 247}, {255, 255}}},
      {{50, 75}, {{0, 0}, {64, 112}, {128, 176}, {255, 255}}},
      {{0, 0}, {{0, 0}, {255, 255}}},
  };
  for (const Case& c : cases) {
    for (const auto& [in, out] : c.points) {
      EXPECT_EQ(ToneCurvePointFull(in, c.tone), out)
          << "contrast " << int{c.tone.contrast} << " brightness " << int{c.tone.brightness} << " at " << int{in};
    }
  }
}

TEST(ToneCurve, DefaultTableHasTheScannersLevels) {
  // Several points sit at the ends of the curve: level 23 still gives 0 and 24 gives 1, while 223
  // gives 248 and 230 already gives 255.
  const std::pair<size_t, uint8_t> points[] = {{0, 0},     {23, 0},     {24, 1},     {29, 7},     {31, 10},
                                               {45, 37},   {100, 115},  {128, 149},  {186, 211},  {223, 248},
                                               {230, 255}, {255, 255}};
  for (const auto& [in, out] : points) EXPECT_EQ(KRV400DefaultToneTable[in], out) << in;
}

TEST(ToneCurve, TableStartsFromTheDefaultOrTheIdentity) {
  const KRV400CapabilitiesC caps;
  const auto tableOf = [&](const KRV400ParaInputC& in) {
    const KRV400ParaBuilderC builder(in, caps);
    // Left uninitialized on purpose of the call below, which has to fill all 256 entries before
    // they are compared.
    std::array<uint8_t, KRV_GAMMA_TABLE_SIZE> table;
    builder.BuildToneTable(builder.Tone(), table);
    return Table(table);
  };
  KRV400ParaInputC gray;
  gray.output = KRV400OutputC::Gray;
  gray.contrastManual = 128;
  gray.brightnessManual = 128;
  EXPECT_EQ(tableOf(gray), kDefaultTone) << "128 on both levels is neutral";

  KRV400ParaInputC steep = gray;
  steep.contrastManual = 255;  // 99 per cent
  std::string expected;
  // The curve is applied to the level the default table yields, not to the index. Looking up the
  // default table with the curved index would give other levels.
  for (uint8_t level : KRV400DefaultToneTable) expected.push_back(static_cast<char>(ToneCurvePointFull(level, {99, 50})));
  EXPECT_EQ(tableOf(steep), expected) << "gray output curves the default table";

  KRV400ParaInputC bitonal = steep;
  bitonal.output = KRV400OutputC::Bitonal;
  expected.clear();
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int i = 0; i < 256; ++i) expected.push_back(static_cast<char>(ToneCurvePointFull(static_cast<uint8_t>(i), {99, 50})));
  EXPECT_EQ(tableOf(bitonal), expected) << "bitonal output curves the levels themselves";

  // The manual contrast of 255 is still set from the copy above, so this also shows that the
  // automatic levels override it.
  bitonal.brightnessAuto = 1;
  bitonal.contrastAuto = 1;
  EXPECT_EQ(tableOf(bitonal), Identity()) << "automatic levels leave the levels alone";
}

// The area is x, y, width and length on a page of 2550 by 3300. Orientation 3 measures from the
// opposite corner: 2550 - 100 - 1000 = 1450 and 3300 - 200 - 1500 = 1600. Orientations 2 and 4
// swap width and length: for 2, x is 2550 - 200 - 1500 = 850; for 4, y is 3300 - 100 - 1000 =
// 2200.
TEST(ScanArea, TurnsWithTheFeedOrientation) {
  struct Case {
    long orientation;
    KRV400AreaC expected;
  } cases[] = {
      {1, {100, 200, 1000, 1500}},
      {2, {850, 100, 1500, 1000}},
      {3, {1450, 1600, 1000, 1500}},
      {4, {200, 2200, 1500, 1000}},
  };
  for (const Case& c : cases) {
    KRV400AreaC area{100, 200, 1000, 1500};
    AreaForOrientation(c.orientation, 2550, 3300, area);
    EXPECT_EQ(area, c.expected) << c.orientation;
  }
  // Turning this area would give x = 2550 - 2000 - 1000 = -450 and a negative y as well. Both are
  // raised to 0 and the size is kept.
  KRV400AreaC beyond{2000, 3000, 1000, 1500};
  AreaForOrientation(3, 2550, 3300, beyond);
  EXPECT_EQ(beyond, (KRV400AreaC{0, 0, 1000, 1500})) << "an area past the page stays on it";
}

// The shift is half of what the feeder is wider than the page. A page of 6 inches is 1800 pixels,
// so (2550 - 1800) / 2 = 375 is added to x. With page orientation 2 the 11-inch side lies across,
// 3300 pixels, which leaves no room and gives no shift.
TEST(ScanArea, IsCentredOnAFeederThatCentres) {
  KRV400CapabilitiesC caps;
  caps.feederAlignment = KRV_ALIGN_CENTRE;
  caps.feederAreaWidth = SDKRatC(17, 2);  // 2550 pixels at 300
  struct Case {
    const char* name;
    long scanType;
    SDKRatC pageWidth;
    long pageOrientation;
    long alignment;
    long x;
  } cases[] = {
      {"a narrow page is moved to the middle", 3, SDKRatC(6), 1, KRV_ALIGN_CENTRE, 100 + 375},
      {"a page as wide as the feeder stays", 3, SDKRatC(17, 2), 1, KRV_ALIGN_CENTRE, 100},
      {"a page turned sideways is wider", 3, SDKRatC(6), 2, KRV_ALIGN_CENTRE, 100},
      {"the flatbed does not centre", KRV_SCAN_TYPE_FLATBED, SDKRatC(6), 1, KRV_ALIGN_CENTRE, 100},
      {"a feeder aligned left does not centre", 3, SDKRatC(6), 1, KRV_ALIGN_LEFT, 100},
  };
  for (const Case& c : cases) {
    KRV400ParaInputC in;
    in.scanType = c.scanType;
    // No resolution is set here, so the expected pixels rest on the input's default of 300: a
    // third of an inch is 100, two thirds are 200, and 4 by 5 inches are 1200 by 1500.
    in.xPositionInch = SDKRatC(1, 3);
    in.yPositionInch = SDKRatC(2, 3);
    in.imageWidthInch = SDKRatC(4);
    in.imageLengthInch = SDKRatC(5);
    in.pageWidthInch = c.pageWidth;
    in.pageLengthInch = SDKRatC(11);
    in.pageOrientation = c.pageOrientation;
    caps.feederAlignment = c.alignment;
    EXPECT_EQ(KRV400ParaBuilderC(in, caps).Area(), (KRV400AreaC{c.x, 200, 1200, 1500})) << c.name;
  }
}

}  // namespace
