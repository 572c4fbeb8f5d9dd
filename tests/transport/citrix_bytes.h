// Bytes for the Citrix channel's tests: a recognisable message of a size,
// and the length word that frames one.
#pragma once

#include <cstdint>
#include <vector>

namespace zeftest {

inline std::vector<uint8_t> CitrixPattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
  return bytes;
}

inline std::vector<uint8_t> CitrixLengthWord(uint32_t length) {
  return {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
          static_cast<uint8_t>(length >> 24)};
}

}  // namespace zeftest
