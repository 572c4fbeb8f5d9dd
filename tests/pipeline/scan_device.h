// A test device that scans synthetic sheets: it runs the device's scan
// operations as the scanner driver does (a front window reads the sheet,
// the side's size goes into the scan queue, its data follows in blocks of
// a set size) and fails with a chosen code at a chosen place. It has the
// settings a scan run reads and no scanner behind it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkscanctl.h"
#include "include/sdkmsg.h"
#include "tests/framework/test_driver.h"
#include "tests/framework/test_tags.h"

namespace zeftest {

using Bytes = std::vector<uint8_t>;

// `count` bytes that differ from those of other seeds.
Bytes PatternBytes(size_t count, uint8_t seed);

// One side of a sheet: its size in pixels and its data.
struct ScanSide {
  long width = 0;
  long length = 0;
  Bytes data;
};

// A sheet of the feeder: the back is scanned in duplex runs.
struct ScanSheet {
  ScanSide front;
  ScanSide back;
};

// A sheet whose sides hold `bytes` bytes each.
ScanSheet SheetOf(size_t bytes, uint8_t seed);

// Where the device fails, and with which code.
enum class ScanStep { BeginScan, BeginWindow, FirstBlock, LaterBlock };

struct ScanFault {
  ScanStep step;
  long code;
  int window = 0;  // of the run, from 0 (BeginWindow, FirstBlock, LaterBlock)
  int block = 1;   // LaterBlock: the data block, from 1, that fails instead of coming
};

class ScanDevice : public TestDriver {
 public:
  WindowTags windows{*this};
  LongTag samplesPerPixel{*this, {277, "SamplesPerPixel", {}}, {}, {1}};
  LongTag bitsPerSample{*this, {258, "BitsPerSample", {}}, {}, {8}};
  LongTag compression{*this, {259, "Compression", {}}, {}, {1}};
  LongTag photoMetric{*this, {262, "PhotoMetric", {}}, {}, {0}};
  LongTag fillOrder{*this, {266, "FillOrder", {}}, {}, {1}};
  LongTag imageWidth{*this, {256, "ImageWidth", {}}, {}, {100}};
  LongTag imageLength{*this, {257, "ImageLength", {}}, {}, {10}};
  RatTag xResolution{*this, {282, "XResolution", {}}, SDKRatC(300, 1)};
  RatTag yResolution{*this, {283, "YResolution", {}}, SDKRatC(200, 1)};
  SDKTagScanAheadC scanAhead{*this};
  SDKTagScanAheadMaxPagesC scanAheadMaxPages{*this};
  SDKTagScanAheadPagesC scanAheadPages{*this};
  SDKTagYieldProcC yieldProc{*this};
  SDKTagNopageTimeoutC nopageTimeout{*this};
  SDKTagFeederC feeder{*this};
  SDKTagScanTypeC scanType{*this};

  // Set before the driver starts: the source capabilities ("Feeder"), the
  // scan types offered and the scan queue's limits.
  long sources = SDK_FEEDER_PRESENT;
  std::vector<long> scanTypes{SDK_SCAN_TYPE_AUTOMATIC, SDK_SCAN_TYPE_FEEDER, SDK_SCAN_TYPE_DUPLEX};
  long windowLimit = 5;
  long byteLimit = 2 * 1024 * 1024;

  // Set while no run goes: the sheets in the feeder, the size of the data
  // blocks and the fault.
  std::deque<ScanSheet> sheets;
  // What the flatbed holds: scanned whenever the run's source is the flatbed.
  ScanSheet flatbed = SheetOf(50, 200);
  uint32_t blockSize = 65536;
  std::optional<ScanFault> fault;
  // Runs at the start of BeginWindow ("BeginWindow"), AcquireWindowImage
  // ("Acquire") and GetNextDataBlock ("Block"), and at the end of EndScan
  // ("EndScan"), with the window of the run
  // (from 0) and the data block (from 1, 0 outside the data), on the thread
  // that calls the operation.
  std::function<void(const std::string& operation, int window, int block)> during;

  // What the device was asked, in order: "CheckPaper", "BeginScan",
  // "BeginWindow front", "BeginWindow back", "Acquire", "Block 3", "EndWindow",
  // "EndScan", "Cancel", "Stop". Any thread once the run has ended.
  std::vector<std::string> Calls() const;
  void ClearCalls();

  // The device opening that this device does not have leaves the last
  // page an hour back, as the real opening does.
  void OpenDevice() override;
  void InitCapabilities() override;

  bool CheckPaper(long mode) override;
  void BeginScan(long mode) override;
  void EndScan(long mode) override;
  void BeginWindow(long mode) override;
  void EndWindow(long mode) override;
  void AcquireWindowImage(std::unique_ptr<SDKMsgC>& block, long mode) override;
  void GetNextDataBlock(std::unique_ptr<SDKMsgC>& block, long mode) override;
  void OnCancelRequested(long mode) override;
  void OnStopRequested(long mode) override;

 private:
  void Record(std::string call);
  bool ScansFlatbed();
  void FailAt(ScanStep step, int block = 0);

  // The scan thread records, the test reads. On the heap, as the tests keep
  // every device: the race checker does not see a lock end, and takes a
  // later object at the same stack place for it.
  std::unique_ptr<std::mutex> callsLock_ = std::make_unique<std::mutex>();
  std::vector<std::string> calls_;
  // Scan thread, during a run.
  ScanSheet current_;
  const ScanSide* side_ = nullptr;
  size_t offset_ = 0;
  int window_ = -1;
  int block_ = 0;
  bool cancelled_ = false;
};

}  // namespace zeftest
