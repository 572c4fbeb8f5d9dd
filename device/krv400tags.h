// Settings of the driver whose whole behaviour is data: a host number, a
// name, whether they are saved, and a list, range or any-text choice with
// its default. Each reads and writes through the kit's validated access.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "framework/sdkareatags.h"
#include "framework/sdkbritags.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkimgtags.h"
#include "framework/sdkrestags.h"
#include "framework/sdkstdtags.h"
#include "framework/sdkwintags.h"
#include "include/sdkchoic.h"
#include "include/sdktags.h"

struct KRV400TagDeclC {
  uint16_t number;
  const char* name;
  bool persistent;
  // The number the dialogs' help knows the setting by; 0 for its host number.
  uint32_t internalNumber = 0;
};

template <class Checked>
class KRV400DeclaredTagC : public Checked {
 public:
  KRV400DeclaredTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl) : Checked(driver), decl_(decl) {}
  uint16_t GetNumber() override { return decl_.number; }
  uint32_t GetInternalNumber() override { return decl_.internalNumber ? decl_.internalNumber : decl_.number; }
  const char* GetName() override { return decl_.name; }
  bool IsPersistent() override { return decl_.persistent; }

 private:
  KRV400TagDeclC decl_;
};

// A whole number from a fixed list; the items outlive the tag.
class KRV400LongListTagC : public KRV400DeclaredTagC<SDKCheckedTagLongC> {
 public:
  KRV400LongListTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl, std::span<const SDKLongC> items,
                     long defaultValue)
      : KRV400DeclaredTagC(driver, decl), items_(items), default_(defaultValue) {}

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  std::span<const SDKLongC> items_;
  long default_;
};

// A whole number from a minimum to a maximum by a step.
class KRV400LongRangeTagC : public KRV400DeclaredTagC<SDKCheckedTagLongC> {
 public:
  KRV400LongRangeTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl, long minimum, long maximum, long step,
                      long defaultValue)
      : KRV400DeclaredTagC(driver, decl), minimum_(minimum), maximum_(maximum), step_(step), default_(defaultValue) {}

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  long minimum_;
  long maximum_;
  long step_;
  long default_;
};

// Any whole number.
using KRV400LongAnyTagC = KRV400DeclaredTagC<SDKCheckedTagLongC>;

// Any text, with a default text that outlives the tag; while disabled it
// reads that default.
class KRV400TextTagC : public KRV400DeclaredTagC<SDKCheckedTagAsciiC> {
 public:
  KRV400TextTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl, const char* defaultText)
      : KRV400DeclaredTagC(driver, decl), default_(defaultText) {}
  const char* GetDisabledValue() override { return default_; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  const char* default_;
};

// A field of the network scanner entry being added: the computer name is
// used while the server is named by name (server type 0), the address, the
// port and their labels while it is named by address.
template <class Base>
class KRV400ServerFieldTagC : public Base {
 public:
  template <class... Args>
  KRV400ServerFieldTagC(SDKTagBaseC& serverType, bool byName, Args&&... args)
      : Base(std::forward<Args>(args)...), serverType_(serverType), byName_(byName) {}
  bool IsEnabled() override { return (serverType_.GetLong(0) == 0) == byName_; }

 private:
  SDKTagBaseC& serverType_;
  bool byName_;
};

// The device list: the scanner's own network link lists its addresses
// under every model, as the network devices are.
class KRV400Config1TagC : public ConfigListTagBaseC {
 public:
  explicit KRV400Config1TagC(SDKDriverBaseC& driver) : ConfigListTagBaseC(driver) {}

 protected:
  bool IsListedWithoutInquiry(const std::string& device) override;
};

// ---- Standard scan settings: the kit's standard settings with the rules
// the scanner declares for them ----

// Takes no values from the scan pipeline's tag messages: the image
// attributes a scan posts go to the host, not back into the setting.
template <class Standard>
class KRV400NoTagMessageC : public Standard {
 public:
  using Standard::Standard;
  bool AcceptsTagMessage() override { return false; }
};

// A brightness or contrast setting, which reads 128 while disabled.
template <class Standard>
class KRV400LevelTagC : public Standard {
 public:
  using Standard::Standard;
  void GetDisabledValue(SDKLongC& out) override { out = 128; }
};

// The automatic brightness or contrast switch {0, 1}, default 0: for black
// and white only.
template <class Standard>
class KRV400AutoLevelTagC : public SDKListedTagC<Standard> {
 public:
  explicit KRV400AutoLevelTagC(SDKDriverBaseC& driver);
  bool IsEnabled() override;
};

// The orientations the scanner scans in: the quarter turns when the kit
// turns images and the page may turn, the half turn with the kit alone,
// the page turned alone, or none.
class KRV400ScanOrientationTagC : public KRV400NoTagMessageC<SDKTagScanOrientationC> {
 public:
  using KRV400NoTagMessageC::KRV400NoTagMessageC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The standard settings that the driver start needs, and those their rules
// read, in the order they are registered.
struct KRV400ScanSettingsC {
  explicit KRV400ScanSettingsC(SDKDriverBaseC& driver);

  SDKTagWindowC window;
  SDKListedTagC<SDKTagSubWindowC> subWindow;
  SDKListedTagC<SDKTagUnitsC> units;
  SDKTagSamplesPerPixelC samplesPerPixel;
  SDKTagBitsPerSampleC bitsPerSample;
  SDKTagCompressionC compression;
  SDKTagPhotoMetricC photoMetric;
  SDKTagModeC mode;
  KRV400ScanOrientationTagC scanOrientation;
  KRV400NoTagMessageC<SDKTagDataOrientationC> dataOrientation;
  KRV400NoTagMessageC<SDKTagXResolutionC> xResolution;
  KRV400NoTagMessageC<SDKTagYResolutionC> yResolution;
  SDKTagPageSizeC pageSize;
  SDKTagXPositionInchC xPositionInch;
  SDKTagYPositionInchC yPositionInch;
  SDKTagImageWidthInchC imageWidthInch;
  SDKTagImageLengthInchC imageLengthInch;
  SDKTagXPositionC xPosition;
  SDKTagYPositionC yPosition;
  SDKTagImageWidthC imageWidth;
  SDKTagImageLengthC imageLength;
  SDKListedTagC<SDKTagUseOldAffectsC> useOldAffects;
  KRV400LevelTagC<SDKTagBrightnessC> brightness;
  KRV400AutoLevelTagC<SDKTagBrightnessAutoC> brightnessAuto;
  KRV400LevelTagC<SDKTagBrightnessManualC> brightnessManual;
  KRV400LevelTagC<SDKTagContrastC> contrast;
  KRV400AutoLevelTagC<SDKTagContrastAutoC> contrastAuto;
  KRV400LevelTagC<SDKTagContrastManualC> contrastManual;
};
