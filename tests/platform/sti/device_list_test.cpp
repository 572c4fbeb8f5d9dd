// The device list: one record per Still Image device of the bus, in address
// order, with its texts, in one block the caller frees with LocalFree; the
// identities the bus setting gives; and the launching device.
#include <gtest/gtest.h>

#include "sti_support.h"
#include "win32/memory.h"

namespace zeftest {
namespace {

// Fixture for the list tests. List fetches and copies the records while block_ keeps the memory
// that their text pointers point into, so a record's texts stay readable until the next List call
// or TearDown.
class DeviceListTest : public BusTest {
 protected:
  // The launching device is set outside the fixture's own objects, so it is cleared here. Left
  // set, it would break a later test that expects STIERR_NOEVENTS.
  ~DeviceListTest() override { zefwin::SetStillImageLaunch(std::nullopt); }

  // The list as GetDeviceList gives it, and the block to free.
  std::vector<STI_DEVICE_INFORMATIONW> List(DWORD type = StiDeviceTypeDefault, HRESULT expected = S_OK) {
    Held<IStillImageW> service = OpenService();
    // The count of 99 and the address 0x1 are stale values that the call has to overwrite. An
    // empty list must come back as a count of 0 together with a null block.
    DWORD count = 99;
    LPVOID block = reinterpret_cast<LPVOID>(0x1);
    EXPECT_EQ(service->lpVtbl->GetDeviceList(service.get(), type, STIEDFL_ALLDEVICES, &count, &block), expected);
    std::vector<STI_DEVICE_INFORMATIONW> records;
    if (count == 0) {
      EXPECT_EQ(block, nullptr);
    }
    auto* first = static_cast<STI_DEVICE_INFORMATIONW*>(block);
    // This copies the records but not their texts, whose pointers still lead into the block. With
    // a count of 0 the range is null to null and the vector stays empty.
    records.assign(first, first + count);
    // The block of an earlier call is freed before the new one takes its place, so a test may call
    // List repeatedly without leaking. Records from the earlier call must not be read after this.
    FreeBlock();
    block_ = block;
    return records;
  }
  void FreeBlock() {
    if (block_) {
      // LocalFree returns null on success and the handle itself on failure, so this check fails
      // for a pointer that is not the start of a local block.
      EXPECT_EQ(LocalFree(block_), nullptr) << "the list is one LocalAlloc block";
    }
    block_ = nullptr;
  }
  void TearDown() override { FreeBlock(); }

  LPVOID block_ = nullptr;
};

TEST_F(DeviceListTest, RecordsFollowTheBusInAddressOrder) {
  // The higher address is attached first, so the expected order can come only from sorting by
  // address and not from the order of attaching.
  ASSERT_TRUE(zefwin::AttachScsiDevice({1, 3, 0}, DeviceOfType(6)));
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 5, 0}, DeviceOfType(6)));
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));  // SCSI only
  ASSERT_TRUE(zefwin::ShowAsStillImage({1, 3, 0}, {u"ZEFSTI\\0001", u"TOVAK KR-2400/3400/4400 Scanner", u"TOVAK", 0}));
  ASSERT_TRUE(zefwin::ShowAsStillImage({0, 5, 0}, {u"ZEFSTI\\0000", u"Another scanner", u"", 0}));

  const std::vector<STI_DEVICE_INFORMATIONW> records = List();
  // This has to stop the test on a mismatch, because the loop below indexes the two expected
  // entries by the number of records.
  ASSERT_EQ(records.size(), 2u);
  struct Expected {
    std::u16string name, description, vendor, port;
  } expected[] = {
      {u"ZEFSTI\\0000", u"Another scanner", u"", u"\\\\.\\Scsi0:5:0"},
      {u"ZEFSTI\\0001", u"TOVAK KR-2400/3400/4400 Scanner", u"TOVAK", u"\\\\.\\Scsi1:3:0"},
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const STI_DEVICE_INFORMATIONW& record = records[i];
    // The byte size is pinned, so a change in the record's layout or in the width of its five text
    // pointers shows up here.
    EXPECT_EQ(record.dwSize, 292u);
    EXPECT_EQ(record.DeviceType, DWORD{StiDeviceTypeScanner});
    EXPECT_EQ(record.dwHardwareConfiguration, STI_HW_CONFIG_SCSI);
    EXPECT_EQ(std::u16string(record.szDeviceInternalName), expected[i].name);
    EXPECT_EQ(std::u16string(record.pszDeviceDescription), expected[i].description);
    EXPECT_EQ(std::u16string(record.pszLocalName), expected[i].description);
    EXPECT_EQ(std::u16string(record.pszVendorDescription), expected[i].vendor);
    // The port name is built from the address: {1, 3, 0} gives \\.\Scsi1:3:0.
    EXPECT_EQ(std::u16string(record.pszPortName), expected[i].port);
    EXPECT_EQ(std::u16string(record.pszPropProvider), u"");
    // The texts lie inside the block, after the records.
    const auto* texts = reinterpret_cast<const char*>(static_cast<STI_DEVICE_INFORMATIONW*>(block_) + 2);
    EXPECT_GE(reinterpret_cast<const char*>(record.pszDeviceDescription), texts);
  }
}

TEST_F(DeviceListTest, TypesOtherThanScannersListNothing) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  ASSERT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, Identity(u"ZEFSTI\\0000")));
  EXPECT_EQ(List(StiDeviceTypeScanner).size(), 1u);
  // Asking for cameras succeeds with an empty list, since List expects S_OK here; a type without
  // devices is not an error.
  EXPECT_EQ(List(StiDeviceTypeDigitalCamera).size(), 0u);
  Held<IStillImageW> service = OpenService();
  DWORD count = 0;
  LPVOID block = nullptr;
  // Both outputs are valid here, so the flag value 2 is what gets refused. The next call has flags
  // of 0 and fails for its null count instead.
  EXPECT_EQ(service->lpVtbl->GetDeviceList(service.get(), 0, 2, &count, &block), STIERR_INVALID_PARAM);
  EXPECT_EQ(service->lpVtbl->GetDeviceList(service.get(), 0, 0, nullptr, &block), STIERR_INVALID_PARAM);
}

TEST_F(DeviceListTest, ABusWithoutStillImageDevicesListsNone) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  EXPECT_TRUE(List().empty());
}

TEST_F(DeviceListTest, IdentitiesAreCheckedWhenTheyAreGiven) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 3, 0}, DeviceOfType(6)));
  // The longest name that fits has 127 characters, which with the NUL fill the 128 of
  // szDeviceInternalName. It must be accepted first, because the duplicate check below needs it to
  // be taken.
  EXPECT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, Identity(std::u16string(127, u'a'))));
  EXPECT_FALSE(zefwin::ShowAsStillImage({0, 3, 0}, Identity(std::u16string(128, u'b')))) << "no room for the NUL";
  EXPECT_FALSE(zefwin::ShowAsStillImage({0, 3, 0}, Identity(u""))) << "empty";
  EXPECT_FALSE(zefwin::ShowAsStillImage({0, 3, 0}, Identity(std::u16string(127, u'a')))) << "taken";
  EXPECT_FALSE(zefwin::ShowAsStillImage({0, 4, 0}, Identity(u"ZEFSTI\\0004"))) << "no target there";
  // The refused calls must leave nothing behind: 0:3:0 is on the bus but got no identity, so one
  // record remains.
  const std::vector<STI_DEVICE_INFORMATIONW> records = List();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::u16string(records[0].szDeviceInternalName), std::u16string(127, u'a'));
}

TEST_F(DeviceListTest, TheBusSettingNumbersItsStillImageDevices) {
  // Entries are separated by semicolons, and the text after the bar makes a device a Still Image
  // device. The middle entry has no bar, so it is neither listed nor numbered, and 1:1:0 gets 0001
  // rather than 0002. The lone byte E9 must arrive as the single character U+00E9.
  ASSERT_TRUE(zefwin::SetScsiBus("0:2:0=@a|TOVAK KR-2400/3400/4400 \xE9;0:3:0=@b;1:1:0=@c|Second"));
  const std::vector<STI_DEVICE_INFORMATIONW> records = List();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::u16string(records[0].szDeviceInternalName), u"ZEFSTI\\0000");
  EXPECT_EQ(std::u16string(records[0].pszDeviceDescription), u"TOVAK KR-2400/3400/4400 \u00E9");
  EXPECT_EQ(std::u16string(records[1].szDeviceInternalName), u"ZEFSTI\\0001");
  EXPECT_EQ(std::u16string(records[1].pszDeviceDescription), u"Second");
  EXPECT_EQ(std::u16string(records[1].pszPortName), u"\\\\.\\Scsi1:1:0");
}

TEST_F(DeviceListTest, LaunchInformationNamesTheLaunchingDevice) {
  Held<IStillImageW> service = OpenService();
  WCHAR name[STI_MAX_INTERNAL_NAME_LENGTH];
  WCHAR event[40];
  DWORD code = 99;
  // No launching device has been set yet, so the service reports that there is no event.
  EXPECT_EQ(service->lpVtbl->GetSTILaunchInformation(service.get(), name, &code, event), STIERR_NOEVENTS);

  zefwin::SetStillImageLaunch(u"ZEFSTI\\0001");
  // The filler shows that the service ends the name with a NUL itself; without one, the comparison
  // below would run on into the # characters.
  std::fill(std::begin(name), std::end(name), u'#');
  event[0] = u'#';
  EXPECT_EQ(service->lpVtbl->GetSTILaunchInformation(service.get(), name, &code, event), S_OK);
  EXPECT_EQ(std::u16string(name), u"ZEFSTI\\0001");
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(event[0], u'\0');

  // A name longer than the room is cut to it.
  zefwin::SetStillImageLaunch(std::u16string(200, u'n'));
  // The code and the event may be null, but the name may not, as the last call shows. Of the 200
  // characters 127 are kept, which leaves room for the NUL in the buffer of 128.
  EXPECT_EQ(service->lpVtbl->GetSTILaunchInformation(service.get(), name, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(name), std::u16string(127, u'n'));
  EXPECT_EQ(service->lpVtbl->GetSTILaunchInformation(service.get(), nullptr, &code, event), STIERR_INVALID_PARAM);
}

}  // namespace
}  // namespace zeftest
