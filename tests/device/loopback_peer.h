// A scanner end of the network link that a test scripts: it listens at the
// scanner's port on a loopback address of its own (so that tests run side
// by side), accepts one connection and runs the test's script on it on a
// thread of its own. The script's waits have no time-out, so they never
// count as socket waiters of the virtual clock; destroying the peer ends
// them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "winsock/winsock.h"

namespace zeftest {

// One link message as the peer received it.
struct PeerMessage {
  std::vector<uint8_t> header;   // the 12 header bytes
  std::vector<uint8_t> payload;  // what followed them
  // A data message's data length and expected reply length.
  uint32_t DataLength() const;
  uint32_t ExpectedReplyLength() const;
  // A data message's data.
  std::vector<uint8_t> Data() const;
};

class PeerConnection {
 public:
  explicit PeerConnection(SOCKET socket) : socket_(socket) {}
  // A message with this payload; false when the send failed.
  bool Send(const std::vector<uint8_t>& payload);
  // Raw bytes as they are, for messages a script makes by hand.
  bool SendRaw(const std::vector<uint8_t>& bytes);
  // The next whole message; false when the connection ended first.
  bool Receive(PeerMessage& message);
  // Receives and keeps messages until the connection ends.
  void ReceiveUntilClosed();
  // Every message received so far.
  const std::vector<PeerMessage>& Received() const { return received_; }
  void Close();

 private:
  bool ReceiveExactly(uint8_t* bytes, size_t count);

  SOCKET socket_;
  std::vector<PeerMessage> received_;
};

// A loopback address at which the scanner's port is free: 127.A.B.C, chosen
// at random and checked by binding; `bind` (for a scripted peer or a
// simulated scanner) answers whether it took the address.
std::string BindFreeLoopbackAddress(const std::function<bool(const std::string&)>& bind);

// A loopback address at whose scanner port nothing listens.
std::string UnusedLoopbackAddress();

class LoopbackPeer {
 public:
  LoopbackPeer();
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  const std::string& Address() const { return address_; }
  // Accepts the next `connections` connections, one after the other, and
  // runs `script` on each (peer thread).
  void Serve(std::function<void(PeerConnection&)> script, int connections = 1);
  // Waits for the script to end; the messages it received stay readable.
  void Join();
  // The connection of the last script run.
  const PeerConnection& Connection() const { return connection_; }

 private:
  std::string address_;
  SOCKET listener_ = INVALID_SOCKET;
  // Set by the peer thread, closed by the destructor: atomic.
  std::atomic<SOCKET> accepted_{INVALID_SOCKET};
  PeerConnection connection_{INVALID_SOCKET};
  std::thread thread_;
};

// The ready message a scanner sends when the connection is made: status 0.
const std::vector<uint8_t>& ReadyPayload();

// A script: the ready message, then one answer to each message received,
// in turn, then whatever comes until the connection ends.
std::function<void(PeerConnection&)> AnswerInTurn(std::vector<std::vector<uint8_t>> answers);

}  // namespace zeftest
