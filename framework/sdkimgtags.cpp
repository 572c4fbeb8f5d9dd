// The image-format settings' choices, their values on the scan side and the
// combined image mode. Choices and reads run on the host thread, the
// dialogs' and the scan side; the scan side's rules read the other
// settings' stored values only, so that no two rules read each other in a
// circle.
#include "framework/sdkimgtags.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "framework/sdkdrvr.h"
#include "framework/sdkstdtags.h"

namespace {

// Bits of the capability mode mask: one-sample depths (bitonal, gray) in
// the low half and the palettes in the top bits; three-sample depths from
// bit 16.
constexpr uint32_t kOneSampleModes = 0xF000FFFF;
constexpr uint32_t kThreeSampleModes = 0x0FFF0000;
constexpr uint32_t kPaletteModes = 0xF0000000;
// Bits 31 and 30 are the two palettes stored in 8 bits, bit 29 the one stored in 4 bits;
// SDKTagModeC::CreateOwnChoice pairs each bit with its mode code.
constexpr uint32_t kPalettesOf8Bits = 0xC0000000;
constexpr uint32_t kPaletteOf4Bits = 0x20000000;
constexpr uint32_t kOneSampleDepths = 0x0FFFFFFF;
constexpr uint32_t kThreeSampleDepths = 0xFFF;
constexpr uint32_t kGrayModes = 0xFFFF;
constexpr int kThreeSampleShift = 16;

constexpr long kColourMode = 0x300;
constexpr long kTwoBitColour = 0x302;
constexpr uint32_t kOptimisedPalette = 0x020108;
constexpr uint32_t kPaletteFrom6Bits = 0x030108;
constexpr uint32_t kPaletteFrom1Bit = 0x030104;
constexpr long kOptimisedKind = 2;

// A mode code packs four bytes, from the lowest: bits per sample, samples per pixel, palette kind,
// source depth. 0x12030108 is one sample of 8 bits with palette kind 3 and source depth 18.
uint32_t Samples(uint32_t code) { return (code >> 8) & 0xFF; }
uint32_t Bits(uint32_t code) { return code & 0xFF; }
uint32_t PaletteKind(uint32_t code) { return (code >> 16) & 0xFF; }
uint32_t SourceDepth(uint32_t code) { return (code >> 24) & 0xFF; }

// The range test comes first because shifting a 32-bit word by a negative count or by 32 and more
// is undefined. A depth of 0, which callers turn into bit -1, therefore reads as not set.
bool HasBit(uint32_t word, long bit) { return bit >= 0 && bit < 32 && (word >> bit) & 1u; }

std::unique_ptr<SDKChoiceBaseC> One(long value) { return std::make_unique<SDKChoiceOneLongC>(value); }

template <size_t N>
std::vector<SDKLongC> ItemsOf(const SDKCapListC<long, N>& list) {
  return std::vector<SDKLongC>(list.Items().begin(), list.Items().end());
}

// Passes the tag's own value lists along with the items, which One does not do: a single forced
// value is built without them.
std::unique_ptr<SDKChoiceBaseC> List(std::vector<SDKLongC> items, SDKTagLongC& tag) {
  return std::make_unique<SDKComputedListLongC>(std::move(items), tag.GetValueLists());
}

long ValueOf(SDKDriverBaseC& d, SDKStartTag slot) { return SDKRequiredTag(d.GetStartTag(slot)).GetLong(0); }

// For the GetLongNoCache rules. The samples rule needs the bits and the bits rule needs the
// samples, so each takes the other's stored value and not its computed one.
long StoredOf(SDKDriverBaseC& d, SDKStartTag slot) { return SDKStoredValue(SDKRequiredTag(d.GetStartTag(slot))); }

// The mode-mask setting's value while it masks a mode the scanner has.
std::optional<uint32_t> MaskedModes(SDKDriverBaseC& d) {
  SDKTagBaseC* mask = d.GetOptionalTag(SDKOptionalTag::ModeMask);
  if (!mask) return std::nullopt;
  const uint32_t v = static_cast<uint32_t>(mask->GetLong(0));
  // Set bits are modes to withhold. A mask that hits none of the scanner's modes counts as no
  // mask, so callers can take any value returned here as a real restriction and keep modeMask &
  // ~v.
  if ((v & d.GetCapabilities().modeMask) == 0) return std::nullopt;
  return v;
}

bool Offers(const SDKChoiceBaseC& choice, long value) {
  for (long k = 0; k < choice.GetCount(); ++k)
    if (choice.GetLong(k) == value) return true;
  return false;
}

bool ReadsNonZero(SDKTagBaseC* tag) { return tag && tag->GetLong(0) != 0; }

}  // namespace

// ---- The driver's queries ----

bool SDKDriverBaseC::IsDialogEditable() {
  // An effective mask makes the dialog not editable whatever its flags. With no mask, a driver
  // without a running dialog counts as editable.
  if (MaskedModes(*this)) return false;
  return !runningDialogFlags_ || (*runningDialogFlags_ & 0x40) != 0;
}

bool SDKDriverBaseC::IsImageProcessingOn() {
  for (SDKOptionalTag slot : {SDKOptionalTag::FilterEnabled, SDKOptionalTag::BarcodeEnabled,
                              SDKOptionalTag::PatchcodeEnabled, SDKOptionalTag::BlackBorderRemoval,
                              SDKOptionalTag::Deskew})
    if (ReadsNonZero(GetOptionalTag(slot))) return true;
  return false;
}

// ---- Samples per pixel ----

std::unique_ptr<SDKChoiceBaseC> SDKTagSamplesPerPixelC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const SDKCapabilitiesC& c = d.GetCapabilities();
  // Both cases leave one sample as the only choice, and they are settled before the mask is looked
  // at.
  if ((c.depthList[SDK_THREE_SAMPLES].Count() == 0 && d.IsDialogFlag10()) || d.IsDialogFlag1()) return One(1);
  if (const std::optional<uint32_t> v = MaskedModes(d)) {
    const uint32_t m = c.modeMask & ~*v;
    std::vector<SDKLongC> items;
    // Palette modes count as one sample here, since their pixels are stored as single indexes; the
    // top bits belong to kOneSampleModes for that reason.
    if (m & kOneSampleModes) items.push_back(1);
    if (m & kThreeSampleModes) items.push_back(3);
    if (items.empty()) return One(1);
    return List(std::move(items), *this);
  }
  return List(ItemsOf(c.samplesPerPixelList), *this);
}

// A palette image is stored with one sample but scanned in colour, so the scan side sees 3. Stored
// depths other than 4 and 8 keep the stored sample count.
long SDKTagSamplesPerPixelC::GetLongNoCache(long i) {
  SDKDriverBaseC& d = GetDriver();
  const long s = SDKCheckedTagLongC::GetLongNoCache(i);
  const long bits = StoredOf(d, SDKStartTag::BitsPerSample);
  if (StoredOf(d, SDKStartTag::PhotoMetric) == SDK_PHOTOMETRIC_PALETTE && s == 1 && (bits == 4 || bits == 8))
    return 3;
  return s;
}

// ---- Bits per sample ----

std::unique_ptr<SDKChoiceBaseC> SDKTagBitsPerSampleC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const SDKCapabilitiesC& c = d.GetCapabilities();
  if (d.IsDialogFlag1()) return One(1);
  // Any sample count other than 1 selects the three-sample lists.
  const size_t k = ValueOf(d, SDKStartTag::SamplesPerPixel) == 1 ? SDK_ONE_SAMPLE : SDK_THREE_SAMPLES;
  if (d.IsDialogFlag10()) return List(ItemsOf(c.basicDepthList[k]), *this);
  const std::optional<uint32_t> v = MaskedModes(d);
  if (!v) return List(ItemsOf(c.depthList[k]), *this);
  uint32_t m;
  if (k == SDK_ONE_SAMPLE) {
    // Example: if 0x40000001 is left, bit 30 adds bit 7 and the top bits are then cleared, which
    // gives 0x81 and the depths 1 and 8. The palette bits must go, or the loop below would offer
    // them as depths 29 to 32.
    m = c.modeMask & ~*v & kOneSampleModes;
    // A palette the mask leaves is offered by the gray depth it is stored in.
    if (m & kPaletteModes) {
      if (m & kPalettesOf8Bits) m |= 1u << 7;
      if (m & kPaletteOf4Bits) m |= 1u << 3;
      m &= kOneSampleDepths;
    }
  } else {
    // Moves the three-sample bits down so that bit 0 again means depth 1: bit 23 becomes bit 7,
    // depth 8. The final mask drops the palette bits, which the shift brings to bits 12 to 15.
    m = (~*v >> kThreeSampleShift) & (c.modeMask >> kThreeSampleShift) & kThreeSampleDepths;
  }
  std::vector<SDKLongC> items;
  for (long j = 0; j < 32; ++j)
    if (HasBit(m, j)) items.push_back(j + 1);
  if (items.empty()) return One(1);
  return List(std::move(items), *this);
}

long SDKTagBitsPerSampleC::GetLongNoCache(long i) {
  SDKDriverBaseC& d = GetDriver();
  const long b = SDKCheckedTagLongC::GetLongNoCache(i);
  const long p = StoredOf(d, SDKStartTag::PhotoMetric);
  const long s = StoredOf(d, SDKStartTag::SamplesPerPixel);
  if (p == SDK_PHOTOMETRIC_PALETTE && s == 1) {
    // An optimised palette has no source depth (0): like a driver without
    // the setting, it is made from the stored depth.
    SDKTagBaseC* source = d.GetOptionalTag(SDKOptionalTag::PaletteSource);
    // The setting holds the colour depth of all three samples together, so 18 gives 6 bits per
    // sample.
    const long sourceDepth = source ? source->GetLong(0) / 3 : 0;
    if (sourceDepth > 0) return sourceDepth;
    // With no source depth to go by, a palette stored in 4 bits is scanned at 1 bit per sample;
    // other depths are scanned as stored.
    return b == 4 ? 1 : b;
  }
  // Applies to 4-bit gray alone, because the palette case has returned above.
  if (s == 1 && b == 4 && d.GetCapabilities().gray4From8) return 8;
  return b;
}

// ---- Photometric interpretation ----

std::unique_ptr<SDKChoiceBaseC> SDKTagPhotoMetricC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const SDKCapabilitiesC& c = d.GetCapabilities();
  const long samples = ValueOf(d, SDKStartTag::SamplesPerPixel);
  // The tests from here on run from the most binding to the least, and the first that fits
  // decides. Three samples can only be RGB, and black and white or a JBIG or JPEG compression
  // fixes the polarity before palettes are considered.
  if (samples == 3) return One(SDK_PHOTOMETRIC_RGB);
  const long bits = ValueOf(d, SDKStartTag::BitsPerSample);
  const long compression = ValueOf(d, SDKStartTag::Compression);
  if (bits == 1)
    return One(c.hasBitonalJbig && compression == SDK_COMPRESSION_JBIG ? SDK_PHOTOMETRIC_BLACK_IS_ZERO
                                                                       : SDK_PHOTOMETRIC_WHITE_IS_ZERO);
  if (samples == 1 && c.hasGrayJpeg && compression == SDK_COMPRESSION_JPEG) return One(SDK_PHOTOMETRIC_BLACK_IS_ZERO);
  if (compression == SDK_COMPRESSION_JBIG) return One(SDK_PHOTOMETRIC_BLACK_IS_ZERO);
  // A palette stored in 4 bits needs 1-bit colour scanning, one stored in 8 bits needs the palette
  // source capability. An effective mode mask makes IsDialogEditable false, so masked palettes are
  // left to the branch further down.
  if ((c.paletteFlags & 1) && d.IsDialogEditable() &&
      ((bits == 4 && c.hasColour1Bit) || (bits == 8 && c.hasPaletteSource)))
    return List({SDK_PHOTOMETRIC_WHITE_IS_ZERO, SDK_PHOTOMETRIC_PALETTE}, *this);
  if (samples == 1 && bits == 4 && c.hasGrayJbig) return One(SDK_PHOTOMETRIC_WHITE_IS_ZERO);
  if (const std::optional<uint32_t> v = MaskedModes(d)) {
    const uint32_t m = c.modeMask & ~*v;
    std::vector<SDKLongC> items;
    if (m & kGrayModes) {
      items.push_back(SDK_PHOTOMETRIC_WHITE_IS_ZERO);
      if (bits == 8 && c.hasGrayJpeg) items.push_back(SDK_PHOTOMETRIC_BLACK_IS_ZERO);
    }
    if (m & kPaletteModes) items.push_back(SDK_PHOTOMETRIC_PALETTE);
    // A mask that leaves neither gray nor palette modes still has to yield a value.
    if (items.empty()) items.push_back(SDK_PHOTOMETRIC_WHITE_IS_ZERO);
    return List(std::move(items), *this);
  }
  return One(SDK_PHOTOMETRIC_WHITE_IS_ZERO);
}

// The scan side gets the capability's photometric value for the image kind, not the user's choice.
// The setting's own value matters only to tell a palette from gray: a palette image is scanned as
// colour, so it takes the colour entry.
long SDKTagPhotoMetricC::GetLongNoCache(long i) {
  SDKDriverBaseC& d = GetDriver();
  const SDKCapabilitiesC& c = d.GetCapabilities();
  size_t kind = SDK_KIND_GRAY;
  if (StoredOf(d, SDKStartTag::SamplesPerPixel) == 3)
    kind = SDK_KIND_COLOUR;
  else if (StoredOf(d, SDKStartTag::BitsPerSample) <= 1)
    kind = SDK_KIND_BITONAL;
  else if ((c.hasColour1Bit || c.hasPaletteSource) && GetValue(i) == SDK_PHOTOMETRIC_PALETTE)
    kind = SDK_KIND_COLOUR;
  return c.photometric[kind];
}

// ---- Compression ----

std::unique_ptr<SDKChoiceBaseC> SDKTagCompressionC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const SDKCapabilitiesC& c = d.GetCapabilities();
  // Image processing works on uncompressed images.
  for (SDKOptionalTag slot :
       {SDKOptionalTag::FilterEnabled, SDKOptionalTag::PatchcodeEnabled, SDKOptionalTag::BarcodeEnabled})
    if (ReadsNonZero(d.GetOptionalTag(slot))) return One(SDK_COMPRESSION_NONE);
  // An image turned after scanning is uncompressed, or G4 for black and white.
  if (d.GetTotalOrientation() != 1 && c.areaFollowsOrientation == 1) {
    // No compression comes first and is also the default passed to the list; G4 joins it only
    // while the current image is bitonal.
    std::vector<SDKLongC> items{SDK_COMPRESSION_NONE};
    if (c.hasG4 && d.IsImageType(SDK_KIND_BITONAL)) items.push_back(SDK_COMPRESSION_G4);
    return std::make_unique<SDKComputedListLongC>(std::move(items), SDK_COMPRESSION_NONE, GetValueLists());
  }
  const long s = ValueOf(d, SDKStartTag::SamplesPerPixel);
  const long b = ValueOf(d, SDKStartTag::BitsPerSample);
  // Builds the kind's list without one compression. The lists hold what the scanner has for a
  // whole kind, while the rules below depend on the exact depth.
  const auto kindWithout = [&](size_t kind, long left) {
    std::vector<SDKLongC> items;
    for (long compression : c.compressionList[kind].Items())
      if (compression != left) items.push_back(compression);
    return List(std::move(items), *this);
  };
  const auto all = [&](size_t kind) { return List(ItemsOf(c.compressionList[kind]), *this); };
  // Must stand before the JPEG rule, which would otherwise take JPEG away from 8-bit gray as well.
  if (s == 1 && b == 8) return kindWithout(SDK_KIND_GRAY, SDK_COMPRESSION_JBIG);
  if (c.hasJpeg && s == 1) return kindWithout(b == 1 ? SDK_KIND_BITONAL : SDK_KIND_GRAY, SDK_COMPRESSION_JPEG);
  // With JPEG present the rule above has already returned for one sample, so this rule and the
  // next apply only to scanners without it.
  if (c.hasGrayJbig && s == 1 && b > 4) return kindWithout(SDK_KIND_GRAY, SDK_COMPRESSION_JBIG);
  if (c.hasGrayJbig && s == 1 && (b == 2 || b == 3)) return One(SDK_COMPRESSION_JBIG);
  // Colour keeps JPEG at 8 bits per sample only.
  if (c.hasJpeg && s == 3 && b != 8) return kindWithout(SDK_KIND_COLOUR, SDK_COMPRESSION_JPEG);
  return all(s == 3 ? SDK_KIND_COLOUR : (b == 1 ? SDK_KIND_BITONAL : SDK_KIND_GRAY));
}

// When the image is processed or turned after the scan, the stored compression is ignored. A
// filter, patch-code or bar-code setting leaves only the uncompressed choice, so G4 is not found
// and none results. Deskew or border removal alone does not narrow the choice, so a bitonal image
// can still get G4 there.
long SDKTagCompressionC::GetLongNoCache(long i) {
  SDKDriverBaseC& d = GetDriver();
  if (d.IsImageProcessingOn() || (d.GetTotalOrientation() != 1 && d.GetCapabilities().areaFollowsOrientation != 0))
    return Offers(*FreshChoice(), SDK_COMPRESSION_G4) && d.IsImageType(SDK_KIND_BITONAL) ? SDK_COMPRESSION_G4
                                                                                       : SDK_COMPRESSION_NONE;
  return SDKCheckedTagLongC::GetLongNoCache(i);
}

// ---- Planar configuration and fill order ----

bool SDKTagPlanarConfigurationC::IsEnabled() {
  return ValueOf(GetDriver(), SDKStartTag::SamplesPerPixel) == 3;
}

std::unique_ptr<SDKChoiceBaseC> SDKTagPlanarConfigurationC::CreateOwnChoice() {
  return List(ItemsOf(GetDriver().GetCapabilities().planarList), *this);
}

long SDKTagPlanarConfigurationC::GetLongNoCache(long i) {
  const long v = SDKCheckedTagLongC::GetLongNoCache(i);
  // Value 1 is passed on only if the scanner delivers it natively; otherwise the scan runs line by
  // line.
  return v == 1 && !GetDriver().GetCapabilities().chunkyNative ? SDK_PLANAR_LINE_BY_LINE : v;
}

std::unique_ptr<SDKChoiceBaseC> SDKTagFillOrderC::CreateOwnChoice() { return One(1); }

// The user's side offers just 1, while the scan side reports the scanner's own fill order,
// whatever is stored.
long SDKTagFillOrderC::GetLongNoCache(long) { return GetDriver().GetCapabilities().fillOrder; }

// ---- Mode ----

void SDKTagModeC::ForEachShown(const std::function<void(SDKTagBaseC&)>& act) {
  SDKDriverBaseC& d = GetDriver();
  act(SDKRequiredTag(d.GetStartTag(SDKStartTag::SamplesPerPixel)));
  act(SDKRequiredTag(d.GetStartTag(SDKStartTag::BitsPerSample)));
  act(SDKRequiredTag(d.GetStartTag(SDKStartTag::PhotoMetric)));
  if (SDKTagBaseC* kind = d.GetOptionalTag(SDKOptionalTag::PaletteKind)) act(*kind);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagModeC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const SDKCapabilitiesC& c = d.GetCapabilities();
  const std::span<const long> modes = c.modeList.Items();
  std::vector<SDKLongC> items;
  if (d.IsDialogFlag1()) {
    if (!modes.empty()) items.push_back(modes.front());
  } else if (d.IsDialogFlag10()) {
    items = ItemsOf(c.basicModeList);
  } else if (d.IsDialogEditable()) {
    items = ItemsOf(c.modeList);
  } else if (const std::optional<uint32_t> v = MaskedModes(d)) {
    // Maps each mode to its mask bit. Gray 0x108 has depth 8 and tests bit 7; colour 0x308 tests
    // bit 23, which is 8 + 15. Palette codes are compared without their top byte, so the source
    // depth plays no part.
    const uint32_t m = c.modeMask & ~*v;
    for (long mode : modes) {
      const uint32_t code = static_cast<uint32_t>(mode);
      const uint32_t low = code & 0xFFFFFF;
      bool taken = false;
      if (mode == kTwoBitColour)
        taken = false;
      else if (mode < kColourMode)
        taken = HasBit(m, static_cast<long>(Bits(code)) - 1);
      else if (((code >> 8) & 0xFFFF) == 3)
        taken = HasBit(m, static_cast<long>(Bits(code)) + 15);
      else
        taken = (low == kOptimisedPalette && HasBit(m, 31)) || (low == kPaletteFrom6Bits && HasBit(m, 30)) ||
                (low == kPaletteFrom1Bit && HasBit(m, 29));
      if (taken) items.push_back(mode);
    }
    // With all modes masked, black and white remains, so the choice is not empty.
    if (items.empty()) items.push_back(SDK_MODE_BLACK_AND_WHITE);
  } else {
    // A dialog without flag 0x40 offers no palettes.
    const long palettes = std::min<long>(c.paletteModeCount, static_cast<long>(modes.size()));
    // Relies on modeList keeping its palette modes at the end, paletteModeCount of them. The count
    // is capped at the list's size so that the end iterator cannot step back past the beginning.
    items.assign(modes.begin(), modes.end() - palettes);
  }
  return RestrictByComponents(List(std::move(items), *this));
}

// Drops the modes whose parts the component settings no longer allow. For each component it
// collects the distinct values found in the modes, passes them through that setting's narrowing
// lists, and then keeps a mode only if all its parts are still offered.
std::unique_ptr<SDKChoiceBaseC> SDKTagModeC::RestrictByComponents(std::unique_ptr<SDKChoiceBaseC> choice) {
  SDKDriverBaseC& d = GetDriver();
  using Field = uint32_t (*)(uint32_t);
  // Pairs a setting with the part of a mode code that its lists narrow. A null tag means the
  // driver lacks the setting.
  struct ComponentC {
    SDKTagBaseC* tag;
    Field field;
  };
  // The palette kind is narrowed by the photometric setting's lists.
  const std::array<ComponentC, 4> components{{
      {d.GetStartTag(SDKStartTag::SamplesPerPixel), [](uint32_t code) { return Samples(code) & 0xF; }},
      {d.GetStartTag(SDKStartTag::BitsPerSample), [](uint32_t code) { return Bits(code) & 0xF; }},
      {d.GetStartTag(SDKStartTag::PhotoMetric), [](uint32_t code) { return PaletteKind(code) & 0xF; }},
      {d.GetOptionalTag(SDKOptionalTag::PaletteSource), SourceDepth},
  }};
  if (std::none_of(components.begin(), components.end(),
                   [](const ComponentC& c) { return SDKNarrowingOf(c.tag) != nullptr; }))
    return choice;
  std::vector<uint32_t> codes;
  for (long k = 0; k < choice->GetCount(); ++k) codes.push_back(static_cast<uint32_t>(choice->GetLong(k)));
  std::vector<SDKLongC> taken;
  std::array<std::unique_ptr<SDKChoiceBaseC>, 4> narrowed;
  for (size_t f = 0; f < components.size(); ++f) {
    // An absent setting leaves its entry in narrowed null, which the filter below reads as no
    // restriction.
    if (!components[f].tag) continue;
    std::vector<SDKLongC> values;
    for (uint32_t code : codes) {
      const long v = static_cast<long>(components[f].field(code));
      if (std::find(values.begin(), values.end(), SDKLongC(v)) == values.end()) values.push_back(v);
    }
    narrowed[f] = std::make_unique<SDKComputedListLongC>(std::move(values), SDKNarrowingOf(components[f].tag));
  }
  // Example: from 0x101, 0x108 and 0x308, a bits list narrowed to 8 removes 0x101 and keeps the
  // other two in their order.
  for (uint32_t code : codes) {
    bool offered = true;
    for (size_t f = 0; f < components.size() && offered; ++f)
      offered = !narrowed[f] || Offers(*narrowed[f], static_cast<long>(components[f].field(code)));
    if (offered) taken.push_back(static_cast<long>(code));
  }
  // If the lists contradict each other and nothing passes, the first mode stays.
  if (taken.empty() && !codes.empty()) taken.push_back(static_cast<long>(codes.front()));
  // The mode's own value lists went into the incoming choice, so none are passed a second time.
  return std::make_unique<SDKComputedListLongC>(std::move(taken), nullptr);
}

// The mode is put together from its component settings on each read. One sample of 8 bits gives
// 0x108; with a palette photometric value, a kind other than 2 and a source of 18 it becomes
// 0x12030108.
long SDKTagModeC::GetValue(long i) {
  SDKDriverBaseC& d = GetDriver();
  uint32_t code = static_cast<uint32_t>(SDKRequiredTag(d.GetStartTag(SDKStartTag::SamplesPerPixel)).GetLong(i)) << 8 |
                  static_cast<uint32_t>(SDKRequiredTag(d.GetStartTag(SDKStartTag::BitsPerSample)).GetLong(i));
  if (ValueOf(d, SDKStartTag::PhotoMetric) == SDK_PHOTOMETRIC_PALETTE) {
    SDKTagBaseC* kind = d.GetOptionalTag(SDKOptionalTag::PaletteKind);
    if (kind && kind->GetLong(0) == kOptimisedKind) {
      code |= 0x20000;
    } else {
      SDKTagBaseC* source = d.GetOptionalTag(SDKOptionalTag::PaletteSource);
      code |= 0x30000 | static_cast<uint32_t>(source ? source->GetLong(0) : 0) << 24;
    }
  }
  return static_cast<long>(code);
}

// Splits the code into its component settings. The order matters: the choice of bits is built from
// the samples, and the photometric choice from both, so each is written after the values it
// depends on.
void SDKTagModeC::SetValue(long i, long mode) {
  SDKDriverBaseC& d = GetDriver();
  const uint32_t code = static_cast<uint32_t>(mode);
  SDKRequiredTag(d.GetStartTag(SDKStartTag::SamplesPerPixel)).SetLong(i, static_cast<long>(Samples(code)));
  SDKRequiredTag(d.GetStartTag(SDKStartTag::BitsPerSample)).SetLong(i, static_cast<long>(Bits(code)));
  SDKTagBaseC& photometric = SDKRequiredTag(d.GetStartTag(SDKStartTag::PhotoMetric));
  if (Samples(code) == 3) {
    photometric.SetLong(0, SDK_PHOTOMETRIC_RGB);
  } else if (PaletteKind(code) == 0) {
    photometric.SetLong(0, SDK_PHOTOMETRIC_WHITE_IS_ZERO);
  } else {
    photometric.SetLong(0, SDK_PHOTOMETRIC_PALETTE);
    // Modes without a palette leave the old source depth standing. GetValue reads it only while
    // the photometric value is palette, so it does not leak into their codes.
    if (SDKTagBaseC* source = d.GetOptionalTag(SDKOptionalTag::PaletteSource))
      source->SetLong(0, static_cast<long>(SourceDepth(code)));
  }
  // Written for every mode, so that changing to gray or colour resets the kind to 0.
  if (SDKTagBaseC* kind = d.GetOptionalTag(SDKOptionalTag::PaletteKind))
    kind->SetLong(0, static_cast<long>(PaletteKind(code)));
}

const char* SDKTagModeC::GetChoiceText(long k, uint32_t) {
  const uint32_t code = static_cast<uint32_t>(FreshChoice()->GetLong(k));
  // Depths beyond 62 bits have no count of levels that the texts can show.
  const int64_t levels = int64_t{1} << std::min<uint32_t>(Bits(code), 62);
  // One buffer per thread keeps host and dialog calls from overwriting each other's text; the next
  // call on the same thread reuses it.
  thread_local std::string text;
  SDKDriverBaseC& d = GetDriver();
  // The tests go from palettes to plain modes, because palette codes are above kColourMode and
  // would otherwise be named as colour. 0x020108 reads "256-Color Optimized Palette", 0x12030108
  // "18-Bit Color -> 8-Bit Palette", 0x104 "16-level Gray" and 0x308 "24-bit Color".
  if (PaletteKind(code) == kOptimisedKind) return SDKFormatTranslated(d, text, "%d-Color Optimized Palette", {levels});
  if (PaletteKind(code) > 1)
    return SDKFormatTranslated(d, text, "%d-Bit Color -> %d-Bit Palette", {SourceDepth(code), Bits(code)});
  if (code == SDK_MODE_BLACK_AND_WHITE) return SDKFormatTranslated(d, text, "Black and White", {});
  if (code < kColourMode) return SDKFormatTranslated(d, text, "%d-level Gray", {levels});
  return SDKFormatTranslated(d, text, "%d-bit Color", {int64_t{3} * Bits(code)});
}

// ---- Dither ----

bool SDKTagDitherC::IsEnabled() { return GetDriver().IsImageType(SDK_KIND_BITONAL); }

std::unique_ptr<SDKChoiceBaseC> SDKTagDitherC::CreateOwnChoice() {
  const std::vector<SDKAsciiChoiceItemC>& names = GetDriver().GetCapabilities().ditherList;
  // The scanner's first dither entry is the default; front() on an empty list is undefined, so a
  // default-constructed item stands in.
  const SDKAsciiChoiceItemC first = names.empty() ? SDKAsciiChoiceItemC() : names.front();
  return std::make_unique<SDKChoiceListAsciiC>(names, first, GetValueLists());
}
