// The rules of the device identity settings.
#include "device/krv400sessiontags.h"

#include <algorithm>
#include <span>

#include "device/krv400.h"
#include "device/krv400netlist.h"

// Answers reads of the identity settings from the driver's current state: the model from
// ScannerID, the connection from a status check, the choice of addresses from a newly loaded list.
const char* KRV400ScannerModelTagC::GetAsciiValue() { return KRV400Device(*this).ScannerID.GetAscii(); }

long KRV400ScannerConnectedTagC::GetValue(long) {
  KRV400DriverC& d = KRV400Device(*this);
  if (d.IsScanning()) return 1;
  // The reader gets the answer as the value; a failure is never raised.
  long connected = 1;
  try {
    d.CheckStatus();
  } catch (const SDKErrorC&) {
    connected = 0;
  }
  // Runs after a failed check too, so that the session is still ended; a failure here alone also
  // gives 0.
  try {
    d.SendFinish();
  } catch (const SDKErrorC&) {
    connected = 0;
  }
  return connected;
}

std::unique_ptr<SDKChoiceBaseC> KRV400NetworkAddressesTagC::CreateOwnChoice() {
  NetAddressListC list(GetModuleBaseName());
  list.Load();
  const size_t count = std::min(list.GetCount(), items_.size());
  for (size_t k = 0; k < count; ++k) items_[k] = SDKAsciiChoiceItemC(list.GetEntry(k).c_str(), 0, 0);
  if (count == 0) items_[0] = SDKAsciiChoiceItemC("", 0, 0);
  // At least one item, since items_[0] is the default: 0 addresses give 1 item, 40 give 32.
  const std::span<const SDKAsciiChoiceItemC> items(items_.data(), std::max<size_t>(count, 1));
  return std::make_unique<SDKChoiceListAsciiC>(items, items_[0], GetValueLists());
}

bool KRV400NetworkAddressChosenTagC::IsEnabled() {
  const char* address = KRV400Device(*this).NetworkNetworkConfigTovak.GetAscii();
  return address && *address;
}
