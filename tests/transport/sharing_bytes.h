// Wire bytes of the sharing protocol written out by hand in the tests: little-
// endian numbers, items (a length word and the bytes) and packets (items
// back to back).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "include/sdkpacket.h"

namespace zeftest {

using WireBytes = std::vector<uint8_t>;

inline WireBytes Le32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// The text with its NUL.
inline WireBytes TextBytes(const std::string& text) {
  WireBytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

inline WireBytes WireItem(const WireBytes& bytes) {
  WireBytes item = Le32(static_cast<uint32_t>(bytes.size()));
  item.reserve(item.size() + bytes.size());
  item.insert(item.end(), bytes.begin(), bytes.end());
  return item;
}

inline WireBytes Joined(std::initializer_list<WireBytes> parts) {
  WireBytes all;
  for (const WireBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A packet of u32 items.
inline WireBytes NumbersPacket(std::initializer_list<uint32_t> numbers) {
  WireBytes all;
  for (const uint32_t number : numbers) {
    const WireBytes item = WireItem(Le32(number));
    all.insert(all.end(), item.begin(), item.end());
  }
  return all;
}

// A Header {body size, type, flags}.
inline WireBytes HeaderBytes(uint32_t bodySize, uint32_t type, uint32_t flags = 0) {
  return NumbersPacket({bodySize, type, flags});
}

// GenericCDB requests of the driver's pass-through: a read and a write.
inline const WireBytes kGenericRead = {0, 0, 0, 1};
inline const WireBytes kGenericWrite = {0, 0, 0, 2};

// An Exec request behind its Header, its body in the mode `flags`.
inline WireBytes ExecRequest(const WireBytes& cdb, const WireBytes& data, uint8_t direction,
                             uint32_t flags = SDK_PACKET_PLAIN) {
  CSocketPacketExec exec(cdb, data, direction);
  exec.SetCompression(flags);
  const WireBytes body = exec.Serialise(true);
  return Joined({HeaderBytes(static_cast<uint32_t>(body.size()), 1, flags), body});
}

// Replies of the serving end: Data, and one number (a Response or an
// ExecResult).
inline WireBytes DataReply(const WireBytes& bytes) {
  return Joined({HeaderBytes(static_cast<uint32_t>(bytes.size() + 4), 0), WireItem(bytes)});
}
inline WireBytes NumberReply(uint32_t value) { return Joined({HeaderBytes(8, 0), NumbersPacket({value})}); }

}  // namespace zeftest
