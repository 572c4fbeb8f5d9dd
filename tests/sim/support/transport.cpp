/*
 * Carries the same write and read calls over two kinds of socket: a TCP link that frames data into
 * messages, and a Unix socket that wraps each call in a SCSI command. Both connect in their
 * constructors and throw when that fails. The link serves reads from the payload of the last
 * message, whereas a SCSI read is a request and answer of its own.
 */
#include "support/transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "aspi/scsi_bus.h"

namespace simtest {
namespace {

void PutBig32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t GetBig32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

Bytes Take(Bytes& from, uint32_t count) {
  // Asking for more than is buffered is no error: the caller gets what is there, and anything
  // beyond count stays for the next read.
  const size_t n = std::min<size_t>(count, from.size());
  Bytes taken(from.begin(), from.begin() + n);
  from.erase(from.begin(), from.begin() + n);
  return taken;
}

}  // namespace

Bytes DataMessage(const Bytes& data, uint32_t expected) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  Bytes message = {0x49, 0x53, 0x20, 0x00, 0x00, 0x0C};
  // Counts what follows the 12-byte header: two 4-byte lengths and the data. Five data bytes give
  // 13 here and a message of 25 bytes.
  PutBig32(message, n + 8);
  message.insert(message.end(), {0, 0});
  PutBig32(message, n);
  PutBig32(message, expected);
  message.insert(message.end(), data.begin(), data.end());
  return message;
}

LinkTransport::LinkTransport(const std::string& address, uint16_t port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  fd_.Reset(socket(AF_INET, SOCK_STREAM, 0));
  if (connect(fd_.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
    throw std::runtime_error("cannot connect to " + address + ":" + std::to_string(port));
  }
}

void LinkTransport::SendRaw(const Bytes& bytes) { krvsim::WriteAll(fd_.Get(), bytes.data(), bytes.size()); }

void LinkTransport::ShutdownWrite() { shutdown(fd_.Get(), SHUT_WR); }

std::optional<LinkMessage> LinkTransport::Receive() {
  LinkMessage message;
  message.header.resize(12);
  if (!krvsim::ReadExact(fd_.Get(), message.header.data(), 12, never_)) return std::nullopt;
  // The payload length is big-endian at bytes 6 to 9, the place where DataMessage writes its own.
  message.payload.resize(GetBig32(&message.header[6]));
  if (!krvsim::ReadExact(fd_.Get(), message.payload.data(), message.payload.size(), never_)) return std::nullopt;
  return message;
}

void LinkTransport::Write(const Bytes& unit) {
  if (!sessionOpen_) {
    SendRaw({0x49, 0x53, 0x21, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0xA0, 0x04, 0x00, 0x00,
             0x01, 0x2C});
    sessionOpen_ = true;
    // Takes the one-byte session answer off the link, which would otherwise be served as the start
    // of the next reply. A ready message still waiting on the socket would be received here
    // instead, so it has to be read before the first write.
    Read(1);
  }
  SendRaw(DataMessage(unit, expected_));
}

Bytes LinkTransport::Read(uint32_t count) {
  // The next message is received only when the last payload is used up, so one read never joins
  // two messages and may return less than count. A closed connection also gives an empty result.
  if (buffered_.empty()) {
    std::optional<LinkMessage> message = Receive();
    if (!message) return {};
    buffered_ = std::move(message->payload);
  }
  return Take(buffered_, count);
}

ScsiTransport::ScsiTransport(const std::string& socketName, uint8_t target) : target_(target) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  std::memcpy(where.sun_path, socketName.data(), socketName.size());
  // A leading '@' selects Linux's abstract namespace, where the name begins with a NUL byte and no
  // file is created.
  if (socketName[0] == '@') where.sun_path[0] = 0;
  fd_.Reset(socket(AF_UNIX, SOCK_STREAM, 0));
  // An abstract name ends where this length says, so it counts no terminator, while a path counts
  // its NUL: "@bus" adds 4 bytes, "/tmp/b" adds 7.
  const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketName.size() +
                                                (socketName[0] == '@' ? 0 : 1));
  if (connect(fd_.Get(), reinterpret_cast<sockaddr*>(&where), size) != 0) {
    throw std::runtime_error("cannot connect to " + socketName);
  }
}

bool ScsiTransport::SendRaw(const Bytes& bytes) { return krvsim::WriteAll(fd_.Get(), bytes.data(), bytes.size()); }

std::optional<ScsiTransport::Result> ScsiTransport::ReceiveAnswer(uint32_t room) {
  uint8_t raw[scsibus::kAnswerHeaderSize];
  if (!krvsim::ReadExact(fd_.Get(), raw, sizeof raw, never_)) return std::nullopt;
  scsibus::AnswerHeader header;
  if (!scsibus::DecodeAnswerHeader(raw, room, header)) throw std::runtime_error("malformed bus answer");
  Result result{static_cast<uint8_t>(header.bus), header.status, header.sense, Bytes(header.dataInLength)};
  if (!krvsim::ReadExact(fd_.Get(), result.dataIn.data(), result.dataIn.size(), never_)) return std::nullopt;
  return result;
}

// On false, result keeps its earlier contents. A request that cannot be encoded or an answer that
// cannot be decoded throws instead.
bool ScsiTransport::Run(const Bytes& cdb, uint8_t direction, const Bytes& dataOut, uint32_t room, Result& result) {
  scsibus::Request request{target_, 0, static_cast<scsibus::Direction>(direction), cdb, dataOut, room};
  Bytes bytes;
  if (!scsibus::EncodeRequest(request, bytes)) throw std::runtime_error("request out of range");
  if (!SendRaw(bytes)) return false;
  std::optional<Result> answer = ReceiveAnswer(room);
  if (!answer) return false;
  result = std::move(*answer);
  return true;
}

void ScsiTransport::Write(const Bytes& unit) {
  const uint32_t n = static_cast<uint32_t>(unit.size());
  Result result;
  // The transfer length fills bytes 2 to 4 of the CDB, high byte first: 64 bytes become 00 00 40.
  Run({0x0A, 0, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0}, 2, unit, 0,
      result);
  if (result.status != 0) throw std::runtime_error("SEND failed");
}

Bytes ScsiTransport::Read(uint32_t count) {
  Result result;
  Run({0x08, 0, static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0},
      1, {}, count, result);
  return result.dataIn;
}

}  // namespace simtest
