// A scripted client that speaks the command protocol from the driver's side,
// byte for byte, over any transport: session openings, commands with their
// data blocks, reply headers with the data blocks they announce, and the
// IMG loop of a page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/transport.h"

namespace simtest {

struct Reply {
  Bytes header;
  Bytes data;

  std::string Word() const;
  // The token area up to its first NUL.
  std::string Tokens() const;
  bool Has(std::string_view token) const { return Tokens().find(token) != std::string::npos; }
  // The data length in the base the letter at offset 4 names.
  uint32_t Length() const;
};

// A command header: word, 'x', seven lower-case hex digits of the length.
Bytes CommandBytes(std::string_view word, size_t length);
// A reply header: word, 'x', seven hex digits, the tokens, NULs to 64 bytes.
Bytes ReplyBytes(std::string_view word, size_t length, std::string_view tokens = {});

// The 8-character typed value at that offset of a reply header.
uint32_t ValueAt(const Bytes& header, size_t offset);

struct ScannedSide {
  uint32_t pixels = 0;
  uint32_t pad = 0;
  uint32_t lines = 0;
  Bytes data;
  bool ended = false;
};

struct ScannedPage {
  ScannedSide front;
  ScannedSide back;
  std::vector<Reply> replies;
  // The reply that ended the loop before every side ended: an error, a
  // cancel, or a reply for no side.
  std::optional<Reply> stop;
};

class ScriptedDriver {
 public:
  explicit ScriptedDriver(Transport& transport) : t_(transport) {}

  // FS and the letter, then the one-byte answer.
  uint8_t OpenSession(char letter);
  // One command without session handling.
  Reply Command(std::string_view word, const Bytes& data = {});
  // One command as the driver's exchange sends it: a session is opened
  // first while none is open (never before FIN), FIN closes it.
  Reply Exchange(char letter, std::string_view word, const Bytes& data = {});
  // IMG until the front, and for a duplex page also the back, saw "#pen".
  ScannedPage ReadPage(bool duplex);

 private:
  Transport& t_;
  bool sessionNeeded_ = true;
};

// The padded lines of a raw side without their pad bytes.
Bytes StripPad(const ScannedSide& side, uint32_t bytesPerLine);

}  // namespace simtest
