// The kit's standard settings of the image the host asks for: the TIFF
// fields samples per pixel, bits per sample, photometric interpretation,
// compression, planar configuration and fill order, the combined image mode
// and the dither pattern. Their choices follow the scanner's capability
// fields, each other and the running dialog. Most of them answer the scan
// side another value than the host: the format in which the scanner must
// deliver the image, which the fix-up stages turn into the host's format.
// None has index tags: each holds one value for every window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/sdkstdtags.h"
#include "include/sdkchoic.h"
#include "include/sdktags.h"
#include "include/sdktiff.h"

// Mode codes: bits 0-7 the bits per sample, 8-15 the samples per pixel,
// 16-23 the palette kind (0 none, 2 optimised, 3 fixed), 24-31 the colour
// depth a fixed palette is made from.
constexpr long SDK_MODE_BLACK_AND_WHITE = 0x101;
constexpr uint32_t SDK_TAG_MODE_INTERNAL = 0x100000;

// Whether a field goes into the settings files and presets.
enum class SDKFieldSaving : uint8_t { Saved, NotSaved };

// The TIFF field `Number` of the image: the host sees the format it asks
// for, while the scan side reads another value, the format the scanner
// must deliver.
template <uint16_t Number, SDKFieldSaving Saving>
class SDKImageFieldTagC : public SDKCheckedTagLongC {
 public:
  explicit SDKImageFieldTagC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return Number; }
  bool IsPersistent() override { return Saving == SDKFieldSaving::Saved && SDKCheckedTagLongC::IsPersistent(); }
};

class SDKTagSamplesPerPixelC : public SDKImageFieldTagC<277, SDKFieldSaving::Saved> {
 public:
  using SDKImageFieldTagC::SDKImageFieldTagC;
  const char* GetName() override { return "SamplesPerPixel"; }
  // 3 for a palette made from colour, which the scanner scans in colour.
  long GetLongNoCache(long i) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagBitsPerSampleC : public SDKImageFieldTagC<258, SDKFieldSaving::Saved> {
 public:
  using SDKImageFieldTagC::SDKImageFieldTagC;
  const char* GetName() override { return "BitsPerSample"; }
  // The palette's source depth, or 8 for 4-bit gray made from 8-bit gray.
  long GetLongNoCache(long i) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagPhotoMetricC : public SDKImageFieldTagC<262, SDKFieldSaving::Saved> {
 public:
  using SDKImageFieldTagC::SDKImageFieldTagC;
  const char* GetName() override { return "PhotoMetric"; }
  // The scanner's own photometric value of the image kind it scans.
  long GetLongNoCache(long i) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagCompressionC : public SDKImageFieldTagC<259, SDKFieldSaving::NotSaved> {
 public:
  using SDKImageFieldTagC::SDKImageFieldTagC;
  const char* GetName() override { return "Compression"; }
  // Uncompressed (or G4 for black and white) while the image is processed
  // or turned after scanning.
  long GetLongNoCache(long i) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagPlanarConfigurationC : public SDKImageFieldTagC<284, SDKFieldSaving::NotSaved> {
 public:
  using SDKImageFieldTagC::SDKImageFieldTagC;
  const char* GetName() override { return "PlanarConfiguration"; }
  // Only colour has planes.
  bool IsEnabled() override;
  void GetDisabledValue(SDKLongC& out) override { out = 1; }
  // SDK_PLANAR_LINE_BY_LINE for interleaved pixels from a scanner that
  // cannot deliver them.
  long GetLongNoCache(long i) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagFillOrderC : public SDKImageFieldTagC<266, SDKFieldSaving::NotSaved> {
 public:
  using SDKImageFieldTagC::SDKImageFieldTagC;
  const char* GetName() override { return "FillOrder"; }
  // The scanner's own fill order.
  long GetLongNoCache(long i) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The image format as one mode code, hidden from the host: it stores
// nothing and reads and writes the samples, bits, photometric and palette
// settings.
class SDKTagModeC : public SDKLongViewTagC {
 public:
  explicit SDKTagModeC(SDKDriverBaseC& driver) : SDKLongViewTagC(driver) {}
  uint32_t GetInternalNumber() override { return SDK_TAG_MODE_INTERNAL; }
  const char* GetName() override { return "Mode"; }
  long GetValue(long i) override;
  void SetValue(long i, long code) override;
  // "Black and White", "256-level Gray", "24-bit Color" and the palettes.
  const char* GetChoiceText(long k, uint32_t mask) override;
  // Keeps the codes whose samples, bits, palette kind and source depth the
  // component settings' narrowed choices all offer; none kept: the first
  // code alone.
  std::unique_ptr<SDKChoiceBaseC> RestrictByComponents(std::unique_ptr<SDKChoiceBaseC> choice);

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  // Samples, bits, photometric and the palette kind.
  void ForEachShown(const std::function<void(SDKTagBaseC&)>& act) override;
};

// The dither pattern by name, for black and white only.
class SDKTagDitherC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagDitherC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override { return 1280; }
  const char* GetName() override { return "Dither"; }
  bool IsEnabled() override;
  const char* GetDisabledValue() override { return "None"; }
  bool IsReadOnly() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};
