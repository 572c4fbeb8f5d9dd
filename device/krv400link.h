// The client end of the scanner's own network link: a TCP connection to
// the scanner on port 1865 that carries the bytes of the command protocol
// as the data of link messages. The link knows nothing of commands; before
// each write it only needs to be told how many bytes the scanner is to send
// back (the expected reply length), which travels in the data message.
//
// One link object exists per driver while a network scanner is selected.
// It has no lock of its own: it is used by the one thread that holds the
// device lock.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "device/krv400netpacket.h"
#include "winsock/winsock.h"

// The scanner's TCP port.
constexpr u_short NETLINK_PORT = 1865;
// A connect keeps trying for this long, and a connect that gives up takes
// at least this long; the scanner's ready message must come within it too.
constexpr DWORD NETLINK_CONNECT_BUDGET_MS = 30000;
constexpr DWORD NETLINK_CONNECT_RETRY_MS = 1000;
// The receive and send time-outs once connected.
constexpr DWORD NETLINK_TRANSFER_TIMEOUT_MS = 300000;
// The longest address text a connect takes.
constexpr size_t NETLINK_ADDRESS_MAX = 79;
// What Connect and Read answer when there is nothing to connect to, or a
// read asks for more than the buffered message holds.
constexpr long NETLINK_FAILED = -1;

class DeviceNetSocketC {
 public:
  // Starts Windows Sockets, asking for version 2.2.
  DeviceNetSocketC();
  virtual ~DeviceNetSocketC();
  DeviceNetSocketC(const DeviceNetSocketC&) = delete;
  DeviceNetSocketC& operator=(const DeviceNetSocketC&) = delete;

  // Connects to the scanner at `address` (dotted IPv4 or a host name) and
  // takes its ready message: 0, or NETLINK_FAILED when Windows Sockets did
  // not start, the address cannot be had or no connection came within the
  // connect budget (the call then takes the whole budget). Raises what the
  // ready message says: SDK_ERR_OUT_OF_ORDER when it is missing or short,
  // SDK_ERR_DEVICE_BUSY when the scanner is busy, SDK_ERR_QUEUE_TIMEOUT when it
  // did not come within the budget.
  virtual long Connect(const char* address);
  // Closes the socket; a buffered message is kept. Answers 0.
  virtual long Close();
  // Sends one data message of `type` carrying `data` and the expected reply
  // length; an empty `data` only asks for the expected reply. Answers 0.
  virtual long SendCommand(uint8_t type, std::span<const uint8_t> data);
  // Delivers the next `buffer.size()` bytes of the scanner's messages:
  // from the buffered message while it lasts, else from one new message,
  // whose rest is buffered. Answers the count; NETLINK_FAILED when the
  // buffered message holds fewer bytes than asked (the buffer is then not
  // touched); and for a new message shorter than asked (its bytes in the
  // buffer) KRV_ERR_SHORT_REPLY when it begins with 0x03, else
  // SDK_ERR_OUT_OF_ORDER. An empty buffer takes an empty message, and keeps
  // a message that is not empty for the next read.
  virtual long Read(std::span<uint8_t> buffer);
  // Receives one whole message; its payload (empty when the length is 0)
  // into `payload`. SDK_ERR_OUT_OF_ORDER for a payload over
  // NETLINK_PAYLOAD_MAX. Answers 0.
  virtual long ReceiveMessage(std::vector<uint8_t>& payload);
  // One send of the whole buffer: what the send answered; a connection the
  // scanner closed or reset raises KRV_ERR_NOT_RESPONDING, a time-out
  // SDK_ERR_QUEUE_TIMEOUT; other failures are answered, not raised.
  virtual long SendRaw(std::span<const uint8_t> bytes);
  // One receive: the bytes received, at least 1. A time-out raises
  // SDK_ERR_QUEUE_TIMEOUT; a connection the scanner closed or reset, and
  // every other failure, KRV_ERR_NOT_RESPONDING.
  virtual long RecvRaw(std::span<uint8_t> buffer);
  // A whole message with a 12-byte header and `payload`.
  virtual std::vector<uint8_t> BuildPacket12(uint8_t type, uint8_t subtype, uint8_t flags, uint16_t field16,
                                             std::span<const uint8_t> payload);
  // A whole data message with the 20-byte header (the expected reply
  // length as it is now) and `data`.
  virtual std::vector<uint8_t> BuildPacket20(uint8_t type, uint8_t subtype, uint8_t flags, uint16_t field16,
                                             std::span<const uint8_t> data);

  // The session messages; neither reads an answer.
  void OpenSession();
  void CloseSession();

  void SetExpectedReplyLength(uint32_t length) { expectedReplyLength_ = length; }
  uint32_t GetExpectedReplyLength() const { return expectedReplyLength_; }
  bool IsConnected() const { return socket_ != INVALID_SOCKET; }

 private:
  // The scanner speaks first: its ready message, awaited for what is left
  // of the connect budget that began at the tick count `start`.
  void CheckConnectionStatus(DWORD start);
  void SetTimeouts(DWORD milliseconds);
  // Receives exactly `buffer.size()` bytes.
  void RecvExactly(std::span<uint8_t> buffer);

  SOCKET socket_ = INVALID_SOCKET;
  long startupStatus_ = 0;
  bool started_ = false;
  std::vector<uint8_t> buffered_;
  size_t readPosition_ = 0;
  uint32_t expectedReplyLength_ = 0;
};
