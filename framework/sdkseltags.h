// The kit's device-selection settings besides the device list: the model
// of the selected scanner, the configuration caption, the rescan switch and
// the platen length in lines.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdkchoic.h"
#include "include/sdktags.h"

// "ScannerID": the model name of the selected scanner, any text.
class SDKTagScannerIdC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagScannerIdC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override;
  const char* GetName() override { return "ScannerID"; }
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "Configurations": the caption of the device selection, "Select Device".
class SDKTagConfigurationsC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagConfigurationsC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override;
  const char* GetName() override { return "Configurations"; }
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "Rescan": writing 1 rescans the transport's buses and has the device list
// enumerated again at its next use; the value itself is not kept.
class SDKTagRescanC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagRescanC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "Rescan"; }
  void SetValue(long i, long v) override;
  // Not while the SCSI manager is the one release that cannot rescan, and
  // not where the Citrix setting keeps the dialog's network button off.
  bool IsEnabled() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "PlatenLength": the flatbed's length in lines at the current Y
// resolution; hidden unless the scanner has a flatbed of at least an inch.
class SDKTagPlatenLengthC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagPlatenLengthC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override;
  const char* GetName() override { return "PlatenLength"; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};
