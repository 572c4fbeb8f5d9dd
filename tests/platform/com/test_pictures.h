// Pictures for the image-processing tests: drawn in 8-bit grey (0 black,
// 255 white), made into kit images and read back from kit modules.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/lk1.h"

namespace zeftest {

struct Picture {
  long width = 0;
  long height = 0;
  std::vector<uint8_t> grey;  // width * height, 255 for white

  Picture() = default;
  Picture(long w, long h) : width(w), height(h), grey(size_t(w * h), 255) {}
  uint8_t& At(long x, long y) { return grey[size_t(y * width + x)]; }
  uint8_t At(long x, long y) const { return grey[size_t(y * width + x)]; }
  bool Dark(long x, long y) const { return At(x, y) < 128; }

  void Fill(long left, long top, long right, long bottom, uint8_t value) {
    for (long y = top; y < bottom; ++y)
      for (long x = left; x < right; ++x) At(x, y) = value;
  }
  // A black rectangle whose top edge falls by `slope` per pixel to the right.
  void SlantedBlock(long left, long top, long right, long bottom, double slope) {
    for (long x = left; x < right; ++x) {
      const long shift = std::lround((x - left) * slope);
      for (long y = top + shift; y < bottom + shift; ++y) At(x, y) = 0;
    }
  }
  // A dark border of `thickness` pixels all round.
  void Border(long thickness, uint8_t value) {
    Fill(0, 0, width, thickness, value);
    Fill(0, height - thickness, width, height, value);
    Fill(0, 0, thickness, height, value);
    Fill(width - thickness, 0, width, height, value);
  }
  // The test code of the component stand-in across the middle rows: eight
  // bars per character, wide (2 units) for a 1 bit, narrow (1 unit) for a 0,
  // a gap of one unit between bars.
  void TestCode(const std::string& text, long left, long unit) {
    long x = left;
    for (unsigned char c : text)
      for (int bit = 7; bit >= 0; --bit) {
        const long w = (c >> bit & 1) ? 2 * unit : unit;
        Fill(x, height / 2 - 5, x + w, height / 2 + 5, 0);
        x += w + unit;
      }
  }
  // `count` bars of equal width across the middle rows: a patch code.
  void PatchBars(int count, long left, long width_, long gap) {
    for (int i = 0; i < count; ++i) {
      const long x = left + i * (width_ + gap);
      Fill(x, height / 2 - 5, x + width_, height / 2 + 5, 0);
    }
  }
  // The first dark row of each column from `from` to `to`; -1 for none.
  std::vector<long> TopEdge(long from, long to) const {
    std::vector<long> edge;
    for (long x = from; x < to; ++x) {
      long first = -1;
      for (long y = 0; y < height && first < 0; ++y)
        if (Dark(x, y)) first = y;
      edge.push_back(first);
    }
    return edge;
  }
};

// A kit image of the picture: 8-bit grey, or 1-bit (photometric 0, 1 is
// black) when bitonal.
inline void* KitImageOf(const Picture& p, bool bitonal, long xResolution = 0x1012C) {
  void* image = nullptr;
  LkCreateImage(&image);
  LkSetImageAttribute(image, 256, p.width);
  LkSetImageAttribute(image, 257, p.height);
  LkSetImageAttribute(image, 258, bitonal ? 1 : 8);
  LkSetImageAttribute(image, 277, 1);
  LkSetImageAttribute(image, 262, bitonal ? 0 : 1);
  LkSetImageAttribute(image, 259, 1);
  LkSetImageAttribute(image, 282, xResolution);
  LkSetImageAttribute(image, 283, xResolution);
  const long row = bitonal ? (p.width + 7) / 8 : p.width;
  std::vector<uint8_t> bytes(size_t(row * p.height), 0);
  for (long y = 0; y < p.height; ++y)
    for (long x = 0; x < p.width; ++x) {
      if (!bitonal)
        bytes[size_t(y * row + x)] = p.At(x, y);
      else if (p.Dark(x, y))
        bytes[size_t(y * row + x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
  LkAppendImageData(image, bytes.data(), long(bytes.size()));
  LkFinishImage(image);
  return image;
}

// Reads the picture a kit module delivers, as 1-bit (photometric 0) or
// 8-bit grey, as its attributes say; width 0 when it cannot be read.
inline Picture ReadModule(LkModuleRecord& module) {
  const auto get = [&](long tag) {
    long value = 0;
    return module.entry(module.context, 0x310, tag, &value) >= 0 ? value : -1;
  };
  const long bits = get(258);
  Picture p(get(256), get(257));
  if (p.width <= 0 || p.height <= 0) return Picture();
  void* reader = nullptr;
  if (LkOpenReader(&module, &reader) < 0) return Picture();
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> buffer(8192);
  for (long n; (n = LkRead(reader, buffer.data(), long(buffer.size()), 42)) > 0;)
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
  LkCloseReader(reader);
  const long row = bits == 1 ? (p.width + 7) / 8 : p.width;
  bytes.resize(size_t(row * p.height), 0);
  for (long y = 0; y < p.height; ++y)
    for (long x = 0; x < p.width; ++x)
      p.At(x, y) = bits == 1 ? ((bytes[size_t(y * row + x / 8)] >> (7 - x % 8) & 1) ? 0 : 255)
                             : bytes[size_t(y * row + x)];
  return p;
}

}  // namespace zeftest
