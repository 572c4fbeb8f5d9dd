// One end of a sharing conversation: it sends and receives the packets of
// include/sdkpacket.h, bare or behind a Header, and runs the opening
// handshake from either side. CSDKWindowsSocket carries it over a TCP
// stream; the endpoint of an ICA virtual channel derives from the same base.
//
// Every failure is raised as one of the protocol's codes (sdkpacket.h). A
// receive that the protocol gives a time-out in seconds waits that long;
// one it leaves without a limit waits at most SDK_NET_REPLY_TIMEOUT seconds,
// so that a peer that falls silent never holds a thread for ever. The waits
// follow the stand-in's clock. An endpoint serves one conversation on one
// thread at a time and locks nothing.
#pragma once

#include <cstdint>
#include <span>

#include "include/sdkpacket.h"
#include "winsock/winsock.h"

// The longest wait for bytes that the other end owes: an answer, or the
// rest of a packet that has begun to arrive.
constexpr uint32_t SDK_NET_REPLY_TIMEOUT = 120;

// The three greetings, 22 characters each, sent with their NUL and compared
// exactly: the client's, the serving end's answer, and the serving end's
// answer to any other greeting.
constexpr const char* SDK_SHARING_CLIENT_HELLO = "ZEF SHARE CLIENT HELLO";
constexpr const char* SDK_SHARING_SERVER_HELLO = "ZEF SHARE SERVER HELLO";
constexpr const char* SDK_SHARING_REFUSAL = "ZEF SHARE HELLO REFUSE";

class CSDKSocketBase {
 public:
  CSDKSocketBase();
  virtual ~CSDKSocketBase() = default;
  CSDKSocketBase(const CSDKSocketBase&) = delete;
  CSDKSocketBase& operator=(const CSDKSocketBase&) = delete;

  // Ends the conversation; an endpoint without one does nothing.
  virtual void Close() = 0;

  // Sets every item of the packet to the mode `flags`, sends a Header
  // {the packet's wire size in that mode (0 without a packet), type, flags}
  // and then the packet.
  void SendTyped(CSocketPacketBase* packet, SocketPacketType type, uint32_t flags);
  // SendTyped of a Data packet holding a copy of the bytes.
  void SendBuffer(std::span<const uint8_t> bytes, SocketPacketType type, uint32_t flags);
  // A bare packet, each item in its own mode, in one send.
  void SendPacket(CSocketPacketBase& packet);
  // A bare Data packet of the bytes; of a text with its NUL.
  void SendData(std::span<const uint8_t> bytes);
  void SendString(const char* text);
  virtual void SendBytes(std::span<const uint8_t> bytes) = 0;

  // A Header with the time-out (0: SDK_NET_REPLY_TIMEOUT), then the packet in
  // the Header's compression mode. The Header's body size and type are left
  // to callers that read the Header themselves.
  void ReceiveTyped(CSocketPacketBase& packet, uint32_t timeoutSeconds = 0);
  // A bare packet whose items come in compression `mode`: each item's length
  // word within the time-out, its bytes within SDK_NET_REPLY_TIMEOUT.
  // Answers the bytes the packet took on the wire. A mode other than plain
  // and run-length is SDK_ERR_NET_PROTOCOL; an item longer than
  // SDK_PACKET_MAX_ITEM is SDK_ERR_NET_BAD_LENGTH, refused before its bytes
  // are read.
  uint32_t ReceivePacket(CSocketPacketBase& packet, uint32_t mode = SDK_PACKET_PLAIN, uint32_t timeoutSeconds = 0);
  // Receives until the buffer is full.
  void ReceiveExact(std::span<uint8_t> buffer, uint32_t timeoutSeconds);
  // Some bytes, at most the buffer's size: never none (a closed connection
  // is SDK_ERR_NET_CLOSED, no bytes in time SDK_ERR_NET_TIMEOUT).
  virtual uint32_t ReceiveBytes(std::span<uint8_t> buffer, uint32_t timeoutSeconds) = 0;

  // The client's handshake, then the Connection asking for the share under
  // the user name. A wrong greeting is SDK_ERR_NET_HELLO; a refusal of the
  // serving end raises the code it sent.
  void ClientHandshake(const char* share, const char* user);
  // The serving end's handshake, up to the Connection, which the caller
  // reads. Another client's greeting is answered with the refusal and
  // raises SDK_ERR_NET_HELLO; another version or Header size is answered
  // and raised as SDK_ERR_NET_PROTOCOL.
  void ServerHandshake();

  uint32_t GetProtocolVersion() const { return protocolVersion_; }
  uint32_t GetHeaderSize() const { return headerSize_; }

 private:
  // A Data packet that must hold exactly the text with its NUL.
  bool ReceiveGreeting(const char* expected);

  uint32_t protocolVersion_ = SDK_PROTOCOL_VERSION;
  uint32_t headerSize_;
};

// The endpoint over a TCP stream. The port of Connect and Listen is stored
// in the socket address as it is, without conversion to network order: the
// TCP port used is the configured number with its two bytes exchanged, the
// same on every peer.
class CSDKWindowsSocket : public CSDKSocketBase {
 public:
  CSDKWindowsSocket() = default;
  // Closes the connection it holds, an adopted one too.
  ~CSDKWindowsSocket() override;

  void Close() override;
  // Connects to the IPv4 address (network order) with TCP_NODELAY on; a
  // connection held before is closed first.
  void Connect(uint32_t address, uint32_t port);
  // Adopts a connected socket (INVALID_SOCKET: none), with TCP_NODELAY on.
  // A handle held before is forgotten, not closed: SetHandle(INVALID_SOCKET)
  // hands a connection on to another owner.
  void SetHandle(SOCKET handle);
  SOCKET GetHandle() const { return handle_; }
  // Makes this endpoint a socket listening on every address.
  void Listen(uint32_t port);
  // A connection to the listening socket; the caller owns it.
  SOCKET Accept();

  void SendBytes(std::span<const uint8_t> bytes) override;
  // With a time-out, looks every 20 ms during the first second and every
  // second after it whether bytes are waiting; a connection that ended is
  // seen at once.
  uint32_t ReceiveBytes(std::span<uint8_t> buffer, uint32_t timeoutSeconds) override;

 private:
  // TCP_NODELAY and the limits of the waits without a time-out of their own.
  void PrepareConnection();
  // Until bytes are waiting or the connection ended; SDK_ERR_NET_TIMEOUT
  // past the time-out.
  void AwaitBytes(uint32_t timeoutSeconds);

  SOCKET handle_ = INVALID_SOCKET;
};
