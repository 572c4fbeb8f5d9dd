/*
 * Answers for one client session out of two process-wide variables that SetIcaSession replaces
 * together. The exported functions check their arguments, touch the shared state under the wait
 * lock and report failure through the last error. Opening wraps the current channel in a new
 * handle; query, read, write and close then go through that handle alone. A write queues a packet
 * for the client, a read drains the queue in the other direction, and closing wakes the reads that
 * wait on the handle.
 */
#include "citrix/wfapi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "citrix/ica_channel.h"
#include "win32/clock.h"
#include "win32/error.h"
#include "win32/kobject.h"
#include "win32/module.h"

namespace zefwin {
namespace {

// The lambda runs during static initialisation, so the entry names are registered without an
// explicit call; the bool only gives the initialiser a variable to belong to.
const bool kRegistered = [] {
  RegisterBuiltinLibrary("WFAPI.DLL", {{"WFQuerySessionInformationA"},
                                       {"WFFreeMemory"},
                                       {"WFVirtualChannelOpen"},
                                       {"WFVirtualChannelQuery"},
                                       {"WFVirtualChannelRead"},
                                       {"WFVirtualChannelWrite"},
                                       {"WFVirtualChannelClose"}});
  return true;
}();

// Set while a connection is connected; guarded by the wait lock.
std::optional<std::string> sessionClientName;
std::shared_ptr<IcaChannelState> sessionChannel;

// A session handle on the channel. `closed` (wait lock) ends the reads
// that still wait on it.
class ChannelHandle : public KernelObject {
 public:
  explicit ChannelHandle(std::shared_ptr<IcaChannelState> state) : channel(std::move(state)) {}
  // Shared ownership keeps the queues alive, and the handle on the same channel, after
  // SetIcaSession has dropped or replaced sessionChannel.
  const std::shared_ptr<IcaChannelState> channel;
  bool closed = false;
};

// Yields false so that a BOOL function can set the error and return in one statement.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool IsThisSession(HANDLE server, DWORD sessionId) {
  return server == WF_CURRENT_SERVER && sessionId == WF_CURRENT_SESSION;
}

// A copy of the bytes in memory the caller gives back with WFFreeMemory.
void* Answer(const void* bytes, size_t size) {
  // Must stay malloc, because WFFreeMemory releases the block with free.
  void* memory = std::malloc(size);
  if (memory) std::memcpy(memory, bytes, size);
  return memory;
}

}  // namespace

// Takes no lock, so callers hold the wait lock. No session and an empty name look alike here;
// IcaSessionConnected tells them apart.
std::string IcaClientName() { return sessionClientName.value_or(std::string()); }

std::shared_ptr<IcaChannelState> IcaChannel() { return sessionChannel; }

bool IcaSessionConnected() { return sessionClientName.has_value(); }

// A null name ends the session, while an empty one still counts as connected. The caller holds the
// wait lock, so that name and channel change as one.
void SetIcaSession(const std::string* clientName, std::shared_ptr<IcaChannelState> channel) {
  sessionClientName = clientName ? std::optional<std::string>(*clientName) : std::nullopt;
  sessionChannel = std::move(channel);
}

}  // namespace zefwin

using zefwin::ChannelHandle;
using zefwin::Fail;

BOOL WINAPI WFQuerySessionInformationA(HANDLE server, DWORD sessionId, DWORD infoClass, LPSTR* buffer,
                                       DWORD* bytesReturned) {
  if (!buffer || !bytesReturned || !zefwin::IsThisSession(server, sessionId) || infoClass != WF_INFO_CLIENT_NAME)
    return Fail(ERROR_INVALID_PARAMETER);
  std::string name;
  {
    auto waitLock = zefwin::LockWaits();
    name = zefwin::IcaClientName();
  }
  // The terminator is part of the answer and of its reported size: "PC1" gives 4 bytes, an empty
  // name 1.
  void* answer = zefwin::Answer(name.c_str(), name.size() + 1);
  if (!answer) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  *buffer = static_cast<LPSTR>(answer);
  *bytesReturned = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

void WINAPI WFFreeMemory(PVOID memory) { std::free(memory); }

HANDLE WINAPI WFVirtualChannelOpen(HANDLE server, DWORD sessionId, LPSTR channelName) {
  if (!channelName || !zefwin::IsThisSession(server, sessionId)) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<zefwin::IcaChannelState> channel;
  {
    auto waitLock = zefwin::LockWaits();
    channel = zefwin::IcaChannel();
  }
  if (!channel || channel->name != channelName) {
    Fail(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Each open makes its own `closed` flag, but handles on one channel share its queues: a packet
  // read through one is gone for the others.
  return zefwin::InsertHandle(std::make_shared<ChannelHandle>(std::move(channel)));
}

BOOL WINAPI WFVirtualChannelQuery(HANDLE channel, DWORD infoClass, PVOID* buffer, DWORD* bytesReturned) {
  const auto handle = zefwin::LookupHandleAs<ChannelHandle>(channel);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (!buffer || !bytesReturned || infoClass != WF_CHANNEL_CLIENT_DATA) return Fail(ERROR_INVALID_PARAMETER);
  IcaDriverInfo info;
  {
    auto waitLock = zefwin::LockWaits();
    info = handle->channel->info;
  }
  void* answer = zefwin::Answer(&info, sizeof info);
  if (!answer) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  *buffer = answer;
  *bytesReturned = sizeof info;
  return TRUE;
}

BOOL WINAPI WFVirtualChannelRead(HANDLE channel, ULONG timeoutMs, LPSTR buffer, ULONG length, ULONG* bytesRead) {
  const auto handle = zefwin::LookupHandleAs<ChannelHandle>(channel);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (!buffer || !bytesRead || length == 0) return Fail(ERROR_INVALID_PARAMETER);
  zefwin::IcaChannelState& state = *handle->channel;
  auto waitLock = zefwin::LockWaits();
  // Closing this handle, losing the client or a queued packet ends the wait; whoever changes one
  // of these must notify the waiters.
  const bool ready = zefwin::WaitUntilReady(waitLock, timeoutMs, [&] {
    return handle->closed || !state.connected || !state.toSession.empty();
  });
  // The order of these checks matters. A closed handle fails even with packets queued, and once
  // `ready` holds, an empty queue can only mean a lost client. Packets queued before the loss are
  // still delivered.
  if (handle->closed) return Fail(ERROR_INVALID_HANDLE);
  if (!ready) return Fail(ERROR_SEM_TIMEOUT);
  if (state.toSession.empty()) return Fail(ERROR_BROKEN_PIPE);
  const std::vector<uint8_t>& head = state.toSession.front();
  // A 10-byte packet read with length 4 gives 4, 4 and then 2 bytes, with headRead going 4, 8, 10.
  const size_t count = std::min<size_t>(length, head.size() - state.headRead);
  std::memcpy(buffer, head.data() + state.headRead, count);
  state.headRead += count;
  // headRead belongs to the head packet, so it returns to 0 together with the pop; otherwise the
  // next packet would lose its first bytes.
  if (state.headRead == head.size()) {
    state.toSession.pop_front();
    state.headRead = 0;
  }
  *bytesRead = static_cast<ULONG>(count);
  return TRUE;
}

BOOL WINAPI WFVirtualChannelWrite(HANDLE channel, LPSTR buffer, ULONG length, ULONG* bytesWritten) {
  const auto handle = zefwin::LookupHandleAs<ChannelHandle>(channel);
  if (!handle) return Fail(ERROR_INVALID_HANDLE);
  if (!buffer || !bytesWritten) return Fail(ERROR_INVALID_PARAMETER);
  zefwin::IcaChannelState& state = *handle->channel;
  auto waitLock = zefwin::LockWaits();
  if (length == 0 || length > state.wdMaximumWriteSize) return Fail(ERROR_INVALID_PARAMETER);
  if (!state.connected) return Fail(ERROR_BROKEN_PIPE);
  const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
  // The bytes are copied, so the caller may reuse its buffer on return.
  state.toClient.emplace_back(bytes, bytes + length);
  state.sessionWrites.push_back(static_cast<uint32_t>(length));
  zefwin::NotifyWaiters();
  *bytesWritten = length;
  return TRUE;
}

BOOL WINAPI WFVirtualChannelClose(HANDLE channel) {
  const auto handle = zefwin::LookupHandleAs<ChannelHandle>(channel);
  // The object is looked up before its removal because the flag below must still reach reads that
  // hold it.
  if (!handle || !zefwin::RemoveHandle(channel)) return Fail(ERROR_INVALID_HANDLE);
  auto waitLock = zefwin::LockWaits();
  handle->closed = true;
  zefwin::NotifyWaiters();
  return TRUE;
}
