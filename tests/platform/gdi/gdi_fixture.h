// A memory DC holding a small 32-bit bitmap, cleared to white, and helpers
// that read its pixels back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace zeftest {

class MemoryDc {
 public:
  MemoryDc(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~MemoryDc() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  // The colour of a pixel as the bits hold it, whatever the DC's origin and clip.
  COLORREF Bits(int x, int y) const {
    const auto* p = static_cast<const BYTE*>(bits_) + (static_cast<size_t>(y) * width_ + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // The pixels as rows of characters: '.' for white, '#' for black, and
  // `other` for anything else; the picture a test compares with.
  std::vector<std::string> Picture(char other = '?') const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string row;
      for (int x = 0; x < width_; ++x) {
        const COLORREF c = Bits(x, y);
        row += c == RGB(255, 255, 255) ? '.' : c == RGB(0, 0, 0) ? '#' : other;
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace zeftest
