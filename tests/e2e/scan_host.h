// A host that scans from the synthetic scanning device through ZefMain as a
// host application does: it opens and starts the driver, puts a next module
// at every level, then reads the stack page by page (ZEF_DRV_STACK,
// ZEF_DRV_NPAGE, ZEF_DRV_FORWARD, ZEF_DRV_DATA until the window's end,
// ZEF_DRV_EPAGE) and ends it (ZEF_DRV_ESTACK). It keeps what each page
// brought: its data, the settings the next module was told, and the status
// that ended it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/modulehost.h"
#include "host/nextmodule.h"
#include "include/sdk.h"
#include "tests/framework/test_device.h"
#include "tests/pipeline/scan_device.h"

namespace zeftest {

struct HostPage {
  long startStatus = 0;  // ZEF_DRV_NPAGE's, that is the page start's
  Bytes data;
  long end = 0;  // the code of the status that ended the reads: -4522 at the window's end
  // The settings the next module was told before the page's first data,
  // "tag=value" or "tag=numerator/denominator".
  std::vector<std::string> settings;
};

class ScanHost {
 public:
  static constexpr uint16_t kModuleId = 9;
  static constexpr uint16_t kStackModuleId = 11;

  // `setUp` prepares the device before the driver starts.
  explicit ScanHost(const std::function<void(ScanDevice&)>& setUp = nullptr) {
    EXPECT_EQ(host_.Open(), 0);
    if (setUp) setUp(*device_);
    EXPECT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
    EXPECT_EQ(host_.Send(ZEF_DRV_SET_ERROR, kModuleId), 0);
    host_.SetStackModuleId(kStackModuleId);
    EXPECT_EQ(host_.SetNext(next_), 0);
    // The next module takes every level, as a chained module does.
    for (uint16_t level : {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE}) {
      next_.AnswerWith(level, [this](long, long, void* p2) {
        *static_cast<SDKChainRecord*>(p2) = next_.Record();
        return 0L;
      });
    }
  }

  ScanDevice& Device() { return *device_; }
  zefhost::NextModule& Next() { return next_; }
  long Send(long code, long p1 = 0, void* p2 = nullptr) { return host_.Send(code, p1, p2); }
  // ZEF_DRV_EDRIVER: the instance and its driver are gone afterwards.
  long Close() {
    device_ = nullptr;
    return host_.Close();
  }
  // The code of a status.
  static long Code(long status) { return status < 0 ? SDKStatusCode(status) : status; }

  long NewStack() {
    SDKChainRecord record{};
    return Send(ZEF_DRV_NSTACK, 0, &record);
  }
  // ZEF_DRV_STACK for a feeder page: its answer, the status through `status`.
  long StackAnswer(long* status = nullptr) {
    long answer = -1;
    const long s = Send(ZEF_DRV_STACK, 1, &answer);
    if (status) *status = s;
    return answer;
  }

  // One page: its start, its data in reads of `capacity` bytes, its end.
  HostPage ReadPage(uint16_t capacity) {
    HostPage page;
    next_.Clear();
    SDKChainRecord record{};
    page.startStatus = Send(ZEF_DRV_NPAGE, 0, &record);
    if (page.startStatus == 0) {
      Send(ZEF_DRV_FORWARD);
      std::vector<uint8_t> buffer(capacity);
      for (;;) {
        const long n = Send(ZEF_DRV_DATA, capacity, buffer.data());
        if (n < 0) {
          page.end = Code(n);
          break;
        }
        page.data.insert(page.data.end(), buffer.begin(), buffer.begin() + n);
      }
    } else {
      page.end = Code(page.startStatus);
    }
    page.settings = SettingsBeforeData();
    Send(ZEF_DRV_EPAGE);
    return page;
  }

  // A whole stack: pages while ZEF_DRV_STACK finds one, then its end.
  // `stackEnd` gets ZEF_DRV_ESTACK's status.
  std::vector<HostPage> ScanStack(uint16_t capacity, long* stackEnd = nullptr) {
    std::vector<HostPage> pages;
    EXPECT_EQ(NewStack(), 0);
    while (StackAnswer() == 2) {
      pages.push_back(ReadPage(capacity));
      if (pages.back().end != SDK_ERR_NO_MORE_DATA) break;
    }
    const long end = Send(ZEF_DRV_ESTACK);
    if (stackEnd) *stackEnd = end;
    return pages;
  }

 private:
  std::vector<std::string> SettingsBeforeData() const {
    std::vector<std::string> settings;
    for (const zefhost::SentMessage& m : next_.Received()) {
      if (m.Code() == ZEF_DRV_DATA) break;
      long values[2] = {0, 0};
      if (!m.data.empty()) memcpy(values, m.data.data(), std::min(m.data.size(), sizeof values));
      const std::string tag = std::to_string(m.p1 & 0xFFFF) + "=";
      if (m.Code() == ZEF_TAG_SET_LONG) settings.push_back(tag + std::to_string(values[0]));
      if (m.Code() == ZEF_TAG_SET_RATIONAL)
        settings.push_back(tag + std::to_string(values[0]) + "/" + std::to_string(values[1]));
    }
    return settings;
  }

  ScanDevice* device_ = nullptr;
  DeviceFactoryScope factory_{[this] {
    auto device = std::make_unique<ScanDevice>();
    device_ = device.get();
    return device;
  }};
  // Outlives the instance, whose end may still send it something.
  zefhost::NextModule next_;
  zefhost::ModuleHost host_{&ZefMain};
};

}  // namespace zeftest
