// The pad bytes the scanner puts after every raw bitonal line: kept lines
// lose exactly their pad, a partial last line goes, and data without pad or
// without lines stays as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/krv400page.h"

namespace {

// `lines` lines of `bytes` data bytes, each followed by `pad` bytes of
// 0xA5, then `tail` bytes of a line cut short.
std::vector<uint8_t> PaddedLines(size_t lines, size_t bytes, size_t pad, size_t tail) {
  std::vector<uint8_t> buffer;
  for (size_t line = 0; line < lines; ++line) {
    for (size_t i = 0; i < bytes; ++i) buffer.push_back(static_cast<uint8_t>(line * 7 + i));
    buffer.insert(buffer.end(), pad, 0xA5);
  }
  buffer.insert(buffer.end(), tail, 0x11);
  return buffer;
}

std::vector<uint8_t> Lines(size_t lines, size_t bytes) { return PaddedLines(lines, bytes, 0, 0); }

TEST(LinePadding, IsStrippedFromEveryWholeLine) {
  struct Case {
    const char* name;
    size_t lines, bytes, pad, tail;
  } cases[] = {
      {"1700 pixels with 4 pad bytes", 30, 213, 4, 0},
      {"a partial last line", 30, 213, 4, 100},
      {"a single byte of pad", 3, 1, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer = PaddedLines(c.lines, c.bytes, c.pad, c.tail);
    StripLinePadding(buffer, c.bytes, c.pad);
    EXPECT_EQ(buffer, Lines(c.lines, c.bytes)) << c.name;
  }
}

TEST(LinePadding, LeavesDataWithoutPadAlone) {
  std::vector<uint8_t> unpadded = PaddedLines(5, 10, 0, 3);
  const std::vector<uint8_t> before = unpadded;
  StripLinePadding(unpadded, 10, 0);
  EXPECT_EQ(unpadded, before);
  std::vector<uint8_t> empty;
  StripLinePadding(empty, 213, 4);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
