// The two fixed frames of the command protocol: the 12-byte command header
// that the driver writes and the 64-byte reply header that it reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/bytes.h"

namespace krvsim {

struct CommandHeader {
  std::string word;          // four characters, e.g. "PARA", "IMG "
  uint32_t dataLength = 0;   // bytes of the data block that follows as its own write
};

// The header in a write unit, or nothing when the unit is not one: not 12
// bytes, a word that is not printable text, no 'x' or not seven hex digits.
std::optional<CommandHeader> ParseCommandHeader(const Bytes& unit);

// Word, 'x', "%07x" of the data length, then the tokens padded with NULs to
// 64 bytes. The tokens must fit the 52-byte token area.
Bytes ReplyHeader(std::string_view word, uint32_t dataLength, std::string_view tokens = {});

}  // namespace krvsim
