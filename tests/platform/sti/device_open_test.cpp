// CreateDevice: a device opens by its internal name, in the modes the
// service knows; data need the data mode.
#include <gtest/gtest.h>

#include "sti_support.h"

namespace zeftest {
namespace {

// One scripted device at 0:2:0 that records the requests reaching it, so a test can show that a
// refused call sent nothing.
class DeviceOpenTest : public BusTest {
 protected:
  DeviceOpenTest() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, device_));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, Identity(u"ZEFSTI\\0000")));
  }
  std::shared_ptr<ScriptedDevice> device_ = std::make_shared<ScriptedDevice>();
  Held<IStillImageW> service_ = OpenService();
};

TEST_F(DeviceOpenTest, NamesAndModesAreChecked) {
  // One row for each combination tried. The three named modes open the device while 0 and 4 are
  // refused, and the lower-case row shows that names are compared with regard to case.
  struct Case {
    const char16_t* name;
    DWORD mode;
    bool outer;
    HRESULT result;
  } cases[] = {
      {u"ZEFSTI\\0000", STI_DEVICE_CREATE_BOTH, false, S_OK},
      {u"ZEFSTI\\0000", STI_DEVICE_CREATE_DATA, false, S_OK},
      {u"ZEFSTI\\0000", STI_DEVICE_CREATE_STATUS, false, S_OK},
      {u"ZEFSTI\\0000", 0, false, STIERR_INVALID_PARAM},
      {u"ZEFSTI\\0000", 4, false, STIERR_INVALID_PARAM},
      {u"ZEFSTI\\0000", STI_DEVICE_CREATE_BOTH, true, CLASS_E_NOAGGREGATION},
      {u"zefsti\\0000", STI_DEVICE_CREATE_BOTH, false, STIERR_INVALID_DEVICE_NAME},
      {u"ZEFSTI\\0001", STI_DEVICE_CREATE_BOTH, false, STIERR_INVALID_DEVICE_NAME},
      {u"", STI_DEVICE_CREATE_BOTH, false, STIERR_INVALID_DEVICE_NAME},
      {nullptr, STI_DEVICE_CREATE_BOTH, false, STIERR_INVALID_DEVICE_NAME},
  };
  for (const Case& c : cases) {
    // CreateDevice takes a writable string, so the name is copied. The row with a null name gets
    // an empty copy that is not passed on.
    std::u16string name = c.name ? c.name : u"";
    // The stale pointer shows that a failed call sets the result to null, which also keeps the
    // Held object below from releasing a bogus address.
    IStiDevice* device = reinterpret_cast<IStiDevice*>(0x1);
    // This is not a real object. The call has to refuse aggregation without calling through the
    // pointer.
    IUnknown* outer = c.outer ? reinterpret_cast<IUnknown*>(0x10) : nullptr;
    EXPECT_EQ(service_->lpVtbl->CreateDevice(service_.get(), c.name ? name.data() : nullptr, c.mode, &device, outer),
              c.result);
    EXPECT_EQ(device != nullptr, c.result == S_OK);
    Held<IStiDevice> held(device);
  }
  // The null name alone would give STIERR_INVALID_DEVICE_NAME, so this result shows that the
  // missing result pointer is checked first.
  EXPECT_EQ(service_->lpVtbl->CreateDevice(service_.get(), nullptr, 3, nullptr, nullptr), STIERR_INVALID_PARAM);
}

TEST_F(DeviceOpenTest, AStatusOnlyDeviceMovesNoData) {
  Held<IStiDevice> device = OpenDevice(service_.get(), u"ZEFSTI\\0000", STI_DEVICE_CREATE_STATUS);
  EXPECT_EQ(device->lpVtbl->LockDevice(device.get(), 0), STIERR_READONLY);
  Bytes data(4);
  DWORD length = 4;
  // No lock is held here, yet the answer is STIERR_READONLY and not STIERR_NEEDS_LOCK: the mode is
  // checked before the lock.
  EXPECT_EQ(device->lpVtbl->RawReadData(device.get(), data.data(), &length, nullptr), STIERR_READONLY);
  EXPECT_EQ(device->lpVtbl->RawWriteData(device.get(), data.data(), 4, nullptr), STIERR_READONLY);
  EXPECT_TRUE(device_->Requests().empty());
  // Its feature query needs no data.
  uint32_t feature = 7;
  // The 7 must be replaced by the 0 that this device's identity carries. The query works without a
  // lock and in status mode.
  EXPECT_EQ(device->lpVtbl->Escape(device.get(), zefwin::kStiEscapeFeature, nullptr, 0, &feature, 4, nullptr), S_OK);
  EXPECT_EQ(feature, 0u);
}

TEST_F(DeviceOpenTest, ADeviceGoneFromTheBusNoLongerAnswers) {
  Held<IStiDevice> device = OpenDevice(service_.get(), u"ZEFSTI\\0000");
  // The lock is taken before the device leaves the bus, so that the write fails for the missing
  // device and not for want of a lock.
  ASSERT_EQ(device->lpVtbl->LockDevice(device.get(), 0), S_OK);
  ASSERT_TRUE(zefwin::DetachScsiDevice({0, 2, 0}));
  Bytes data(4);
  EXPECT_EQ(device->lpVtbl->RawWriteData(device.get(), data.data(), 4, nullptr), STIERR_DEVICE_NOTREADY);
  IStiDevice* again = nullptr;
  std::u16string name = u"ZEFSTI\\0000";
  // Once the device is detached its name is unknown too, so opening it again fails on the name.
  EXPECT_EQ(service_->lpVtbl->CreateDevice(service_.get(), name.data(), 3, &again, nullptr),
            STIERR_INVALID_DEVICE_NAME);
}

}  // namespace
}  // namespace zeftest
