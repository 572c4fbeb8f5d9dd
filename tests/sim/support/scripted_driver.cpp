/*
 * Plays the driver's half of the command protocol over a Transport. Command announces the reply
 * length it expects, sends a text header and an optional data block, then reads a 64-byte reply
 * and the block that reply announces. Exchange adds session tracking around Command, while
 * ReadPage repeats Command and sorts the returned blocks by side. ReadPage opens no session
 * itself.
 */
#include "support/scripted_driver.h"

#include <cstdio>
#include <cstdlib>

namespace simtest {

std::string Reply::Word() const {
  return std::string(header.begin(), header.begin() + std::min<size_t>(4, header.size()));
}

std::string Reply::Tokens() const {
  std::string tokens;
  for (size_t i = 12; i < header.size() && header[i] != 0; ++i) tokens += static_cast<char>(header[i]);
  return tokens;
}

uint32_t Reply::Length() const {
  // A truncated reply counts as announcing no data, so Command does not go on to read a block.
  if (header.size() < 12) return 0;
  return ValueAt(header, 4);
}

Bytes CommandBytes(std::string_view word, size_t length) {
  char text[13];
  // For "IMG " and 300 the text is "IMG x000012c": 12 characters, with the terminator in the 13th
  // byte left out of the result.
  std::snprintf(text, sizeof text, "%.4sx%07zx", std::string(word).c_str(), length);
  return Bytes(text, text + 12);
}

Bytes ReplyBytes(std::string_view word, size_t length, std::string_view tokens) {
  Bytes header = CommandBytes(word, length);
  header.insert(header.end(), tokens.begin(), tokens.end());
  header.resize(64, 0);
  return header;
}

uint32_t ValueAt(const Bytes& header, size_t offset) {
  const char letter = static_cast<char>(header.at(offset));
  // The letter picks the base: "x0000040" yields 64, "d0000040" yields 40.
  const int base = (letter == 'x' || letter == 'X' || letter == 'h' || letter == 'H') ? 16 : 10;
  const std::string digits(header.begin() + offset + 1, header.begin() + offset + 8);
  return static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, base));
}

uint8_t ScriptedDriver::OpenSession(char letter) {
  t_.SetExpected(1);
  t_.Write({0x1C, static_cast<uint8_t>(letter)});
  const Bytes ack = t_.Read(1);
  return ack.empty() ? 0 : ack[0];
}

Reply ScriptedDriver::Command(std::string_view word, const Bytes& data) {
  t_.SetExpected(data.empty() ? 64 : 0);
  t_.Write(CommandBytes(word, data.size()));
  if (!data.empty()) {
    // Even a zero-byte read receives a message when the link has nothing buffered, so the answer
    // to the header is not taken for the reply.
    if (t_.IsLink()) t_.Read(0);
    t_.SetExpected(64);
    t_.Write(data);
  }
  Reply reply;
  reply.header = t_.Read(64);
  const uint32_t length = reply.Length();
  if (length > 0) {
    t_.SetExpected(length);
    if (t_.IsLink()) t_.Write({});
    reply.data = t_.Read(length);
  }
  return reply;
}

Reply ScriptedDriver::Exchange(char letter, std::string_view word, const Bytes& data) {
  if (word != "FIN " && sessionNeeded_) {
    OpenSession(letter);
    sessionNeeded_ = false;
  }
  Reply reply = Command(word, data);
  if (word == "FIN ") sessionNeeded_ = true;
  return reply;
}

ScannedPage ScriptedDriver::ReadPage(bool duplex) {
  ScannedPage page;
  bool frontPending = true;
  bool backPending = duplex;
  while (frontPending || backPending) {
    Reply reply = Command("IMG ");
    page.replies.push_back(reply);
    if (reply.Has("#nrdBUSY")) continue;
    ScannedSide* side = reply.Has("#typIMGA") ? &page.front : reply.Has("#typIMGB") ? &page.back : nullptr;
    // The reset comes before this reply's own data is appended; the other way round, the first
    // block would be lost.
    if (side && reply.Has("#pst")) {
      *side = ScannedSide{ValueAt(reply.header, 16), ValueAt(reply.header, 24), ValueAt(reply.header, 32), {}, false};
    }
    if (side) side->data.insert(side->data.end(), reply.data.begin(), reply.data.end());
    if (!side || reply.Has("#atnCAN ") || reply.Has("#err") || reply.Word() != "IMG ") {
      page.stop = reply;
      break;
    }
    if (reply.Has("#pen")) {
      side->ended = true;
      (side == &page.front ? frontPending : backPending) = false;
    }
  }
  return page;
}

Bytes StripPad(const ScannedSide& side, uint32_t bytesPerLine) {
  Bytes lines;
  const size_t stride = bytesPerLine + side.pad;
  // Only whole strides count: with 100 bytes a line, 4 of pad and 250 of data, two lines come out
  // and the last 42 bytes are dropped.
  for (size_t at = 0; at + stride <= side.data.size(); at += stride) {
    lines.insert(lines.end(), side.data.begin() + at, side.data.begin() + at + bytesPerLine);
  }
  return lines;
}

}  // namespace simtest
