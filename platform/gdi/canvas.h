// The pixels one drawing call may touch: a DC's surface cut by its clip,
// with its brush, pen and colours. Every primitive draws through it.
#pragma once

#include "gdi/device_context.h"

namespace zefwin {

class Canvas {
 public:
  explicit Canvas(DcState& state);

  const DcState& State() const { return state_; }
  ImageView& View() { return state_.bitmap->view; }
  // Device coordinates of a logical point.
  POINT Device(int x, int y) const { return {x + state_.origin.x, y + state_.origin.y}; }
  RECT DeviceRect(const RECT& logical) const;
  bool Drawable(int x, int y) const;
  // Device coordinates; outside the clip nothing happens.
  void Put(int x, int y, COLORREF color);
  // Calls paint(x, y) for each drawable device pixel of `device`.
  template <class Paint>
  void ForEach(const RECT& device, Paint paint) {
    for (const RECT& part : rects_) {
      const RECT cut = Intersect(part, device);
      for (LONG y = cut.top; y < cut.bottom; ++y) {
        for (LONG x = cut.left; x < cut.right; ++x) paint(x, y);
      }
    }
  }
  // The brush's colour at a device pixel; false where it leaves the pixel
  // alone (a null brush, the gaps of a hatch in TRANSPARENT mode).
  bool BrushAt(const Brush& brush, int x, int y, COLORREF& color) const;
  void Fill(const RECT& device, const Brush& brush);
  // One point of the DC's pen (its width as a square around it), logical;
  // `step` counts the points of a line for the dash pattern.
  void PenPoint(int x, int y, int step);
  // Narrows what may be drawn to a device rectangle.
  void ClipTo(const RECT& device) { rects_ = Combine(rects_, {device}, RGN_AND); }
  bool HasPen() const { return state_.pen->pen.lopnStyle != PS_NULL; }

 private:
  DcState& state_;
  RectList rects_;
};

}  // namespace zefwin
