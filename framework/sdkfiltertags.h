// The image-processing filter settings: whether the filter chain is on, its
// settings text, and the switch whose write lets the user configure the
// chain (and the bar-code and patch-code detections) on the driver's
// image-processing manager. Host thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdkipstage.h"
#include "include/sdktags.h"

class CIPManager;

constexpr uint16_t SDK_TAG_FILTER_CONFIGURE_DLG = 0x1522;

// "FilterEnabled": switching it on before any filter is set up (the
// parameters hold at most SDK_FILTER_UNCONFIGURED_COUNT values) runs the
// configuration instead, which then sets this switch; in all-values mode,
// and while the configuration runs, a write just stores.
class SDKTagFilterEnabledC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagFilterEnabledC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_FILTER_ENABLED; }
  const char* GetName() override { return "FilterEnabled"; }
  void SetValue(long i, long v) override;
};

// A parameters text this short (its length plus 1) holds no filter.
constexpr long SDK_FILTER_UNCONFIGURED_COUNT = 55;

// "FilterParameters": the filter chain's settings text.
class SDKTagFilterParametersC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagFilterParametersC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_FILTER_PARAMETERS; }
  const char* GetName() override { return "FilterParameters"; }
};

// "FilterConfigureDlg": writing 1 hands the filter, bar-code and patch-code
// settings to the image-processing manager, lets the user edit them in its
// dialog, and writes what the user left back into those settings. It stores
// no value of its own.
class SDKTagFilterConfigureDlgC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagFilterConfigureDlgC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_FILTER_CONFIGURE_DLG; }
  const char* GetName() override { return "FilterConfigureDlg"; }
  bool IsPersistent() override { return false; }
  void SetValue(long i, long v) override;
  // Whether the dialog hides the detection and geometry rows; the driver's
  // declaration decides.
  virtual bool IsConfigurationMode() { return false; }
  bool IsRunning() const { return running_; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  void Configure(CIPManager& manager);
  bool running_ = false;
};

// The driver's bar-code type list (tag 1692), when it has one, becomes the
// manager's enabled bar-code types; 0 (no type) and 8 (the marker) are not
// types.
void SDKApplyFilterList(SDKDriverBaseC& driver, CIPManager& manager);
// The manager's enabled bar-code types back into the list, in the order of
// its operation-id list, the marker kept after them and 0 in the places
// left, at the list's default count. Types past that count are dropped.
void SDKReadFilterListBack(SDKDriverBaseC& driver, const CIPManager& manager);
