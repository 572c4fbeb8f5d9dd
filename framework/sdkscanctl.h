// The kit's scan-control settings: what a page start and the scan loop read
// of the host's wishes (scan-ahead and its page limit, the source to scan,
// how long a paper-out stays fresh) and what they give back (the windows
// scanned ahead, the host's yield procedure that every host-thread wait
// polls). The choices are those that this system's driver declares.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "include/sdkchoic.h"
#include "include/sdktags.h"
#include "include/sdktype.h"

constexpr uint16_t SDK_TAG_FEEDER = 0x503;
constexpr uint16_t SDK_TAG_SCAN_AHEAD = 0x50D;
constexpr uint16_t SDK_TAG_YIELD_PROC = 0x513;
constexpr uint16_t SDK_TAG_SCAN_TYPE = 0x514;
constexpr uint16_t SDK_TAG_SCAN_AHEAD_PAGES = 0x515;
constexpr uint16_t SDK_TAG_SCAN_AHEAD_MAX_PAGES = 0x57C;
constexpr uint16_t SDK_TAG_NOPAGE_TIMEOUT = 5361;

// Milliseconds after a paper-out during which the feeder counts as empty
// without asking the scanner; also the value without the setting.
constexpr long SDK_NOPAGE_TIMEOUT_DEFAULT = 250;

// Bits of "Feeder", the source capabilities.
constexpr long SDK_FEEDER_PRESENT = 0x1;
constexpr long SDK_FEEDER_FLATBED = 0x2;
constexpr long SDK_FEEDER_CHOOSES_SOURCE = 0x10000;    // automatic scans look for paper to choose the source
constexpr long SDK_FEEDER_PAPER_UNCHECKED = 0x40000;   // the feeder is taken to hold paper without a check
constexpr long SDK_FEEDER_STOPS_DEVICE = 0x08000000;  // a stop request goes to the device

// Values of "ScanType".
constexpr long SDK_SCAN_TYPE_AUTOMATIC = 0;
constexpr long SDK_SCAN_TYPE_TRANSPARENCY = 1;
constexpr long SDK_SCAN_TYPE_FLATBED = 2;
constexpr long SDK_SCAN_TYPE_FEEDER = 3;
constexpr long SDK_SCAN_TYPE_DUPLEX = 4;
constexpr long SDK_SCAN_TYPE_BACK_THEN_FRONT = 5;
constexpr long SDK_SCAN_TYPE_BACK_ONLY = 6;

// "ScanAhead": 1 lets the scan thread go on with further pages while the
// host reads earlier ones; writing 0 while a scan runs asks it to stop.
class SDKTagScanAheadC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagScanAheadC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_SCAN_AHEAD; }
  const char* GetName() override { return "ScanAhead"; }
  bool IsPersistent() override { return false; }
  void SetValue(long i, long v) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "ScanAheadMaxPages": the pages one scan run scans ahead, 0 for no limit;
// at most the scanner's page count.
class SDKTagScanAheadMaxPagesC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagScanAheadMaxPagesC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_SCAN_AHEAD_MAX_PAGES; }
  const char* GetName() override { return "ScanAheadMaxPages"; }
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "ScanAheadPages": the windows in the scan queue that the host has not
// taken yet; it stores nothing.
class SDKTagScanAheadPagesC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagScanAheadPagesC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_SCAN_AHEAD_PAGES; }
  const char* GetName() override { return "ScanAheadPages"; }
  bool IsPersistent() override { return false; }
  long GetValue(long i) override;
  void SetValue(long, long) override {}
};

// "YieldProc": the host's yield procedure, a function address that every
// wait of the host thread calls; a negative answer ends the wait.
class SDKTagYieldProcC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagYieldProcC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_YIELD_PROC; }
  const char* GetName() override { return "YieldProc"; }
  bool IsPersistent() override { return false; }
  void SetValue(long i, long v) override;
};

// "NopageTimeout": milliseconds, 100 to 32000.
class SDKTagNopageTimeoutC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagNopageTimeoutC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_NOPAGE_TIMEOUT; }
  const char* GetName() override { return "NopageTimeout"; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "Feeder": the one value of the scanner's source capabilities, as read at
// its first use.
class SDKTagFeederC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagFeederC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_FEEDER; }
  const char* GetName() override { return "Feeder"; }
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  // Read once, by whichever thread uses the setting first.
  std::once_flag read_;
  long sources_ = 0;
};

// "ScanType": the source of the scan, one of the scanner's scan types
// (SDKCreateDriverListChoice); its items read as their names.
class SDKTagScanTypeC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagScanTypeC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_SCAN_TYPE; }
  const char* GetName() override { return "ScanType"; }
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The list choice of the driver's scan types, narrowed against the tag's
// value lists, with the default 0 rather than the first item.
std::unique_ptr<SDKChoiceBaseC> SDKCreateDriverListChoice(SDKTagLongC& tag);
