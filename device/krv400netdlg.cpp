// The dialog "Network Scanner Configuration" without its window.
#include "device/krv400netdlg.h"

#include "device/krv400hook.h"
#include "device/krv400netlist.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkkit.h"
#include "winui/msgbox.h"

namespace {

// Carries out what the network dialog's buttons and closing do, on the driver's settings and the
// stored address list. Each exported handler hands KRV400AnswerHook a lambda that calls one of the
// KRV400 functions and answers 0. Adding and removing both start from a list built here under the
// module's base name, so presses share nothing but the settings file.
NetAddressListC LoadModuleList() {
  NetAddressListC list(GetModuleBaseName());
  list.Load();
  return list;
}

}  // namespace

long KRV400AddNetworkAddress(SDKDriverBaseC& driver) {
  SDKTagBaseC* typed = driver.GetTagByName(KRV_TAG_NETWORK_ADD_ADDRESS);
  NetAddressListC list = LoadModuleList();
  if (list.Add(typed->GetAscii()) != 0) {
    MessageBoxA(nullptr, SDKTranslate(KRV_BAD_ADDRESS_TEXT).c_str(), SDKTranslate(KRV_BAD_ADDRESS_CAPTION).c_str(),
                MB_OK);
    // Leaving before Save drops this copy, so the file stays as it was, and the typed text remains
    // in the box.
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
  // This comes before the test of confirmed because Add and Remove have already saved their
  // changes, and a cancel does not undo them.
  if (ConfigListTagBaseC* deviceList = driver.GetDeviceListTag()) deviceList->ResetDeviceList();
  if (!confirmed) return;
  const std::string selected = driver.GetTagByName(KRV_TAG_NETWORK_ADDRESSES)->GetAscii();
  driver.GetTagByName(KRV_TAG_NETWORK_CONFIG)->SetAscii(selected.c_str());
}

long WINAPI AddIPFunc(SDKDriverBaseC* driver, HWND) {
  // A refused address has had its box: the dialog goes on.
  return KRV400AnswerHook(driver, [](SDKDriverBaseC& d) {
    KRV400AddNetworkAddress(d);
    return 0L;
  });
}

long WINAPI DeleteIPFunc(SDKDriverBaseC* driver, HWND) {
  return KRV400AnswerHook(driver, [](SDKDriverBaseC& d) {
    KRV400RemoveNetworkAddress(d);
    return 0L;
  });
}

long WINAPI CONFIGURENETWORK_exit(SDKDriverBaseC* driver, HWND) {
  return KRV400AnswerHook(driver, [](SDKDriverBaseC& d) {
    KRV400EndNetworkDialog(d, true);
    return 0L;
  });
}

long WINAPI CONFIGURENETWORK_exitcancel(SDKDriverBaseC* driver, HWND) {
  return KRV400AnswerHook(driver, [](SDKDriverBaseC& d) {
    KRV400EndNetworkDialog(d, false);
    return 0L;
  });
}
