// A fixture that opens the test device through ZefMain with the host
// stand-in, as a host opens the module.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/sdkdrvr.h"
#include "host/modulehost.h"
#include "host/nextmodule.h"
#include "include/sdk.h"
#include "support/temp_root.h"
#include "test_device.h"
#include "test_driver.h"
#include "test_tags.h"

namespace zeftest {

// The device of the ZefMain tests: the window tags, the setting the dialogs
// hold at 0, and settings on both sides of this module's own numbers.
class Device : public zeftest::TestDriver {
 public:
  WindowTags windows{*this};
  LongTag useOldAffects{*this, {0x14FE, "UseOldAffects", {}}, {0, 1}, {1}};
  LongTag own{*this, {0x700, "OwnSetting", {}}};
  LongTag lastOwn{*this, {0x76A, "LastOwnSetting", {}}};
  LongTag below{*this, {0x699, "Below", {}}};
  LongTag above{*this, {0x76B, "Above", {}}};
  LongTag sides{*this, {1500, "Sides", {"Window"}}};
  RatTag resolution{*this, {282, "XResolution", {}}, SDKRatC(300, 1)};
  TextTag scannerId{*this, {1290, "ScannerID", {}}, "None"};

  // Set to make the end handling fail.
  bool failEnd = false;
  void OnEndDriver() override {
    SDKDriverBaseC::OnEndDriver();
    if (failEnd) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  }
};

class HostTest : public RootTest {
 protected:
  // The device the open created.
  Device& device() { return *device_; }

  // Opens, starts and checks both statuses.
  void OpenAndStart() {
    ASSERT_EQ(host_.Open(), 0);
    ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  }

  // Opens and starts, stands next_ at the driver level and gives the
  // module the id `id`.
  void OpenStartAndChain(uint16_t id) {
    OpenAndStart();
    ASSERT_EQ(host_.SetNext(next_), 0);
    ASSERT_EQ(host_.Send(ZEF_DRV_SET_ERROR, id), 0);
  }

  static long P1(uint16_t lo, uint16_t hi) { return static_cast<long>((uint32_t{hi} << 16) | lo); }
  static void* Value(long v) { return reinterpret_cast<void*>(v); }
  // The status of a plain error code with module id `id`.
  static long Status(long code, uint16_t id) {
    return static_cast<long>((static_cast<uint32_t>(code) << 16) | id);
  }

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
