// WSAStartup and WSACleanup, and the thread's last error.
#include <cstring>
#include <mutex>

#include "win32/error.h"
#include "winsock/call.h"

namespace zefwin {
namespace {

constexpr WORD kHighestVersion = MAKEWORD(2, 2);

// Process-wide: the number of start-ups not yet cleaned up, under its mutex.
struct StartupCount {
  std::mutex mutex;
  int count = 0;
};

StartupCount& Startups() {
  static StartupCount& startups = *new StartupCount;
  return startups;
}

// The version granted for a request, or 0 for one below 1.1.
WORD GrantedVersion(WORD requested) {
  const BYTE major = LOBYTE(requested);
  const BYTE minor = HIBYTE(requested);
  if (major == 0 || (major == 1 && minor == 0)) return 0;
  if (major > 2 || (major == 2 && minor >= 2)) return kHighestVersion;
  return requested;
}

void Describe(WSADATA& data, WORD version) {
  std::memset(&data, 0, sizeof data);
  data.wVersion = version;
  data.wHighVersion = kHighestVersion;
  std::strcpy(data.szDescription, "Windows Sockets over host TCP/IP");
  std::strcpy(data.szSystemStatus, "Running");
}

}  // namespace

bool WinsockStarted() {
  StartupCount& startups = Startups();
  std::lock_guard<std::mutex> lock(startups.mutex);
  return startups.count > 0;
}

}  // namespace zefwin

using namespace zefwin;

int WINAPI WSAStartup(WORD versionRequested, LPWSADATA data) {
  if (!data) return WSAEFAULT;
  const WORD granted = GrantedVersion(versionRequested);
  if (granted == 0) return WSAVERNOTSUPPORTED;
  Describe(*data, granted);
  StartupCount& startups = Startups();
  std::lock_guard<std::mutex> lock(startups.mutex);
  ++startups.count;
  return 0;
}

int WINAPI WSACleanup(void) {
  StartupCount& startups = Startups();
  std::lock_guard<std::mutex> lock(startups.mutex);
  if (startups.count == 0) return FailCall(WSANOTINITIALISED);
  // The last clean-up closes what is still open, as on Windows.
  if (--startups.count == 0) RemoveAllSockets();
  return 0;
}

int WINAPI WSAGetLastError(void) { return static_cast<int>(GetLastError()); }

void WINAPI WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }
