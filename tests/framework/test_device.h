// The test device that the framework's tests open through ZefMain in place
// of the scanner driver: a test sets what CreateDriver builds.
#pragma once

#include <functional>
#include <memory>

#include "framework/sdkdrvr.h"

namespace zeftest {

// What CreateDriver returns next; a plain SDKDriverBaseC when unset.
void SetDeviceFactory(std::function<std::unique_ptr<SDKDriverBaseC>()> factory);

// Sets the factory for the life of a test and clears it afterwards.
class DeviceFactoryScope {
 public:
  explicit DeviceFactoryScope(std::function<std::unique_ptr<SDKDriverBaseC>()> factory) {
    SetDeviceFactory(std::move(factory));
  }
  ~DeviceFactoryScope() { SetDeviceFactory(nullptr); }
  DeviceFactoryScope(const DeviceFactoryScope&) = delete;
  DeviceFactoryScope& operator=(const DeviceFactoryScope&) = delete;
};

}  // namespace zeftest
