/*
 * Parses a picture text into a colour table and pixel indices, and writes such a picture as the
 * bytes of a bitmap or a cursor file. ParsePicture takes header lines until "rows" and pixels
 * after it, then checks what only the whole text can show. The writers index colours and pixels
 * without bounds checks, so they need a Picture that ParsePicture accepted. Both build their
 * output through Bytes and InfoHeader. A failure is an empty optional with the reason in error.
 */
#include "picture.h"

#include <algorithm>
#include <sstream>

namespace lk {
namespace {

constexpr uint32_t kBitmapInfoSize = 40;
constexpr uint32_t kFileHeaderSize = 14;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dots an inch
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Collects a file's bytes with the low byte of each number first, whatever the byte order of the
// machine that runs it.
class Bytes {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  // The low half goes first: 0x01020304 is written as 04 03 02 01.
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  // A colour-table entry: blue, green, red, a zero byte.
  void Quad(uint32_t rgb) {
    U8(static_cast<uint8_t>(rgb));
    U8(static_cast<uint8_t>(rgb >> 8));
    U8(static_cast<uint8_t>(rgb >> 16));
    U8(0);
  }
  // Pads what was written since start to count bytes.
  void PadFrom(size_t start, size_t count) {
    while (bytes_.size() - start < count) U8(0);
  }
  size_t Size() const { return bytes_.size(); }
  // Moves the bytes out, so it must be the last call on the object.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// A positive height means that rows run from the bottom up, which is why both writers loop y
// downwards. imageSize counts the rows with their padding, without headers or colour table.
void InfoHeader(Bytes& out, int width, int height, uint16_t bits, uint32_t imageSize, uint32_t colours) {
  out.U32(kBitmapInfoSize);
  out.U32(static_cast<uint32_t>(width));
  out.U32(static_cast<uint32_t>(height));
  out.U16(1);  // planes
  out.U16(bits);
  out.U32(0);  // no compression
  out.U32(imageSize);
  out.U32(static_cast<uint32_t>(kPixelsPerMetre));
  out.U32(static_cast<uint32_t>(kPixelsPerMetre));
  out.U32(colours);
  out.U32(0);
}

// Answers false so that a caller can set the reason and fail in one statement.
bool Fail(std::string& error, const std::string& reason) {
  error = reason;
  return false;
}

// indexOf maps a character's byte value to its place in picture.colours, or -1 while it has none.
// The line arrives with its keyword already read.
bool ParseColour(std::istringstream& line, Picture& picture, std::vector<int>& indexOf, std::string& error) {
  std::string symbol, value;
  // Size counts bytes, so a character that UTF-8 writes as several bytes is refused.
  if (!(line >> symbol >> value) || symbol.size() != 1) return Fail(error, "a colour line needs one character and a colour");
  const unsigned char c = static_cast<unsigned char>(symbol[0]);
  if (indexOf[c] >= 0) return Fail(error, "colour '" + symbol + "' given twice");
  uint32_t rgb = Picture::kTransparent;
  if (value != "none") {
    if (value.size() != 6 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return Fail(error, "colour '" + value + "' is not RRGGBB");
    }
    // Six hex digits are certain here, so stoul cannot throw, and the result is at most 0xFFFFFF
    // and never equals kTransparent.
    rgb = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
  }
  // Pixels hold an index in a uint8_t, so 256 colours use up 0 to 255.
  if (picture.colours.size() == 256) return Fail(error, "more than 256 colours");
  indexOf[c] = static_cast<int>(picture.colours.size());
  picture.colours.push_back(rgb);
  return true;
}

}  // namespace

std::optional<Picture> ParsePicture(std::string_view text, std::string& error) {
  Picture picture;
  std::vector<int> indexOf(256, -1);
  std::istringstream lines{std::string(text)};
  std::string line;
  bool inRows = false;
  while (std::getline(lines, line)) {
    // getline splits at the line feed only; a carriage return left behind would count as an extra
    // column.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inRows) {
      if (line.empty()) continue;
      // Without a size line the width is still 0, so the first row that is not empty fails here.
      if (static_cast<int>(line.size()) != picture.width) {
        error = "a row is not " + std::to_string(picture.width) + " characters wide";
        return std::nullopt;
      }
      // The unsigned type keeps characters from 128 up from becoming negative indices.
      for (unsigned char c : line) {
        if (indexOf[c] < 0) {
          error = std::string("character '") + static_cast<char>(c) + "' has no colour";
          return std::nullopt;
        }
        picture.pixels.push_back(static_cast<uint8_t>(indexOf[c]));
      }
      continue;
    }
    // Reached only before "rows"; after it, "#" is a pixel character like others and needs a
    // colour.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "size") {
      if (!(words >> picture.width >> picture.height) || picture.width < 1 || picture.height < 1 ||
          picture.width > 1024 || picture.height > 1024) {
        error = "size needs a width and a height from 1 to 1024";
        return std::nullopt;
      }
    } else if (keyword == "hotspot") {
      if (!(words >> picture.hotX >> picture.hotY)) {
        error = "hotspot needs x and y";
        return std::nullopt;
      }
    } else if (keyword == "colour") {
      if (!ParseColour(words, picture, indexOf, error)) return std::nullopt;
    } else if (keyword == "rows") {
      inRows = true;
    } else {
      error = "unknown line '" + line + "'";
      return std::nullopt;
    }
  }
  if (!inRows || picture.width == 0) {
    error = "a picture needs a size and rows";
    return std::nullopt;
  }
  // Each row's width is already checked, so a wrong total means a wrong number of rows: 16 by 16
  // needs 256 pixels, and 15 rows give 240.
  if (picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    error = "the picture does not have " + std::to_string(picture.height) + " rows";
    return std::nullopt;
  }
  // Checked at the end because the hotspot line may come before the size line. Without a hotspot
  // line the spot is 0, 0, which passes.
  if (picture.hotX < 0 || picture.hotX >= picture.width || picture.hotY < 0 || picture.hotY >= picture.height) {
    error = "the hot spot lies outside the picture";
    return std::nullopt;
  }
  return picture;
}

std::optional<std::vector<uint8_t>> BitmapFile(const Picture& picture, std::string& error) {
  // Searches the colour table, not the pixels, so a transparent colour is refused even when no
  // pixel uses it.
  if (std::find(picture.colours.begin(), picture.colours.end(), Picture::kTransparent) != picture.colours.end()) {
    error = "a bitmap has no transparent colour";
    return std::nullopt;
  }
  // Rounds the width up to a multiple of 4: 5 gives 8, and 8 stays 8.
  const uint32_t stride = (static_cast<uint32_t>(picture.width) + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(picture.height);
  const uint32_t colours = static_cast<uint32_t>(picture.colours.size());
  // Where the pixels begin: with 3 colours, 14 + 40 + 12 = 66.
  const uint32_t offset = kFileHeaderSize + kBitmapInfoSize + 4 * colours;
  Bytes out;
  out.U8('B');
  out.U8('M');
  out.U32(offset + imageSize);
  out.U32(0);  // two reserved words
  out.U32(offset);
  InfoHeader(out, picture.width, picture.height, 8, imageSize, colours);
  for (uint32_t rgb : picture.colours) out.Quad(rgb);
  for (int y = picture.height - 1; y >= 0; --y) {
    const size_t rowStart = out.Size();
    for (int x = 0; x < picture.width; ++x) out.U8(picture.pixels[static_cast<size_t>(y * picture.width + x)]);
    out.PadFrom(rowStart, stride);
  }
  return out.Take();
}

std::optional<std::vector<uint8_t>> CursorFile(const Picture& picture, std::string& error) {
  for (uint32_t rgb : picture.colours) {
    if (rgb != kBlack && rgb != kWhite && rgb != Picture::kTransparent) {
      error = "a cursor is black, white and transparent only";
      return std::nullopt;
    }
  }
  // The directory entry has one byte for each side, in which 0 stands for 256; a larger side would
  // wrap to a wrong size.
  if (picture.width > 256 || picture.height > 256) {
    error = "a cursor is at most 256 pixels wide and high";
    return std::nullopt;
  }
  // One bit a pixel, in rows of whole 32-bit units: width 33 gives 64 / 32 * 4 = 8 bytes.
  const uint32_t stride = ((static_cast<uint32_t>(picture.width) + 31) / 32) * 4;
  const uint32_t maskSize = stride * static_cast<uint32_t>(picture.height);
  // Header, two colour entries and two planes: 32 by 32 gives 40 + 8 + 2 * 128 = 304.
  const uint32_t imageSize = kBitmapInfoSize + 2 * 4 + 2 * maskSize;
  constexpr uint32_t kDirectorySize = 6 + 16;
  Bytes out;
  out.U16(0);  // reserved
  out.U16(2);  // a cursor
  out.U16(1);  // one image
  out.U8(static_cast<uint8_t>(picture.width));  // 256 is written as 0
  out.U8(static_cast<uint8_t>(picture.height));
  out.U8(2);  // colours
  out.U8(0);
  // In a cursor's directory entry these two words hold the hot spot.
  out.U16(static_cast<uint16_t>(picture.hotX));
  out.U16(static_cast<uint16_t>(picture.hotY));
  out.U32(imageSize);
  out.U32(kDirectorySize);
  // The image is twice as high: the colour plane, then the mask plane.
  InfoHeader(out, picture.width, 2 * picture.height, 1, 2 * maskSize, 2);
  out.Quad(kBlack);
  out.Quad(kWhite);
  // Colour bit: white 1, black and transparent 0. Mask bit: transparent 1.
  for (bool mask : {false, true}) {
    for (int y = picture.height - 1; y >= 0; --y) {
      const size_t rowStart = out.Size();
      for (int x0 = 0; x0 < picture.width; x0 += 8) {
        uint8_t bits = 0;
        // The second bound stops at the row's end: at width 10 the second byte has two pixels, in
        // 0x80 and 0x40, and its other bits stay 0.
        for (int x = x0; x < x0 + 8 && x < picture.width; ++x) {
          const uint32_t rgb = picture.colours[picture.pixels[static_cast<size_t>(y * picture.width + x)]];
          const bool set = mask ? rgb == Picture::kTransparent : rgb == kWhite;
          if (set) bits |= static_cast<uint8_t>(0x80 >> (x - x0));
        }
        out.U8(bits);
      }
      out.PadFrom(rowStart, stride);
    }
  }
  return out.Take();
}

}  // namespace lk
