// The record of the probe libraries' entry calls. It lives in a library of
// its own that the tests link, so that it outlives the probes' unloading.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#define PROBE_EXPORT __attribute__((visibility("default")))

// Called by each probe's DllMain: records the call and gives DllMain's answer.
extern "C" PROBE_EXPORT BOOL ProbeEntry(const char* library, HINSTANCE instance, DWORD reason);

namespace probe {

struct EntryCall {
  std::string library;
  HINSTANCE instance;
  DWORD reason;
};

// The calls since the last take, in order.
PROBE_EXPORT std::vector<EntryCall> TakeEntryCalls();
// The next DLL_PROCESS_ATTACH of that library answers FALSE.
PROBE_EXPORT void FailNextAttach(const std::string& library);

}  // namespace probe
