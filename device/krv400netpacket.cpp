// The messages of the scanner's network link.
#include "device/krv400netpacket.h"

namespace {

// Lays out and reads the link's headers byte by byte with shifts, so the result does not depend on
// the host's byte order or on struct padding. Both WriteTo methods store their 32-bit numbers
// through PutBigEndian32, and PayloadLengthOf reads the length back from the offset where the
// header writer put it. Callers must supply spans long enough for the bytes written or read.
constexpr size_t kTypeOffset = 2;
constexpr size_t kSubtypeOffset = 3;
constexpr size_t kFlagsOffset = 4;
constexpr size_t kHeaderSizeOffset = 5;
constexpr size_t kField16Offset = 10;

}  // namespace

void PutBigEndian32(std::span<uint8_t> out, uint32_t value) {
  // The highest byte goes first: 276, or 0x00000114, becomes 00 00 01 14.
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian32(std::span<const uint8_t> in) {
  return static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 | static_cast<uint32_t>(in[2]) << 8 |
         static_cast<uint32_t>(in[3]);
}

void NetLinkPacketHeader::WriteTo(std::span<uint8_t> out) const {
  out[0] = NETLINK_MAGIC_1;
  out[1] = NETLINK_MAGIC_2;
  out[kTypeOffset] = type;
  out[kSubtypeOffset] = subtype;
  out[kFlagsOffset] = flags;
  out[kHeaderSizeOffset] = static_cast<uint8_t>(NETLINK_HEADER_SIZE);
  PutBigEndian32(out.subspan(NETLINK_PAYLOAD_LENGTH_OFFSET), payloadLength);
  out[kField16Offset] = static_cast<uint8_t>(field16 >> 8);
  out[kField16Offset + 1] = static_cast<uint8_t>(field16);
}

uint32_t NetLinkPacketHeader::PayloadLengthOf(std::span<const uint8_t, NETLINK_HEADER_SIZE> header) {
  return GetBigEndian32(std::span<const uint8_t>(header).subspan(NETLINK_PAYLOAD_LENGTH_OFFSET));
}

void NetLinkDataExtension::WriteTo(std::span<uint8_t> out) const {
  PutBigEndian32(out, dataLength);
  PutBigEndian32(out.subspan(4), expectedReplyLength);
}
