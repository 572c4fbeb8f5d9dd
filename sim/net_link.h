// The frame of the scanner's network link: every message in both directions
// starts with a 12-byte header (big-endian numbers); the driver's data
// messages add 8 bytes, the data length and the reply length it expects.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/bytes.h"

namespace krvsim::link {

inline constexpr uint16_t kDefaultPort = 1865;
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kExtensionSize = 8;
inline constexpr uint8_t kMagic1 = 'I';
inline constexpr uint8_t kMagic2 = 'S';
inline constexpr uint8_t kTypeData = 0x20;
inline constexpr uint8_t kTypeSession = 0x21;
inline constexpr uint8_t kSubtypeOpen = 0;
inline constexpr uint8_t kSubtypeClose = 1;
inline constexpr uint8_t kHeaderSizeField = 0x0C;
// The ready message on a new connection: payload byte 2 is 0 when ready.
inline constexpr size_t kReadyPayloadSize = 4;
inline constexpr size_t kReadyByteOffset = 2;
// What the scanner takes from one message: a driver never sends more than a
// parameter block, nor asks for more than one image chunk at a time.
inline constexpr uint32_t kMaxPayload = 1024 * 1024;
inline constexpr uint32_t kMaxExpectedReply = 64 * 1024 * 1024;

struct MessageHeader {
  uint8_t type = 0;
  uint8_t subtype = 0;
  uint32_t payloadLength = 0;
};

// A message the scanner sends: header and payload.
Bytes Message(uint8_t type, uint8_t subtype, const Bytes& payload);

// The header of a received message, or nothing when the magic or the
// header-size byte is wrong.
std::optional<MessageHeader> ParseHeader(const uint8_t* bytes);

}  // namespace krvsim::link
