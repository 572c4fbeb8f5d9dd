// The image kind of the current settings, judged from the samples per
// pixel, the bits per sample and the photometric interpretation that the
// start looked up: the index of every per-kind capability field.
#include "framework/sdkdrvr.h"

namespace {

constexpr long kPalettePhotometric = 3;

// Value 0 of a tag the start looked up; -4502 before the start.
long StartValue(const SDKDriverBaseC& driver, SDKStartTag slot) {
  SDKTagBaseC* tag = driver.GetStartTag(slot);
  if (!tag) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  return tag->GetLong(0);
}

// A palette output when the capability's palette flags allow palettes.
bool IsPalette(const SDKDriverBaseC& driver) {
  return (driver.GetCapabilities().paletteFlags & 1) != 0 &&
         StartValue(driver, SDKStartTag::PhotoMetric) == kPalettePhotometric;
}

}  // namespace

bool SDKDriverBaseC::IsImageType(size_t kind) {
  const long samples = StartValue(*this, SDKStartTag::SamplesPerPixel);
  const long bits = StartValue(*this, SDKStartTag::BitsPerSample);
  switch (kind) {
    case SDK_KIND_BITONAL:
      return samples == 1 && bits == 1;
    case SDK_KIND_GRAY:
      return samples == 1 && bits >= 1 && !IsPalette(*this);
    case SDK_KIND_COLOUR:
      return samples == 3 || (samples == 1 && IsPalette(*this));
    default:
      return false;
  }
}

size_t SDKDriverBaseC::GetImageKind() {
  if (StartValue(*this, SDKStartTag::SamplesPerPixel) == 3) return SDK_KIND_COLOUR;
  if (StartValue(*this, SDKStartTag::BitsPerSample) < 2) return SDK_KIND_BITONAL;
  return IsPalette(*this) ? SDK_KIND_COLOUR : SDK_KIND_GRAY;
}
