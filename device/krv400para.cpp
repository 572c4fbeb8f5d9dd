// The scan parameter block's bytes, from the scan's settings.
#include "device/krv400para.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "device/krv400tokens.h"
#include "include/sdk.h"

// Turns one set of scan settings and the scanner's capabilities into a flat run of bytes. Build
// appends tokens in a fixed order to one growing vector, and its helpers add fixed-width numbers
// or counted tables at the end, so a part's position depends on what came before it. For the tone
// curve, settings become percentages, the percentages shape a 256-entry table, and the table is
// sent once, or three times for colour. The scan area is worked out separately in pixels and goes
// last. A refused value throws, which drops the partly built block.
const std::array<uint8_t, KRV_GAMMA_TABLE_SIZE> KRV400DefaultToneTable = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   0,   0,   0,   0,   0,   0,   1,   2,   3,   4,   5,   7,   8,   10,   //
    12,  14,  16,  18,  20,  22,  24,  26,  28,  30,  32,  34,  36,  37,  39,  41,   //
    42,  44,  46,  47,  49,  51,  52,  54,  55,  57,  58,  60,  61,  63,  64,  66,   //
    67,  69,  70,  72,  73,  75,  76,  77,  79,  80,  82,  83,  84,  86,  87,  88,   //
    90,  91,  92,  94,  95,  96,  98,  99,  100, 101, 103, 104, 105, 107, 108, 109,  //
    110, 112, 113, 114, 115, 117, 118, 119, 120, 121, 123, 124, 125, 126, 127, 129,  //
    130, 131, 132, 133, 135, 136, 137, 138, 139, 140, 142, 143, 144, 145, 146, 147,  //
    149, 150, 151, 152, 153, 154, 155, 156, 158, 159, 160, 161, 162, 163, 164, 165,  //
    167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 179, 180, 181, 182, 183,  //
    184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 195, 196, 197, 198, 199, 200,  //
    201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216,  //
    217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232,  //
    233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248,  //
    249, 250, 251, 252, 253, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  //
};

namespace {

// The angle the contrast's slope is measured against, as the scanner's
// tone curve has always used it (a little more than a third of pi).
constexpr double kContrastAngle = 1.0471975513333334;
// Each point of contrast moves the angle by 0.005 of kContrastAngle. At 50 the factor is 0.75,
// which gives a quarter of pi and a slope of 1, the unchanged curve; changing either constant
// alone would lose that.
constexpr double kContrastStep = 0.005;
constexpr double kBrightnessStep = 0.02 * 0.375;
constexpr long kToneScale = 256;
constexpr long kTonePercent = 100;
constexpr long kLevelMax = 255;

// The colour matrix: 0x20 (unity) on the diagonal.
constexpr uint8_t kMatrixUnity = 0x20;
constexpr size_t kMatrixSize = 9;
constexpr size_t kMatrixDiagonalStep = 4;

// ScanAhead's value that asks the scanner not to feed ahead, and the page
// modes.
constexpr long kScanAheadOn = 1;
constexpr long kPageModeNoAhead = 0;
constexpr long kPageModeSimplex = 1;
constexpr long kPageModeDuplex = 2;

constexpr long kDropoutNone = 0;
constexpr long kDropoutRed = 1;
constexpr long kDropoutGreen = 2;

// A quarter turn is also tested for the page orientation; 3 and 4 matter for the feed orientation
// only.
constexpr long kOrientationQuarter = 2;
constexpr long kOrientationHalf = 3;
constexpr long kOrientationThreeQuarters = 4;

// Indexed by KRV400GammaChannel, so the order has to match the enum. Shorter words are padded to
// four characters, as the block has no separators.
constexpr std::string_view kGammaWords[KRV_GAMMA_CHANNELS] = {"MONO", "RED ", "GRN ", "BLU "};

// Grown, then filled: the optimiser takes a range insert into an empty
// block for an overflow.
void Append(DeviceParaBlock& out, std::string_view text) {
  const size_t at = out.size();
  out.resize(at + text.size());
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// A typed value: the letter and `digits` digits in the letter's base. A
// value the digits cannot hold would shift every later token, so it is
// refused.
void AppendValue(DeviceParaBlock& out, char letter, size_t digits, long value) {
  // The limit ends as the base to the power of `digits`: three decimal digits would give 1000, so
  // 999 passes and 1000 is refused. A minus sign would take a digit's place, so negative values
  // are refused too.
  const int base = NumberBaseOfTypeLetter(letter);
  long limit = 1;
  for (size_t i = 0; i < digits; ++i) limit *= base;
  if (value < 0 || value >= limit) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  char text[KRV_WIDE_VALUE_SIZE + 1];
  std::snprintf(text, sizeof text, base == 16 ? "%c%0*lx" : "%c%0*ld", letter, static_cast<int>(digits), value);
  Append(out, text);
}

void AppendShort(DeviceParaBlock& out, long value) { AppendValue(out, 'd', KRV_SHORT_VALUE_DIGITS, value); }
void AppendWide(DeviceParaBlock& out, long value) { AppendValue(out, 'i', KRV_WIDE_VALUE_DIGITS, value); }
// The count of the binary bytes that follow.
void AppendCount(DeviceParaBlock& out, size_t count) {
  AppendValue(out, 'h', KRV_SHORT_VALUE_DIGITS, static_cast<long>(count));
}

long Clamp(long v) { return std::max(v, 0L); }

// Multiplying before the conversion to whole pixels lets fractions of an inch count: 17/2 inches
// at 300 make 2550.
long InPixels(const SDKRatC& inches, const SDKRatC& resolution) { return inches.Multiply(resolution).ToLong(); }

}  // namespace

// Contrast is applied before brightness, on a scale of 0 to 1. Inputs 0 and 255 return first, so
// no setting moves them. At contrast 50 and brightness 60, input 128 gains 0.075 of 255 and gives
// 147.
uint8_t ToneCurvePointFull(uint8_t x, const KRV400ToneC& tone) {
  if (x == 0) return 0;
  if (x == kLevelMax) return kLevelMax;
  double v = x / 255.0;
  if (tone.contrast != KRV_TONE_NEUTRAL) {
    // k is the slope of the middle half: about 0.577 at contrast 0, and 1 at 50. The outer
    // quarters have slope 2 - k, so the three pieces meet at 0.25 and 0.75 and still run from 0 to
    // 1. At contrast 0, input 40 is multiplied by about 1.423 and gives 57.
    const double k = std::tan((1 - (100 - tone.contrast) * kContrastStep) * kContrastAngle);
    if (v < 0.25) {
      v = (2 - k) * v;
    } else if (v > 0.75) {
      v = (2 - k) * v + k - 1;
    } else {
      v = (1 - k) * 0.5 + k * v;
    }
    v = std::clamp(v, 0.0, 1.0);
  }
  if (tone.brightness != KRV_TONE_NEUTRAL) {
    v = std::clamp(v + (tone.brightness - KRV_TONE_NEUTRAL) * kBrightnessStep, 0.0, 1.0);
  }
  const double level = v * 255 + 0.5;
  if (level < 0) return 0;
  if (level > kLevelMax) return kLevelMax;
  return static_cast<uint8_t>(level);
}

// The page sides are those of the page as fed, which Area has already swapped. For orientation 2,
// a 1000 by 500 area at (100, 200) on a fed page of 3300 by 2550 moves to x = 3300 - 500 - 200 =
// 2600 and y = 100, and becomes 500 by 1000. Offsets that would turn negative become 0.
void AreaForOrientation(long orientation, long pageWidth, long pageLength, KRV400AreaC& area) {
  const KRV400AreaC old = area;
  switch (orientation) {
    case kOrientationQuarter:
      area = {Clamp(pageWidth - old.length - old.y), old.x, old.length, old.width};
      break;
    case kOrientationHalf:
      area.x = Clamp(pageWidth - old.width - old.x);
      area.y = Clamp(pageLength - old.length - old.y);
      break;
    case kOrientationThreeQuarters:
      area = {old.y, Clamp(pageLength - old.width - old.x), old.length, old.width};
      break;
    default:
      break;
  }
}

// ColourWord and Build both rely on this test, so the colour word and the format agree. Bitonal
// output with uiAutoBrightnessContrast set goes as JPEG with an 008 word.
bool KRV400ParaBuilderC::IsRawBitonal() const {
  return in_.output == KRV400OutputC::Bitonal && in_.uiAutoBrightnessContrast == 0;
}

std::string_view KRV400ParaBuilderC::ColourWord() const {
  const bool raw = IsRawBitonal();
  // Dropout outranks the output kind: colour output with dropout 1 gives R008, and C024 is left
  // for colour without dropout.
  switch (in_.dropoutColor) {
    case kDropoutNone:
      if (raw) return "M001";
      return in_.output == KRV400OutputC::Colour ? "C024" : "M008";
    case kDropoutRed:
      return raw ? "R001" : "R008";
    case kDropoutGreen:
      return raw ? "G001" : "G008";
    default:
      return raw ? "B001" : "B008";
  }
}

KRV400ToneC KRV400ParaBuilderC::Tone() const {
  // The levels' choices keep them within 0 to 255; clamped, each percentage
  // fits a byte whatever the settings hold.
  const auto percent = [](long level) {
    // Dividing by 256 makes the default level 128 exactly 50, the neutral value; level 255 gives
    // 99.
    return static_cast<uint8_t>(std::clamp(level, 0L, kLevelMax) * kTonePercent / kToneScale);
  };
  return {percent(in_.contrastManual), percent(in_.brightnessManual)};
}

// An empty table and one holding only zeros both count as not supplied.
bool KRV400ParaBuilderC::HasUserGamma(KRV400GammaChannel channel) const {
  const std::vector<long>& table = in_.userGamma[static_cast<size_t>(channel)];
  return std::any_of(table.begin(), table.end(), [](long v) { return v != 0; });
}

void KRV400ParaBuilderC::BuildGammaBlock(DeviceParaBlock& out, KRV400GammaChannel channel) const {
  const std::vector<long>& table = in_.userGamma[static_cast<size_t>(channel)];
  AppendCount(out, table.size());
  for (long v : table) out.push_back(static_cast<uint8_t>(v));
}

void KRV400ParaBuilderC::BuildColorMatrixBlock(DeviceParaBlock& out) {
  AppendCount(out, kMatrixSize);
  for (size_t i = 0; i < kMatrixSize; ++i) out.push_back(i % kMatrixDiagonalStep == 0 ? kMatrixUnity : 0);
}

void KRV400ParaBuilderC::BuildToneTable(const KRV400ToneC& tone,
                                        std::array<uint8_t, KRV_GAMMA_TABLE_SIZE>& out) const {
  const bool bitonal = in_.output == KRV400OutputC::Bitonal;
  if (!bitonal && tone.brightness == KRV_TONE_NEUTRAL && tone.contrast == KRV_TONE_NEUTRAL) {
    out = KRV400DefaultToneTable;
    return;
  }
  // The automatic flags count for bitonal output only, and both must be set; the table is then a
  // straight line and the manual tone is ignored.
  const bool automatic = bitonal && in_.brightnessAuto != 0 && in_.contrastAuto != 0;
  for (size_t i = 0; i < KRV_GAMMA_TABLE_SIZE; ++i) {
    const auto level = static_cast<uint8_t>(i);
    if (automatic) {
      out[i] = level;
    } else {
      // Gray and colour apply the tone to the default table's output: entry 128 holds 149, so 149
      // enters the curve. As the curve keeps 0 and 255, entries 0 to 23 stay 0 and entries 230 to
      // 255 stay 255 at any tone.
      out[i] = ToneCurvePointFull(bitonal ? level : KRV400DefaultToneTable[i], tone);
    }
  }
}

void KRV400ParaBuilderC::BuildToneCurveBlock(DeviceParaBlock& out) const {
  // Needs no initial values, as BuildToneTable writes all 256 entries on either of its paths.
  std::array<uint8_t, KRV_GAMMA_TABLE_SIZE> table;
  BuildToneTable(Tone(), table);
  AppendCount(out, table.size());
  out.insert(out.end(), table.begin(), table.end());
}

void KRV400ParaBuilderC::AppendGammaTables(DeviceParaBlock& out) const {
  const auto appendTable = [&](KRV400GammaChannel channel, const DeviceParaBlock& block) {
    Append(out, KRV_PARA_GAMMA_TABLE);
    Append(out, kGammaWords[static_cast<size_t>(channel)]);
    out.insert(out.end(), block.begin(), block.end());
  };
  // User tables replace the tone curve, so manual brightness and contrast have no effect here.
  // Channels are chosen by their content, not by the output kind.
  if (in_.gamma != 0) {
    bool any = false;
    for (size_t c = 0; c < KRV_GAMMA_CHANNELS; ++c) {
      const auto channel = static_cast<KRV400GammaChannel>(c);
      if (!HasUserGamma(channel)) continue;
      any = true;
      DeviceParaBlock block;
      BuildGammaBlock(block, channel);
      appendTable(channel, block);
    }
    if (!any) SDKThrow(KRV_ERR_NO_USER_GAMMA);
    return;
  }
  DeviceParaBlock curve;
  BuildToneCurveBlock(curve);
  if (in_.output == KRV400OutputC::Colour) {
    for (KRV400GammaChannel channel : {KRV400GammaChannel::Red, KRV400GammaChannel::Green, KRV400GammaChannel::Blue}) {
      appendTable(channel, curve);
    }
  } else {
    appendTable(KRV400GammaChannel::Gray, curve);
  }
}

KRV400AreaC KRV400ParaBuilderC::Area() const {
  const SDKRatC& r = in_.xResolution;
  // The vertical values are at the horizontal resolution too: the scanner
  // takes one resolution for both.
  KRV400AreaC area{InPixels(in_.xPositionInch, r), InPixels(in_.yPositionInch, r), InPixels(in_.imageWidthInch, r),
                   InPixels(in_.imageLengthInch, r)};
  long pageWidth = InPixels(in_.pageWidthInch, r);
  long pageLength = InPixels(in_.pageLengthInch, r);
  // This swap and the one for a sideways feed cancel out when both apply, so a 2550 by 3300 page
  // keeps its sides.
  if (in_.pageOrientation == kOrientationQuarter) std::swap(pageWidth, pageLength);
  if (in_.feedOrientation == kOrientationQuarter || in_.feedOrientation == kOrientationThreeQuarters) {
    std::swap(pageWidth, pageLength);
  }
  AreaForOrientation(in_.feedOrientation, pageWidth, pageLength, area);
  if (in_.scanType != KRV_SCAN_TYPE_FLATBED && caps_.feederAlignment == KRV_ALIGN_CENTRE) {
    // The offset is half the gap beside a narrower page: a feeder 3600 pixels wide and a page of
    // 2550 move x by 525. The page width must be the one after the swaps, as the page lies in the
    // feeder.
    const long middle = InPixels(caps_.feederAreaWidth, r);
    if (pageWidth < middle) {
      area.x += (middle - pageWidth) / 2;
      if (area.x >= middle) area.x = middle;
    }
  }
  return area;
}

DeviceParaBlock KRV400ParaBuilderC::Build() const {
  DeviceParaBlock out;
  if (in_.scanType == KRV_SCAN_TYPE_FLATBED) {
    Append(out, KRV_PARA_FLATBED);
  } else {
    Append(out, in_.scanType == KRV_SCAN_TYPE_DUPLEX ? KRV_PARA_DUPLEX : KRV_PARA_FEEDER);
  }
  if (in_.doubleFeedDetection != 0) {
    Append(out, in_.dfDetectPaperThickness == 0 ? KRV_PARA_DOUBLE_FEED_STANDARD : KRV_PARA_DOUBLE_FEED_THIN);
  }
  if (in_.crop != 0) Append(out, KRV_PARA_CROP);
  if (in_.deskew != 0) Append(out, KRV_PARA_DESKEW);
  Append(out, KRV_PARA_COLOUR);
  Append(out, ColourWord());
  Append(out, KRV_PARA_FORMAT);
  if (IsRawBitonal()) {
    Append(out, KRV_PARA_RAW);
    Append(out, KRV_PARA_THRESHOLD);
    AppendShort(out, in_.threshold);
  } else {
    Append(out, KRV_PARA_JPEG);
    Append(out, KRV_PARA_JPEG_QUALITY);
    AppendShort(out, in_.jpegQFactor);
  }
  if (caps_.gammaModes & KRV_GAMMA_UG18) {
    Append(out, KRV_PARA_GAMMA_MODE);
    Append(out, KRV_PARA_GAMMA_UG18);
  }
  AppendGammaTables(out);
  if (caps_.colourMatrixModes & KRV_MATRIX_UM08) {
    Append(out, KRV_PARA_MATRIX);
    Append(out, KRV_PARA_MATRIX_UM08);
    BuildColorMatrixBlock(out);
  }
  long pageMode = kPageModeSimplex;
  // ScanAhead is tested first, so a duplex scan with ScanAhead 1 gets page mode 0, not 2.
  if (in_.scanAhead == kScanAheadOn) {
    pageMode = kPageModeNoAhead;
  } else if (in_.scanType == KRV_SCAN_TYPE_DUPLEX) {
    pageMode = kPageModeDuplex;
  }
  Append(out, KRV_PARA_PAGE_MODE);
  AppendShort(out, pageMode);
  const long resolution = in_.xResolution.ToLong();
  Append(out, KRV_PARA_MAIN_RESOLUTION);
  AppendWide(out, resolution);
  Append(out, KRV_PARA_SUB_RESOLUTION);
  AppendWide(out, resolution);
  const KRV400AreaC area = Area();
  Append(out, KRV_PARA_AREA);
  // The four values are told apart by position alone, so their order must stay. A negative one, or
  // one too large for its digits, makes Build throw.
  for (long v : {area.x, area.y, area.width, area.length}) AppendWide(out, v);
  return out;
}
