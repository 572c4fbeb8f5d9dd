// ProbeDep.dll: a library the probe module is linked with, as the driver
// module is linked with the kit runtime.
#include "probe_log.h"

extern "C" PROBE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return ProbeEntry("ProbeDep", instance, reason);
}

extern "C" PROBE_EXPORT int ProbeDepBase() { return 100; }
