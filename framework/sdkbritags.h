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

class SDKTagBrightnessC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagBrightnessC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 1282; }
  const char* GetName() override { return "Brightness"; }
  bool IsPersistent() override { return false; }
  long GetValue(long i) override;
  void SetValue(long i, long v) override;
  // "Auto" for automatic, else the number.
  const char* GetValueText(long i, uint32_t mask) override;
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagBrightnessAutoC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagBrightnessAutoC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "BrightnessAuto"; }
  bool IsPersistent() override { return true; }
};

// A preset (-2, -1, 0) is stored as its level, so a level never reads as a
// preset.
class SDKTagBrightnessManualC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagBrightnessManualC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "BrightnessManual"; }
  bool IsPersistent() override { return true; }
  void SetValue(long i, long v) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagContrastC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagContrastC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 1281; }
  const char* GetName() override { return "Contrast"; }
  bool IsPersistent() override { return false; }
  long GetValue(long i) override;
  void SetValue(long i, long v) override;
  const char* GetValueText(long i, uint32_t mask) override;
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagContrastAutoC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagContrastAutoC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "ContrastAuto"; }
  bool IsPersistent() override { return true; }
};

class SDKTagContrastManualC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagContrastManualC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "ContrastManual"; }
  bool IsPersistent() override { return true; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};
