// Whole scans through ZefMain on the synthetic scanning device: stacks of
// pages reach the host window by window with their settings and data, the
// data whatever the sizes of blocks and reads, and every failure, stop and
// stack end leaves no thread of the run behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdkscanctl.h"
#include "scan_host.h"
#include "support/temp_root.h"
#include "win32/clock.h"
#include "win32/thread.h"

namespace {

using zeftest::HostPage;
using zeftest::ScanDevice;
using zeftest::ScanFault;
using zeftest::ScanHost;
using zeftest::ScanStep;
using zeftest::SheetOf;

// What the next module is told before a window's data: the window's
// attributes as the run's settings have them, then the side's size as the
// device measured it.
std::vector<std::string> Settings(long settingsLength, long sideLength) {
  // ScanHost renders each setting as "tag=value" or "tag=numerator/denominator", and the tests
  // compare the whole vector, so order and repeats count. Tags 256 and 257 come twice: first from
  // the run's settings, then from the measured side. Settings(10, 100) therefore holds "257=10"
  // followed later by "257=100".
  return {"277=1",
          "258=8",
          "259=1",
          "262=0",
          "266=1",
          "256=100",
          "257=" + std::to_string(settingsLength),
          "282=300/1",
          "283=200/1",
          "256=100",
          "257=" + std::to_string(sideLength)};
}

class Scan : public zeftest::RootTest {
 protected:
  // Counts against the number taken when the fixture was built, so threads that were already alive
  // do not matter. Zero means that no thread started since then is left over.
  long LiveThreads() const { return zefwin::LiveThreadCount() - threadsBefore_; }

  // A clock that moves only when a test moves it: no wait of a run times out.
  zefwin::ScopedVirtualClock clock_{10000000};
  const long threadsBefore_ = zefwin::LiveThreadCount();
};

TEST_F(Scan, SimplexAndDuplexStacksReachTheHostWindowByWindow) {
  struct Case {
    const char* what;
    long scanType;
    long scanAhead;
    int sheets;
  } cases[] = {
      {"simplex", SDK_SCAN_TYPE_FEEDER, 0, 3},
      {"simplex scanned ahead", SDK_SCAN_TYPE_FEEDER, 1, 3},
      {"duplex", SDK_SCAN_TYPE_DUPLEX, 0, 2},
      {"duplex scanned ahead", SDK_SCAN_TYPE_DUPLEX, 1, 2},
  };
  for (const Case& c : cases) {
    // Filled while the host is being constructed, because ScanHost calls the setup function before
    // it starts the driver. The copies are needed since the device's own sheet list shrinks as it
    // scans.
    std::vector<zeftest::Bytes> expected;
    {
      ScanHost host([&](ScanDevice& device) {
        device.blockSize = 4000;
        for (int i = 0; i < c.sheets; ++i) {
          device.sheets.push_back(SheetOf(10000, static_cast<uint8_t>(i)));
          expected.push_back(device.sheets.back().front.data);
          // Pages reach the host sheet by sheet with the front before the back, so two duplex
          // sheets give four entries.
          if (c.scanType == SDK_SCAN_TYPE_DUPLEX) expected.push_back(device.sheets.back().back.data);
        }
      });
      // The long travels in the pointer argument itself; nothing is pointed to.
      ASSERT_EQ(host.Send(ZEF_TAG_SET_LONG, SDK_TAG_SCAN_TYPE, reinterpret_cast<void*>(c.scanType)), 0);
      ASSERT_EQ(host.Send(ZEF_TAG_SET_LONG, SDK_TAG_SCAN_AHEAD, reinterpret_cast<void*>(c.scanAhead)), 0);
      long stackEnd = -1;
      // 10000 bytes are a multiple of neither the 4000-byte block nor the 8192-byte read, so a
      // side ends in a partly filled one of both.
      const std::vector<HostPage> pages = host.ScanStack(8192, &stackEnd);
      // Must stop the test on a mismatch, because the loop below indexes expected with the page's
      // number.
      ASSERT_EQ(pages.size(), expected.size()) << c.what;
      for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].startStatus, 0) << c.what << " page " << i;
        EXPECT_EQ(pages[i].end, SDK_ERR_NO_MORE_DATA) << c.what << " page " << i;
        EXPECT_EQ(pages[i].data, expected[i]) << c.what << " page " << i;
        // The side's size is stored in the settings too, so a later run
        // describes its windows with it.
        const size_t sides = c.scanType == SDK_SCAN_TYPE_DUPLEX ? 2 : 1;
        // Without scan-ahead each sheet is a run of its own, and only the first run still has the
        // initial length 10. In duplex, pages 0 and 1 expect 10 and pages 2 and 3 expect 100. With
        // scan-ahead one run covers the stack, so its windows keep the 10 it started with.
        const long settingsLength = c.scanAhead == 1 || i < sides ? 10 : 100;
        EXPECT_EQ(pages[i].settings, Settings(settingsLength, 100)) << c.what << " page " << i;
      }
      EXPECT_EQ(stackEnd, 0) << c.what;
      EXPECT_EQ(host.StackAnswer(), 1) << c.what << ": the feeder is empty";
      EXPECT_EQ(LiveThreads(), 0) << c.what;
    }
    // The virtual clock stands still by itself, so the no-page time has to be passed by hand
    // before the next case, after this case's host is gone.
    zefwin::AdvanceVirtualClock(SDK_NOPAGE_TIMEOUT_DEFAULT);
  }
}

TEST_F(Scan, TheHostGetsTheDevicesBytesWhateverTheSizesOfBlocksAndReads) {
  struct Case {
    // The sizes put block and read borders in different places. 5000 bytes in blocks of 333 leave
    // a last block of 5, 12288 is exactly three blocks and three reads of 4096, and reads of
    // 65535, the most a uint16_t holds, fall one byte further behind each 65536-byte block.
    uint32_t block;
    uint16_t capacity;
    size_t bytes;
  } cases[] = {
      {1, 1, 200}, {1, 65535, 300}, {333, 1000, 5000}, {4096, 4096, 12288}, {65536, 1, 70000}, {65536, 65535, 200000},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.block) + "-byte blocks, " + std::to_string(c.capacity) + "-byte reads";
    ScanHost host([&](ScanDevice& device) {
      device.blockSize = c.block;
      device.sheets = {SheetOf(c.bytes, 3)};
    });
    ASSERT_EQ(host.NewStack(), 0);
    ASSERT_EQ(host.StackAnswer(), 2);
    const HostPage page = host.ReadPage(c.capacity);
    EXPECT_EQ(page.end, SDK_ERR_NO_MORE_DATA) << what;
    EXPECT_EQ(page.data, SheetOf(c.bytes, 3).front.data) << what;
    // The next module was told every read's byte count.
    long told = 0;
    // ReadPage clears the next module's messages before it starts the page, so this sum covers
    // that page alone.
    for (const zefhost::SentMessage& m : host.Next().Received())
      if (m.Code() == ZEF_DRV_DATA) told += m.p1;
    EXPECT_EQ(told, static_cast<long>(c.bytes)) << what;
    EXPECT_EQ(host.Send(ZEF_DRV_ESTACK), 0) << what;
  }
  EXPECT_EQ(LiveThreads(), 0);
}

TEST_F(Scan, ADeviceErrorAnywhereOnTheRoadReachesTheHostAsItsCodeAndEndsTheRunsThreads) {
  constexpr long kCode = -4723;
  struct Case {
    const char* what;
    // The numbers after the code are the window, counted from 0, and the block, counted from 1.
    // With 1000-byte blocks, a fault at block 3 leaves 2000 bytes before it, and one at block 2 of
    // window 1 leaves 1000 on the second page.
    ScanFault fault;
    bool pageStarts;
    size_t bytes;  // what the host got before the error
  } cases[] = {
      {"begin scan", {ScanStep::BeginScan, kCode}, false, 0},
      {"begin window", {ScanStep::BeginWindow, kCode, 0}, false, 0},
      {"first block", {ScanStep::FirstBlock, kCode, 0}, false, 0},
      {"later block", {ScanStep::LaterBlock, kCode, 0, 3}, true, 2000},
      {"a later page's block", {ScanStep::LaterBlock, kCode, 1, 2}, true, 1000},
  };
  for (const Case& c : cases) {
    ScanHost host([&](ScanDevice& device) {
      device.blockSize = 1000;
      device.sheets = {SheetOf(5000, 1), SheetOf(5000, 2)};
      device.fault = c.fault;
    });
    ASSERT_EQ(host.Send(ZEF_TAG_SET_LONG, SDK_TAG_SCAN_AHEAD, reinterpret_cast<void*>(1)), 0);
    ASSERT_EQ(host.NewStack(), 0);
    HostPage page;
    // Pages before the fault end normally and are read through; only the fault in window 1 needs a
    // second round. If the fault never came, the stack answer would stop the loop once the feeder
    // is empty.
    do {
      ASSERT_EQ(host.StackAnswer(), 2) << c.what;
      page = host.ReadPage(4096);
    } while (page.end == SDK_ERR_NO_MORE_DATA);
    EXPECT_EQ(page.end, kCode) << c.what;
    if (c.pageStarts) {
      EXPECT_EQ(page.startStatus, 0) << c.what;
    } else {
      // A status carries the code in its upper 16 bits and the module id in its lower ones: -4723
      // and 9 give the bits 0xED8D0009. The cast to unsigned comes first so that no negative
      // number is shifted.
      EXPECT_EQ(page.startStatus, static_cast<long>((static_cast<uint32_t>(kCode) << 16) | ScanHost::kModuleId))
          << c.what;
    }
    // Blocks that arrived before the error are still delivered: 2000 bytes are less than one
    // 4096-byte read, so the host gets a short read first and the error on a later one.
    EXPECT_EQ(page.data.size(), c.bytes) << c.what;
    EXPECT_EQ(LiveThreads(), 0) << c.what;
    EXPECT_EQ(host.Send(ZEF_DRV_ESTACK), 0) << c.what;
  }
}

TEST_F(Scan, AStopInThePageDrainsTheRunAndANewStackScansAgain) {
  ScanHost host([](ScanDevice& device) {
    device.blockSize = 1000;
    for (int i = 0; i < 4; ++i) device.sheets.push_back(SheetOf(5000, static_cast<uint8_t>(i)));
  });
  ASSERT_EQ(host.Send(ZEF_TAG_SET_LONG, SDK_TAG_SCAN_AHEAD, reinterpret_cast<void*>(1)), 0);
  ASSERT_EQ(host.NewStack(), 0);
  ASSERT_EQ(host.StackAnswer(), 2);
  SDKChainRecord record{};
  // Sent by hand instead of through ReadPage, which would read to the window's end and leave
  // nothing to stop.
  ASSERT_EQ(host.Send(ZEF_DRV_NPAGE, 0, &record), 0);
  ASSERT_EQ(host.Send(ZEF_DRV_FORWARD), 0);
  std::vector<uint8_t> buffer(1500);
  // Ends halfway through the second 1000-byte block, so the run is stopped with a block partly
  // read.
  ASSERT_EQ(host.Send(ZEF_DRV_DATA, 1500, buffer.data()), 1500);
  EXPECT_EQ(host.Send(ZEF_DRV_EPAGE), 0) << "the page's end stops the run in the middle of the page";
  EXPECT_EQ(LiveThreads(), 0);
  EXPECT_EQ(host.Send(ZEF_DRV_ESTACK), 0) << "nothing is left to drain";
  // Scanning ahead may have taken more sheets than the host asked for, so the number is read from
  // the device, not assumed. This has to wait until the run's threads are gone, as they change the
  // list.
  const size_t left = host.Device().sheets.size();
  zefwin::AdvanceVirtualClock(SDK_NOPAGE_TIMEOUT_DEFAULT);
  const std::vector<HostPage> again = host.ScanStack(4096);
  EXPECT_EQ(again.size(), left);
  // Full pages show that nothing of the stopped page leaks into the new stack.
  for (const HostPage& page : again) EXPECT_EQ(page.data.size(), 5000u);
  EXPECT_EQ(LiveThreads(), 0);
}

TEST_F(Scan, TheStacksEndDrainsTheRunUpToItsEndWithoutPassingItsSettingsOn) {
  ScanHost host([](ScanDevice& device) { device.sheets = {SheetOf(3000, 1), SheetOf(3000, 2)}; });
  ASSERT_EQ(host.NewStack(), 0);
  ASSERT_EQ(host.StackAnswer(), 2);
  ASSERT_EQ(host.ReadPage(8192).end, SDK_ERR_NO_MORE_DATA);
  // Drops the page's own messages, which do include long settings, so that the loop below sees
  // only what the stack's end sent.
  host.Next().Clear();
  EXPECT_EQ(host.Send(ZEF_DRV_ESTACK), 0);
  for (const zefhost::SentMessage& m : host.Next().Received())
    EXPECT_NE(m.Code(), ZEF_TAG_SET_LONG) << "the window number after the page stays with this module";
  EXPECT_EQ(LiveThreads(), 0) << "the run's end was drained";
  EXPECT_EQ(host.Device().sheets.size(), 1u) << "a run without scan-ahead scans its page only";
}

TEST_F(Scan, TheDriversEndStopsARunThatScansAheadBeyondTheStack) {
  ScanHost host([](ScanDevice& device) {
    device.windowLimit = 1;  // the scan thread waits at the window gate for the host
    for (int i = 0; i < 3; ++i) device.sheets.push_back(SheetOf(3000, static_cast<uint8_t>(i)));
  });
  ASSERT_EQ(host.Send(ZEF_TAG_SET_LONG, SDK_TAG_SCAN_AHEAD, reinterpret_cast<void*>(1)), 0);
  ASSERT_EQ(host.NewStack(), 0);
  ASSERT_EQ(host.StackAnswer(), 2);
  ASSERT_EQ(host.ReadPage(8192).end, SDK_ERR_NO_MORE_DATA);
  EXPECT_EQ(host.Send(ZEF_DRV_ESTACK), 0) << "ends at the next page, the run going on";
  // Shows that a run is really still alive; otherwise the check after Close would prove nothing.
  EXPECT_GT(LiveThreads(), 0);
  // Close also clears the host's device pointer, so Device() must not be used from here on.
  EXPECT_EQ(host.Close(), 0);
  EXPECT_EQ(LiveThreads(), 0);
}

}  // namespace
