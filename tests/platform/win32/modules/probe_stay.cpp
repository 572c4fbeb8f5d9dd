// ProbeStay.dll: a library the dynamic loader never unmaps (linked with
// "-z nodelete"), as it keeps many C++ libraries, linked with ProbeDep.dll.
#include "probe_log.h"

extern "C" int ProbeDepBase();

extern "C" PROBE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return ProbeEntry("ProbeStay", instance, reason);
}

extern "C" PROBE_EXPORT int ProbeStayValue() { return ProbeDepBase() + 1; }
