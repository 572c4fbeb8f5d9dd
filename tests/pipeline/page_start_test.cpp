// The page state machine: a page start builds a run only in state 0 and
// waits for the next window; scan-ahead lets one run cover several pages;
// the stack check asks the device only when it must; a message that has
// no place stops the run before the state goes back to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/sdkscanctl.h"
#include "scan_test_support.h"
#include "win32/clock.h"

namespace {

using zeftest::RaisedCode;
using zeftest::ReadWindow;
using zeftest::SheetOf;

class PageStart : public zeftest::ScanTest {
 protected:
  // The block size is set before Start. The default sheet of 2500 bytes is no multiple of it.
  PageStart() {
    device.blockSize = 1000;
    Start();
  }
  // Appends to whatever is still in the feeder, so a test that loads more than once has to empty
  // the feeder first or count the leftovers. The index passed to SheetOf tells the sheets apart.
  void Load(int sheets, size_t bytes = 2500) {
    for (int i = 0; i < sheets; ++i) device.sheets.push_back(SheetOf(bytes, static_cast<uint8_t>(i)));
  }
  // Matches whole names in the device's call record, which keeps growing until ClearCalls.
  long CountOf(const std::string& call) const {
    const std::vector<std::string> calls = device.Calls();
    return static_cast<long>(std::count(calls.begin(), calls.end(), call));
  }
  // Counts against the base fixture's threadsBefore_, so 0 means that no thread of a run is left
  // over.
  long LiveThreads() const { return zefwin::LiveThreadCount() - threadsBefore_; }
};

TEST_F(PageStart, EachPageOfAStackHasARunOfItsOwnWithoutScanAhead) {
  Load(3);
  // Copied before the first run, so the comparison does not depend on what scanning does to
  // device.sheets.
  const std::vector<zeftest::ScanSheet> expected(device.sheets.begin(), device.sheets.end());
  for (const zeftest::ScanSheet& sheet : expected) {
    // CheckNextPage answers 2 for a page to read, 1 for an empty feeder and 0 when no feeder page
    // was asked for. After a window has been read the state stays SDK_PAGE_SCANNING; it is the
    // check that finds the feeder empty that ends in SDK_PAGE_IDLE.
    ASSERT_EQ(device.CheckNextPage(1), 2);
    const zeftest::HostWindow window = ReadWindow(device);
    EXPECT_EQ(window.end, SDK_ERR_NO_MORE_DATA);
    EXPECT_EQ(window.data, sheet.front.data);
    EXPECT_EQ(device.GetPageState(), SDK_PAGE_SCANNING);
  }
  EXPECT_EQ(device.CheckNextPage(1), 1) << "the feeder is empty";
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_IDLE);
  EXPECT_EQ(CountOf("BeginScan"), 3);
  EXPECT_EQ(LiveThreads(), 0);
}

TEST_F(PageStart, WithScanAheadOneRunScansAsManyPagesAsItsBudgetWhileTheHostReads) {
  // Four sheets are read in both cases: without a limit one run covers them, with two pages a run
  // it takes 4 / 2 = 2 runs.
  struct Case {
    const char* what;
    long maxPages;
    long runs;
  } cases[] = {
      {"no limit", 0, 1},
      {"two pages a run", 2, 2},
  };
  for (const Case& c : cases) {
    // The call record outlasts a case, so without this the second case would count the first one's
    // BeginScan too.
    device.ClearCalls();
    Load(4);
    device.SetLong(SDK_TAG_SCAN_AHEAD, 0, 1);
    device.SetLong(SDK_TAG_SCAN_AHEAD_MAX_PAGES, 0, c.maxPages);
    for (int page = 0; page < 4; ++page) {
      ASSERT_EQ(device.CheckNextPage(1), 2) << c.what << " page " << page;
      EXPECT_EQ(ReadWindow(device).data.size(), 2500u) << c.what;
    }
    EXPECT_EQ(device.CheckNextPage(1), 1) << c.what;
    EXPECT_EQ(CountOf("BeginScan"), c.runs) << c.what;
    // Without this step the next case would load four sheets and still be told that the feeder is
    // empty.
    zefwin::AdvanceVirtualClock(SDK_NOPAGE_TIMEOUT_DEFAULT);  // past the paper-out's time-out
  }
}

TEST_F(PageStart, APageStartWithAWindowOpenReadsNothing) {
  Load(1);
  ASSERT_EQ(RaisedCode([&] { device.StartPage(true); }), 0);
  ASSERT_EQ(device.GetPageState(), SDK_PAGE_WINDOW);
  EXPECT_EQ(RaisedCode([&] { device.StartPage(true); }), 0);
  std::vector<uint8_t> buffer(5000);
  // Asks for twice the sheet's size, so a short count would show that the second StartPage had
  // taken data out of the window.
  EXPECT_EQ(device.ReadData(buffer.data(), 5000), 2500) << "the window's data is all still there";
}

TEST_F(PageStart, TheStackCheckAsksTheDeviceOnlyForAFeederPageAndNotSoonAfterAPaperOut) {
  EXPECT_EQ(device.CheckNextPage(0), 0) << "no feeder page asked for";
  EXPECT_EQ(CountOf("CheckPaper"), 0);
  EXPECT_EQ(device.CheckNextPage(1), 1) << "no paper";
  EXPECT_EQ(CountOf("CheckPaper"), 1);
  Load(1);
  // One tick before the time-out the new sheet is still not seen and CheckPaper stays at one call;
  // the tick after that reaches the time-out exactly, and the device is asked again.
  zefwin::AdvanceVirtualClock(SDK_NOPAGE_TIMEOUT_DEFAULT - 1);
  EXPECT_EQ(device.CheckNextPage(1), 1) << "within the time-out the feeder still counts as empty";
  EXPECT_EQ(CountOf("CheckPaper"), 1);
  zefwin::AdvanceVirtualClock(1);
  EXPECT_EQ(device.CheckNextPage(1), 2);
  EXPECT_EQ(CountOf("CheckPaper"), 2);
}

TEST_F(PageStart, APaperOutOfTheRunIsRaisedAndMakesTheFeederEmptyForTheTimeOut) {
  // Here the run itself finds the feeder empty, not the stack check. The time-out starts all the
  // same: the sheet loaded afterwards is not seen, and CheckPaper is never called.
  EXPECT_EQ(RaisedCode([&] { device.StartPage(true); }), SDK_ERR_PAPER_OUT);
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_IDLE);
  EXPECT_EQ(LiveThreads(), 0);
  Load(1);
  EXPECT_EQ(device.CheckNextPage(1), 1);
  EXPECT_EQ(CountOf("CheckPaper"), 0);
}

TEST_F(PageStart, AMessageWithoutPlaceStopsTheRunBeforeTheNextRunCanStart) {
  struct Case {
    const char* what;
    // A function and not a message, because a fresh one is made whenever the hook below fires.
    SDKMsgC* (*make)();
  } cases[] = {
      {"a window end", [] { return static_cast<SDKMsgC*>(new SDKMsgWindowDoneC); }},
      {"data", [] { return zeftest::Data({1, 2, 3}); }},
  };
  for (const Case& c : cases) {
    // A case may leave a sheet behind; clearing makes sure that both start with exactly two.
    device.sheets.clear();
    Load(2);
    // The hook holds c by reference and puts the stray message into the scan queue ahead of the
    // window start. StartPage therefore meets a window end or data while it is still waiting for a
    // window.
    device.during = [&](const std::string& operation, int window, int) {
      // Before the window's start: what the page start meets first.
      if (operation == "BeginWindow" && window == 0) device.GetScanQueue().Put(c.make());
    };
    EXPECT_EQ(RaisedCode([&] { device.StartPage(true); }), SDK_ERR_OUT_OF_ORDER) << c.what;
    EXPECT_EQ(device.GetPageState(), SDK_PAGE_IDLE) << c.what;
    EXPECT_EQ(LiveThreads(), 0) << c.what << ": the run has ended";
    // Taken out once the run's threads are gone and before the next run starts; otherwise that run
    // would be given a stray message as well.
    device.during = nullptr;
    const zeftest::HostWindow next = ReadWindow(device);
    EXPECT_EQ(next.end, SDK_ERR_NO_MORE_DATA) << c.what;
    EXPECT_EQ(next.data.size(), 2500u) << c.what << ": a run of its own scans the next page";
    // Reading the window leaves the page state at scanning, and a page start builds a new run only
    // from idle, so the next case needs the scan stopped.
    device.StopScan();
  }
}

TEST_F(PageStart, APipelineWithFiltersHandsTheHostTheLastFiltersQueue) {
  // A second device beside the fixture's own. The reference is good only while owned lives, which
  // is to the end of the test.
  auto owned = std::make_unique<zeftest::RecordingDevice>();
  zeftest::RecordingDevice& recording = *owned;
  zeftest::StartDriver(recording);
  recording.sheets = {SheetOf(2500, 1)};
  const zeftest::HostWindow window = ReadWindow(recording);
  EXPECT_EQ(window.data, SheetOf(2500, 1).front.data);
  // The stack's end waits for the run to pass its last message.
  EXPECT_EQ(recording.CheckNextPage(1), 1) << "the feeder is empty";
  const zeftest::Lines passed = recording.Passed();
  ASSERT_FALSE(passed.empty());
  EXPECT_EQ(passed.front(), "start 1");
  EXPECT_EQ(passed.back(), "scan done") << "the filter passed the whole run";
  EXPECT_EQ(LiveThreads(), 0) << "the filter's thread ended with the run";
}

}  // namespace
