// What the networking server reads of the scanners this computer shares:
// the share list names each share, and each share's settings name the
// driver module, the local device and the conversation's time-out. The
// server's port lives in the share list's options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zefnetsr {

// The port the server listens on when the share list names none.
constexpr uint32_t kDefaultPort = 5000;

struct SharedScanner {
  std::string share;       // as the share list holds it
  std::string driver;      // the driver module's base name
  std::string connection;  // the local device, as the driver selects it
  long timeoutSeconds = 0; // 0: the driver's own idle limit
};

// The scanner shared under `share` (letter case aside): it must be in the
// share list, and its settings must name a driver that is one file name and
// a local device. Nothing otherwise.
std::optional<SharedScanner> FindSharedScanner(const std::string& share);

// The port number the share list names (as configured, not as the TCP port
// it becomes); 0 when it names none.
uint32_t ConfiguredPort();
// Writes the port number into the share list, so that clients that know
// this computer by name find it.
void PublishPort(uint32_t port);

}  // namespace zefnetsr
