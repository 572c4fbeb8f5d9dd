// Byte strings as the simulated scanner receives and sends them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krvsim {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline void PutBigEndian32(uint8_t* at, uint32_t value) {
  // The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04 whatever the host's byte
  // order; at must have room for four bytes.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
inline uint32_t GetBigEndian32(const uint8_t* at) {
  // Each byte is widened before its shift: as a promoted int, a first byte of 0x80 or more would
  // reach the sign bit.
  return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
         (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}

// 64-bit FNV-1a: a fingerprint of a sent image stream.
inline uint64_t Fingerprint(const Bytes& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // The product wraps modulo 2^64; an empty stream keeps the starting value.
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  return hash;
}

}  // namespace krvsim
