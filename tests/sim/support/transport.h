// The driver's three ways to the simulated scanner, for the tests: straight
// into the engine, over the network link and over the virtual SCSI bus.
// Each offers what the driver's I/O layer offers its command exchange:
// writes, reads of a given length and, on the network link, the expected
// reply length set before every write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/bytes.h"
#include "sim/fd_io.h"
#include "sim/sim_scanner.h"

namespace simtest {

using krvsim::Bytes;

inline Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

class Transport {
 public:
  virtual ~Transport() = default;
  // Only the network link frames the expected reply length.
  virtual bool IsLink() const { return false; }
  virtual void SetExpected(uint32_t) {}
  virtual void Write(const Bytes& unit) = 0;
  // Up to count bytes: fewer when the scanner had fewer to give.
  virtual Bytes Read(uint32_t count) = 0;
};

class DirectTransport : public Transport {
 public:
  explicit DirectTransport(krvsim::SimScanner& scanner) : scanner_(scanner) {}
  void Write(const Bytes& unit) override { scanner_.OnWrite(unit); }
  Bytes Read(uint32_t count) override { return scanner_.OnRead(count).bytes; }

 private:
  krvsim::SimScanner& scanner_;
};

// A data message as the driver frames it: the 12-byte header, the data
// length, the expected reply length, the data.
Bytes DataMessage(const Bytes& data, uint32_t expected);

// One received link message.
struct LinkMessage {
  Bytes header;  // 12 bytes
  Bytes payload;
};

// The client end of the network link, as the driver frames it: a ready
// message is read on connect; the first write opens the link session and
// reads its one-byte answer; every write is a data message carrying the
// expected reply length; reads are served from the last message received.
class LinkTransport : public Transport {
 public:
  LinkTransport(const std::string& address, uint16_t port);  // connects; does not read the ready message
  bool IsLink() const override { return true; }
  void SetExpected(uint32_t expected) override { expected_ = expected; }
  void Write(const Bytes& unit) override;
  Bytes Read(uint32_t count) override;

  // One whole message, or nothing when the scanner closed the connection.
  std::optional<LinkMessage> Receive();
  void SendRaw(const Bytes& bytes);
  // Ends the sending direction, so that the scanner sees the end of the stream.
  void ShutdownWrite();
  // The ready message; call once, right after connecting.
  std::optional<LinkMessage> ReadyMessage() { return Receive(); }

 private:
  krvsim::Fd fd_;
  krvsim::StopSignal never_;  // the tests never stop a read half way
  uint32_t expected_ = 0;
  bool sessionOpen_ = false;
  Bytes buffered_;
};

// The initiator end of the virtual SCSI bus: a write is a SEND(6), a read a READ(6).
class ScsiTransport : public Transport {
 public:
  ScsiTransport(const std::string& socketName, uint8_t target);
  void Write(const Bytes& unit) override;
  Bytes Read(uint32_t count) override;

  struct Result {
    uint8_t bus = 0;
    uint8_t status = 0;
    Bytes sense;
    Bytes dataIn;
  };
  // One raw request; false when the target closed the connection.
  bool Run(const Bytes& cdb, uint8_t direction, const Bytes& dataOut, uint32_t room, Result& result);
  bool SendRaw(const Bytes& bytes);
  // The answer to a raw request, or nothing when the connection closed.
  std::optional<Result> ReceiveAnswer(uint32_t room);

 private:
  krvsim::Fd fd_;
  krvsim::StopSignal never_;
  uint8_t target_;
};

}  // namespace simtest
