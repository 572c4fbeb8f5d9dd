// The kit's pictures, drawn as text and turned into the files that resource
// scripts name: bitmaps (.bmp, 8 bits a pixel with a colour table) and
// cursors (.cur, black and white with transparent parts).
//
// A picture text: lines "size W H", "hotspot X Y" (cursors only), one
// "colour C RRGGBB" per character C that the rows use (or "colour C none"
// for a transparent pixel of a cursor), then "rows" and H rows of W
// characters, top row first. Lines that begin with "#" before "rows" are
// comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

struct Picture {
  static constexpr uint32_t kTransparent = 0xFFFFFFFFu;

  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> colours;  // 0xRRGGBB or kTransparent, in order of the colour lines
  std::vector<uint8_t> pixels;    // index into colours, row by row from the top
};

// The picture of a text; none, with the reason, when the text is not one.
std::optional<Picture> ParsePicture(std::string_view text, std::string& error);

// A bitmap file: file header, information header, colour table, rows from
// the bottom up, each padded to 4 bytes. Transparent pixels are refused.
std::optional<std::vector<uint8_t>> BitmapFile(const Picture& picture, std::string& error);

// A cursor file with one black-and-white image: the colours must be black,
// white or transparent.
std::optional<std::vector<uint8_t>> CursorFile(const Picture& picture, std::string& error);

}  // namespace lk
