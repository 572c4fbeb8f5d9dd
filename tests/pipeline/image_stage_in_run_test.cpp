// A scan run with a pipe text passes its windows through the image stage:
// on a thread of its own when the run has no filters, as the main filter
// after the device's filters otherwise, and not at all without a pipe text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "include/sdkipstage.h"
#include "scan_test_support.h"

namespace {

using zeftest::LongTag;
using zeftest::RaisedCode;
using zeftest::SheetOf;

constexpr uint16_t kMarkTag = 5001;
constexpr long kMark = 7;

// The scanning device with a pipe text of the test's choice, and a setting
// of its own that each window announces before its data. The image stage
// keeps such a tag back until the window's image has gone out.
class MarkingDevice : public zeftest::ScanDevice {
 public:
  LongTag mark{*this, {kMarkTag, "WindowMark", {}}, {}, {0}};

  const char* GetPipeSpec() override { return pipeText; }

  // Scan thread.
  void AcquireWindowImage(std::unique_ptr<SDKMsgC>& block, long mode) override {
    ScanDevice::AcquireWindowImage(block, mode);
    GetScanQueue().Put(new SDKMsgTagLongC(kMarkTag, kMark));
  }

  // With `filter`, one pass-through filter in every run's group; with
  // `ownMainFilter`, the device places the main filter before it.
  void BuildFilterChain() override {
    if (ownMainFilter) AddMainFilter();
    if (filter) AddFilter(std::make_unique<CFilter>());
  }
  void AddMainFilter() override {
    ++mainFilters;
    ScanDevice::AddMainFilter();
  }

  const char* pipeText = nullptr;
  bool filter = false;
  bool ownMainFilter = false;
  int mainFilters = 0;
};

class ImageStageInRun : public zeftest::ScanTestOf<MarkingDevice> {
 protected:
  ImageStageInRun() {
    device.blockSize = 1000;
    Start();
  }

  // Reads one page, noting whether the window's mark had reached the host
  // by its first byte; ends the run with the empty feeder.
  struct Page {
    bool markBeforeData = false;
    zeftest::Bytes data;
    long end = 0;
  };
  Page ReadPage() {
    Page page;
    device.mark.SetLong(0, 0);
    device.sheets = {SheetOf(2500, 3)};
    EXPECT_EQ(RaisedCode([&] { device.StartPage(true); }), 0);
    uint8_t first = 0;
    EXPECT_EQ(device.ReadData(&first, 1), 1);
    page.markBeforeData = device.mark.GetLong(0) == kMark;
    page.data.push_back(first);
    std::vector<uint8_t> buffer(65535);
    for (;;) {
      long n = 0;
      page.end = RaisedCode([&] { n = device.ReadData(buffer.data(), 65535); });
      if (page.end != 0) break;
      page.data.insert(page.data.end(), buffer.begin(), buffer.begin() + n);
    }
    EXPECT_EQ(device.mark.GetLong(0), kMark) << "the window's own setting reaches the host";
    EXPECT_EQ(device.CheckNextPage(1), 1) << "the feeder is empty";
    // Past the time-out of that paper-out: the next stack check asks again.
    zefwin::AdvanceVirtualClock(kAfterPaperOut);
    return page;
  }
  static constexpr DWORD kAfterPaperOut = 1000;
  long LiveThreads() const { return zefwin::LiveThreadCount() - threadsBefore_; }
};

TEST_F(ImageStageInRun, AWindowPassesTheStageOnlyWhenThePipeTextAsksForIt) {
  const struct {
    const char* what;
    const char* pipeText;
    bool filter;
    bool throughStage;
  } cases[] = {
      {"no pipe, no filters: no stage", nullptr, false, false},
      {"empty pipe, a filter: no stage", "", true, false},
      {"a pipe, no filters: the stage on its own thread", "ZEFROT,1", false, true},
      {"a pipe and a filter: the stage as the main filter", "ZEFROT", true, true},
  };
  for (const auto& c : cases) {
    device.pipeText = c.pipeText;
    device.filter = c.filter;
    const Page page = ReadPage();
    EXPECT_EQ(page.end, SDK_ERR_NO_MORE_DATA) << c.what;
    EXPECT_EQ(page.data, SheetOf(2500, 3).front.data) << c.what;
    EXPECT_EQ(page.markBeforeData, !c.throughStage) << c.what;
    EXPECT_EQ(device.GetPageState(), SDK_PAGE_IDLE) << c.what;
    EXPECT_EQ(LiveThreads(), 0) << c.what << ": the run's threads ended with it";
  }
}

TEST_F(ImageStageInRun, AStageOfAnEarlierRunLeavesNothingToALaterRunWithout) {
  device.pipeText = "ZEFROT,1";
  device.filter = true;
  EXPECT_FALSE(ReadPage().markBeforeData);
  // The earlier run's stage queues went with its filters: the later run's
  // scan thread must neither signal nor wait on them.
  device.pipeText = nullptr;
  const Page later = ReadPage();
  EXPECT_TRUE(later.markBeforeData);
  EXPECT_EQ(later.data, SheetOf(2500, 3).front.data);
}

TEST_F(ImageStageInRun, AMainFilterTheDeviceAddedItselfIsNotAddedAgain) {
  device.pipeText = "ZEFROT,1";
  device.filter = true;
  device.ownMainFilter = true;
  const Page page = ReadPage();
  EXPECT_EQ(device.mainFilters, 1);
  EXPECT_FALSE(page.markBeforeData) << "the window passed the device's main filter";
  EXPECT_EQ(page.data, SheetOf(2500, 3).front.data);
}

TEST_F(ImageStageInRun, ARunThatFailsAtOnceStillEndsItsStage) {
  device.pipeText = "ZEFROT,1";
  device.sheets = {SheetOf(2500, 3)};
  device.fault = zeftest::ScanFault{zeftest::ScanStep::BeginScan, SDK_ERR_OUT_OF_MEMORY};
  EXPECT_EQ(RaisedCode([&] { device.StartPage(true); }), SDK_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_IDLE);
  EXPECT_EQ(LiveThreads(), 0);
}

}  // namespace
