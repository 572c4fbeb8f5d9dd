// The page and window loop: what one run puts into the scan queue, window
// by window, side by side and page by page, for the device's answers; how
// it chooses the source; and how cancel and stop requests end it. The loop
// runs on the test's thread into a queue that takes everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/sdkscanctl.h"
#include "scan_test_support.h"

namespace {

using zeftest::Lines;
using zeftest::operator+;
using zeftest::RawMessages;
using zeftest::ScanFault;
using zeftest::ScanStep;
using zeftest::SheetOf;

// The start of a window of the device's default settings and what
// PostImageTags describes it with.
const Lines kWindowStart = {"start 1",   "tag 277=1",   "tag 258=8",   "tag 259=1",     "tag 262=0",
                            "tag 266=1", "tag 41055=1", "tag 256=100", "tag 257=10",    "rat 282=300/1",
                            "rat 283=200/1", "tag 4159=0", "tag 30779=0"};

// The window's start and the side's size as the device gives it, before
// the window's data.
Lines WindowHead(long length) { return kWindowStart + Lines{"tag 256=100", "tag 257=" + std::to_string(length)}; }

// A window of `bytes` bytes in blocks of 100 (the last one above 32 bytes):
// its head, its data and its end.
Lines Window(size_t bytes) {
  // Each line is 100 bytes wide, so the length is the bytes divided by 100 and rounded up: 250
  // bytes give (250 + 99) / 100 = 3 lines, and 0 bytes give 0.
  Lines lines = WindowHead(static_cast<long>((bytes + 99) / 100));
  // 250 bytes give entries of 100, 100 and 50; a window of 0 bytes gets no data entry, just its
  // head and "done".
  for (size_t at = 0; at < bytes; at += 100)
    lines.push_back("data [" + std::to_string(bytes - at < 100 ? bytes - at : 100) + " bytes]");
  lines.push_back("done");
  return lines;
}

// The block size of 100 matches the blocks that Window() writes out, so a sheet of 250 bytes
// arrives as three blocks. Changing one without the other breaks the expected lines.
class WindowSequence : public zeftest::ScanTest {
 protected:
  WindowSequence() {
    device.scanTypes = {SDK_SCAN_TYPE_AUTOMATIC, SDK_SCAN_TYPE_FLATBED, SDK_SCAN_TYPE_FEEDER, SDK_SCAN_TYPE_DUPLEX};
    device.blockSize = 100;
    Start();
  }
  void SetScanType(long type) { device.SetLong(SDK_TAG_SCAN_TYPE, 0, type); }
};

// Tag 1690 closes each side: -1 after a duplex front, whose back is still to come, and 0
// otherwise. "next page" is put before another side is tried, so a run with a page limit does not
// end with it, while an unlimited run does, because it finds the feeder empty only afterwards. A
// duplex run finishes the sheet it began: three pages asked take both sides of two sheets, which
// leaves one of three.
TEST_F(WindowSequence, EachWindowGoesFromItsStartThroughItsDataToItsEndAndTheNextWindowsNumber) {
  struct Case {
    const char* what;
    long scanType;
    long pages;
    int sheets;
    long error;
    Lines lines;
    size_t sheetsLeft;
  } cases[] = {
      {"one page", SDK_SCAN_TYPE_FEEDER, 1, 2, 0, Window(250) + Lines{"tag 1690=0"}, 1},
      {"two pages of three", SDK_SCAN_TYPE_FEEDER, 2, 3, 0,
       Window(250) + Lines{"tag 1690=0", "next page"} + Window(250) + Lines{"tag 1690=0"}, 1},
      {"pages until the feeder is empty", SDK_SCAN_TYPE_FEEDER, SDK_NO_LIMIT, 2, SDK_ERR_PAPER_OUT,
       Window(250) + Lines{"tag 1690=0", "next page"} + Window(250) + Lines{"tag 1690=0", "next page"}, 0},
      {"duplex: front then back", SDK_SCAN_TYPE_DUPLEX, 1, 2, 0,
       Window(250) + Lines{"tag 1690=-1", "next page"} + Window(250) + Lines{"tag 1690=0"}, 1},
      {"duplex with three pages asked scans four sides", SDK_SCAN_TYPE_DUPLEX, 3, 3, 0,
       Window(250) + Lines{"tag 1690=-1", "next page"} + Window(250) + Lines{"tag 1690=0", "next page"} +
           Window(250) + Lines{"tag 1690=-1", "next page"} + Window(250) + Lines{"tag 1690=0"},
       1},
      {"an empty feeder", SDK_SCAN_TYPE_FEEDER, 1, 0, SDK_ERR_PAPER_OUT, Lines{}, 0},
  };
  for (const Case& c : cases) {
    SetScanType(c.scanType);
    // The first cases leave a sheet behind, which would otherwise be scanned by the next case and
    // spoil its count.
    device.sheets.clear();
    for (int i = 0; i < c.sheets; ++i) device.sheets.push_back(SheetOf(250, static_cast<uint8_t>(i)));
    EXPECT_EQ(RunLoop(c.pages), c.error) << c.what;
    // Reading the messages also empties the queue, so the next case starts with none of this
    // one's.
    EXPECT_EQ(RawMessages(device.GetScanQueue()), c.lines) << c.what;
    EXPECT_EQ(device.sheets.size(), c.sheetsLeft) << c.what;
  }
}

// A side that ends early is not a failure of the run: its code goes into the queue as a message
// and DoScan still returns normally.
TEST_F(WindowSequence, AWindowWithoutDataEndsAtOnceAndASideThatEndsEarlyHasNoWindowEnd) {
  SetScanType(SDK_SCAN_TYPE_FEEDER);
  device.sheets = {SheetOf(0, 1)};
  EXPECT_EQ(RunLoop(1), 0);
  EXPECT_EQ(RawMessages(device.GetScanQueue()), (WindowHead(0) + Lines{"done", "tag 1690=0"}));

  device.sheets = {SheetOf(250, 1), SheetOf(250, 2)};
  // The fault names the window counted from 0 within the run and the block counted from 1. With
  // block 2 of window 0 ending the side, one block of 100 bytes has already passed, and the second
  // sheet comes through whole.
  device.fault = ScanFault{ScanStep::LaterBlock, SDK_ERR_SIDE_ENDED, 0, 2};
  EXPECT_EQ(RunLoop(2), 0);
  EXPECT_EQ(RawMessages(device.GetScanQueue()),
            (WindowHead(3) + Lines{"data [100 bytes]", "error -4464", "next page"} + Window(250) +
             Lines{"tag 1690=0"}))
      << "no window end and no next window number for the side that ended; the run goes on";
}

// What was begun is also ended when the beginning itself fails: a failed BeginScan is still
// followed by EndScan, and a failed BeginWindow by EndWindow and then EndScan. The queue keeps
// what was put before the failure, without a "done" for the broken window. A failing first block
// leaves only the window's start, since the size tags follow once that block is there.
TEST_F(WindowSequence, DeviceFailuresEndTheRunAfterTheWindowAndTheScan) {
  struct Case {
    const char* what;
    ScanFault fault;
    Lines lines;
    // Left empty where the order of calls is not compared.
    std::vector<std::string> calls;
  } cases[] = {
      {"begin scan", {ScanStep::BeginScan, -4723}, {}, {"BeginScan", "EndScan"}},
      {"begin window", {ScanStep::BeginWindow, -4723, 0}, {}, {"BeginScan", "BeginWindow front", "EndWindow", "EndScan"}},
      {"first block", {ScanStep::FirstBlock, -4723, 0}, kWindowStart,
       {"BeginScan", "BeginWindow front", "Acquire", "EndWindow", "EndScan"}},
      {"a later block of the second page", {ScanStep::LaterBlock, -4723, 1, 3},
       Window(250) + Lines{"tag 1690=0", "next page"} + WindowHead(3) + Lines{"data [100 bytes]", "data [100 bytes]"},
       {}},
      {"a side ended by the window's start", {ScanStep::BeginWindow, SDK_ERR_SIDE_ENDED, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    SetScanType(SDK_SCAN_TYPE_FEEDER);
    device.sheets = {SheetOf(250, 1), SheetOf(250, 2)};
    device.fault = c.fault;
    // The device logs across runs, so the log is cleared to hold this case's calls alone.
    device.ClearCalls();
    // "Side ended" has a meaning only once a window is open; coming from the window's start it is
    // turned into an out-of-order error that ends the run.
    const long expected = c.fault.code == SDK_ERR_SIDE_ENDED ? SDK_ERR_OUT_OF_ORDER : c.fault.code;
    // Without a page limit a fault that never struck would show up as paper out, once both sheets
    // were scanned.
    EXPECT_EQ(RunLoop(SDK_NO_LIMIT), expected) << c.what;
    EXPECT_EQ(RawMessages(device.GetScanQueue()), c.lines) << c.what;
    if (!c.calls.empty()) {
      EXPECT_EQ(device.Calls(), c.calls) << c.what;
    }
  }
}

// The block during which the cancel comes is still queued, but no second block is read and the
// window gets no "done". Unlike a stop, a cancel does not wait for the end of the page.
TEST_F(WindowSequence, ACancelIsPassedOnOnceAndEndsTheRunWithCancelledAfterTheScansEnd) {
  SetScanType(SDK_SCAN_TYPE_FEEDER);
  device.sheets = {SheetOf(250, 1), SheetOf(250, 2)};
  device.during = [this](const std::string& operation, int, int block) {
    if (operation == "Block" && block == 1) device.RequestCancel();
  };
  EXPECT_EQ(RunLoop(SDK_NO_LIMIT), SDK_ERR_CANCELLED);
  EXPECT_EQ(RawMessages(device.GetScanQueue()), (WindowHead(3) + Lines{"data [100 bytes]"}));
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"BeginScan", "BeginWindow front", "Acquire", "Block 1", "Cancel",
                                                      "EndWindow", "EndScan"}));
}

// A stop lets the current page finish. Where the kit handles it, one of three sheets is scanned
// and two stay; where the device takes stops itself, the request is passed on and no sheet is left
// when the run ends. Both end as paper out, so the error alone does not tell them apart.
TEST_F(WindowSequence, AStopEndsTheRunAtThePagesEndAsPaperOutUnlessTheDeviceTakesIt) {
  struct Case {
    const char* what;
    long sources;
    long error;
    size_t sheetsLeft;
    bool passedOn;
  } cases[] = {
      {"the kit stops", SDK_FEEDER_PRESENT, SDK_ERR_PAPER_OUT, 2, false},
      {"the device stops", SDK_FEEDER_PRESENT | SDK_FEEDER_STOPS_DEVICE, SDK_ERR_PAPER_OUT, 0, true},
  };
  for (const Case& c : cases) {
    // On the heap, as every device of these tests: see ScanDevice's lock.
    auto owned = std::make_unique<zeftest::ScanDevice>();
    zeftest::ScanDevice& stopping = *owned;
    stopping.sources = c.sources;
    stopping.blockSize = 100;
    zeftest::StartDriver(stopping);
    stopping.sheets = {SheetOf(250, 1), SheetOf(250, 2), SheetOf(250, 3)};
    stopping.during = [&](const std::string& operation, int window, int) {
      // This holds for each block of the first window, so the stop is asked for repeatedly, yet
      // the device must see it once.
      if (operation == "Block" && window == 0) stopping.RequestStop();
    };
    // RunLoop serves only the fixture's device, so its limits are repeated here. Nothing reads the
    // queue during DoScan; with a small window limit the loop would be held in a WindowDone on the
    // very thread that would have to release it.
    stopping.GetScanQueue().SetMaxWindows(1000);
    stopping.GetScanQueue().SetMaxBytes(0xFFFFFFFFu);
    EXPECT_EQ(zeftest::RaisedCode([&] { stopping.DoScan(SDK_NO_LIMIT, SDK_SCAN_MODE_PAGE); }), c.error) << c.what;
    EXPECT_EQ(stopping.sheets.size(), c.sheetsLeft) << c.what;
    const std::vector<std::string> calls = stopping.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Stop"), c.passedOn ? 1 : 0) << c.what;
  }
}

// The choice is written back into the scan type setting, which is how the test sees it. A device
// with a single source gets that one. With both, the setting stays automatic unless the device can
// choose; then paper selects the feeder, and no paper selects the flatbed for a page but is an
// error for a stack, which leaves the setting untouched.
TEST_F(WindowSequence, AnAutomaticScanChoosesItsSourceByTheFeedersCapabilitiesAndItsPaper) {
  struct Case {
    const char* what;
    long sources;
    bool paper;
    long mode;
    long scanType;  // as the run leaves the setting
    long error;
  } cases[] = {
      {"flatbed only", SDK_FEEDER_FLATBED, true, SDK_SCAN_MODE_PAGE, SDK_SCAN_TYPE_FLATBED, 0},
      {"feeder only", SDK_FEEDER_PRESENT, true, SDK_SCAN_MODE_PAGE, SDK_SCAN_TYPE_FEEDER, 0},
      {"both, no choosing", SDK_FEEDER_PRESENT | SDK_FEEDER_FLATBED, true, SDK_SCAN_MODE_PAGE, SDK_SCAN_TYPE_AUTOMATIC,
       0},
      {"both, paper in the feeder", SDK_FEEDER_PRESENT | SDK_FEEDER_FLATBED | SDK_FEEDER_CHOOSES_SOURCE, true,
       SDK_SCAN_MODE_PAGE, SDK_SCAN_TYPE_FEEDER, 0},
      {"both, no paper, a page", SDK_FEEDER_PRESENT | SDK_FEEDER_FLATBED | SDK_FEEDER_CHOOSES_SOURCE, false,
       SDK_SCAN_MODE_PAGE, SDK_SCAN_TYPE_FLATBED, 0},
      {"both, no paper, a stack", SDK_FEEDER_PRESENT | SDK_FEEDER_FLATBED | SDK_FEEDER_CHOOSES_SOURCE, false,
       SDK_SCAN_MODE_STACK, SDK_SCAN_TYPE_AUTOMATIC, SDK_ERR_PAPER_OUT},
      {"both, paper unchecked, none there: the flatbed",
       SDK_FEEDER_PRESENT | SDK_FEEDER_FLATBED | SDK_FEEDER_CHOOSES_SOURCE | SDK_FEEDER_PAPER_UNCHECKED, false,
       SDK_SCAN_MODE_PAGE, SDK_SCAN_TYPE_FLATBED, 0},
  };
  for (const Case& c : cases) {
    // A device for each case, because a source stored by one run would no longer be automatic in
    // the next.
    auto owned = std::make_unique<zeftest::ScanDevice>();
    zeftest::ScanDevice& chooser = *owned;
    chooser.sources = c.sources;
    chooser.scanTypes = {SDK_SCAN_TYPE_AUTOMATIC, SDK_SCAN_TYPE_FLATBED, SDK_SCAN_TYPE_FEEDER};
    zeftest::StartDriver(chooser);
    // Without paper the feeder is empty, yet a flatbed scan still succeeds.
    if (c.paper) chooser.sheets = {SheetOf(10, 1)};
    chooser.GetScanQueue().SetMaxWindows(1000);
    chooser.GetScanQueue().SetMaxBytes(0xFFFFFFFFu);
    EXPECT_EQ(zeftest::RaisedCode([&] { chooser.DoScan(1, c.mode); }), c.error) << c.what;
    EXPECT_EQ(chooser.GetLong(SDK_TAG_SCAN_TYPE, 0), c.scanType) << c.what;
  }
}

}  // namespace
