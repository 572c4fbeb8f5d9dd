// The virtual SCSI bus: how an initiator (the ASPI and Still Image stand-ins)
// reaches a simulated SCSI target over a Unix stream socket.
//
// One connection carries requests and answers in turn: the initiator writes
// one request, the target writes one answer, then the next request may
// follow; either side may close at any time. An initiator may keep one
// connection for all its requests or open one per request. A socket name
// that begins with '@' lives in Linux's abstract namespace (no file).
//
// Every number is little-endian and of fixed width. Both sides check every
// length before they use it: a header with a wrong magic, version, size or a
// length out of range is refused, and the connection is closed after it.
//
// Request: a 36-byte header, then exactly data-out length bytes.
//   off size
//    0  4   magic "ZSBQ"
//    4  2   version (kVersion)
//    6  2   header size (36)
//    8  1   target id (0-15)
//    9  1   LUN (0-7)
//   10  1   CDB length (1-16)
//   11  1   direction: 0 no data, 1 data in (target to initiator), 2 data out
//   12  4   data-out length (0 unless direction 2; at most kMaxTransfer)
//   16  4   data-in room: the most data-in bytes the initiator takes
//           (0 unless direction 1; at most kMaxTransfer)
//   20 16   the CDB, unused bytes 0
//
// Answer: a 48-byte header, then exactly data-in length bytes.
//   off size
//    0  4   magic "ZSBA"
//    4  2   version (kVersion)
//    6  2   header size (48)
//    8  1   bus status (BusStatus)
//    9  1   SCSI status: 0 good, 2 check condition, 8 busy
//   10  1   sense length (0-32): the sense data of a check condition
//   11  1   0
//   12  4   data-in length (at most the request's data-in room)
//   16 32   sense data (fixed format), unused bytes 0
//
// The target answers INQUIRY, REQUEST SENSE, TEST UNIT READY and the 6-byte
// READ (0x08) and SEND (0x0A) that carry the scanner's own command bytes:
// SEND's data out is one write unit, READ's transfer length is one read.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace scsibus {

inline constexpr uint16_t kVersion = 1;
inline constexpr uint32_t kRequestHeaderSize = 36;
inline constexpr uint32_t kAnswerHeaderSize = 48;
inline constexpr uint32_t kMaxCdb = 16;
inline constexpr uint32_t kMaxSense = 32;
inline constexpr uint32_t kMaxTransfer = 16u * 1024u * 1024u;
inline constexpr uint8_t kMaxTarget = 15;
inline constexpr uint8_t kMaxLun = 7;

enum class Direction : uint8_t { kNone = 0, kIn = 1, kOut = 2 };

enum class BusStatus : uint8_t {
  kDone = 0,      // the target ran the command; see the SCSI status
  kNoDevice = 1,  // nothing answers at that target and LUN
  kRefused = 2,   // the request was malformed; the connection closes
};

inline constexpr uint8_t kStatusGood = 0x00;
inline constexpr uint8_t kStatusCheckCondition = 0x02;
inline constexpr uint8_t kStatusBusy = 0x08;

struct Request {
  uint8_t target = 0;
  uint8_t lun = 0;
  Direction direction = Direction::kNone;
  std::vector<uint8_t> cdb;        // 1 to kMaxCdb bytes
  std::vector<uint8_t> dataOut;    // direction kOut only
  uint32_t dataInRoom = 0;         // direction kIn only
};

// What the fixed part of a request says, before its data-out bytes are read.
struct RequestHeader {
  uint8_t target = 0;
  uint8_t lun = 0;
  Direction direction = Direction::kNone;
  uint8_t cdbLength = 0;
  std::array<uint8_t, kMaxCdb> cdb{};
  uint32_t dataOutLength = 0;
  uint32_t dataInRoom = 0;
};

struct Answer {
  BusStatus bus = BusStatus::kDone;
  uint8_t status = kStatusGood;
  std::vector<uint8_t> sense;   // at most kMaxSense bytes
  std::vector<uint8_t> dataIn;  // at most the request's data-in room
};

// What the fixed part of an answer says, before its data-in bytes are read.
struct AnswerHeader {
  BusStatus bus = BusStatus::kDone;
  uint8_t status = kStatusGood;
  std::vector<uint8_t> sense;
  uint32_t dataInLength = 0;
};

namespace wire {

inline void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
inline void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}
inline constexpr uint8_t kRequestMagic[4] = {'Z', 'S', 'B', 'Q'};
inline constexpr uint8_t kAnswerMagic[4] = {'Z', 'S', 'B', 'A'};

}  // namespace wire

// The request's bytes, header and data out; false when a field is out of range.
inline bool EncodeRequest(const Request& request, std::vector<uint8_t>& out) {
  const bool in = request.direction == Direction::kIn;
  const bool outgoing = request.direction == Direction::kOut;
  if (request.cdb.empty() || request.cdb.size() > kMaxCdb || request.target > kMaxTarget ||
      request.lun > kMaxLun || static_cast<uint8_t>(request.direction) > 2 ||
      request.dataOut.size() > kMaxTransfer || request.dataInRoom > kMaxTransfer ||
      (!outgoing && !request.dataOut.empty()) || (!in && request.dataInRoom != 0)) {
    return false;
  }
  out.assign(kRequestHeaderSize + request.dataOut.size(), 0);
  std::memcpy(out.data(), wire::kRequestMagic, 4);
  wire::Put16(&out[4], kVersion);
  wire::Put16(&out[6], kRequestHeaderSize);
  out[8] = request.target;
  out[9] = request.lun;
  out[10] = static_cast<uint8_t>(request.cdb.size());
  out[11] = static_cast<uint8_t>(request.direction);
  wire::Put32(&out[12], static_cast<uint32_t>(request.dataOut.size()));
  wire::Put32(&out[16], request.dataInRoom);
  std::memcpy(&out[20], request.cdb.data(), request.cdb.size());
  if (!request.dataOut.empty()) std::memcpy(&out[kRequestHeaderSize], request.dataOut.data(), request.dataOut.size());
  return true;
}

// Reads the fixed part of a request; false when it is malformed.
inline bool DecodeRequestHeader(const uint8_t* bytes, RequestHeader& header) {
  if (std::memcmp(bytes, wire::kRequestMagic, 4) != 0 || wire::Get16(bytes + 4) != kVersion ||
      wire::Get16(bytes + 6) != kRequestHeaderSize) {
    return false;
  }
  header.target = bytes[8];
  header.lun = bytes[9];
  header.cdbLength = bytes[10];
  const uint8_t direction = bytes[11];
  header.dataOutLength = wire::Get32(bytes + 12);
  header.dataInRoom = wire::Get32(bytes + 16);
  if (header.target > kMaxTarget || header.lun > kMaxLun || header.cdbLength == 0 || header.cdbLength > kMaxCdb ||
      direction > 2 || header.dataOutLength > kMaxTransfer || header.dataInRoom > kMaxTransfer) {
    return false;
  }
  header.direction = static_cast<Direction>(direction);
  if ((header.direction != Direction::kOut && header.dataOutLength != 0) ||
      (header.direction != Direction::kIn && header.dataInRoom != 0)) {
    return false;
  }
  std::memcpy(header.cdb.data(), bytes + 20, kMaxCdb);
  return true;
}

// The answer's bytes, header and data in; false when a field is out of range.
inline bool EncodeAnswer(const Answer& answer, std::vector<uint8_t>& out) {
  if (answer.sense.size() > kMaxSense || answer.dataIn.size() > kMaxTransfer) return false;
  out.assign(kAnswerHeaderSize + answer.dataIn.size(), 0);
  std::memcpy(out.data(), wire::kAnswerMagic, 4);
  wire::Put16(&out[4], kVersion);
  wire::Put16(&out[6], kAnswerHeaderSize);
  out[8] = static_cast<uint8_t>(answer.bus);
  out[9] = answer.status;
  out[10] = static_cast<uint8_t>(answer.sense.size());
  wire::Put32(&out[12], static_cast<uint32_t>(answer.dataIn.size()));
  if (!answer.sense.empty()) std::memcpy(&out[16], answer.sense.data(), answer.sense.size());
  if (!answer.dataIn.empty()) std::memcpy(&out[kAnswerHeaderSize], answer.dataIn.data(), answer.dataIn.size());
  return true;
}

// Reads the fixed part of an answer to a request that offered dataInRoom
// bytes of room; false when it is malformed or announces more than that.
inline bool DecodeAnswerHeader(const uint8_t* bytes, uint32_t dataInRoom, AnswerHeader& header) {
  if (std::memcmp(bytes, wire::kAnswerMagic, 4) != 0 || wire::Get16(bytes + 4) != kVersion ||
      wire::Get16(bytes + 6) != kAnswerHeaderSize || bytes[8] > 2 || bytes[10] > kMaxSense) {
    return false;
  }
  header.dataInLength = wire::Get32(bytes + 12);
  if (header.dataInLength > dataInRoom || header.dataInLength > kMaxTransfer) return false;
  header.bus = static_cast<BusStatus>(bytes[8]);
  header.status = bytes[9];
  header.sense.assign(bytes + 16, bytes + 16 + bytes[10]);
  return true;
}

}  // namespace scsibus
