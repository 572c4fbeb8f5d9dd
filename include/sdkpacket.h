// The packets of the sharing protocol, through which a scanner is used from
// another computer: every packet is an ordered list of items, each on the
// wire as a little-endian u32 length L followed by L bytes. A packet carries
// no count, type or terminator of its own: its Header (sent before it) names
// its type and the wire size of its body.
//
// An item travels in its plain form or, when its compression mode is
// SDK_PACKET_RUN_LENGTH, in the run-length form of include/sdkrle.h. The item
// keeps its plain bytes as the truth and the run-length form as a copy made
// when it is first needed.
//
// Every number read from an item is checked against the item's length: an
// item that is not the width its field needs is refused with
// SDK_ERR_NET_BAD_LENGTH, never read past.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The error codes of the sharing protocol.
constexpr long SDK_ERR_NET_STARTUP = -4631;      // Windows Sockets 2.2 did not start
constexpr long SDK_ERR_NET_SOCKET = -4632;       // no socket could be made
constexpr long SDK_ERR_NET_BIND = -4633;
constexpr long SDK_ERR_NET_LISTEN = -4634;
constexpr long SDK_ERR_NET_ACCEPT = -4635;
constexpr long SDK_ERR_NET_CONNECT = -4636;
constexpr long SDK_ERR_NET_NO_SOCKET = -4637;    // the endpoint holds no connection
constexpr long SDK_ERR_NET_SEND = -4638;
constexpr long SDK_ERR_NET_RECEIVE = -4639;
constexpr long SDK_ERR_NET_HELLO = -4640;        // the other end did not greet as this protocol does
constexpr long SDK_ERR_NET_CLOSED = -4641;       // the other end closed the connection
constexpr long SDK_ERR_NET_PROTOCOL = -4642;     // another version, header size or compression mode
constexpr long SDK_ERR_NET_UNEXPECTED = -4643;   // a request the serving end does not take
constexpr long SDK_ERR_NET_BAD_LENGTH = -4644;   // an item or a reply of the wrong length
constexpr long SDK_ERR_NET_TIMEOUT = -4649;      // nothing came within the time-out
constexpr long SDK_ERR_NET_DISABLED = -4651;     // networking is switched off

// Compression modes of an item (the flags word of a Header).
constexpr uint32_t SDK_PACKET_PLAIN = 0;
constexpr uint32_t SDK_PACKET_RUN_LENGTH = 1;

// The largest item this side sends or takes, plain or coded; a longer one
// that a peer announces is refused before anything is allocated. It holds the
// longest read or write a command carries.
constexpr uint32_t SDK_PACKET_MAX_ITEM = 0x1000000;

// Bytes of the length word in front of every item.
constexpr uint32_t SDK_PACKET_LENGTH_SIZE = 4;

// The type word of a Header.
enum class SocketPacketType : uint32_t {
  Reply = 0,        // the serving end's answer: Response, ExecResult or Data
  Exec = 1,         // a command for the device
  Connection = 2,   // share and user, once after the handshake
  Status = 3,       // no body: the status bytes kept for the client
  LockControl = 4,  // lock or unlock the device
  Close = 5,        // no body: the conversation ends
};

// The version both ends must speak.
constexpr uint32_t SDK_PROTOCOL_VERSION = 0x10002;

// The directions of an Exec: data from the device, to the device, none.
constexpr uint8_t SDK_EXEC_DATA_IN = 8;
constexpr uint8_t SDK_EXEC_DATA_OUT = 16;
constexpr uint8_t SDK_EXEC_NO_DATA = 0;

// The ExecResult of a command that ran, and of one that failed.
constexpr uint32_t SDK_EXEC_DONE = 1;
constexpr uint32_t SDK_EXEC_FAILED = 4;

class CPacketItem {
 public:
  // 4 + the length of the form that would be sent: the run-length form when
  // `useCompression` and the item's mode asks for it, else the plain form.
  uint32_t GetWireSize(bool useCompression);
  // Appends the length word and the bytes of that same form; answers the
  // length written after the word.
  uint32_t WriteTo(std::vector<uint8_t>& out, bool useCompression);
  // Replaces the item with a copy of `bytes` (zeros for `length` bytes when
  // none are given). Bytes that are not plain are the run-length form, whose
  // plain form is made at once: SDK_ERR_NET_BAD_LENGTH when it would pass
  // SDK_PACKET_MAX_ITEM.
  void SetData(const uint8_t* bytes, uint32_t length, bool plain);
  // The text with its terminating NUL.
  void SetString(const char* text);
  // `length` zero bytes.
  void SetSize(uint32_t length);
  std::span<const uint8_t> GetData() const { return plain_; }
  std::span<uint8_t> GetData() { return plain_; }
  uint32_t GetSize() const { return static_cast<uint32_t>(plain_.size()); }
  // Stores the mode (SDK_PACKET_PLAIN or SDK_PACKET_RUN_LENGTH) and drops the
  // run-length copy.
  void SetCompression(uint32_t mode);
  uint32_t GetCompression() const { return mode_; }

  // The item as a little-endian u32 / i32 / one byte: SDK_ERR_NET_BAD_LENGTH
  // when it is not exactly that wide.
  void SetU32(uint32_t value);
  uint32_t GetU32() const;
  int32_t GetI32() const { return static_cast<int32_t>(GetU32()); }
  void SetU8(uint8_t value);
  uint8_t GetU8() const;
  // The text up to its first NUL, or the whole item when it holds none.
  std::string GetText() const;

 private:
  // The run-length copy, made when missing.
  const std::vector<uint8_t>& Compressed();
  bool SendsCompressed(bool useCompression) const { return useCompression && mode_ == SDK_PACKET_RUN_LENGTH; }

  std::vector<uint8_t> plain_;
  std::optional<std::vector<uint8_t>> compressed_;
  uint32_t mode_ = SDK_PACKET_PLAIN;
};

// A packet: its items in wire order.
class CSocketPacketBase {
 public:
  virtual ~CSocketPacketBase() = default;

  size_t GetItemCount() const { return items_.size(); }
  CPacketItem& Item(size_t i) { return items_.at(i); }
  const CPacketItem& Item(size_t i) const { return items_.at(i); }
  // Every item's WriteTo, in order.
  void WriteAll(std::vector<uint8_t>& out, bool useCompression);
  // The whole packet in one buffer.
  std::vector<uint8_t> Serialise(bool useCompression);
  // The sum of the items' wire sizes.
  uint32_t GetTotalSize(bool useCompression);
  void SetCompression(uint32_t mode);
  // Whether every item is 4 bytes: the form of the packets made of numbers
  // (Header, MainHeader, Response, ExecResult, LockControl).
  bool HoldsNumbers() const;

 protected:
  explicit CSocketPacketBase(size_t itemCount) : items_(itemCount) {}

 private:
  std::vector<CPacketItem> items_;
};

// One item of bytes.
class CSocketPacketData : public CSocketPacketBase {
 public:
  CSocketPacketData() : CSocketPacketBase(1) {}
  void SetBytes(std::span<const uint8_t> bytes);
  std::span<const uint8_t> GetBytes() const { return Item(0).GetData(); }
};

// What goes before every typed packet (24 bytes on the wire).
class CSocketPacketHeader : public CSocketPacketBase {
 public:
  CSocketPacketHeader(uint32_t bodySize = 0, SocketPacketType type = SocketPacketType::Reply,
                      uint32_t flags = SDK_PACKET_PLAIN);
  // The wire size of the body as sent.
  uint32_t GetBodySize() const { return Item(0).GetU32(); }
  // The raw type word: a peer may send one this side does not know.
  uint32_t GetType() const { return Item(1).GetU32(); }
  // The compression mode of the body's items.
  uint32_t GetFlags() const { return Item(2).GetU32(); }
};

// The second step of the handshake: the sizes of a MainHeader and a Header,
// and the protocol version.
class CSocketPacketMainHeader : public CSocketPacketBase {
 public:
  CSocketPacketMainHeader();
  uint32_t GetMainHeaderSize() const { return Item(0).GetU32(); }
  uint32_t GetHeaderSize() const { return Item(1).GetU32(); }
  uint32_t GetVersion() const { return Item(2).GetU32(); }
};

// 0, or the negative error code of the serving side.
class CSocketPacketResponse : public CSocketPacketBase {
 public:
  explicit CSocketPacketResponse(int32_t result = 0);
  int32_t GetResult() const { return Item(0).GetI32(); }
  // Raises the refusal the Response carries: its code when negative, and
  // SDK_ERR_NET_PROTOCOL for any other value but 0, which no error is.
  void RaiseRefusal() const;
};

// The share the client asks for and its user name, each a text with its NUL.
class CSocketPacketConnection : public CSocketPacketBase {
 public:
  CSocketPacketConnection(const char* share = "", const char* user = "");
  std::string GetShareName() const { return Item(0).GetText(); }
  std::string GetUserName() const { return Item(1).GetText(); }
};

// One command for the device: its length and bytes, the data length, the
// data sent to the device, and the direction. A field with nothing to carry
// (no command bytes, no data to send) travels as a u32 0.
class CSocketPacketExec : public CSocketPacketBase {
 public:
  CSocketPacketExec();
  CSocketPacketExec(std::span<const uint8_t> command, std::span<const uint8_t> data, uint8_t direction);
  // Whether the items fit together: every length word is 4 bytes, the
  // command and the data have the lengths announced (or are the u32 0 that
  // stands for none), and the direction is one byte.
  bool IsWellFormed() const;
  // Meaningful only for a packet that IsWellFormed.
  std::span<const uint8_t> GetCommand() const;
  uint32_t GetDataLength() const { return Item(2).GetU32(); }
  std::span<const uint8_t> GetData() const;
  uint8_t GetDirection() const { return Item(4).GetU8(); }

 private:
  bool CarriesCommand() const { return Item(0).GetSize() == 4 && Item(0).GetU32() != 0; }
  bool CarriesData() const;
};

// SDK_EXEC_DONE or SDK_EXEC_FAILED.
class CSocketPacketExecResult : public CSocketPacketBase {
 public:
  explicit CSocketPacketExecResult(uint32_t result = SDK_EXEC_DONE);
  uint32_t GetResult() const { return Item(0).GetU32(); }
};

class CSocketPacketLockControl : public CSocketPacketBase {
 public:
  explicit CSocketPacketLockControl(bool lock = false);
  bool IsLock() const { return Item(0).GetU32() != 0; }
};
