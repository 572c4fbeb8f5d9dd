// The kit's standard settings of the scan area. The area of each window and
// sub-window is kept only in inches, in four hidden settings, so that it
// survives changes of resolution; the four TIFF-numbered pixel settings
// the host sees hold nothing and convert on every access, aligned and
// limited by the scan-area arithmetic. The custom page size's width and
// length, and the switch that lets resolution changes reset the area, go
// with them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "framework/sdkstdtags.h"
#include "include/sdkchoic.h"
#include "include/sdktags.h"

// Axes of the area arithmetic.
constexpr long SDK_AXIS_ALONG = 0;   // Y position, length
constexpr long SDK_AXIS_ACROSS = 1;  // X position, width

// Which quantity of the area a setting holds or shows.
struct SDKAreaPartC {
  long axis;
  bool size;  // the extent, else the position
};

// An offset or extent of the area in inches, per window and sub-window;
// shown in the unit of "Units", pixels included.
class SDKTagAreaInchC : public SDKCheckedTagRatC {
 public:
  SDKTagAreaInchC(SDKDriverBaseC& driver, SDKAreaPartC part) : SDKCheckedTagRatC(driver), part_(part) {}
  uint16_t GetNumber() override { return 0; }
  bool IsPersistent() override { return true; }
  bool AcceptsTagMessage() override { return false; }
  std::span<const char* const> GetIndexTags() override;
  // With "Units" 0 the text of the pixel setting, else the measure text.
  const char* GetValueText(long i, uint32_t mask) override;
  // A measure text, in the unit of "Units" unless it names its own, at the
  // axis's resolution for pixels.
  void SetText(const char* text, uint32_t mask) override;

 protected:
  // Positions from 0 to the extent the limits leave; extents from the
  // minimum to what is left beyond the position, within the image limit
  // of the scanner.
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  SDKAreaPartC part_;
};

class SDKTagXPositionInchC : public SDKTagAreaInchC {
 public:
  explicit SDKTagXPositionInchC(SDKDriverBaseC& driver) : SDKTagAreaInchC(driver, {SDK_AXIS_ACROSS, false}) {}
  uint32_t GetInternalNumber() override { return 0x100011; }
  const char* GetName() override { return "XPositionInch"; }
};

class SDKTagYPositionInchC : public SDKTagAreaInchC {
 public:
  explicit SDKTagYPositionInchC(SDKDriverBaseC& driver) : SDKTagAreaInchC(driver, {SDK_AXIS_ALONG, false}) {}
  uint32_t GetInternalNumber() override { return 0x100012; }
  const char* GetName() override { return "YPositionInch"; }
};

class SDKTagImageWidthInchC : public SDKTagAreaInchC {
 public:
  explicit SDKTagImageWidthInchC(SDKDriverBaseC& driver) : SDKTagAreaInchC(driver, {SDK_AXIS_ACROSS, true}) {}
  uint32_t GetInternalNumber() override { return 0x100013; }
  const char* GetName() override { return "ImageWidthInch"; }
};

class SDKTagImageLengthInchC : public SDKTagAreaInchC {
 public:
  explicit SDKTagImageLengthInchC(SDKDriverBaseC& driver) : SDKTagAreaInchC(driver, {SDK_AXIS_ALONG, true}) {}
  uint32_t GetInternalNumber() override { return 0x100014; }
  const char* GetName() override { return "ImageLengthInch"; }
};

// The pixel view of an inch setting: the host reads the aligned area at the
// current resolution, the scan side the area in the scanner's frame; a
// write stores its inches, aligned when read back.
class SDKTagAreaPixelsC : public SDKLongViewTagC {
 public:
  SDKTagAreaPixelsC(SDKDriverBaseC& driver, SDKAreaPartC part) : SDKLongViewTagC(driver), part_(part) {}
  bool IsPersistent() override { return false; }
  bool AcceptsTagMessage() override { return false; }
  std::span<const char* const> GetIndexTags() override;
  long GetValue(long i) override;
  void SetValue(long i, long v) override;
  long GetLongNoCache(long i) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  void ForEachShown(const std::function<void(SDKTagBaseC&)>& act) override { act(Inches()); }

 private:
  SDKTagBaseC& Inches();
  SDKAreaPartC part_;
};

class SDKTagXPositionC : public SDKTagAreaPixelsC {
 public:
  explicit SDKTagXPositionC(SDKDriverBaseC& driver) : SDKTagAreaPixelsC(driver, {SDK_AXIS_ACROSS, false}) {}
  uint16_t GetNumber() override { return 286; }
  const char* GetName() override { return "XPosition"; }
};

class SDKTagYPositionC : public SDKTagAreaPixelsC {
 public:
  explicit SDKTagYPositionC(SDKDriverBaseC& driver) : SDKTagAreaPixelsC(driver, {SDK_AXIS_ALONG, false}) {}
  uint16_t GetNumber() override { return 287; }
  const char* GetName() override { return "YPosition"; }
};

class SDKTagImageWidthC : public SDKTagAreaPixelsC {
 public:
  explicit SDKTagImageWidthC(SDKDriverBaseC& driver) : SDKTagAreaPixelsC(driver, {SDK_AXIS_ACROSS, true}) {}
  uint16_t GetNumber() override { return 256; }
  const char* GetName() override { return "ImageWidth"; }
};

class SDKTagImageLengthC : public SDKTagAreaPixelsC {
 public:
  explicit SDKTagImageLengthC(SDKDriverBaseC& driver) : SDKTagAreaPixelsC(driver, {SDK_AXIS_ALONG, true}) {}
  uint16_t GetNumber() override { return 257; }
  const char* GetName() override { return "ImageLength"; }
};

// The width or length of the custom page size in inches, enabled while the
// custom page size is chosen. Its range ends at the scanner's maximum and
// steps back from there by 1/16 inch (inches) or 1 mm (other units).
class SDKTagCustomPageSizeC : public SDKCheckedTagRatC {
 public:
  SDKTagCustomPageSizeC(SDKDriverBaseC& driver, bool length) : SDKCheckedTagRatC(driver), length_(length) {}
  bool IsPersistent() override { return true; }
  bool IsEnabled() override;
  const char* GetValueText(long i, uint32_t mask) override;
  const char* GetChoiceText(long k, uint32_t mask) override;
  void SetText(const char* text, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  bool length_;
};

class SDKTagCustomPageSizeWidthInchC : public SDKTagCustomPageSizeC {
 public:
  explicit SDKTagCustomPageSizeWidthInchC(SDKDriverBaseC& driver) : SDKTagCustomPageSizeC(driver, false) {}
  uint16_t GetNumber() override { return 5844; }
  const char* GetName() override { return "CustomPageSizeWidthInch"; }
};

class SDKTagCustomPageSizeLengthInchC : public SDKTagCustomPageSizeC {
 public:
  explicit SDKTagCustomPageSizeLengthInchC(SDKDriverBaseC& driver) : SDKTagCustomPageSizeC(driver, true) {}
  uint16_t GetNumber() override { return 5845; }
  const char* GetName() override { return "CustomPageSizeLengthInch"; }
};

// While non-zero a change of resolution puts the scan area back to its
// defaults; its choice comes from the driver.
class SDKTagUseOldAffectsC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagUseOldAffectsC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 5374; }
  const char* GetName() override { return "UseOldAffects"; }
  bool IsPersistent() override { return false; }
};
