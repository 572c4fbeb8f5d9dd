// Stopping a run from the host side: the stop drains the pipeline up to the
// run's end and joins every thread of the run, also a scan thread waiting
// at the window gate or over the byte budget; the join is bounded; the
// windows drained are reported once; the pending windows start from 0 at
// every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/sdkscanctl.h"
#include "scan_test_support.h"
#include "win32/sync.h"

namespace {

using zeftest::RaisedCode;
using zeftest::ReadWindow;
using zeftest::SheetOf;

class ScanStop : public zeftest::ScanTest {
 protected:
  ScanStop() : ended_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~ScanStop() override {
    // The run ends while the event its device sets is still there.
    RaisedCode([&] { device.StopScan(); });
    CloseHandle(ended_);
  }

  void StartWith(int sheets, long windowLimit, long byteLimit) {
    device.windowLimit = windowLimit;
    device.byteLimit = byteLimit;
    device.blockSize = 1000;
    Start();
    for (int i = 0; i < sheets; ++i) device.sheets.push_back(SheetOf(3000, static_cast<uint8_t>(i)));
    device.SetLong(SDK_TAG_SCAN_AHEAD, 0, 1);
    device.during = [this](const std::string& operation, int, int) {
      if (operation == "EndScan") SetEvent(ended_);
    };
  }
  // Waits until the scan thread has scanned all it will.
  void AwaitScanEnd() { ASSERT_EQ(WaitForSingleObject(ended_, INFINITE), WAIT_OBJECT_0); }
  long LiveThreads() const { return zefwin::LiveThreadCount() - threadsBefore_; }

  HANDLE ended_;
};

TEST_F(ScanStop, AStopInThePageDrainsTheRunAndEndsItsThreadsWhereverTheScanThreadWaits) {
  struct Case {
    const char* what;
    long windowLimit;
    long byteLimit;
    bool waits;  // the scan thread cannot have ended before the stop
  } cases[] = {
      {"at the window gate", 1, 0x7FFFFFFF, true},
      {"over the byte budget", 5, 1000, true},
      {"nowhere", 100, 0x7FFFFFFF, false},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<zeftest::ScanDevice>();
    zeftest::ScanDevice& stopped = *owned;
    stopped.windowLimit = c.windowLimit;
    stopped.byteLimit = c.byteLimit;
    stopped.blockSize = 1000;
    zeftest::StartDriver(stopped);
    for (int i = 0; i < 4; ++i) stopped.sheets.push_back(SheetOf(3000, static_cast<uint8_t>(i)));
    stopped.SetLong(SDK_TAG_SCAN_AHEAD, 0, 1);
    stopped.StartPage(true);
    std::vector<uint8_t> buffer(1500);
    EXPECT_EQ(stopped.ReadData(buffer.data(), 1500), 1500) << c.what;
    if (c.waits) {
      EXPECT_GT(LiveThreads(), 0) << c.what;
    }
    stopped.StopScan();
    EXPECT_EQ(stopped.GetPageState(), SDK_PAGE_IDLE) << c.what;
    EXPECT_EQ(LiveThreads(), 0) << c.what;
    EXPECT_EQ(stopped.Calls().back(), "EndScan") << c.what;
    // The next run starts afresh with the sheets that are left.
    const size_t left = stopped.sheets.size();
    const zeftest::HostWindow next = ReadWindow(stopped);
    if (left > 0) {
      EXPECT_EQ(next.end, SDK_ERR_NO_MORE_DATA) << c.what;
      EXPECT_EQ(next.data, SheetOf(3000, static_cast<uint8_t>(4 - left)).front.data) << c.what;
    } else {
      EXPECT_EQ(next.end, SDK_ERR_PAPER_OUT) << c.what;
    }
    stopped.StopScan();
  }
}

TEST_F(ScanStop, TheScanAheadClearAnswersTheWindowsAnEarlierStopDrained) {
  StartWith(2, 100, 0x7FFFFFFF);
  device.StartPage(true);
  AwaitScanEnd();
  device.StopScan();
  EXPECT_EQ(device.ScanAheadClear(), 2) << "the open window and the one scanned ahead";
  EXPECT_EQ(device.ScanAheadClear(), 0) << "told once";
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0), 0);
}

TEST_F(ScanStop, TheRunsEndReleasesTheWindowsTheHostNeverTookAndCountsAfreshAfterwards) {
  StartWith(3, 100, 0x7FFFFFFF);
  device.StartPage(true);
  AwaitScanEnd();
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0), 3) << "the windows the host has not taken";
  device.WaitScanEnd();
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0), 0);
  EXPECT_EQ(LiveThreads(), 0);
  device.StopScan();
  device.sheets = {SheetOf(100, 9)};
  device.StartPage(true);
  EXPECT_EQ(device.GetLong(SDK_TAG_SCAN_AHEAD_PAGES, 0), 1) << "the next run counts its own windows only";
}

TEST_F(ScanStop, AScanThreadThatDoesNotEndInTimeIsReportedAndJoinedLater) {
  StartWith(2, 100, 0x7FFFFFFF);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  device.during = [&](const std::string& operation, int window, int block) {
    // A device call that hangs until the test lets it go.
    if (operation == "Block" && window == 0 && block == 2) WaitForSingleObject(release, INFINITE);
  };
  device.StartPage(true);
  zefwin::SetVirtualClockAutoAdvance(true);  // every timed wait now runs out at once
  EXPECT_EQ(RaisedCode([&] { device.StopScan(); }), SDK_ERR_QUEUE_TIMEOUT);
  EXPECT_EQ(LiveThreads(), 1) << "the scan thread is still in the device";
  zefwin::SetVirtualClockAutoAdvance(false);
  SetEvent(release);
  EXPECT_EQ(RaisedCode([&] { device.StopScan(); }), 0);
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_IDLE);
  EXPECT_EQ(LiveThreads(), 0);
  CloseHandle(release);
}

}  // namespace
