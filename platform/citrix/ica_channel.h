// The one virtual channel between the session side and the client machine's
// driver, shared by the connection and the session's handles. Every member
// is guarded by the stand-in's wait lock (win32/kobject.h), whose waiters
// are woken after each change.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "citrix/ica_driver.h"

namespace zefwin {

struct IcaChannelState {
  std::string name;
  uint16_t number = 0;
  uint16_t wdMaximumWriteSize = 0;
  IcaDriverInfo info{};
  // Cleared when the client machine goes: reads and writes then break.
  bool connected = true;
  // Packets from the client's driver; the head's first `headRead` bytes are
  // taken.
  std::deque<std::vector<uint8_t>> toSession;
  size_t headRead = 0;
  // The session's writes, for the engine to deliver.
  std::deque<std::vector<uint8_t>> toClient;
  std::vector<uint32_t> sessionWrites;
};

// The connected client machine's name and channel; empty and null at the
// console. Called with the wait lock held.
std::string IcaClientName();
std::shared_ptr<IcaChannelState> IcaChannel();
// Whether a connection is connected.
bool IcaSessionConnected();
// Set by the connection while it is connected, cleared with null (wait
// lock held).
void SetIcaSession(const std::string* clientName, std::shared_ptr<IcaChannelState> channel);

}  // namespace zefwin
