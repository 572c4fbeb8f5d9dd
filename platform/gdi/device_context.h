// Device contexts: what a DC has selected and set, its saved states, and
// the table of DC handles.
#pragma once

#include <memory>
#include <vector>

#include "gdi/gdi_object.h"

namespace zefwin {

struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;  // the surface drawn on
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int fillMode = ALTERNATE;
  POINT origin{0, 0};    // the viewport origin: device = logical + origin
  POINT position{0, 0};  // MoveToEx / LineTo, logical
  bool clipped = false;
  RectList clip;  // device coordinates, when clipped
};

struct DeviceContext {
  DWORD type = OBJ_MEMDC;  // or OBJ_DC for a window's or the screen's
  HWND window = nullptr;
  DcState state;
  std::vector<DcState> saved;
};

// A new DC drawing on `surface` (null: the default monochrome bitmap).
HDC AddDc(DWORD type, HWND window, std::shared_ptr<Bitmap> surface);
// Null with ERROR_INVALID_HANDLE for no DC.
DeviceContext* FindDc(HDC dc);
void RemoveDc(HDC dc);
// The device rectangles a DC may draw in: its bitmap, cut by its clip.
RectList DrawableRects(const DcState& state);

}  // namespace zefwin
