// The dialog "Network Scanner Configuration" without its window.
#include "device/krv400netdlg.h"

#include "device/krv400netlist.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkkit.h"
#include "winui/msgbox.h"

namespace {

NetAddressListC LoadModuleList() {
  NetAddressListC list(GetModuleBaseName());
  list.Load();
  return list;
}

// Runs a handler for the caller that found it by name: an error becomes
// the answer, as nothing above it could catch it.
template <class Body>
long Handle(SDKDriverBaseC* driver, Body body) {
  if (!driver) return SDK_ERR_NOT_SUPPORTED;
  try {
    body(*driver);
    return 0;
  } catch (...) {
    return SDKCaughtCode();
  }
}

}  // namespace

long KRV400AddNetworkAddress(SDKDriverBaseC& driver) {
  SDKTagBaseC* typed = driver.GetTagByName(KRV_TAG_NETWORK_ADD_ADDRESS);
  NetAddressListC list = LoadModuleList();
  if (list.Add(typed->GetAscii()) != 0) {
    MessageBoxA(nullptr, SDKTranslate(KRV_BAD_ADDRESS_TEXT).c_str(), SDKTranslate(KRV_BAD_ADDRESS_CAPTION).c_str(),
                MB_OK);
    return -1;
  }
  typed->SetAscii("");
  list.Save();
  return 0;
}

void KRV400RemoveNetworkAddress(SDKDriverBaseC& driver) {
  SDKTagBaseC* selected = driver.GetTagByName(KRV_TAG_NETWORK_ADDRESSES);
  NetAddressListC list = LoadModuleList();
  list.Delete(selected->GetAscii());
  list.Save();
}

void KRV400EndNetworkDialog(SDKDriverBaseC& driver, bool confirmed) {
  if (ConfigListTagBaseC* deviceList = driver.GetDeviceListTag()) deviceList->ResetDeviceList();
  if (!confirmed) return;
  const std::string selected = driver.GetTagByName(KRV_TAG_NETWORK_ADDRESSES)->GetAscii();
  driver.GetTagByName(KRV_TAG_NETWORK_CONFIG)->SetAscii(selected.c_str());
}

long WINAPI AddIPFunc(SDKDriverBaseC* driver, HWND) {
  // A refused address has had its box: the dialog goes on.
  return Handle(driver, [](SDKDriverBaseC& d) { KRV400AddNetworkAddress(d); });
}

long WINAPI DeleteIPFunc(SDKDriverBaseC* driver, HWND) { return Handle(driver, KRV400RemoveNetworkAddress); }

long WINAPI CONFIGURENETWORK_exit(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC& d) { KRV400EndNetworkDialog(d, true); });
}

long WINAPI CONFIGURENETWORK_exitcancel(SDKDriverBaseC* driver, HWND) {
  return Handle(driver, [](SDKDriverBaseC& d) { KRV400EndNetworkDialog(d, false); });
}
