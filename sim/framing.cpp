/*
 * Parses incoming command headers and builds reply headers, leaving the typed length field after
 * the word to ReadTypedValue and LongHex. A unit that fails a check gives nothing instead of an
 * exception.
 */
#include "sim/framing.h"

#include <algorithm>
#include <cassert>

#include "sim/protocol.h"
#include "sim/typed_value.h"

namespace krvsim {

std::optional<CommandHeader> ParseCommandHeader(const Bytes& unit) {
  // The size test comes first so that reading unit[4] stays in bounds.
  if (unit.size() != proto::kCommandHeaderSize || unit[4] != static_cast<uint8_t>(proto::kHexLetter)) {
    return std::nullopt;
  }
  if (!std::all_of(unit.begin(), unit.begin() + 4, [](uint8_t c) { return c >= 0x20 && c < 0x7F; })) {
    return std::nullopt;
  }
  const std::string text = ToText(unit);
  const std::optional<uint32_t> length = ReadTypedValue(std::string_view(text).substr(4), kLongValueSize);
  if (!length) return std::nullopt;
  return CommandHeader{text.substr(0, 4), *length};
}

Bytes ReplyHeader(std::string_view word, uint32_t dataLength, std::string_view tokens) {
  assert(word.size() == 4 && tokens.size() <= proto::kTokenAreaSize);
  Bytes header;
  header.reserve(proto::kReplyHeaderSize);
  Append(header, word);
  Append(header, LongHex(dataLength));
  Append(header, tokens.substr(0, proto::kTokenAreaSize));
  // Word and length take 12 bytes, leaving 52 of the 64 for tokens.
  header.resize(proto::kReplyHeaderSize, 0);
  return header;
}

}  // namespace krvsim
