// The scan-control settings: their choices, the stop that switching
// scan-ahead off asks of a running scan, the windows scanned ahead, the
// feeder's value kept from its first use and the names of the scan types.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/sdkscanctl.h"
#include "support/temp_root.h"
#include "tests/pipeline/scan_device.h"

namespace {

using zeftest::ScanDevice;

// The device is not started in a SetUp, because some tests must fill in its scan types and sources
// before Start.
class ScanControlTags : public zeftest::RootTest {
 protected:
  void Start() { zeftest::StartDriver(device); }
  // Reads the choice by index through the driver's numbered interface, the way a host would, and
  // not from the setting object.
  std::vector<long> Items(uint16_t tag) {
    std::vector<long> items;
    for (uint16_t k = 0; k < device.ChoiceGetCount(tag); ++k) items.push_back(device.ChoiceGetLong(tag, k));
    return items;
  }
  ScanDevice device;
};

TEST_F(ScanControlTags, SwitchingScanAheadOffAsksARunningScanToStop) {
  struct Case {
    const char* what;
    bool scanning;
    long value;
    bool stop;
  } cases[] = {
      {"off while scanning", true, 0, true},
      {"on while scanning", true, 1, false},
      {"off without a scan", false, 0, false},
  };
  for (const Case& c : cases) {
    // A new driver for each case: the stop requested in the first one would otherwise still be set
    // when the others are checked.
    auto owned = std::make_unique<ScanDevice>();
    ScanDevice& driver = *owned;
    zeftest::StartDriver(driver);
    driver.SetScanning(c.scanning);
    driver.SetLong(SDK_TAG_SCAN_AHEAD, 0, c.value);
    EXPECT_EQ(driver.IsStopRequested(), c.stop) << c.what;
    // The value is stored in every case; the stop is an additional effect of writing 0 while a
    // scan runs.
    EXPECT_EQ(driver.GetLong(SDK_TAG_SCAN_AHEAD, 0), c.value) << c.what;
    // Ends the pretended scan before the driver is destroyed at the end of the pass.
    driver.SetScanning(false);
  }
}

TEST_F(ScanControlTags, TheChoicesAreTheDeclaredOnesWithinTheScannersLimits) {
  // Has to come before Start, since these are what the scanner reports about itself.
  device.scanTypes = {SDK_SCAN_TYPE_AUTOMATIC, SDK_SCAN_TYPE_FEEDER, SDK_SCAN_TYPE_DUPLEX};
  device.sources = SDK_FEEDER_PRESENT | SDK_FEEDER_STOPS_DEVICE;
  Start();
  EXPECT_EQ(Items(SDK_TAG_SCAN_AHEAD), (std::vector<long>{0, 1}));
  EXPECT_EQ(device.ChoiceGetFlags(SDK_TAG_SCAN_AHEAD_MAX_PAGES), static_cast<long>(SDK_CHOICE_RANGE));
  EXPECT_EQ(device.ChoiceGetLong(SDK_TAG_SCAN_AHEAD_MAX_PAGES, SDK_ITEM_LAST),
            device.GetCapabilities().deviceSourceParameter);
  EXPECT_EQ(device.GetLongDef(SDK_TAG_SCAN_AHEAD_MAX_PAGES, 0), 0);
  EXPECT_EQ(device.ChoiceGetLong(SDK_TAG_NOPAGE_TIMEOUT, SDK_ITEM_FIRST), 100);
  EXPECT_EQ(device.ChoiceGetLong(SDK_TAG_NOPAGE_TIMEOUT, SDK_ITEM_LAST), 32000);
  EXPECT_EQ(device.GetLong(SDK_TAG_NOPAGE_TIMEOUT, 0), SDK_NOPAGE_TIMEOUT_DEFAULT);
  // The feeder offers a single item, the reported flags combined into one number, and not one item
  // for each flag.
  EXPECT_EQ(Items(SDK_TAG_FEEDER), std::vector<long>{SDK_FEEDER_PRESENT | SDK_FEEDER_STOPS_DEVICE});
  EXPECT_EQ(Items(SDK_TAG_SCAN_TYPE), device.scanTypes);
  // Moves the setting off its default, so that SetDefault has something to undo.
  device.SetLong(SDK_TAG_SCAN_TYPE, 0, SDK_SCAN_TYPE_FEEDER);
  device.SetDefault(SDK_TAG_SCAN_TYPE);
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_TYPE, 0), SDK_SCAN_TYPE_AUTOMATIC) << "the default is 0, not the first item";
  // Excluding one value takes it out of the list and leaves the other two in their order.
  device.ModifyLongChoice(SDK_TAG_SCAN_TYPE, SDK_LIST_ADD_EXCLUDED, SDK_SCAN_TYPE_FEEDER);
  EXPECT_EQ(Items(SDK_TAG_SCAN_TYPE), (std::vector<long>{SDK_SCAN_TYPE_AUTOMATIC, SDK_SCAN_TYPE_DUPLEX}))
      << "narrowed by the host";
}

TEST_F(ScanControlTags, TheFeederKeepsTheValueOfItsFirstUse) {
  device.sources = SDK_FEEDER_PRESENT;
  Start();
  // This first read fixes the value. The capabilities change after it, and the second read must
  // still give SDK_FEEDER_PRESENT.
  EXPECT_EQ(device.GetLong(SDK_TAG_FEEDER, 0), SDK_FEEDER_PRESENT);
  device.GetCapabilities().sourceCapabilities = SDK_FEEDER_FLATBED;
  EXPECT_EQ(device.GetLong(SDK_TAG_FEEDER, 0), SDK_FEEDER_PRESENT);
}

TEST_F(ScanControlTags, EveryScanTypeReadsAsItsName) {
  device.scanTypes = {0, 1, 2, 3, 4, 5, 6, 7};
  Start();
  const std::vector<std::string> names = {"Automatic", "Transparency",    "Flatbed",   "Feeder",
                                          "Duplex",    "Back then Front", "Back Only", "Bad ScanType Choice"};
  // The list holds 0 to 7 in order, so the index is also the scan type. Type 7 has no name of its
  // own and reads as the fallback text.
  for (uint16_t k = 0; k < names.size(); ++k) EXPECT_EQ(device.ChoiceGetAscii(SDK_TAG_SCAN_TYPE, k), names[k]);
}

TEST_F(ScanControlTags, TheWindowsScannedAheadAreThoseTheHostHasNotTaken) {
  Start();
  // Two windows started and none taken gives 2; releasing one leaves 1. The count comes from the
  // queue on each read, which is why the 9 written below has no effect.
  device.GetScanQueue().Put(new SDKMsgWindowStartC(1));
  device.GetScanQueue().Put(new SDKMsgWindowStartC(1));
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0), 2);
  device.GetScanQueue().ReleaseWindow();
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0), 1);
  device.SetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0, 9);
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0), 1) << "the setting stores nothing";
}

// Only its address matters: the test compares the pointer and does not call it.
long YieldAnswer() { return -4526; }

TEST_F(ScanControlTags, TheYieldProcedureBecomesTheHostsAbortCallback) {
  Start();
  EXPECT_EQ(device.GetAbortProc(), nullptr);
  // The setting carries the function's address as a long, so this compiles only where a long is
  // wide enough for a pointer. Writing 0 takes the callback away again.
  device.SetLong(SDK_TAG_YIELD_PROC, 0, reinterpret_cast<long>(&YieldAnswer));
  EXPECT_EQ(device.GetAbortProc(), &YieldAnswer);
  device.SetLong(SDK_TAG_YIELD_PROC, 0, 0);
  EXPECT_EQ(device.GetAbortProc(), nullptr);
}

}  // namespace
