// ProbeMod.dll: a module with an entry, an export and resources.
#include "probe_log.h"

extern "C" int ProbeDepBase();

extern "C" PROBE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return ProbeEntry("ProbeMod", instance, reason);
}

extern "C" PROBE_EXPORT int ProbeAdd(int a, int b) { return ProbeDepBase() + a + b; }
