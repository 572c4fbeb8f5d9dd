/*
 * Builds and checks the 12-byte header that frames link messages; ParseHeader tests the same magic
 * and size bytes that Message writes.
 */
#include "sim/net_link.h"

#include <algorithm>

namespace krvsim::link {

Bytes Message(uint8_t type, uint8_t subtype, const Bytes& payload) {
  // Sized once: the payload is copied in place behind the header.
  Bytes message(kHeaderSize + payload.size(), 0);
  message[0] = kMagic1;
  message[1] = kMagic2;
  message[2] = type;
  message[3] = subtype;
  message[5] = kHeaderSizeField;
  PutBigEndian32(&message[6], static_cast<uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), message.begin() + kHeaderSize);
  return message;
}

// The caller must supply at least ten readable bytes, since the length field ends at byte 9.
std::optional<MessageHeader> ParseHeader(const uint8_t* bytes) {
  if (bytes[0] != kMagic1 || bytes[1] != kMagic2 || bytes[5] != kHeaderSizeField) return std::nullopt;
  return MessageHeader{bytes[2], bytes[3], GetBigEndian32(bytes + 6)};
}

}  // namespace krvsim::link
