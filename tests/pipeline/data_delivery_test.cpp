// Data delivery: ZEF_DRV_DATA's handler copies the window's bytes into the
// host's buffer whatever the sizes of the device's blocks and of the
// buffer, applies settings met on the way, ends the window at its end or at
// a side that ended early, and never drops bytes it has copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_test_support.h"

namespace {

using zeftest::Bytes;
using zeftest::RaisedCode;
using zeftest::ReadWindow;
using zeftest::ScanFault;
using zeftest::ScanStep;
using zeftest::SheetOf;

// The scanning device that keeps every code ZEF_DRV_DATA reports.
class ReportingDevice : public zeftest::ScanDevice {
 public:
  // Records the codes in order, so a test can check that an ending is reported exactly once.
  void OnDataError(long code) override { reported.push_back(code); }
  std::vector<long> reported;
};

class DataDelivery : public zeftest::ScanTestOf<ReportingDevice> {
 protected:
  DataDelivery() { Start(); }

  // The byte counts of successive reads of `capacity` bytes, until one fails.
  std::vector<long> ReadCounts(uint16_t capacity, long* end) {
    // A read that raises an error adds no count; its code goes to *end and stops the loop. The
    // loop needs the window to end or fail at some point, since a code of 0 means read on.
    std::vector<long> counts;
    std::vector<uint8_t> buffer(capacity);
    for (;;) {
      long n = 0;
      *end = RaisedCode([&] { n = device.ReadData(buffer.data(), capacity); });
      if (*end != 0) return counts;
      counts.push_back(n);
    }
  }
};

TEST_F(DataDelivery, TheHostGetsEveryByteWhateverTheBlockAndBufferSizes) {
  // The rows cover blocks smaller than, equal to and larger than the buffer, a window of exactly
  // one block, and an empty window.
  struct Case {
    uint32_t block;
    uint16_t capacity;
    size_t bytes;
  } cases[] = {
      {1, 1, 300},         {1, 4096, 300},          {1, 65535, 300},       {100, 1, 250},
      {4096, 4096, 10000}, {5000, 4096, 10000},     {65536, 65535, 140000}, {65536, 1000, 70000},
      {65536, 65535, 65536}, {65536, 65535, 0},
  };
  for (const Case& c : cases) {
    const std::string what =
        "blocks of " + std::to_string(c.block) + ", reads of " + std::to_string(c.capacity) + ", " +
        std::to_string(c.bytes) + " bytes";
    device.blockSize = c.block;
    // The block size, cut to a byte, serves as the fill value of the sheet, so the expected data
    // is made by the same call below.
    device.sheets = {SheetOf(c.bytes, static_cast<uint8_t>(c.block))};
    const zeftest::HostWindow window = ReadWindow(device, c.capacity);
    EXPECT_EQ(window.end, SDK_ERR_NO_MORE_DATA) << what;
    EXPECT_EQ(window.data, SheetOf(c.bytes, static_cast<uint8_t>(c.block)).front.data) << what;
    // One device serves all rows, so the scan is stopped before the next row changes the block
    // size and the sheets.
    device.StopScan();
  }
}

TEST_F(DataDelivery, AReadFillsTheBufferAcrossBlocksAndTheWindowsEndComesAlone) {
  device.blockSize = 5000;
  device.sheets = {SheetOf(10000, 1)};
  device.StartPage(true);
  long end = 0;
  // 10000 bytes arrive as blocks of 5000. The second read covers bytes 4096 to 8191 and so crosses
  // the block boundary at 5000. The third returns the 1808 bytes left without raising the end.
  EXPECT_EQ(ReadCounts(4096, &end), (std::vector<long>{4096, 4096, 1808}));
  EXPECT_EQ(end, SDK_ERR_NO_MORE_DATA) << "the window's end, taken by the read after its last data";
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_SCANNING);
  EXPECT_EQ(device.reported, std::vector<long>{SDK_ERR_NO_MORE_DATA});
}

TEST_F(DataDelivery, AReadOfNoBytesCopiesNothing) {
  device.sheets = {SheetOf(100, 1)};
  device.StartPage(true);
  std::vector<uint8_t> buffer(100, 0xEE);
  // A capacity of 0 is neither an error nor the window's end. The read below still gets all 100
  // bytes, so nothing was consumed.
  EXPECT_EQ(device.ReadData(buffer.data(), 0), 0);
  EXPECT_EQ(buffer, std::vector<uint8_t>(100, 0xEE));
  EXPECT_EQ(device.ReadData(buffer.data(), 100), 100);
}

TEST_F(DataDelivery, ASettingBetweenTwoBlocksIsAppliedWithinOneRead) {
  device.blockSize = 100;
  device.sheets = {SheetOf(200, 1)};
  // Puts a length tag into the scan queue while the device is at its second block. The read must
  // apply the tag and go on to fill the buffer with the bytes of both blocks.
  device.during = [this](const std::string& operation, int, int block) {
    if (operation == "Block" && block == 2) device.GetScanQueue().Put(new SDKMsgTagLongC(257, 77));
  };
  device.StartPage(true);
  std::vector<uint8_t> buffer(1000);
  EXPECT_EQ(device.ReadData(buffer.data(), 1000), 200);
  EXPECT_EQ(device.imageLength.GetLong(0), 77);
}

TEST_F(DataDelivery, ASideThatEndsEarlyEndsItsWindowAndTheNextPageStartWaitsForTheNextWindow) {
  device.blockSize = 100;
  device.sheets = {SheetOf(300, 1), SheetOf(300, 2)};
  device.SetLong(SDK_TAG_SCAN_AHEAD, 0, 1);
  // The fault strikes the first window at its second block, so one block of 100 bytes has been
  // delivered by then.
  device.fault = ScanFault{ScanStep::LaterBlock, SDK_ERR_SIDE_ENDED, 0, 2};
  const zeftest::HostWindow first = ReadWindow(device);
  EXPECT_EQ(first.end, SDK_ERR_SIDE_ENDED);
  const Bytes front = SheetOf(300, 1).front.data;
  EXPECT_EQ(first.data, Bytes(front.begin(), front.begin() + 100));
  // An early end closes only this side's window. The page state stays at scanning, and the next
  // window is read in full.
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_SCANNING);
  const zeftest::HostWindow second = ReadWindow(device);
  EXPECT_EQ(second.end, SDK_ERR_NO_MORE_DATA);
  EXPECT_EQ(second.data, SheetOf(300, 2).front.data);
}

// With blocks of 100 and a fault at the third, the first read returns the 200 bytes it has already
// copied. The error is held back and raised by the next read. A device error leaves the page idle,
// while an early end leaves it scanning.
TEST_F(DataDelivery, BytesAlreadyCopiedReachTheHostAndTheErrorFollowsAtTheNextRead) {
  struct Case {
    const char* what;
    long code;
    long end;
    long state;
  } cases[] = {
      {"a device error", -4723, -4723, SDK_PAGE_IDLE},
      {"a side that ended early", SDK_ERR_SIDE_ENDED, SDK_ERR_SIDE_ENDED, SDK_PAGE_SCANNING},
  };
  for (const Case& c : cases) {
    device.blockSize = 100;
    device.sheets = {SheetOf(500, 1)};
    device.fault = ScanFault{ScanStep::LaterBlock, c.code, 0, 3};
    // The device is shared by both rows, so the codes kept from the row before must go.
    device.reported.clear();
    device.StartPage(true);
    long end = 0;
    EXPECT_EQ(ReadCounts(1000, &end), std::vector<long>{200}) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
    EXPECT_EQ(device.reported, std::vector<long>{c.end}) << c.what;
    EXPECT_EQ(device.GetPageState(), c.state) << c.what;
    device.StopScan();
  }
}

TEST_F(DataDelivery, AMessageWithoutPlaceInTheDataStopsTheRunAfterTheBytesCopied) {
  device.blockSize = 100;
  device.sheets = {SheetOf(300, 1), SheetOf(300, 2)};
  // Slips a next-page message in at the second block of the first window. Such a message does not
  // belong between data blocks, so the read returns the 100 bytes copied before it and the next
  // one raises SDK_ERR_OUT_OF_ORDER.
  device.during = [this](const std::string& operation, int window, int block) {
    if (operation == "Block" && window == 0 && block == 2) device.GetScanQueue().Put(new SDKMsgNextPageC);
  };
  device.StartPage(true);
  long end = 0;
  EXPECT_EQ(ReadCounts(1000, &end), std::vector<long>{100});
  EXPECT_EQ(end, SDK_ERR_OUT_OF_ORDER);
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_IDLE);
  // The run is over, so the thread count must be back to what it was before the scan.
  EXPECT_EQ(zefwin::LiveThreadCount(), threadsBefore_);
}

// For a window without data, BeginImageData returns normally and the page stays in the scanning
// state. The read that follows raises SDK_ERR_NO_MORE_DATA at once.
TEST_F(DataDelivery, AWindowWithoutDataEndsAtTheForwardAndItsReadFindsNoData) {
  device.sheets = {SheetOf(0, 1)};
  device.StartPage(true);
  device.BeginImageData(0);
  EXPECT_EQ(device.GetPageState(), SDK_PAGE_SCANNING);
  std::vector<uint8_t> buffer(10);
  EXPECT_EQ(RaisedCode([&] { device.ReadData(buffer.data(), 10); }), SDK_ERR_NO_MORE_DATA);
}

}  // namespace
