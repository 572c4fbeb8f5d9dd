// Helpers of the scan engine's tests: a started scanning device on a clock
// of its own, the raw messages of its scan queue, a filter that records
// what passes, and a host that reads windows through the driver's handlers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fixup_test_support.h"
#include "include/newfilt.h"
#include "scan_device.h"
#include "support/temp_root.h"
#include "win32/clock.h"
#include "win32/thread.h"

namespace zeftest {

// The messages the scan queue holds, as they were put (the fix-up stages do
// not run).
inline Lines RawMessages(SDKScanQueueC& queue) {
  Lines lines;
  while (!queue.IsEmpty()) {
    MsgPtr msg(queue.SDKMaxByteQueueC::Get(0, nullptr, 16));
    lines.push_back(Describe(*msg));
  }
  return lines;
}

// A filter that writes down every message passing it.
class RecordingFilter : public CFilter {
 public:
  RecordingFilter(Lines& lines, std::mutex& lock) : lines_(lines), lock_(lock) {}
  // Filter thread.
  long Dispatch(SDKMsgPtr msg) override {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      lines_.push_back(Describe(*msg));
    }
    return CFilter::Dispatch(std::move(msg));
  }

 private:
  Lines& lines_;
  std::mutex& lock_;
};

// The scanning device with a recording filter in every run's filter group.
class RecordingDevice : public ScanDevice {
 public:
  void BuildFilterChain() override { AddFilter(std::make_unique<RecordingFilter>(lines_, *lock_)); }
  // What passed the filter; once the run's threads have ended.
  Lines Passed() {
    const std::lock_guard<std::mutex> hold(*lock_);
    return lines_;
  }

 private:
  std::unique_ptr<std::mutex> lock_ = std::make_unique<std::mutex>();  // on the heap, as the device's
  Lines lines_;
};

// One window as a host reads it: the page start, then the data until the
// window ends. `end` is the code that ended it: -4522 after its data, the
// page start's or a read's error otherwise.
struct HostWindow {
  Bytes data;
  long end = 0;
};

inline HostWindow ReadWindow(SDKDriverBaseC& driver, uint16_t capacity = 65535) {
  HostWindow window;
  window.end = RaisedCode([&] { driver.StartPage(true); });
  if (window.end != 0) return window;
  std::vector<uint8_t> buffer(capacity);
  for (;;) {
    long n = 0;
    window.end = RaisedCode([&] { n = driver.ReadData(buffer.data(), capacity); });
    if (window.end != 0) return window;
    window.data.insert(window.data.end(), buffer.begin(), buffer.begin() + n);
  }
}

// A started scanning device of type Device on a virtual clock that moves
// only when a test moves it, so that no wait of the run times out. Its run
// is stopped at the end of each test.
template <class Device = ScanDevice>
class ScanTestOf : public RootTest {
 protected:
  ~ScanTestOf() override {
    try {
      device.StopScan();
    } catch (const SDKErrorC&) {
      ADD_FAILURE() << "the run would not stop";
    }
  }

  void Start() { StartDriver(device); }

  // Runs the page loop on the test's own thread into a scan queue that
  // takes everything; the run's error, 0 when it returned.
  long RunLoop(long pages, long mode = SDK_SCAN_MODE_PAGE) {
    SDKScanQueueC& queue = device.GetScanQueue();
    queue.SetMaxWindows(1000);
    queue.SetMaxBytes(0xFFFFFFFFu);
    return RaisedCode([&] { device.DoScan(pages, mode); });
  }

  static constexpr DWORD kStartTick = 10000000;
  zefwin::ScopedVirtualClock clock_{kStartTick};
  Device device;
  const long threadsBefore_ = zefwin::LiveThreadCount();
};

using ScanTest = ScanTestOf<>;

}  // namespace zeftest
