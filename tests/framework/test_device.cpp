// CreateDriver of the framework's test programs.
#include "test_device.h"

namespace zeftest {

namespace {

std::function<std::unique_ptr<SDKDriverBaseC>()>& Factory() {
  // Built on the first call, so a setter running during static initialisation still finds it.
  static std::function<std::unique_ptr<SDKDriverBaseC>()> factory;
  return factory;
}

}  // namespace

void SetDeviceFactory(std::function<std::unique_ptr<SDKDriverBaseC>()> factory) { Factory() = std::move(factory); }

}  // namespace zeftest

std::unique_ptr<SDKDriverBaseC> CreateDriver() {
  auto& factory = zeftest::Factory();
  // Empty again once a DeviceFactoryScope ends, which brings back the plain driver.
  return factory ? factory() : std::make_unique<SDKDriverBaseC>();
}
