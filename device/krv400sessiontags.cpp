// The rules of the device identity settings.
#include "device/krv400sessiontags.h"

#include "device/krv400.h"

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
  try {
    d.SendFinish();
  } catch (const SDKErrorC&) {
    connected = 0;
  }
  return connected;
}
