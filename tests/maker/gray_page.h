// Small 8-bit gray pages for the maker library tests, with room for line
// padding so that strides can differ from widths.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace zeftest {

struct GrayPage {
  uint32_t width = 0;
  uint32_t length = 0;
  uint32_t bytesPerLine = 0;
  std::vector<uint8_t> bytes;

  // A page of one value; padding bytes (past the width) hold `padding`.
  static GrayPage Flat(uint32_t width, uint32_t length, uint8_t value, uint32_t bytesPerLine = 0,
                       uint8_t padding = 0) {
    GrayPage page{width, length, bytesPerLine ? bytesPerLine : width, {}};
    page.bytes.assign(size_t{page.bytesPerLine} * length, padding);
    for (uint32_t y = 0; y < length; ++y)
      for (uint32_t x = 0; x < width; ++x) page.at(x, y) = value;
    return page;
  }
  // A page from its lines, top first.
  static GrayPage Lines(std::initializer_list<std::initializer_list<uint8_t>> lines) {
    GrayPage page{static_cast<uint32_t>(lines.begin()->size()), static_cast<uint32_t>(lines.size()), 0, {}};
    page.bytesPerLine = page.width;
    for (const auto& line : lines) page.bytes.insert(page.bytes.end(), line.begin(), line.end());
    return page;
  }
  // A page of seeded random values, so that a failure repeats.
  static GrayPage Random(uint32_t width, uint32_t length, uint32_t seed, uint32_t bytesPerLine = 0) {
    GrayPage page = Flat(width, length, 0, bytesPerLine);
    std::mt19937 random(seed);
    for (uint8_t& byte : page.bytes) byte = static_cast<uint8_t>(random());
    return page;
  }

  uint8_t& at(uint32_t x, uint32_t y) { return bytes[size_t{y} * bytesPerLine + x]; }
  uint8_t at(uint32_t x, uint32_t y) const { return bytes[size_t{y} * bytesPerLine + x]; }
};

}  // namespace zeftest
