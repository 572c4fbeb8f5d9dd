// The scan parameter block: everything the scanner is told about a scan in
// the data block of one "PARA" command, built from the scan's settings and
// what the scanner said it can do. Tokens and typed values follow each
// other with no separators; binary tables are announced by an 'h' value
// that gives their byte count.
//
// The builder is a pure function of its input, so the block's bytes are
// the same for the same settings on every thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "device/krv400caps.h"
#include "include/sdktype.h"

using DeviceParaBlock = std::vector<uint8_t>;

// ---- Tokens of the block ----
constexpr std::string_view KRV_PARA_FLATBED = "#FB ";
constexpr std::string_view KRV_PARA_FEEDER = "#ADF";
constexpr std::string_view KRV_PARA_DUPLEX = "#ADFDPLX";
constexpr std::string_view KRV_PARA_DOUBLE_FEED_STANDARD = "DFL1";
constexpr std::string_view KRV_PARA_DOUBLE_FEED_THIN = "DFL2";
constexpr std::string_view KRV_PARA_CROP = "CRP ";
constexpr std::string_view KRV_PARA_DESKEW = "SKEW";
constexpr std::string_view KRV_PARA_COLOUR = "#COL";
constexpr std::string_view KRV_PARA_FORMAT = "#FMT";
constexpr std::string_view KRV_PARA_RAW = "RAW ";
constexpr std::string_view KRV_PARA_JPEG = "JPG ";
constexpr std::string_view KRV_PARA_JPEG_QUALITY = "#JPG";
constexpr std::string_view KRV_PARA_THRESHOLD = "#THR";
constexpr std::string_view KRV_PARA_GAMMA_MODE = "#GMM";
constexpr std::string_view KRV_PARA_GAMMA_UG18 = "UG18";
constexpr std::string_view KRV_PARA_GAMMA_TABLE = "#GMT";
constexpr std::string_view KRV_PARA_MATRIX = "#CMX";
constexpr std::string_view KRV_PARA_MATRIX_UM08 = "UM08";
constexpr std::string_view KRV_PARA_PAGE_MODE = "#PAG";
constexpr std::string_view KRV_PARA_MAIN_RESOLUTION = "#RSM";
constexpr std::string_view KRV_PARA_SUB_RESOLUTION = "#RSS";
constexpr std::string_view KRV_PARA_AREA = "#ACQ";

// ScanType values the block tells apart; every other one is the feeder.
constexpr long KRV_SCAN_TYPE_FLATBED = 2;
constexpr long KRV_SCAN_TYPE_DUPLEX = 4;

// Gamma table channels, in the order the block sends them.
enum class KRV400GammaChannel : size_t { Gray = 0, Red = 1, Green = 2, Blue = 3 };
constexpr size_t KRV_GAMMA_CHANNELS = 4;
constexpr size_t KRV_GAMMA_TABLE_SIZE = 256;

// "You must download a gamma table before scanning with 'User Download'
// selected."
constexpr long KRV_ERR_NO_USER_GAMMA = -4715;

// The output the block asks for (the kit's image kind).
enum class KRV400OutputC { Bitonal, Gray, Colour };

// Contrast and brightness of the tone curve, 50 each when neutral.
struct KRV400ToneC {
  uint8_t contrast = 50;
  uint8_t brightness = 50;
};
constexpr uint8_t KRV_TONE_NEUTRAL = 50;

// The tone table the scanner works with at neutral brightness and
// contrast: input level to output level.
extern const std::array<uint8_t, KRV_GAMMA_TABLE_SIZE> KRV400DefaultToneTable;

// What the block is made of: the scan's settings as the scan side reads
// them. Lengths and positions are inches, the page size is the PageSize
// item's (0 by 0 when its text names no item).
struct KRV400ParaInputC {
  KRV400OutputC output = KRV400OutputC::Colour;
  long scanType = 0;
  long doubleFeedDetection = 0;
  long dfDetectPaperThickness = 0;
  long crop = 0;
  long deskew = 0;
  long dropoutColor = 0;
  long uiAutoBrightnessContrast = 0;
  long brightnessAuto = 0;
  long contrastAuto = 0;
  long brightnessManual = 128;
  long contrastManual = 128;
  long jpegQFactor = KRV_JPEG_QUALITY_DEFAULT;
  long threshold = 128;
  long gamma = 0;
  long scanAhead = 0;
  // The first GammaLength values of each channel's GammaData.
  std::array<std::vector<long>, KRV_GAMMA_CHANNELS> userGamma;
  SDKRatC xResolution{300};
  SDKRatC xPositionInch;
  SDKRatC yPositionInch;
  SDKRatC imageWidthInch;
  SDKRatC imageLengthInch;
  SDKRatC pageWidthInch;
  SDKRatC pageLengthInch;
  long pageOrientation = 1;
  long feedOrientation = 1;
};

// The scan area in pixels.
struct KRV400AreaC {
  long x = 0;
  long y = 0;
  long width = 0;
  long length = 0;
  bool operator==(const KRV400AreaC&) const = default;
};

// One output level of the tone curve for input level x.
uint8_t ToneCurvePointFull(uint8_t x, const KRV400ToneC& tone);

// The area moved onto a page of `pageWidth` by `pageLength` pixels turned
// by the feed orientation `orientation` (2 to 4; others leave it).
void AreaForOrientation(long orientation, long pageWidth, long pageLength, KRV400AreaC& area);

class KRV400ParaBuilderC {
 public:
  KRV400ParaBuilderC(const KRV400ParaInputC& input, const KRV400CapabilitiesC& caps) : in_(input), caps_(caps) {}

  // The whole block; KRV_ERR_NO_USER_GAMMA when user tables are asked for
  // and none holds a value, SDK_ERR_NOT_SUPPORTED for a value that its
  // digits cannot hold.
  DeviceParaBlock Build() const;

  // The parts of the block, each appended to `out`.
  void BuildGammaBlock(DeviceParaBlock& out, KRV400GammaChannel channel) const;
  static void BuildColorMatrixBlock(DeviceParaBlock& out);
  void BuildToneCurveBlock(DeviceParaBlock& out) const;
  void BuildToneTable(const KRV400ToneC& tone, std::array<uint8_t, KRV_GAMMA_TABLE_SIZE>& out) const;
  // Whether the user's table of the channel holds a value other than 0.
  bool HasUserGamma(KRV400GammaChannel channel) const;
  bool HasUserGammaGray() const { return HasUserGamma(KRV400GammaChannel::Gray); }
  bool HasUserGammaRed() const { return HasUserGamma(KRV400GammaChannel::Red); }
  bool HasUserGammaGreen() const { return HasUserGamma(KRV400GammaChannel::Green); }
  bool HasUserGammaBlue() const { return HasUserGamma(KRV400GammaChannel::Blue); }

  // The tone parameters of the manual brightness and contrast.
  KRV400ToneC Tone() const;
  // The "#ACQ" area: the inch area at the resolution, turned for the feed
  // and moved to the middle of a centring feeder.
  KRV400AreaC Area() const;
  // The colour word of "#COL".
  std::string_view ColourWord() const;
  // Bitonal output that the scanner sends raw; everything else is JPEG.
  bool IsRawBitonal() const;

 private:
  void AppendGammaTables(DeviceParaBlock& out) const;

  const KRV400ParaInputC& in_;
  const KRV400CapabilitiesC& caps_;
};
