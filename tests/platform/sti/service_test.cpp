// The service object and the library that makes it: versions asked for,
// aggregation refused, references counted, slots that are not served, and
// "STI.DLL" switched off.
#include <gtest/gtest.h>

#include "sti_support.h"
#include "win32/error.h"
#include "win32/module.h"

namespace zeftest {
namespace {

// The last test switches the library off, so the fixture has to put it back.
class ServiceTest : public BusTest {
 protected:
  // Installation outlasts a single test. Restoring it here also covers a test that stops early at
  // a failed assertion.
  ~ServiceTest() override { zefwin::SetBuiltinLibraryInstalled("STI.DLL", true); }
};

TEST_F(ServiceTest, VersionsOneAndTwoAreServed) {
  // The Unicode flag may accompany a version but is not one: with STI_VERSION_REAL it is accepted,
  // while alone it leaves version 0 and is refused like 0.
  struct Case {
    DWORD version;
    HRESULT result;
  } cases[] = {
      {2, S_OK},
      {STI_VERSION_REAL | STI_VERSION_FLAG_UNICODE, S_OK},
      {1, S_OK},
      {3, STIERR_OLD_VERSION},
      {0, STIERR_OLD_VERSION},
      {STI_VERSION_FLAG_UNICODE, STIERR_OLD_VERSION},
  };
  for (const Case& c : cases) {
    // The stale pointer has to become null on failure; otherwise the Release below would call
    // through a bad address.
    IStillImageW* service = reinterpret_cast<IStillImageW*>(0x1);
    EXPECT_EQ(StiCreateInstanceW(nullptr, c.version, &service, nullptr), c.result) << c.version;
    EXPECT_EQ(service != nullptr, c.result == S_OK) << c.version;
    if (service) {
      // A new service carries exactly one reference, so the first Release already brings the count
      // to 0.
      EXPECT_EQ(service->lpVtbl->Release(service), 0u);
    }
  }
  IUnknown* outer = reinterpret_cast<IUnknown*>(0x10);
  IStillImageW* service = nullptr;
  // The outer object is a made-up address, so the refusal must come before any use of it. Version
  // 2 is valid here, which leaves aggregation as the reason.
  EXPECT_EQ(StiCreateInstanceW(nullptr, 2, &service, outer), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(service, nullptr);
  EXPECT_EQ(StiCreateInstanceW(nullptr, 2, nullptr, nullptr), STIERR_INVALID_PARAM);
}

TEST_F(ServiceTest, ReferencesAreCountedForServiceAndDevice) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  ASSERT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, Identity(u"ZEFSTI\\0000")));
  // The pointer is taken out of its Held object so that the test owns the single reference and can
  // follow each count itself.
  IStillImageW* service = OpenService().release();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->lpVtbl->AddRef(service), 2u);
  EXPECT_EQ(service->lpVtbl->Release(service), 1u);
  IStiDevice* device = OpenDevice(service, u"ZEFSTI\\0000").release();
  ASSERT_NE(device, nullptr);
  // The device lives on its own references, after the service is gone.
  EXPECT_EQ(service->lpVtbl->Release(service), 0u);
  EXPECT_EQ(device->lpVtbl->AddRef(device), 2u);
  EXPECT_EQ(device->lpVtbl->AddRef(device), 3u);
  EXPECT_EQ(device->lpVtbl->Release(device), 2u);
  EXPECT_EQ(device->lpVtbl->Release(device), 1u);
  // Locking shows that the device still works after the service's last reference has gone. The
  // final Release is then made with the lock still held.
  EXPECT_EQ(device->lpVtbl->LockDevice(device, 0), S_OK);
  EXPECT_EQ(device->lpVtbl->Release(device), 0u);
}

TEST_F(ServiceTest, OtherInterfacesAndUnusedSlotsAreNotServed) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  ASSERT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, Identity(u"ZEFSTI\\0000")));
  Held<IStillImageW> service = OpenService();
  Held<IStiDevice> device = OpenDevice(service.get(), u"ZEFSTI\\0000");
  void* other = reinterpret_cast<void*>(0x1);
  // No interface is asked for by a valid identifier here. The refusal must still set the result to
  // null, so that a caller who ignores the code holds no stale pointer.
  EXPECT_EQ(service->lpVtbl->QueryInterface(service.get(), nullptr, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(device->lpVtbl->QueryInterface(device.get(), nullptr, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  LPVOID info = nullptr;
  std::u16string name = u"ZEFSTI\\0000";
  // The name is that of a device that exists, so the answer says that the call is not served and
  // not that the name is wrong.
  EXPECT_EQ(service->lpVtbl->GetDeviceInfo(service.get(), name.data(), &info), STIERR_UNSUPPORTED);
  EXPECT_EQ(service->lpVtbl->WriteToErrorLog(service.get(), 0, u"x"), STIERR_UNSUPPORTED);
  EXPECT_EQ(device->lpVtbl->GetStatus(device.get(), nullptr), STIERR_UNSUPPORTED);
  EXPECT_EQ(device->lpVtbl->DeviceReset(device.get()), STIERR_UNSUPPORTED);
  EXPECT_EQ(device->lpVtbl->GetLastErrorInfo(device.get(), nullptr), STIERR_UNSUPPORTED);
}

TEST_F(ServiceTest, TheLibraryServesStiCreateInstanceW) {
  // The name is given in lower case here and in upper case below; the library is found without
  // regard to case.
  HMODULE library = LoadLibraryA("sti.dll");
  ASSERT_NE(library, nullptr) << GetLastError();
  using Create = HRESULT (*)(HINSTANCE, DWORD, IStillImageW**, IUnknown*);
  const auto create = zefwin::ProcAs<Create>(GetProcAddress(library, "StiCreateInstanceW"));
  ASSERT_NE(create, nullptr);
  // The ANSI entry point is not exported, so a program that looks it up gets null.
  EXPECT_EQ(GetProcAddress(library, "StiCreateInstanceA"), nullptr);
  Held<IStillImageW> service;
  EXPECT_EQ(create(GetModuleHandleA(nullptr), 2, service.out(), nullptr), S_OK);
  // The service made through the library is still held at this point and is released when the test
  // ends, after the library has been freed.
  EXPECT_EQ(FreeLibrary(library), TRUE);

  // The library is switched off after its handle has been freed, so the next load is a fresh one
  // and must fail as it would for a file that does not exist.
  ASSERT_TRUE(zefwin::SetBuiltinLibraryInstalled("STI.DLL", false));
  EXPECT_EQ(LoadLibraryA("STI.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
}

}  // namespace
}  // namespace zeftest
