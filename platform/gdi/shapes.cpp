// Lines and filled shapes with the DC's pen and brush, and the rectangle
// helpers of the user interface (FillRect, FrameRect, DrawEdge, ...).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/system_colors.h"
#include "win32/error.h"

namespace zefwin {
namespace {

// Bresenham from `from` to `to`, the last point left out.
void Line(Canvas& canvas, POINT from, POINT to) {
  // Without a pen nothing is drawn, but callers still do their other work, such as LineTo moving
  // the position.
  if (!canvas.HasPen()) return;
  const int dx = std::abs(to.x - from.x);
  // Kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx is 3, dy is
  // -1 and the error starts at 2; the points drawn are (0, 0), (1, 0) and (2, 1).
  const int dy = -std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  int error = dx + dy;
  int x = from.x;
  int y = from.y;
  // The step given to PenPoint starts from 0 again for each segment.
  for (int step = 0; x != to.x || y != to.y; ++step) {
    canvas.PenPoint(x, y, step);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// Fills the device pixels whose centres `inside` selects, in `box`; with a
// pen, those next to a pixel outside are the outline.
template <class Inside>
void FillShape(Canvas& canvas, const RECT& box, Inside inside, bool outline) {
  const Brush& brush = *canvas.State().brush;
  const COLORREF penColor = canvas.State().pen->pen.lopnColor;
  canvas.ForEach(box, [&](int x, int y) {
    if (!inside(x, y)) return;
    // This asks about neighbours that may lie beyond the box, so `inside` must give a right answer
    // for those too.
    const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
    COLORREF color = 0;
    if (outline && edge) {
      canvas.View().Set(x, y, penColor);
    } else if (canvas.BrushAt(brush, x, y, color)) {
      canvas.View().Set(x, y, color);
    }
  });
}

// Runs `draw` on a canvas that lives for this one call; an unknown DC gives false and `draw` is
// not run.
bool WithCanvas(HDC dc, auto draw) {
  DeviceContext* found = FindDc(dc);
  if (!found) return false;
  Canvas canvas(found->state);
  draw(canvas);
  return true;
}

void Polyline(Canvas& canvas, const POINT* points, int count, bool closed) {
  // Since Line omits its end point, a corner is drawn only as the start of the next segment. An
  // open line leaves its very last point undrawn; a closed one needs at least one point, which the
  // check in Polygon ensures.
  for (int i = 0; i + 1 < count; ++i) Line(canvas, points[i], points[i + 1]);
  if (closed) Line(canvas, points[count - 1], points[0]);
}

// Whether a pixel centre lies inside the polygon, by the DC's fill mode.
bool InsidePolygon(const std::vector<POINT>& points, double x, double y, int fillMode) {
  // Follows a ray to the right of the point and counts the edges it meets, with a sign for their
  // direction. In the square (0, 0), (10, 0), (10, 10), (0, 10), the point (5.5, 5.5) meets only
  // the edge at x = 10: one crossing, so inside in both modes. An area circled twice in the same
  // direction has winding 2 and two crossings, so only WINDING fills it.
  int winding = 0;
  int crossings = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const POINT a = points[i];
    const POINT b = points[(i + 1) % points.size()];
    // Skips edges with both ends on the same side of the ray. Horizontal edges go with them, so
    // the division below never has a zero divisor.
    if ((a.y <= y) == (b.y <= y)) continue;
    const double at = a.x + (y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
    if (at > x) {
      ++crossings;
      winding += b.y > a.y ? 1 : -1;
    }
  }
  return fillMode == WINDING ? winding != 0 : crossings % 2 == 1;
}

// One edge line of DrawEdge: the two colours of one border.
struct EdgeColors {
  // Both members are system colour indexes for GetSysColorBrush, not COLORREF values.
  int topLeft;
  int bottomRight;
};

// Draws the sides chosen by the flags and then shrinks `r` by one on those sides only, so that the
// next border nests inside. With all four sides {0, 0, 20, 10} becomes {1, 1, 19, 9}; with
// BF_BOTTOM alone, {0, 0, 20, 9}.
void DrawBorder(Canvas& canvas, RECT& r, EdgeColors colors, UINT flags) {
  auto line = [&](RECT part, int color) { canvas.Fill(canvas.DeviceRect(part), *BrushOf(GetSysColorBrush(color))); };
  if (flags & BF_TOP) line({r.left, r.top, r.right, r.top + 1}, colors.topLeft);
  if (flags & BF_LEFT) line({r.left, r.top, r.left + 1, r.bottom}, colors.topLeft);
  // Bottom and right come after top and left, so the two corners they share take the bottom right
  // colour.
  if (flags & BF_BOTTOM) line({r.left, r.bottom - 1, r.right, r.bottom}, colors.bottomRight);
  if (flags & BF_RIGHT) line({r.right - 1, r.top, r.right, r.bottom}, colors.bottomRight);
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

}  // namespace
}  // namespace zefwin

using zefwin::Canvas;

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found) return FALSE;
  if (old) *old = found->state.position;
  found->state.position = {x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    zefwin::DeviceContext* found = zefwin::FindDc(dc);
    zefwin::Line(canvas, found->state.position, {x, y});
    // The position moves only after the line has been drawn from the old one.
    found->state.position = {x, y};
  });
}

BOOL WINAPI Polyline(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) { zefwin::Polyline(canvas, points, count, false); });
}

BOOL WINAPI Polygon(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    std::vector<POINT> device;
    // Starts inside out so that the first point sets all four sides. Right and bottom get one
    // added because they are exclusive: (2, 3), (8, 3), (5, 9) give {2, 3, 9, 10}.
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
      const POINT p = canvas.Device(points[i].x, points[i].y);
      device.push_back(p);
      box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1),
             std::max(box.bottom, p.y + 1)};
    }
    const int mode = canvas.State().fillMode;
    // The fill works on device points and tests pixel centres, hence the 0.5. It draws no outline
    // of its own; the pen goes over it next, with the points as the caller gave them.
    zefwin::FillShape(
        canvas, box, [&](int x, int y) { return zefwin::InsidePolygon(device, x + 0.5, y + 0.5, mode); }, false);
    zefwin::Polyline(canvas, points, count, true);
  });
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    const RECT box = canvas.DeviceRect({std::min(left, right), std::min(top, bottom), std::max(left, right),
                                        std::max(top, bottom)});
    if (!canvas.HasPen()) {
      // Without a pen the filled area stays one pixel short, as its outline would have been.
      canvas.Fill({box.left, box.top, box.right - 1, box.bottom - 1}, *canvas.State().brush);
      return;
    }
    // The test repeats the box because FillShape finds the outline by asking about pixels just
    // outside it. For a box {0, 0, 4, 3} only (1, 1) and (2, 1) get the brush.
    zefwin::FillShape(
        canvas, box, [&](int x, int y) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; },
        true);
  });
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    const RECT box = canvas.DeviceRect({std::min(left, right), std::min(top, bottom), std::max(left, right),
                                        std::max(top, bottom)});
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    const double rx = (box.right - box.left) / 2.0;
    const double ry = (box.bottom - box.top) / 2.0;
    auto inside = [&](int x, int y) {
      // A box without width or height selects no pixel, which also keeps the divisions below from
      // dividing by zero.
      if (rx <= 0 || ry <= 0) return false;
      const double u = (x + 0.5 - cx) / rx;
      const double v = (y + 0.5 - cy) / ry;
      // For a box {0, 0, 4, 4} the centre is 2 and the radius 2: pixel (0, 0) gives 1.125 and is
      // out, pixel (1, 0) gives 0.625 and is in.
      return u * u + v * v <= 1.0;
    };
    zefwin::FillShape(canvas, box, inside, canvas.HasPen());
  });
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  const auto found = zefwin::BrushOf(brush);
  if (!rect || !found) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) { canvas.Fill(canvas.DeviceRect(*rect), *found); });
}

int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  const auto found = zefwin::BrushOf(brush);
  if (!rect || !found) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An empty rectangle counts as success before the DC is looked up.
  if (zefwin::RectEmpty(*rect)) return TRUE;
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    const RECT r = canvas.DeviceRect(*rect);
    // The left and right sides leave out the first and last rows, which the top and bottom sides
    // already cover.
    for (const RECT& side : {RECT{r.left, r.top, r.right, r.top + 1}, RECT{r.left, r.bottom - 1, r.right, r.bottom},
                             RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1},
                             RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}}) {
      canvas.Fill(side, *found);
    }
  });
}

BOOL WINAPI InvertRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    // The mask keeps the top byte of the COLORREF zero. At 24 and 32 bits a second call restores
    // the pixels; with a palette each result goes to the nearest entry instead.
    canvas.ForEach(canvas.DeviceRect(*rect),
                   [&](int x, int y) { canvas.View().Set(x, y, ~canvas.View().Get(x, y) & 0x00FFFFFFu); });
  });
}

BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    const RECT r = canvas.DeviceRect(*rect);
    canvas.ForEach(r, [&](int x, int y) {
      const bool border = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
      // Inverts every second border pixel. The choice depends on the pixel's position alone, so
      // the same call made again hits the same pixels and, at 24 and 32 bits, removes the frame.
      if (border && (x + y) % 2 == 0) canvas.View().Set(x, y, ~canvas.View().Get(x, y) & 0x00FFFFFFu);
    });
  });
}

BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  using zefwin::EdgeColors;
  return zefwin::WithCanvas(dc, [&](Canvas& canvas) {
    RECT inner = *rect;
    const bool flat = flags & (BF_FLAT | BF_MONO);
    // The flat flags win over the edge bits, and a raised bit wins over a sunken one if both are
    // set.
    const EdgeColors outer = flat                        ? EdgeColors{COLOR_BTNSHADOW, COLOR_BTNSHADOW}
                             : edge & BDR_RAISEDOUTER    ? EdgeColors{COLOR_3DLIGHT, COLOR_3DDKSHADOW}
                                                         : EdgeColors{COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    const EdgeColors innerColors = flat                     ? EdgeColors{COLOR_BTNFACE, COLOR_BTNFACE}
                                   : edge & BDR_RAISEDINNER ? EdgeColors{COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW}
                                                            : EdgeColors{COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) zefwin::DrawBorder(canvas, inner, outer, flags);
    // `inner` has already been shrunk by the outer border, if there was one. With both borders on
    // all sides, {0, 0, 20, 10} ends as {2, 2, 18, 8}, which is what BF_MIDDLE fills and BF_ADJUST
    // hands back to the caller.
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) zefwin::DrawBorder(canvas, inner, innerColors, flags);
    if (flags & BF_MIDDLE) {
      canvas.Fill(canvas.DeviceRect(inner), *zefwin::BrushOf(GetSysColorBrush(flat ? COLOR_WINDOW : COLOR_BTNFACE)));
    }
    if (flags & BF_ADJUST) *rect = inner;
  });
}
