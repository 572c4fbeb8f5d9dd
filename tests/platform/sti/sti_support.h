// The Still Image service as its callers use it: an instance, the devices
// it opens, each released at the end of the scope.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "sti/sti.h"
#include "support/bus_support.h"

namespace zeftest {

// Holds one reference to a service object or device and releases it.
template <class Face>
class Held {
 public:
  explicit Held(Face* object = nullptr) : object_(object) {}
  ~Held() {
    if (object_) object_->lpVtbl->Release(object_);
  }
  Held(Held&& other) noexcept : object_(other.release()) {}
  Held& operator=(Held&&) = delete;
  Face* operator->() const { return object_; }
  Face* get() const { return object_; }
  Face** out() { return &object_; }
  // Gives the reference up to the caller.
  Face* release() { return std::exchange(object_, nullptr); }

 private:
  Face* object_;
};

inline Held<IStillImageW> OpenService() {
  Held<IStillImageW> service;
  EXPECT_EQ(StiCreateInstanceW(nullptr, STI_VERSION_REAL | STI_VERSION_FLAG_UNICODE, service.out(), nullptr), S_OK);
  return service;
}

inline Held<IStiDevice> OpenDevice(IStillImageW* service, std::u16string name, DWORD mode = STI_DEVICE_CREATE_BOTH) {
  Held<IStiDevice> device;
  EXPECT_EQ(service->lpVtbl->CreateDevice(service, name.data(), mode, device.out(), nullptr), S_OK);
  return device;
}

// A Still Image identity with the family's description.
inline zefwin::StillImageIdentity Identity(std::u16string name, uint32_t feature = 0) {
  return {std::move(name), u"TOVAK KR-2400/3400/4400 Scanner", u"TOVAK", feature};
}

}  // namespace zeftest
