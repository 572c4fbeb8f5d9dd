// The image description of a window: one tag message per image attribute,
// from the run's snapshot, and the private tags that switch the fix-up
// stages on or off. Scan thread, at the start of every window that expects
// data.
#include "framework/sdkdrvr.h"
#include "framework/sdkstdtags.h"

namespace {

constexpr uint16_t kTagFillOrder = 266;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagT4Options = 292;

// The palette stage's mode when the driver does not name one.
constexpr long kDefaultPaletteMode = 3;
// Orientation mode 1: the stages leave the turn to the host (tag 274).
constexpr long kOrientationByHost = 1;
constexpr long kUnturned = 1;

}  // namespace

void SDKDriverBaseC::PostImageTags(long) {
  const SDKCapabilitiesC& caps = GetCapabilities();
  auto startTag = [this](SDKStartTag which) -> SDKTagBaseC& {
    SDKTagBaseC* tag = GetStartTag(which);
    if (!tag) SDKThrow(SDK_ERR_NO_SUCH_TAG);
    return *tag;
  };
  auto put = [this](uint16_t tag, long value) { PutToScanQueue(SDKNew<SDKMsgTagLongC>(tag, value)); };
  auto putRat = [this](uint16_t tag, const SDKRatC& value) {
    PutToScanQueue(SDKNew<SDKMsgTagRatC>(tag, value.numerator, value.denominator));
  };
  // Looked up at every window: a driver without it ends the run.
  SDKTagBaseC& fillOrder = *GetTag(kTagFillOrder);

  // The scan side reads the format the device delivers; the stored values
  // are what the host asked for.
  SDKTagBaseC& samplesTag = startTag(SDKStartTag::SamplesPerPixel);
  SDKTagBaseC& bitsTag = startTag(SDKStartTag::BitsPerSample);
  SDKTagBaseC& photometricTag = startTag(SDKStartTag::PhotoMetric);
  const long samples = samplesTag.GetLong(0);
  const long bits = bitsTag.GetLong(0);
  const long photometric = photometricTag.GetLong(0);
  SDKTagBaseC& compression = startTag(SDKStartTag::Compression);
  put(SDK_TAG_SAMPLES_PER_PIXEL, samples);
  put(SDK_TAG_BITS_PER_SAMPLE, bits);
  // The host asked for uncompressed data that the device does not give.
  const long hostCompression = SDKStoredValue(compression);
  const long deviceCompression = compression.GetLong(0);
  if (hostCompression == SDK_COMPRESSION_NONE && hostCompression != deviceCompression)
    put(SDK_TAG_FIX_UNCOMPRESSED, 1);
  put(SDK_TAG_COMPRESSION, deviceCompression);
  if (SDKTagBaseC* t4Options = FindTag(kTagT4Options)) put(kTagT4Options, t4Options->GetLong(0));
  put(SDK_TAG_PHOTOMETRIC, photometric);
  SDKTagBaseC* planar = FindTag(SDK_TAG_PLANAR_CONFIGURATION);
  if (planar && samples == 3) put(SDK_TAG_PLANAR_CONFIGURATION, planar->GetLong(0));
  put(kTagFillOrder, fillOrder.GetLong(0));
  put(SDK_TAG_FIX_LINE_ALIGNMENT, caps.lineAlignment);

  const long width = startTag(SDKStartTag::ImageWidth).GetLong(0);
  const long length = startTag(SDKStartTag::ImageLength).GetLong(0);
  const SDKRatC xResolution = startTag(SDKStartTag::XResolution).GetRat();
  const SDKRatC yResolution = startTag(SDKStartTag::YResolution).GetRat();
  bool crossed = false;
  if (caps.kitOrientation) {
    const long turn = GetTotalOrientation();
    if (caps.areaFollowsOrientation == kOrientationByHost) {
      long hostTurn = turn;
      // The back of a duplex page turns the other way.
      if (scan_.duplex && !scan_.front && (hostTurn == 2 || hostTurn == 4)) hostTurn = 6 - hostTurn;
      if (hostTurn != kUnturned) put(kTagOrientation, hostTurn);
    }
    crossed = caps.areaFollowsOrientation == 0 && caps.positionUnmirrored != 1 && (turn & 1) == 0;
  }
  put(SDK_TAG_IMAGE_WIDTH, crossed ? length : width);
  put(SDK_TAG_IMAGE_LENGTH, crossed ? width : length);
  putRat(SDK_TAG_X_RESOLUTION, crossed ? yResolution : xResolution);
  putRat(kTagYResolution, crossed ? xResolution : yResolution);

  // The stages that make the host's format from the device's are switched
  // by the host's request: a palette is scanned as colour, 4-bit gray as
  // 8-bit gray, so the scan side's values never ask for them.
  const long askedSamples = SDKStoredValue(samplesTag);
  const long askedBits = SDKStoredValue(bitsTag);
  const bool askedPalette = SDKStoredValue(photometricTag) == SDK_PHOTOMETRIC_PALETTE;
  long paletteMode = 0;
  if (askedSamples == 1 && (askedBits == 8 || askedBits == 4) && askedPalette)
    paletteMode = SDKValueOr(GetOptionalTag(SDKOptionalTag::PaletteKind), kDefaultPaletteMode);
  put(SDK_TAG_FIX_PALETTE, paletteMode);
  put(SDK_TAG_FIX_8TO4, askedSamples == 1 && askedBits == 4 && !askedPalette && caps.gray4From8 ? 1 : 0);
  if (caps.jpegFixUp) put(SDK_TAG_FIX_JPEG, 1);
}
