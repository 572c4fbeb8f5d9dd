// What both ends of the Citrix virtual channel share: the queues of framed
// messages that a caller's thread fills and empties and that the movers
// (the session's reader and writer threads, the client engine's poll and
// data arrival) carry over the channel, and the session side's WinFrame API
// ("WFAPI.DLL"), found at run time.
//
// Outgoing queue: Send (caller's thread) writes a length word node and the
// message's pieces; the mover takes them in order. Incoming queue: the mover
// puts whole messages; Receive takes their bytes. Each queue has its lock,
// never held across a wait, and an event that is set while it holds
// something or once the channel is stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "citrix/wfapi.h"
#include "include/sdkpacket.h"
#include "transport/sdkdataunpacker.h"
#include "win32/win32.h"

// One queued piece: its bytes and how many of them were taken.
struct CBufferNode {
  std::vector<uint8_t> bytes;
  size_t read = 0;
};

// The WinFrame API functions of the session side.
struct SDKWinFrameApi {
  decltype(&WFVirtualChannelOpen) open = nullptr;
  decltype(&WFVirtualChannelQuery) query = nullptr;
  decltype(&WFQuerySessionInformationA) querySession = nullptr;
  decltype(&WFVirtualChannelClose) close = nullptr;
  decltype(&WFFreeMemory) freeMemory = nullptr;
  decltype(&WFVirtualChannelWrite) write = nullptr;
  decltype(&WFVirtualChannelRead) read = nullptr;
};

class CCitrixBase {
 public:
  CCitrixBase();
  // Stops the channel, then gives back the API library.
  virtual ~CCitrixBase();
  CCitrixBase(const CCitrixBase&) = delete;
  CCitrixBase& operator=(const CCitrixBase&) = delete;

  // Loads the library and its seven functions the first time; false when
  // the library or a function is missing.
  bool LoadApi();
  const SDKWinFrameApi& Api() const { return api_; }

  // Sets the stop flag and wakes every wait on the queues.
  virtual void Stop();
  // Queues one message: its length word, then pieces of at most the maximum
  // write size. Answers its length; SDK_ERR_NET_RECEIVE when the channel is
  // not open, SDK_ERR_NET_BAD_LENGTH for a message that the frame does not
  // take (empty, or longer than SDK_CITRIX_MAX_MESSAGE).
  long Send(std::span<const uint8_t> bytes);
  // Exactly buffer.size() bytes of the message at the head, waiting up to
  // `timeoutMs` (INFINITE: until one comes or the channel stops) for one.
  // Answers the count, 0 when none came in time; SDK_ERR_NET_RECEIVE when
  // not open, once stopped, or for more bytes than the message has left
  // (the message is dropped).
  long Receive(std::span<uint8_t> buffer, DWORD timeoutMs);
  // One whole message for Receive.
  void PutIncoming(std::vector<uint8_t> message);

  bool IsOpen() const { return open_; }
  bool IsStopped() const { return stopped_; }
  uint16_t GetMaximumWriteSize() const { return maximumWriteSize_; }

 protected:
  void SetOpen(bool open) { open_ = open; }
  void ClearStop() { stopped_ = false; }
  void SetMaximumWriteSize(uint16_t size) { maximumWriteSize_ = size; }
  // Waits for the outgoing queue to hold something or the channel to stop
  // (INFINITE waits until then); false when it stays empty.
  bool AwaitOutgoing(DWORD timeoutMs) const;
  // The head node, taken off the queue; none when it is empty.
  std::optional<CBufferNode> PopOutgoing();
  // Hands the head node to `send` under the outgoing lock; it stays at the
  // head unless `send` answers 0. Answers `send`'s answer, or `empty` when
  // the queue is empty.
  template <class Send>
  int SendOutgoingHead(int empty, Send&& send) {
    std::lock_guard<std::mutex> lock(outgoingLock_);
    if (outgoing_.empty()) return empty;
    const int answer = send(outgoing_.front());
    if (answer == 0) DropOutgoingHead();
    return answer;
  }
  // Clears both queues and the unpacker, for a channel that opens afresh.
  void ClearQueues();
  // The client's reassembly of arriving pieces.
  CDataUnpacker& Unpacker() { return unpacker_; }

 private:
  // With the outgoing lock held.
  void DropOutgoingHead();

  std::mutex outgoingLock_;
  std::deque<CBufferNode> outgoing_;
  std::mutex incomingLock_;
  std::deque<CBufferNode> incoming_;
  // Manual-reset: set while the queue holds something or once stopped.
  HANDLE outgoingAvailable_;
  HANDLE incomingAvailable_;
  // Read by the movers' threads as the caller's thread changes them.
  std::atomic<uint16_t> maximumWriteSize_{0};
  std::atomic<bool> open_{false};
  std::atomic<bool> stopped_{false};
  CDataUnpacker unpacker_;
  HMODULE library_ = nullptr;
  SDKWinFrameApi api_;
};
