// A fixture that opens a test's own device through ZefMain with the host
// stand-in, starts it and stands a recording next module at the driver
// level, as a host does before it sends the device's messages.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/modulehost.h"
#include "host/nextmodule.h"
#include "include/sdk.h"
#include "support/temp_root.h"
#include "test_device.h"

namespace zeftest {

template <class Device>
class DeviceHostTest : public RootTest {
 protected:
  static constexpr uint16_t kId = 9;

  void SetUp() override {
    ASSERT_EQ(host_.Open(), 0);
    ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
    ASSERT_EQ(host_.SetNext(next_), 0);
    ASSERT_EQ(host_.Send(ZEF_DRV_SET_ERROR, kId), 0);
    next_.Clear();
  }

  Device& device() { return *device_; }
  // The status of a raised plain code.
  static long Status(long code) { return static_cast<long>((static_cast<uint32_t>(code) << 16) | kId); }
  static void* Value(long v) { return reinterpret_cast<void*>(v); }

  Device* device_ = nullptr;
  DeviceFactoryScope factory_{[this] {
    auto device = std::make_unique<Device>();
    device_ = device.get();
    return device;
  }};
  zefhost::ModuleHost host_{&ZefMain};
  zefhost::NextModule next_;
};

}  // namespace zeftest
