// The rules of the device identity settings.
#include "device/krv400sessiontags.h"

#include "device/krv400.h"

const char* KRV400ScannerModelTagC::GetAsciiValue() { return KRV400Device(*this).ScannerID.GetAscii(); }
