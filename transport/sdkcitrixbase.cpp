/*
 * Passes messages between callers and the channel's movers through two locked queues. Send cuts a
 * message into nodes that a mover takes one at a time; PutIncoming appends whole messages, which
 * Receive empties by exact byte counts. Stop writes its flag before it signals the events, and the
 * takers read that flag under the same locks before they reset one, so a stopped channel keeps its
 * waiters awake.
 */
#include "transport/sdkcitrixbase.h"

#include <algorithm>
#include <cstring>

#include "include/sdk.h"
#include "include/sdkpacket.h"

namespace {

constexpr const char* kApiLibrary = "WFAPI.DLL";

template <class Function>
bool Find(HMODULE library, const char* name, Function& function) {
  function = zefwin::ProcAs<Function>(GetProcAddress(library, name));
  return function != nullptr;
}

HANDLE ManualResetEvent() {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!event) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  return event;
}

}  // namespace

CCitrixBase::CCitrixBase() : outgoingAvailable_(ManualResetEvent()), incomingAvailable_(nullptr) {
  try {
    incomingAvailable_ = ManualResetEvent();
  } catch (const SDKErrorC&) {
    // The destructor does not run for an object whose constructor throws, so the first event is
    // closed here.
    CloseHandle(outgoingAvailable_);
    throw;
  }
}

CCitrixBase::~CCitrixBase() {
  // Only this class's part runs here: a derived class must have ended its threads in its own
  // destructor, before the events and the library go.
  CCitrixBase::Stop();
  CloseHandle(outgoingAvailable_);
  CloseHandle(incomingAvailable_);
  if (library_) FreeLibrary(library_);
}

bool CCitrixBase::LoadApi() {
  if (library_) return true;
  HMODULE library = LoadLibraryA(kApiLibrary);
  if (!library) return false;
  // Filled aside, so that api_ and library_ change only once every function is found, and a failed
  // load can be tried again.
  SDKWinFrameApi api;
  if (!Find(library, "WFVirtualChannelOpen", api.open) || !Find(library, "WFVirtualChannelQuery", api.query) ||
      !Find(library, "WFQuerySessionInformationA", api.querySession) ||
      !Find(library, "WFVirtualChannelClose", api.close) || !Find(library, "WFFreeMemory", api.freeMemory) ||
      !Find(library, "WFVirtualChannelWrite", api.write) || !Find(library, "WFVirtualChannelRead", api.read)) {
    FreeLibrary(library);
    return false;
  }
  library_ = library;
  api_ = api;
  return true;
}

void CCitrixBase::Stop() {
  stopped_ = true;
  // Under each lock, so that no taker resets an event after this.
  {
    std::lock_guard<std::mutex> lock(outgoingLock_);
    SetEvent(outgoingAvailable_);
  }
  std::lock_guard<std::mutex> lock(incomingLock_);
  SetEvent(incomingAvailable_);
}

// The resets do not look at stopped_, so the flag must be cleared first, as the client's
// DriverOpen does; otherwise a stop would no longer wake the waits.
void CCitrixBase::ClearQueues() {
  {
    std::lock_guard<std::mutex> lock(outgoingLock_);
    outgoing_.clear();
    ResetEvent(outgoingAvailable_);
  }
  {
    std::lock_guard<std::mutex> lock(incomingLock_);
    incoming_.clear();
    ResetEvent(incomingAvailable_);
  }
  unpacker_.Reset();
}

long CCitrixBase::Send(std::span<const uint8_t> bytes) {
  if (!open_) return SDK_ERR_NET_RECEIVE;
  if (bytes.empty() || bytes.size() > SDK_CITRIX_MAX_MESSAGE) return SDK_ERR_NET_BAD_LENGTH;
  // Read once, so that the size stays the same through the whole cut even if another thread
  // changes it.
  const size_t piece = maximumWriteSize_;
  if (piece == 0) return SDK_ERR_NET_RECEIVE;
  const auto length = static_cast<uint32_t>(bytes.size());
  CBufferNode word;
  // Least significant byte first: a length of 300 becomes 2C 01 00 00.
  word.bytes = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
                static_cast<uint8_t>(length >> 24)};
  std::deque<CBufferNode> nodes;
  nodes.push_back(std::move(word));
  // With a piece of 1000, a message of 2500 bytes gives 1000, 1000 and 500, four nodes with the
  // length word.
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::span<const uint8_t> part = bytes.subspan(at, std::min(piece, bytes.size() - at));
    nodes.push_back(CBufferNode{std::vector<uint8_t>(part.begin(), part.end()), 0});
  }
  // The nodes are built before the lock is taken and go in under one hold, so messages of two
  // callers never interleave.
  std::lock_guard<std::mutex> lock(outgoingLock_);
  std::move(nodes.begin(), nodes.end(), std::back_inserter(outgoing_));
  SetEvent(outgoingAvailable_);
  return static_cast<long>(length);
}

long CCitrixBase::Receive(std::span<uint8_t> buffer, DWORD timeoutMs) {
  if (!open_) return SDK_ERR_NET_RECEIVE;
  const DWORD start = GetTickCount();
  std::unique_lock<std::mutex> lock(incomingLock_, std::defer_lock);
  for (;;) {
    DWORD wait = INFINITE;
    if (timeoutMs != INFINITE) {
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
      // ms.
      const DWORD passed = GetTickCount() - start;
      wait = passed >= timeoutMs ? 0 : timeoutMs - passed;
    }
    if (WaitForSingleObject(incomingAvailable_, wait) != WAIT_OBJECT_0) return 0;
    lock.lock();
    // Another taker may have emptied the queue between the wait and the lock; the loop then waits
    // for what is left of the time. A queued message is taken before the stop flag is looked at.
    if (!incoming_.empty()) break;
    if (stopped_) return SDK_ERR_NET_RECEIVE;
    lock.unlock();
  }
  CBufferNode& head = incoming_.front();
  const size_t left = head.bytes.size() - head.read;
  long answer = static_cast<long>(buffer.size());
  // Of a 10-byte message, a read of 4 leaves 6 at the head; a read of 6 then finishes it, while a
  // read of 7 fails and drops it.
  if (buffer.size() < left) {
    std::memcpy(buffer.data(), head.bytes.data() + head.read, buffer.size());
    head.read += buffer.size();
    return answer;
  }
  if (buffer.size() == left)
    std::memcpy(buffer.data(), head.bytes.data() + head.read, left);
  else
    answer = SDK_ERR_NET_RECEIVE;
  incoming_.pop_front();
  if (incoming_.empty() && !stopped_) ResetEvent(incomingAvailable_);
  return answer;
}

void CCitrixBase::PutIncoming(std::vector<uint8_t> message) {
  std::lock_guard<std::mutex> lock(incomingLock_);
  incoming_.push_back(CBufferNode{std::move(message), 0});
  SetEvent(incomingAvailable_);
}

bool CCitrixBase::AwaitOutgoing(DWORD timeoutMs) const {
  return WaitForSingleObject(outgoingAvailable_, timeoutMs) == WAIT_OBJECT_0;
}

std::optional<CBufferNode> CCitrixBase::PopOutgoing() {
  std::lock_guard<std::mutex> lock(outgoingLock_);
  if (outgoing_.empty()) return std::nullopt;
  CBufferNode node = std::move(outgoing_.front());
  DropOutgoingHead();
  return node;
}

void CCitrixBase::DropOutgoingHead() {
  outgoing_.pop_front();
  if (outgoing_.empty() && !stopped_) ResetEvent(outgoingAvailable_);
}
