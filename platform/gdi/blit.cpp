// Copying pixels between surfaces: the raster-operation blits, DIBs drawn
// onto a DC, transparent and alpha blends, and single pixels.
#include <cmath>
#include <cstdlib>

#include "gdi/canvas.h"
#include "gdi/dib.h"
#include "win32/error.h"
#include "win32/module.h"

namespace zefwin {
namespace {

const bool kRegistered = [] {
  RegisterBuiltinLibrary("Msimg32.dll", {{"TransparentBlt"}, {"AlphaBlend"}});
  return true;
}();

// Where the pixels come from: an image, how its monochrome pixels turn into
// colours, and how far its rows are moved (a DIB given in part).
struct Source {
  const ImageView* view = nullptr;
  bool monochrome = false;
  COLORREF bkColor = RGB(255, 255, 255);  // the source DC's, for colour to monochrome
  int rowShift = 0;

  bool Has(int x, int y) const { return view && view->Contains(x, y - rowShift); }
  COLORREF At(int x, int y) const { return view->Get(x, y - rowShift); }
  uint8_t AlphaAt(int x, int y) const { return view->Alpha(x, y - rowShift); }
};

Source SourceOf(const DcState& state) {
  return {&state.bitmap->view, state.bitmap->Monochrome(), state.bkColor, 0};
}

// A rectangle of a blit: origin and size, the size possibly negative.
struct Span {
  int x, y, width, height;
};

bool UsesSource(DWORD rop) { return (((rop >> 16) ^ (rop >> 18)) & 0x33) != 0; }

// The ternary raster operation `code` on pattern, source and destination:
// bit (p << 2 | s << 1 | d) of the code is the result for those input bits.
COLORREF Rop3(uint8_t code, COLORREF p, COLORREF s, COLORREF d) {
  DWORD result = 0;
  for (int k = 0; k < 8; ++k) {
    if (!(code >> k & 1)) continue;
    result |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  }
  return result & 0x00FFFFFFu;
}

// The colour a source pixel has on the destination: a monochrome bitmap
// takes the destination's text (0) and background (1) colours, and a
// monochrome destination turns the source's background colour white.
COLORREF Convert(const Source& source, COLORREF color, const DcState& target) {
  const bool targetMono = target.bitmap->Monochrome();
  if (source.monochrome && !targetMono) return color == RGB(0, 0, 0) ? target.textColor : target.bkColor;
  if (!source.monochrome && targetMono) return color == source.bkColor ? RGB(255, 255, 255) : RGB(0, 0, 0);
  return color;
}

// Maps each drawable destination pixel of `to` to its source pixel (the
// nearest one when stretched, mirrored by negative sizes) and lets
// `paint(x, y, sx, sy)` write it.
template <class Paint>
void Map(Canvas& canvas, Span to, Span from, Paint paint) {
  bool flipX = (to.width < 0) != (from.width < 0);
  bool flipY = (to.height < 0) != (from.height < 0);
  auto normal = [](Span s) {
    if (s.width < 0) s = {s.x + s.width, s.y, -s.width, s.height};
    if (s.height < 0) s = {s.x, s.y + s.height, s.width, -s.height};
    return s;
  };
  to = normal(to);
  from = normal(from);
  if (to.width == 0 || to.height == 0 || from.width == 0 || from.height == 0) return;
  const POINT origin = canvas.Device(to.x, to.y);
  const RECT device{origin.x, origin.y, origin.x + to.width, origin.y + to.height};
  canvas.ForEach(device, [&](int x, int y) {
    int i = static_cast<int>((static_cast<int64_t>(x - origin.x) * 2 + 1) * from.width / (2 * int64_t{to.width}));
    int j = static_cast<int>((static_cast<int64_t>(y - origin.y) * 2 + 1) * from.height / (2 * int64_t{to.height}));
    if (flipX) i = from.width - 1 - i;
    if (flipY) j = from.height - 1 - j;
    paint(x, y, from.x + i, from.y + j);
  });
}

void RopBlit(DcState& target, Span to, const Source& source, Span from, DWORD rop) {
  Canvas canvas(target);
  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  const bool withSource = UsesSource(rop);
  Map(canvas, to, withSource ? from : Span{0, 0, to.width, to.height}, [&](int x, int y, int sx, int sy) {
    COLORREF s = 0;
    if (withSource) {
      if (!source.Has(sx, sy)) return;
      s = Convert(source, source.At(sx, sy), target);
    }
    COLORREF p = 0;
    if (!canvas.BrushAt(*target.brush, x, y, p)) p = 0;
    ImageView& view = canvas.View();
    view.Set(x, y, Rop3(code, p, s, view.Get(x, y)));
  });
}

bool Blit(HDC dc, Span to, HDC sourceDc, Span from, DWORD rop) {
  DeviceContext* target = FindDc(dc);
  if (!target) return false;
  Source source;
  if (UsesSource(rop)) {
    DeviceContext* found = FindDc(sourceDc);
    if (!found) return false;
    source = SourceOf(found->state);
    from.x += found->state.origin.x;
    from.y += found->state.origin.y;
  }
  RopBlit(target->state, to, source, from, rop);
  return true;
}

// A DIB the caller hands in, as a source over `view`.
std::optional<Source> DibSource(const BITMAPINFO* info, UINT usage, const void* bits, ImageView& view) {
  std::optional<ImageView> layout = ReadDibLayout(info, usage);
  if (!layout || !bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  view = std::move(*layout);
  view.bits = static_cast<uint8_t*>(const_cast<void*>(bits));
  return Source{&view, false, RGB(255, 255, 255), 0};
}

}  // namespace
}  // namespace zefwin

using zefwin::Span;

BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  return zefwin::Blit(dc, {x, y, width, height}, source, {sourceX, sourceY, width, height}, rop);
}

BOOL WINAPI StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rop) {
  return zefwin::Blit(dc, {x, y, width, height}, source, {sourceX, sourceY, sourceWidth, sourceHeight}, rop);
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  if (zefwin::UsesSource(rop)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return zefwin::Blit(dc, {x, y, width, height}, nullptr, {}, rop);
}

int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                             UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  zefwin::DeviceContext* target = zefwin::FindDc(dc);
  if (!target) return 0;
  zefwin::ImageView view;
  std::optional<zefwin::Source> source = zefwin::DibSource(info, usage, bits, view);
  if (!source || startScan >= static_cast<UINT>(view.height)) return 0;
  const int full = view.height;
  lines = std::min<UINT>(lines, full - startScan);
  // The bits hold scans startScan up to startScan + lines, counted from
  // the bottom of a bottom-up image and from the top of a top-down one.
  view.height = static_cast<int>(lines);
  source->rowShift = view.bottomUp ? full - static_cast<int>(startScan + lines) : static_cast<int>(startScan);
  const int top = view.bottomUp ? full - sourceY - static_cast<int>(height) : sourceY;
  zefwin::RopBlit(target->state, {x, y, static_cast<int>(width), static_cast<int>(height)}, *source,
                  {sourceX, top, static_cast<int>(width), static_cast<int>(height)}, SRCCOPY);
  return static_cast<int>(lines);
}

int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                         int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  zefwin::DeviceContext* target = zefwin::FindDc(dc);
  if (!target) return 0;
  zefwin::ImageView view;
  std::optional<zefwin::Source> source = zefwin::DibSource(info, usage, bits, view);
  if (!source) return 0;
  const int top = view.bottomUp ? view.height - sourceY - sourceHeight : sourceY;
  zefwin::RopBlit(target->state, {x, y, width, height}, *source, {sourceX, top, sourceWidth, sourceHeight}, rop);
  return view.height;
}

BOOL WINAPI TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                           int sourceWidth, int sourceHeight, UINT transparent) {
  zefwin::DeviceContext* target = zefwin::FindDc(dc);
  zefwin::DeviceContext* from = zefwin::FindDc(source);
  if (!target || !from || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return FALSE;
  const zefwin::Source pixels = zefwin::SourceOf(from->state);
  zefwin::Canvas canvas(target->state);
  const POINT o = from->state.origin;
  zefwin::Map(canvas, {x, y, width, height}, {sourceX + o.x, sourceY + o.y, sourceWidth, sourceHeight},
              [&](int dx, int dy, int sx, int sy) {
                if (!pixels.Has(sx, sy)) return;
                const COLORREF color = pixels.At(sx, sy);
                if (color != transparent) canvas.View().Set(dx, dy, zefwin::Convert(pixels, color, target->state));
              });
  return TRUE;
}

BOOL WINAPI AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
  zefwin::DeviceContext* target = zefwin::FindDc(dc);
  zefwin::DeviceContext* from = zefwin::FindDc(source);
  if (!target || !from || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || sourceWidth < 0 ||
      sourceHeight < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const zefwin::Source pixels = zefwin::SourceOf(from->state);
  zefwin::Canvas canvas(target->state);
  const POINT o = from->state.origin;
  const int constant = blend.SourceConstantAlpha;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) && from->state.bitmap->view.bitsPerPixel == 32;
  zefwin::Map(canvas, {x, y, width, height}, {sourceX + o.x, sourceY + o.y, sourceWidth, sourceHeight},
              [&](int dx, int dy, int sx, int sy) {
                if (!pixels.Has(sx, sy)) return;
                const COLORREF s = pixels.At(sx, sy);
                const COLORREF d = canvas.View().Get(dx, dy);
                // Per-pixel alpha is premultiplied: colour and alpha scale by the constant alike.
                const int alpha = perPixel ? pixels.AlphaAt(sx, sy) * constant / 255 : constant;
                auto channel = [&](int sc, int dch) {
                  return static_cast<BYTE>(std::min(255, sc * constant / 255 + dch * (255 - alpha) / 255));
                };
                canvas.View().Set(dx, dy,
                                  RGB(channel(GetRValue(s), GetRValue(d)), channel(GetGValue(s), GetGValue(d)),
                                      channel(GetBValue(s), GetBValue(d))));
              });
  return TRUE;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found) return CLR_INVALID;
  zefwin::Canvas canvas(found->state);
  const POINT at = canvas.Device(x, y);
  return canvas.Drawable(at.x, at.y) ? canvas.View().Get(at.x, at.y) : CLR_INVALID;
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found) return CLR_INVALID;
  zefwin::Canvas canvas(found->state);
  const POINT at = canvas.Device(x, y);
  if (!canvas.Drawable(at.x, at.y)) return CLR_INVALID;
  canvas.View().Set(at.x, at.y, color);
  return canvas.View().Get(at.x, at.y);
}
