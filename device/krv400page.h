// What page acquisition keeps of a page: each side's bytes as the scanner
// sent them (raw bitonal lines without their pad) and its geometry as the
// scanner announced it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest data block a window hands out.
constexpr uint32_t KRV_DATA_BLOCK_SIZE = 65536;

// "FB is FatalError." (the STAT reply's flatbed state) and "Data lack
// error." (a side without data).
constexpr long KRV_ERR_FLATBED_FATAL = -4714;
constexpr long KRV_ERR_DATA_LACK = -4723;

struct KRV400PageC {
  std::vector<uint8_t> bytes;
  uint32_t pixelsPerLine = 0;
  uint32_t padPerLine = 0;
  uint32_t lines = 0;
};

// Keeps the first `bytesPerLine` bytes of every whole line of
// `bytesPerLine` + `pad` bytes; a partial last line is dropped. Nothing
// changes when there is no pad.
void StripLinePadding(std::vector<uint8_t>& buffer, size_t bytesPerLine, size_t pad);
