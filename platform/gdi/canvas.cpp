/*
 * Paints pixels into the bitmap of a device context. A Canvas takes the drawable rectangles when
 * it is built and keeps a reference to the state, which must outlive it. Logical points become
 * device points by adding the origin; then the brush or pen picks a colour, or leaves the pixel
 * alone, before it is written through the view.
 */
#include "gdi/canvas.h"

namespace zefwin {
namespace {

bool HatchOn(ULONG_PTR hatch, int x, int y) {
  const bool horizontal = (y & 7) == 7;
  const bool vertical = (x & 7) == 7;
  // Patterns repeat over 8 by 8 pixels. Here x - y is constant along a line falling to the right,
  // through (3, 3) and (4, 4); x + y gives the rising one, through (7, 0) and (6, 1). The masks
  // also work for negative coordinates.
  const bool forward = ((x - y) & 7) == 0;
  const bool backward = ((x + y) & 7) == 7;
  switch (hatch) {
    case HS_HORIZONTAL:
      return horizontal;
    case HS_VERTICAL:
      return vertical;
    case HS_FDIAGONAL:
      return forward;
    case HS_BDIAGONAL:
      return backward;
    case HS_CROSS:
      return horizontal || vertical;
    default:
      return forward || backward;
  }
}

// Dash patterns in pixels, on and off in turn.
bool DashOn(UINT style, int step) {
  static constexpr int kDash[] = {18, 6};
  static constexpr int kDot[] = {3, 3};
  static constexpr int kDashDot[] = {9, 6, 3, 6};
  static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  auto on = [step](const auto& pattern) {
    int total = 0;
    for (int length : pattern) total += length;
    // For the 24-pixel dash-dot pattern, step 28 wraps to 4, inside the first dash of 9; step 10
    // is 1 into the gap after it.
    int at = step % total;
    for (size_t i = 0; i < std::size(pattern); ++i) {
      if (at < pattern[i]) return i % 2 == 0;
      at -= pattern[i];
    }
    return false;
  };
  switch (style) {
    case PS_DASH:
      return on(kDash);
    case PS_DOT:
      return on(kDot);
    case PS_DASHDOT:
      return on(kDashDot);
    case PS_DASHDOTDOT:
      return on(kDashDotDot);
    default:
      return true;
  }
}

}  // namespace

Canvas::Canvas(DcState& state) : state_(state), rects_(DrawableRects(state)) {}

RECT Canvas::DeviceRect(const RECT& logical) const {
  return {logical.left + state_.origin.x, logical.top + state_.origin.y, logical.right + state_.origin.x,
          logical.bottom + state_.origin.y};
}

bool Canvas::Drawable(int x, int y) const { return Contains(rects_, x, y); }

void Canvas::Put(int x, int y, COLORREF color) {
  if (Drawable(x, y)) View().Set(x, y, color);
}

// False means the pixel is to be left as it is, even where color has been set, as in the gaps of a
// hatch drawn in transparent mode.
bool Canvas::BrushAt(const Brush& brush, int x, int y, COLORREF& color) const {
  switch (brush.brush.lbStyle) {
    case BS_SOLID:
      color = brush.brush.lbColor;
      return true;
    case BS_HATCHED:
      if (HatchOn(brush.brush.lbHatch, x, y)) {
        color = brush.brush.lbColor;
        return true;
      }
      color = state_.bkColor;
      return state_.bkMode == OPAQUE;
    default:
      return false;
  }
}

void Canvas::Fill(const RECT& device, const Brush& brush) {
  ForEach(device, [&](int x, int y) {
    COLORREF color = 0;
    if (BrushAt(brush, x, y, color)) View().Set(x, y, color);
  });
}

// The step is the point's place along the line and selects dash or gap. Gaps take the background
// colour in opaque mode and are skipped otherwise.
void Canvas::PenPoint(int x, int y, int step) {
  const LOGPEN& pen = state_.pen->pen;
  COLORREF color = pen.lopnColor;
  if (!DashOn(pen.lopnStyle, step)) {
    if (state_.bkMode != OPAQUE) return;
    color = state_.bkColor;
  }
  const POINT at = Device(x, y);
  const int width = pen.lopnStyle == PS_SOLID || pen.lopnStyle == PS_INSIDEFRAME ? pen.lopnWidth.x : 1;
  // Centres the square on the point: width 3 covers -1 to 1, and width 4 covers -1 to 2, the extra
  // pixel going right and down.
  const int from = -(width - 1) / 2;
  for (int dy = from; dy < from + width; ++dy) {
    for (int dx = from; dx < from + width; ++dx) Put(at.x + dx, at.y + dy, color);
  }
}

}  // namespace zefwin
