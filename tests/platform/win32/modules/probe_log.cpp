/*
 * Keeps one process-wide list of entry calls and the name of a library whose attach is to be
 * refused. Probe entries append to the list while tests name the library and drain the list, all
 * under one mutex.
 */
#include "probe_log.h"

#include <mutex>
#include <utility>

#include "win32/module.h"

namespace {

// Entries run under the loader lock, tests read on their own thread.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<probe::EntryCall>& Calls() {
  static std::vector<probe::EntryCall> calls;
  return calls;
}
std::string& Failing() {
  static std::string failing;
  return failing;
}

}  // namespace

BOOL ProbeEntry(const char* library, HINSTANCE instance, DWORD reason) {
  std::lock_guard<std::mutex> guard(Lock());
  Calls().push_back({library, instance, reason});
  if (reason == DLL_PROCESS_ATTACH && Failing() == library) {
    // Cleared on use, so one request refuses one attach and a retry succeeds.
    Failing().clear();
    return FALSE;
  }
  return TRUE;
}

namespace probe {

std::vector<EntryCall> TakeEntryCalls() {
  std::lock_guard<std::mutex> guard(Lock());
  return std::exchange(Calls(), {});
}

void FailNextAttach(const std::string& library) {
  std::lock_guard<std::mutex> guard(Lock());
  Failing() = library;
}

}  // namespace probe
