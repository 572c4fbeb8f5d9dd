// The capability set-up: the configured model's section of the capability
// table becomes the driver's capability fields, in one pass at the driver
// start, and the page sizes and scan-area limits again whenever the page
// lists are rebuilt. No absent key is an error: each takes its default.
// Host thread only.
#include <algorithm>
#include <limits>
#include <numeric>
#include <string>

#include "framework/sdkdrvr.h"
#include "include/sdkdef.h"
#include "include/sdkdefv.h"

namespace {

// Fills caps_ from key lookups that each carry a default, with later steps building on earlier
// ones. The colour depths decide which palette codes are added, a refused feeder leaves the source
// flags before scan types and source bits are derived from them, and the basic mode list is
// filtered last. InitPageSizes overwrites all that it fills, so it can run again alone. Page
// measures go from text to a ratio in inches and then into one packed 32-bit word per side.
constexpr long kOneSampleMode = 0x0100;
constexpr long kThreeSampleMode = 0x0300;
constexpr int kMaxGrayDepth = 32;
constexpr int kMaxColourDepth = 31;
constexpr uint32_t kColour1BitMask = 1u << 29;
constexpr uint32_t kPaletteSourceMask = 3u << 30;
constexpr int kThreeSampleMaskShift = 16;
// A feeder the driver refuses leaves the flatbed bits and the high bits.
constexpr long kWithoutFeeder = static_cast<long>(0xFFFE0003u);
constexpr long kUnlimitedBytes = std::numeric_limits<int32_t>::max();
constexpr long kKilobyte = 1024;
constexpr const char* kScannersMaximum = "Scanner's Maximum";
// Page measures without a unit are inches; pixels are counted at 200 dpi.
constexpr long kPageDotsPerInch = 200;
constexpr uint32_t kPackLimit = 0x7FFF;

// The word is made unsigned before the shift, so a negative value brings in no sign bits; n must
// be 0 to 31.
bool Bit(long word, int n) { return (static_cast<uint32_t>(word) >> n) & 1u; }

// Compression values in the order a kind's compression bits offer them.
struct CompressionBitC {
  // A mask may hold several bits: either bit of 0x06 offers compression 3, and both together still
  // offer it once.
  uint32_t bits;
  long compression;
};
constexpr CompressionBitC kCompressionBits[] = {
    {0x01, 1}, {0x06, 3}, {0x08, 4}, {0x10, 5}, {0x20, 34661}, {0x40, 6},
};

// A measure text read as inches; a text that names no measure reads as 0.
SDKRatC Inches(const char* text, long defaultUnit, long dotsPerInch) {
  try {
    return SDKTextToInches(text, defaultUnit, SDKRatC(dotsPerInch));
  } catch (const SDKErrorC&) {
    return SDKRatC();
  }
}

// "name,width,length": the name is the text before the first comma; a part
// that is missing reads as 0 inches.
SDKAsciiChoiceItemC PageSizeItem(const std::string& text) {
  // "Letter,8.5,11" splits into the name "Letter", the width "8.5" and the length "11". Without a
  // comma the whole text is the name, as substr up to npos takes everything. Commas after the
  // second stay in the length text.
  const size_t first = text.find(',');
  const std::string name = text.substr(0, first);
  std::string width;
  std::string length;
  if (first != std::string::npos) {
    const size_t second = text.find(',', first + 1);
    width = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos) length = text.substr(second + 1);
  }
  const SDKRatC w = Inches(width.c_str(), SDK_UNIT_INCHES, kPageDotsPerInch);
  const SDKRatC l = Inches(length.c_str(), SDK_UNIT_INCHES, kPageDotsPerInch);
  return SDKAsciiChoiceItemC(name.c_str(), static_cast<long>(SDKPackRatio(w.numerator, w.denominator)),
                             static_cast<long>(SDKPackRatio(l.numerator, l.denominator)));
}

// Adding half the divisor rounds to the nearest whole number for values that are not negative. The
// product is formed in 64 bits so that it cannot overflow a 32-bit long; c must not be 0.
long MulDivRounded(long a, long b, long c) { return static_cast<long>((int64_t{a} * b + c / 2) / c); }

uint32_t Pack(long numerator, long denominator) {
  // The numerator goes into the low 16 bits and the denominator into the high 16: 17/2 becomes
  // 0x00020011.
  return (static_cast<uint32_t>(numerator) & 0xFFFF) | (static_cast<uint32_t>(denominator) & 0xFFFF) << 16;
}

}  // namespace

uint32_t SDKPackRatio(long numerator, long denominator) {
  // A ratio whose parts both fit is packed as it stands, without being reduced.
  if (numerator <= static_cast<long>(kPackLimit) && denominator <= static_cast<long>(kPackLimit))
    return Pack(numerator, denominator);
  // A zero part stays zero and the other is cut to 32767, so the divisions below never meet a
  // zero.
  if (numerator == 0 || denominator == 0)
    return Pack(std::min(numerator, static_cast<long>(kPackLimit)), std::min(denominator, static_cast<long>(kPackLimit)));
  const long divisor = std::gcd(numerator, denominator);
  long n = numerator / divisor;
  long d = denominator / divisor;
  // When reducing is not enough, the larger part becomes 32767 and the other is scaled with it:
  // 40000/30001 is packed as 32767/24576.
  if (n > static_cast<long>(kPackLimit) || d > static_cast<long>(kPackLimit)) {
    if (n >= d) {
      d = MulDivRounded(kPackLimit, d, n);
      n = kPackLimit;
    } else {
      n = MulDivRounded(kPackLimit, n, d);
      d = kPackLimit;
      // A ratio below 1 is lowered by one more step, so rounding cannot lift it above the exact
      // value: 30001/40000 scales to 24576/32767 and is packed as 24575/32767.
      if (n != 0) --n;
    }
  }
  return Pack(n, d);
}

bool SDKDriverBaseC::IsBasicImageMode(long modeCode) {
  const uint32_t code = static_cast<uint32_t>(modeCode);
  // A mode code holds the depth in its low byte and the samples per pixel in the next. A third
  // byte above 1 is accepted whatever the lower bytes say; otherwise 0x0108 and 0x0308 pass, while
  // 0x0102 does not.
  if (((code >> 16) & 0xFF) > 1) return true;
  const uint32_t samples = (code >> 8) & 0xFF;
  const uint32_t bits = code & 0xFF;
  return (samples == 1 && (bits == 1 || bits == 4 || bits == 8)) || (samples == 3 && bits == 8);
}

bool SDKDriverBaseC::IsFeederAvailable(long sourceFlags) { return Bit(sourceFlags, 2); }

bool SDKDriverBaseC::IsFilterAvailable() {
  // Bit 0 must be set in any case; bit 1 extends the filter from bitonal images to the other
  // kinds.
  return Bit(caps_.filterFlags, 0) && (Bit(caps_.filterFlags, 1) || IsImageType(SDK_KIND_BITONAL));
}

bool SDKDriverBaseC::IsFilterAvailable2() {
  // Differs from IsFilterAvailable in taking its bit 0 from ipFlags; bit 1 still comes from
  // filterFlags.
  return Bit(caps_.ipFlags, 0) && (Bit(caps_.filterFlags, 1) || IsImageType(SDK_KIND_BITONAL));
}

bool SDKDriverBaseC::IsFilterAvailable3() { return IsFilterAvailable(); }

SDKDefValuesC SDKDriverBaseC::ModelCapabilities() { return SDKDefValuesC(GetConfigRecords(), modelId_); }

SDKDefValuesC SDKDriverBaseC::CommonCapabilities() { return SDKDefValuesC(GetConfigRecords(), SDK_FIRST_MODEL); }

void SDKDriverBaseC::InitCapabilities() {
  SDKCapabilitiesC& c = caps_;
  // The lists are emptied first, because the steps below only append and a second run would
  // otherwise add to the old entries.
  c.samplesPerPixelList.Clear();
  for (auto& list : c.depthList) list.Clear();
  for (auto& list : c.basicDepthList) list.Clear();
  c.modeList.Clear();
  for (auto& list : c.compressionList) list.Clear();
  const SDKDefValuesC table = ModelCapabilities();
  const auto L = [&table](const SDKDefKeyC& k) { return table.GetLong(k.key, k.defaultValue); };
  const auto S = [&table](const SDKDefTextKeyC& k) { return table.GetString(k.key, k.defaultText); };

  // The driver is asked with the flags as the table gives them; the answer is applied further
  // down, where the flags are worked out.
  const bool feederAvailable = IsFeederAvailable(L(SDK_CAP_SOURCE_FLAGS));
  c.modeMask = 0;

  // A scanner with gray but no bitonal entry still gets the one-bit mode 0x0101.
  if (L(SDK_CAP_BITONAL) != 0 || L(SDK_CAP_GRAY) != 0) {
    c.samplesPerPixelList.Append(1);
    c.modeList.Append(kOneSampleMode + 1);
    c.depthList[SDK_ONE_SAMPLE].Append(1);
    c.basicDepthList[SDK_ONE_SAMPLE].Append(1);
    c.photometric[SDK_KIND_BITONAL] = L(SDK_CAP_BITONAL_PHOTOMETRIC);
    c.modeMask |= 1;
  }

  c.gray4From8 = L(SDK_CAP_GRAY4_FROM_8) != 0;
  if (L(SDK_CAP_GRAY) != 0) {
    const long depths = L(SDK_CAP_GRAY_DEPTHS);
    for (int n = 1; n <= kMaxGrayDepth; ++n) {
      // Bit n - 1 stands for depth n, so 0x88 offers 4 and 8 bits. Depth 4 is also offered without
      // its bit when it can be made from 8-bit gray.
      if (!Bit(depths, n - 1) && !(n == 4 && c.gray4From8)) continue;
      c.depthList[SDK_ONE_SAMPLE].Append(n);
      if (IsBasicImageMode(kOneSampleMode + n)) c.basicDepthList[SDK_ONE_SAMPLE].Append(n);
      c.modeList.Append(kOneSampleMode + n);
      c.modeMask |= 1u << (n - 1);
    }
    c.photometric[SDK_KIND_GRAY] = L(SDK_CAP_GRAY_PHOTOMETRIC);
  }

  c.hasColour1Bit = false;
  c.hasPaletteSource = false;
  c.hasGrayJpeg = false;
  c.hasColour2Bit = false;
  if (L(SDK_CAP_COLOUR) != 0) {
    c.samplesPerPixelList.Append(3);
    const long depths = L(SDK_CAP_COLOUR_DEPTHS);
    for (int n = 1; n <= kMaxColourDepth; ++n) {
      if (!Bit(depths, n - 1)) continue;
      if (n == 1) c.hasColour1Bit = true;
      if (n == 2 || n == 4) c.hasPaletteSource = true;
      if (n != 2) c.depthList[SDK_THREE_SAMPLES].Append(n);
      if (IsBasicImageMode(kThreeSampleMode + n)) c.basicDepthList[SDK_THREE_SAMPLES].Append(n);
      // Depth 2 is never a mode or a listed depth of its own; it only sets the flags that lead to
      // palette modes at the end.
      if (n == 2) {
        c.hasColour2Bit = true;
        continue;
      }
      c.modeList.Append(kThreeSampleMode + n);
      // Depths above 16 have no bit of their own in the mask.
      if (kThreeSampleMaskShift + n - 1 < 32) c.modeMask |= 1u << (kThreeSampleMaskShift + n - 1);
    }
    if (c.hasPaletteSource) c.modeMask |= kPaletteSourceMask;
    if (c.hasColour1Bit) c.modeMask |= kColour1BitMask;
  }
  c.photometric[SDK_KIND_COLOUR] = L(SDK_CAP_COLOUR_PHOTOMETRIC);

  const long planar = L(SDK_CAP_PLANAR);
  c.planarList.Clear();
  // Either of bits 0 and 1 offers value 1, but only bit 0 marks it as native: a table value of 6
  // gives the list 1, 2 with chunkyNative false.
  if (planar & 3) c.planarList.Append(1);
  if (planar & 4) c.planarList.Append(2);
  c.chunkyNative = (planar & 1) != 0;

  c.hasG4 = false;
  c.hasJpeg = false;
  c.hasBitonalJbig = false;
  c.hasGrayJbig = false;
  for (size_t kind = 0; kind < SDK_KIND_COUNT; ++kind) {
    const long bits =
        table.GetLong(SDK_CAP_COMPRESSIONS.key + SDK_CAP_KIND_STEP * static_cast<long>(kind), SDK_CAP_COMPRESSIONS.defaultValue);
    for (const CompressionBitC& b : kCompressionBits) {
      // The table's order sets the list's order: bits 0x19 give 1, 4, 5.
      if ((static_cast<uint32_t>(bits) & b.bits) == 0) continue;
      c.compressionList[kind].Append(b.compression);
      if (b.compression == 4) c.hasG4 = true;
      if (b.compression == 34661 && kind == SDK_KIND_GRAY) c.hasGrayJbig = true;
      if (b.compression == 34661 && kind == SDK_KIND_BITONAL) c.hasBitonalJbig = true;
      if (b.compression == 6) c.hasJpeg = true;
      if (b.compression == 6 && kind == SDK_KIND_GRAY) c.hasGrayJpeg = true;
    }
  }

  c.fillOrder = L(SDK_CAP_FILL_ORDER);

  c.ditherList.clear();
  for (long k = 0;; ++k) {
    // Names sit under consecutive keys and the first empty one ends the list, so a gap hides all
    // names after it. Only the first key has a default text. An entry's value is its place counted
    // from 1.
    const char* name = table.GetString(SDK_CAP_DITHER_FIRST.key + k, k == 0 ? SDK_CAP_DITHER_FIRST.defaultText : "");
    if (!name || !*name) break;
    c.ditherList.emplace_back(name, k + 1, 0);
  }

  InitPageSizes();

  // Index 0 holds the value across the page and 1 the value along it, the reverse of
  // SDK_AXIS_ALONG (0) and SDK_AXIS_ACROSS (1), so those constants do not fit as indexes here.
  c.positionAlign[0] = L(SDK_CAP_POSITION_ALIGN_ACROSS);
  c.sizeAlign[0] = L(SDK_CAP_SIZE_ALIGN_ACROSS);
  c.positionAlign[1] = L(SDK_CAP_POSITION_ALIGN_ALONG);
  c.sizeAlign[1] = L(SDK_CAP_SIZE_ALIGN_ALONG);
  c.lineAlignment = L(SDK_CAP_LINE_ALIGNMENT);

  c.brightnessMax = L(SDK_CAP_BRIGHTNESS_MAX);
  c.brightnessPresets = {L(SDK_CAP_BRIGHTNESS_PRESET_1), L(SDK_CAP_BRIGHTNESS_PRESET_2), L(SDK_CAP_BRIGHTNESS_PRESET_3)};
  c.contrastMax = L(SDK_CAP_CONTRAST_MAX);

  for (size_t s = 0; s < SDK_RESOLUTION_SET_COUNT; ++s) {
    const long base = SDK_CAP_RESOLUTION_FIRST + SDK_CAP_RESOLUTION_SET_STEP * static_cast<long>(s);
    const auto at = [&](long offset, long defaultValue) { return SDKRatC(table.GetLong(base + offset, defaultValue)); };
    SDKResolutionSetC& set = c.resolutionSets[s];
    set.kind = table.GetLong(base, 0);
    set.count = 0;
    set.items.clear();
    if (set.kind == SDK_RESOLUTION_LIST) {
      while (table.GetLong(base + SDK_CAP_RESOLUTION_LIST + set.count, 0) != 0) ++set.count;
      // The default comes first and is not counted, so a list of three resolutions has a count of
      // 3 and four items.
      set.items.push_back(at(SDK_CAP_RESOLUTION_DEFAULT, SDK_CAP_RESOLUTION_DEFAULT_DEFAULT));
      for (long j = 0; j < set.count; ++j) set.items.push_back(at(SDK_CAP_RESOLUTION_LIST + j, 0));
    } else if (set.kind == SDK_RESOLUTION_RANGE) {
      // A range keeps the fixed order default, minimum, maximum, step, and its count stays 0.
      set.items = {at(SDK_CAP_RESOLUTION_DEFAULT, SDK_CAP_RESOLUTION_DEFAULT_DEFAULT),
                   at(SDK_CAP_RESOLUTION_MIN, SDK_CAP_RESOLUTION_MIN_DEFAULT),
                   at(SDK_CAP_RESOLUTION_MAX, SDK_CAP_RESOLUTION_MAX_DEFAULT),
                   at(SDK_CAP_RESOLUTION_STEP, SDK_CAP_RESOLUTION_STEP_DEFAULT)};
    }
  }

  for (size_t kind = 0; kind < SDK_KIND_COUNT; ++kind) {
    const long offset = SDK_CAP_KIND_STEP * static_cast<long>(kind);
    c.previewResolution[kind] =
        SDKRatC(table.GetLong(SDK_CAP_PREVIEW_RESOLUTION.key + offset, SDK_CAP_PREVIEW_RESOLUTION.defaultValue));
    c.previewMode[kind] = table.GetLong(SDK_CAP_PREVIEW_MODE.key + offset, SDK_CAP_PREVIEW_MODE.defaultValue);
  }

  c.maxQueuedWindows = L(SDK_CAP_MAX_QUEUED_WINDOWS);
  // A budget of 0 (or one that does not fit, or a negative one) is no limit.
  const int64_t bytes = int64_t{L(SDK_CAP_MAX_QUEUED_KBYTES)} * kKilobyte;
  // The 64-bit product lets a large budget be compared before it is narrowed: 3000000 kilobytes
  // make 3072000000 bytes, above the 32-bit maximum, and so count as no limit.
  c.maxQueuedBytes = bytes <= 0 || bytes > kUnlimitedBytes ? kUnlimitedBytes : static_cast<long>(bytes);

  long flags = L(SDK_CAP_SOURCE_FLAGS);
  // The mask clears bits 2 to 16. This has to come before the lists and source bits below, which
  // would otherwise still describe the feeder.
  if (!feederAvailable && (flags & SDK_SOURCE_FEEDER)) flags &= kWithoutFeeder;
  c.deviceSourceParameter = L(SDK_CAP_SOURCE_PARAMETER);

  c.scanTypeList.Clear();
  c.scanTypeList.Append(0);
  if (Bit(flags, 1)) c.scanTypeList.Append(1);
  // Types 2 and 3 depend on what is absent: type 2 needs no feeder, type 3 no flatbed, or else bit
  // 3. Flags 0x05 without bit 3 give only type 0, flags 0x01 give 0 and 2, and flags 0x04 give 0
  // and 3.
  if (!Bit(flags, 2) || Bit(flags, 3)) c.scanTypeList.Append(2);
  if (!Bit(flags, 0) || Bit(flags, 3)) c.scanTypeList.Append(3);
  if (Bit(flags, 7)) c.scanTypeList.Append(4);
  if (Bit(flags, 8)) c.scanTypeList.Append(5);
  if (Bit(flags, 9)) c.scanTypeList.Append(6);

  // A feeder alone also offers the source bits 5 and 6.
  if ((flags & 0x25) == SDK_SOURCE_FEEDER) flags |= 0x60;
  c.sourceFlags = flags;

  uint32_t source = 0;
  if (Bit(flags, 2)) source |= 1;
  if (Bit(flags, 0)) source |= 2;
  if (Bit(flags, 5) || Bit(flags, 6)) source |= 0x10000;
  if (Bit(flags, 6)) source |= 0x40000;
  if (Bit(flags, 4)) source |= 0x80000;
  if (Bit(flags, 12)) source |= 4;
  if (Bit(flags, 10)) source |= 0x8000000;
  // With a feeder this bit is missing only when bit 10 is set and bit 11 is not.
  if (Bit(flags, 2) && ((Bit(flags, 10) && Bit(flags, 11)) || !Bit(flags, 10))) source |= 0x200000;
  c.sourceCapabilities = source;

  c.alternateMirror = L(SDK_CAP_ALTERNATE_MIRROR) == 1;
  c.feederAndFlatbed = Bit(flags, 0) && Bit(flags, 2);

  // A bare number is read as pixels at 1 dot per inch, so 14 comes out as 14 inches.
  c.platenLength = Inches(S(SDK_CAP_PLATEN_LENGTH), SDK_UNIT_PIXELS, 1);
  c.jpegFixUp = L(SDK_CAP_JPEG_FIXUP) == 1;

  c.kitOrientation = L(SDK_CAP_KIT_ORIENTATION) != 0;
  c.areaFollowsOrientation = L(SDK_CAP_AREA_FOLLOWS_ORIENTATION);
  // An area that follows the orientation forces this to 0, whatever the table says, so
  // areaFollowsOrientation must be set first.
  c.positionUnmirrored = c.areaFollowsOrientation == 1 ? 0 : L(SDK_CAP_POSITION_UNMIRRORED);

  c.filterFlags = L(SDK_CAP_FILTER_FLAGS);
  c.ipFlags = L(SDK_CAP_IP_FLAGS);
  c.ipLimited = L(SDK_CAP_IP_LIMITED);
  c.ipParameter = L(SDK_CAP_IP_PARAMETER);
  c.ipExtraFlag = Bit(c.ipFlags, 1);

  c.paletteModeCount = 0;
  c.paletteFlags = L(SDK_CAP_PALETTE_FLAGS);
  if (Bit(c.paletteFlags, 0)) {
    const auto addPalette = [&c](long code) {
      // Only codes that Append reports as added are counted.
      if (c.modeList.Append(code)) ++c.paletteModeCount;
    };
    if (c.hasColour1Bit) addPalette(SDK_MODE_PALETTE_FROM_1BIT);
    if (c.hasPaletteSource) {
      if (c.hasColour2Bit) addPalette(SDK_MODE_PALETTE_FROM_2BIT);
      // One for every 4-bit colour mode, counted before any is added.
      const std::span<const long> modes = c.modeList.Items();
      // The number is taken before the loop because appending changes the list that the span looks
      // into.
      const long colour4 = static_cast<long>(std::count(modes.begin(), modes.end(), kThreeSampleMode + 4));
      for (long k = 0; k < colour4; ++k) addPalette(SDK_MODE_PALETTE_FROM_COLOUR);
      if (Bit(c.paletteFlags, 1)) addPalette(SDK_MODE_PALETTE_TWO_SAMPLES);
    }
  }

  // Built once the palette codes are known: the basic dialogs offer them.
  c.basicModeList.Clear();
  for (long mode : c.modeList.Items())
    if (IsBasicImageMode(mode)) c.basicModeList.Append(mode);
}

void SDKDriverBaseC::InitPageSizes() {
  SDKCapabilitiesC& c = caps_;
  const SDKDefValuesC table = ModelCapabilities();
  const auto page = [&table](long key) {
    // An absent page key reads as the default page's text.
    return PageSizeItem(table.GetString(key, SDK_CAP_DEFAULT_PAGE.defaultText));
  };
  long count = 0;
  for (;; ++count) {
    const char* text = table.GetString(SDK_CAP_FIRST_PAGE + count, "");
    if (!text || !*text) break;
  }
  // With no page listed, one entry is still read, and its absent key yields the default page.
  if (count == 0) count = 1;
  c.pageSizeList.clear();
  for (long k = 0; k < count; ++k) c.pageSizeList.push_back(page(SDK_CAP_FIRST_PAGE + k));
  c.defaultPageSize = page(SDK_CAP_DEFAULT_PAGE.key);

  const auto L = [&table](const SDKDefKeyC& k) { return table.GetLong(k.key, k.defaultValue); };
  const auto S = [&table](const SDKDefTextKeyC& k) { return table.GetString(k.key, k.defaultText); };
  c.minWidthPixels = L(SDK_CAP_MIN_WIDTH_PIXELS);
  c.minWidth = Inches(S(SDK_CAP_MIN_WIDTH), SDK_UNIT_INCHES, 0);
  c.maxWidthPixels = L(SDK_CAP_MAX_WIDTH_PIXELS);
  c.maxWidth = Inches(S(SDK_CAP_MAX_WIDTH), SDK_UNIT_INCHES, 0);
  c.minLengthPixels = L(SDK_CAP_MIN_LENGTH_PIXELS);
  c.minLength = Inches(S(SDK_CAP_MIN_LENGTH), SDK_UNIT_INCHES, 0);
  c.maxLengthPixels = L(SDK_CAP_MAX_LENGTH_PIXELS);
  // Unlike the widths and the minimum length, a bare number here is pixels at 1 dot per inch,
  // which again gives the same number of inches.
  c.maxLength = Inches(S(SDK_CAP_MAX_LENGTH), SDK_UNIT_PIXELS, 1);
  c.maxImageWidthPixels = L(SDK_CAP_MAX_IMAGE_WIDTH_PIXELS);
  c.maxImageLengthPixels = L(SDK_CAP_MAX_IMAGE_LENGTH_PIXELS);

  // Added last, since it needs the maxima just read; the configured pages keep their places before
  // it.
  c.pageSizeList.emplace_back(kScannersMaximum,
                              static_cast<long>(SDKPackRatio(c.maxWidth.numerator, c.maxWidth.denominator)),
                              static_cast<long>(SDKPackRatio(c.maxLength.numerator, c.maxLength.denominator)));
}
