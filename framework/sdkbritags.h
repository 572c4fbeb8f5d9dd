// The kit's standard brightness and contrast settings. The host sees each
// as one number that is either a level or automatic adjustment; inside,
// each is kept in two hidden settings, an automatic switch and a manual
// level, so that the dialogs show a check box and a slider. The switches'
// choices, and when each setting is enabled, come from the driver.
//
// Brightness: -3 automatic, -2, -1 and 0 the three preset levels, 1 to the
// maximum a level. Contrast: 0 automatic, 1 to the maximum a level.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdkchoic.h"
#include "include/sdktags.h"

constexpr long SDK_BRIGHTNESS_AUTO = -3;
constexpr long SDK_CONTRAST_AUTO = 0;

enum class SDKStartTag : uint8_t;
struct SDKCapabilitiesC;

// A view: the one number the host sees, made of an automatic switch and a
// manual level.
class SDKTagLevelViewC : public SDKCheckedTagLongC {
 public:
  bool IsPersistent() override { return false; }
  long GetValue(long i) override;
  void SetValue(long i, long v) override;
  // "Auto" for automatic, else the number.
  const char* GetValueText(long i, uint32_t mask) override;
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  // What tells the views apart.
  struct PartsC {
    SDKStartTag automatic;
    SDKStartTag manual;
    long autoValue;    // the view's value that means automatic
    long manualFirst;  // the lowest value while automatic cannot be chosen
    long SDKCapabilitiesC::*maximum;
  };
  SDKTagLevelViewC(SDKDriverBaseC& driver, const PartsC& parts) : SDKCheckedTagLongC(driver), parts_(parts) {}
  // The automatic value alone when automatic is the only setting; else a
  // range from the automatic value (when it may be chosen, else from
  // `manualFirst`) to the maximum.
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  SDKTagBaseC& Automatic();
  SDKTagBaseC& Manual();

  PartsC parts_;
};

// A hidden part of a view, kept in the settings files.
class SDKTagLevelPartC : public SDKCheckedTagLongC {
 public:
  using SDKCheckedTagLongC::SDKCheckedTagLongC;
  bool IsPersistent() override { return true; }
};

class SDKTagBrightnessC : public SDKTagLevelViewC {
 public:
  explicit SDKTagBrightnessC(SDKDriverBaseC& driver);
  uint16_t GetNumber() override { return 1282; }
  const char* GetName() override { return "Brightness"; }
};

class SDKTagBrightnessAutoC : public SDKTagLevelPartC {
 public:
  using SDKTagLevelPartC::SDKTagLevelPartC;
  const char* GetName() override { return "BrightnessAuto"; }
};

// A preset (-2, -1, 0) is stored as its level, so a level never reads as a
// preset.
class SDKTagBrightnessManualC : public SDKTagLevelPartC {
 public:
  using SDKTagLevelPartC::SDKTagLevelPartC;
  const char* GetName() override { return "BrightnessManual"; }
  void SetValue(long i, long v) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagContrastC : public SDKTagLevelViewC {
 public:
  explicit SDKTagContrastC(SDKDriverBaseC& driver);
  uint16_t GetNumber() override { return 1281; }
  const char* GetName() override { return "Contrast"; }
};

class SDKTagContrastAutoC : public SDKTagLevelPartC {
 public:
  using SDKTagLevelPartC::SDKTagLevelPartC;
  const char* GetName() override { return "ContrastAuto"; }
};

class SDKTagContrastManualC : public SDKTagLevelPartC {
 public:
  using SDKTagLevelPartC::SDKTagLevelPartC;
  const char* GetName() override { return "ContrastManual"; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};
