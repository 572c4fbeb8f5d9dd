/*
 * Builds the list in two passes over the devices. The first gathers the texts of the records and
 * counts their characters, so that one allocation can hold records and texts together; the second
 * fills the records and lays the texts behind them, with the pointer fields aimed into the same
 * block. One LocalFree of the returned pointer therefore frees it all.
 */
#include "sti/device_list.h"

#include <cstring>
#include <string>

#include "win32/memory.h"
#include "win32/windows1252.h"

namespace zefwin {
namespace {

// The port a device is reached at, e.g. "\\.\Scsi0:2:0".
std::u16string PortName(ScsiAddress address) {
  const std::string port = "\\\\.\\Scsi" + std::to_string(address.adapter) + ":" + std::to_string(address.target) +
                           ":" + std::to_string(address.lun);
  return WidenWindows1252(port);
}

// The texts of one record, in the order of its text fields.
std::vector<std::u16string> TextsOf(const StillImageEntry& device) {
  const StillImageIdentity& identity = device.identity;
  // BuildDeviceList picks these by position, 0 to 4, so a change of order here must be matched
  // there.
  return {identity.vendor, identity.description, PortName(device.address), u"", identity.description};
}

// Copies a text with its NUL; the next free place after it.
WCHAR* PutText(WCHAR* at, const std::u16string& text, LPWSTR& field) {
  field = at;
  std::memcpy(at, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return at + text.size() + 1;
}

}  // namespace

STI_DEVICE_INFORMATIONW* BuildDeviceList(const std::vector<StillImageEntry>& devices, bool& failed) {
  failed = false;
  if (devices.empty()) return nullptr;
  std::vector<std::vector<std::u16string>> texts;
  size_t units = 0;
  for (const StillImageEntry& device : devices) {
    texts.push_back(TextsOf(device));
    // The extra unit is the NUL that PutText copies too: texts of 3 and 5 characters take 4 + 6 =
    // 10 units.
    for (const std::u16string& text : texts.back()) units += text.size() + 1;
  }
  const size_t records = devices.size() * sizeof(STI_DEVICE_INFORMATIONW);
  // LPTR zeroes the block, so a field not set below, such as DeviceCapabilities, reads 0.
  auto* list = static_cast<STI_DEVICE_INFORMATIONW*>(LocalAlloc(LPTR, records + units * sizeof(WCHAR)));
  if (!list) {
    failed = true;
    return nullptr;
  }
  // The first text goes right behind the last record; PutText then moves this position on.
  auto* next = reinterpret_cast<WCHAR*>(list + devices.size());
  for (size_t i = 0; i < devices.size(); ++i) {
    STI_DEVICE_INFORMATIONW& record = list[i];
    const std::u16string& name = devices[i].identity.internalName;
    record.dwSize = sizeof record;
    record.DeviceType = StiDeviceTypeScanner;
    std::memcpy(record.szDeviceInternalName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    record.dwHardwareConfiguration = STI_HW_CONFIG_SCSI;
    next = PutText(next, texts[i][0], record.pszVendorDescription);
    next = PutText(next, texts[i][1], record.pszDeviceDescription);
    next = PutText(next, texts[i][2], record.pszPortName);
    next = PutText(next, texts[i][3], record.pszPropProvider);
    next = PutText(next, texts[i][4], record.pszLocalName);
  }
  return list;
}

}  // namespace zefwin
