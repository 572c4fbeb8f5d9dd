// The messages of the scanner's network link. Every message in both
// directions begins with a 12-byte header; a data message's payload begins
// with an 8-byte extension (data length, expected reply length), so its
// whole header is 20 bytes. Numbers are big-endian.
//
//   0  'I'  1  'S'  2 type  3 subtype  4 flags  5 header size (12)
//   6  payload length (4)  10  16-bit field (0)
//   data messages only: 12 data length (4)  16 expected reply length (4)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

constexpr uint8_t NETLINK_MAGIC_1 = 'I';
constexpr uint8_t NETLINK_MAGIC_2 = 'S';
constexpr uint8_t NETLINK_TYPE_DATA = 0x20;
constexpr uint8_t NETLINK_TYPE_SESSION = 0x21;
constexpr uint8_t NETLINK_SESSION_OPEN = 0;
constexpr uint8_t NETLINK_SESSION_CLOSE = 1;
constexpr size_t NETLINK_HEADER_SIZE = 12;
constexpr size_t NETLINK_EXTENSION_SIZE = 8;
constexpr size_t NETLINK_DATA_HEADER_SIZE = NETLINK_HEADER_SIZE + NETLINK_EXTENSION_SIZE;
constexpr size_t NETLINK_PAYLOAD_LENGTH_OFFSET = 6;
// The largest payload the driver accepts from the scanner.
constexpr uint32_t NETLINK_PAYLOAD_MAX = 0x10000000;
// The payload of the session open message.
constexpr uint8_t NETLINK_SESSION_OPEN_PAYLOAD[] = {0x01, 0xA0, 0x04, 0x00, 0x00, 0x01, 0x2C};

struct NetLinkPacketHeader {
  uint8_t type = NETLINK_TYPE_DATA;
  uint8_t subtype = 0;
  uint8_t flags = 0;
  uint32_t payloadLength = 0;
  uint16_t field16 = 0;

  // Writes the 12 header bytes at the start of `out`, which holds at least
  // NETLINK_HEADER_SIZE bytes.
  void WriteTo(std::span<uint8_t> out) const;
  // The payload length of a received header (the only field read on
  // receipt).
  static uint32_t PayloadLengthOf(std::span<const uint8_t, NETLINK_HEADER_SIZE> header);
};

// The extension at the start of a data message's payload.
struct NetLinkDataExtension {
  uint32_t dataLength = 0;
  // The bytes the scanner is to answer with.
  uint32_t expectedReplyLength = 0;

  // Writes the 8 bytes at the start of `out`, which holds at least
  // NETLINK_EXTENSION_SIZE bytes.
  void WriteTo(std::span<uint8_t> out) const;
};

// Big-endian numbers of the link.
void PutBigEndian32(std::span<uint8_t> out, uint32_t value);
uint32_t GetBigEndian32(std::span<const uint8_t> in);
