/*
 * Keeps the device contexts in one locked table and carries out the calls that create, change,
 * save and clip them. A handle goes through FindDc, and the work is then done on the DcState it
 * leads to. Clips are stored in device coordinates, so the viewport origin is added to logical
 * rectangles on the way in and taken off on the way out. DrawableRects joins bitmap and clip into
 * the area drawing may touch. Saved states are full copies whose shared pointers hold on to the
 * selected objects.
 */
#include "gdi/device_context.h"

#include <map>
#include <mutex>
#include <utility>

#include "win32/error.h"
#include "winui/window.h"

namespace zefwin {
namespace {

// DC handles; locked, as DCs are made and deleted on any thread.
struct DcTable {
  std::mutex lock;
  std::map<HDC, std::unique_ptr<DeviceContext>> dcs;
};

DcTable& Table() {
  static DcTable* table = new DcTable;  // never destroyed: DCs may be released at exit
  return *table;
}

POINT Offset(POINT p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

// The corners may come in either order; the smaller one becomes left or top before the origin is
// added. With origin x 5, left 30 and right 10 give 15 to 35.
RECT DeviceRect(const DcState& state, int left, int top, int right, int bottom) {
  return {std::min(left, right) + state.origin.x, std::min(top, bottom) + state.origin.y,
          std::max(left, right) + state.origin.x, std::max(top, bottom) + state.origin.y};
}

RectList SurfaceRects(const DcState& state) {
  return {RECT{0, 0, state.bitmap->view.width, state.bitmap->view.height}};
}

// One setting of a DC: set (answering the old value) and read; `failed`
// for no DC.
template <class T>
T Exchange(HDC handle, T DcState::*field, T value, T failed) {
  DeviceContext* dc = FindDc(handle);
  return dc ? std::exchange(dc->state.*field, value) : failed;
}

template <class T>
T Read(HDC handle, T DcState::*field, T failed) {
  DeviceContext* dc = FindDc(handle);
  return dc ? dc->state.*field : failed;
}

int ClipWith(HDC handle, int left, int top, int right, int bottom, int mode) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return ERROR;
  DcState& state = dc->state;
  // Without a clip the whole bitmap is the starting area, so RGN_DIFF has something to cut from:
  // excluding 0 to 50 from an unclipped bitmap 100 wide leaves 50 to 100.
  const RectList current = state.clipped ? state.clip : SurfaceRects(state);
  state.clip = Combine(current, {DeviceRect(state, left, top, right, bottom)}, mode);
  // Set even when nothing is left: an empty clip that counts forbids all drawing, while a cleared
  // flag would open the whole bitmap.
  state.clipped = true;
  return Complexity(state.clip);
}

}  // namespace

HDC AddDc(DWORD type, HWND window, std::shared_ptr<Bitmap> surface) {
  auto dc = std::make_unique<DeviceContext>();
  dc->type = type;
  dc->window = window;
  dc->state.pen = Find<Pen>(GetStockObject(BLACK_PEN), OBJ_PEN);
  dc->state.brush = Find<Brush>(GetStockObject(WHITE_BRUSH), OBJ_BRUSH);
  dc->state.font = Find<Font>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
  dc->state.bitmap = surface ? std::move(surface) : DefaultBitmap();
  // The handle is the context's own address, taken before the pointer moves into the table. The
  // move leaves the object where it is, so the handle stays good until RemoveDc.
  const HDC handle = reinterpret_cast<HDC>(dc.get());
  DcTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.dcs[handle] = std::move(dc);
  return handle;
}

// The lock covers only the lookup. The pointer stays good while other DCs come and go, as each
// context has its own allocation, but it dies with RemoveDc and must not be kept past that.
DeviceContext* FindDc(HDC handle) {
  DcTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.dcs.find(handle);
  if (found == table.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second.get();
}

void RemoveDc(HDC handle) {
  DcTable& table = Table();
  // Locals are destroyed in reverse order, so this must stay declared above the guard.
  std::unique_ptr<DeviceContext> gone;  // its references go after the lock is let go
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.dcs.find(handle);
  if (found == table.dcs.end()) return;
  gone = std::move(found->second);
  table.dcs.erase(found);
}

// A clip may reach past the bitmap, since SelectClipRgn stores a region uncut. The cut is made
// here on each call, against the bitmap selected at that moment.
RectList DrawableRects(const DcState& state) {
  const RectList surface = SurfaceRects(state);
  return state.clipped ? Combine(state.clip, surface, RGN_AND) : surface;
}

}  // namespace zefwin

using zefwin::DcState;
using zefwin::DeviceContext;
using zefwin::FindDc;

// The argument is not looked at; the new DC gets the default bitmap. Running out of memory becomes
// a null handle, so that bad_alloc does not leave the API call.
HDC WINAPI CreateCompatibleDC(HDC) {
  try {
    return zefwin::AddDc(OBJ_MEMDC, nullptr, nullptr);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL WINAPI DeleteDC(HDC handle) {
  // RemoveDc is silent about an unknown handle, so this lookup supplies the FALSE and the error
  // code.
  if (!FindDc(handle)) return FALSE;
  zefwin::RemoveDc(handle);
  return TRUE;
}

int WINAPI SaveDC(HDC handle) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC handle, int saved) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return FALSE;
  const int count = static_cast<int>(dc->saved.size());
  // Levels count from 1. With three states saved, -1 gives 3 + 1 - 1 = 3, the newest, and -3 gives
  // 1, the oldest; 0 and -4 both end up below 1 and are refused.
  const int level = saved < 0 ? count + 1 + saved : saved;
  if (level < 1 || level > count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The copy must come before the resize, which drops its source. The restored level goes along
  // with those above it: restoring level 2 of 3 leaves one saved state.
  dc->state = dc->saved[level - 1];
  dc->saved.resize(level - 1);
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC handle, int index) {
  if (!FindDc(handle)) return 0;
  switch (index) {
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZRES:
      return zefwin::kScreenWidth;
    case VERTRES:
      return zefwin::kScreenHeight;
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;  // more than a palette holds
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    default:
      return 0;
  }
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object) {
  DeviceContext* dc = FindDc(handle);
  const auto found = zefwin::FindObject(object);
  if (!dc || !found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& state = dc->state;
  switch (found->type) {
    case OBJ_PEN:
      return zefwin::HandleOf(std::exchange(state.pen, std::static_pointer_cast<zefwin::Pen>(found)).get());
    case OBJ_BRUSH:
      return zefwin::HandleOf(std::exchange(state.brush, std::static_pointer_cast<zefwin::Brush>(found)).get());
    case OBJ_FONT:
      return zefwin::HandleOf(std::exchange(state.font, std::static_pointer_cast<zefwin::Font>(found)).get());
    case OBJ_BITMAP: {
      if (dc->type != OBJ_MEMDC) return nullptr;  // only a memory DC takes a bitmap
      auto bitmap = std::static_pointer_cast<zefwin::Bitmap>(found);
      // Selecting a bitmap drops the clip; rectangles left in `clip` are ignored while this flag
      // is false.
      state.clipped = false;
      return zefwin::HandleOf(std::exchange(state.bitmap, std::move(bitmap)).get());
    }
    case OBJ_REGION: {
      const int kind = SelectClipRgn(handle, static_cast<HRGN>(object));
      // A region answers its complexity in place of a handle; ERROR is 0 and so reads as null.
      return reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(kind));
    }
    default:
      return nullptr;
  }
}

HGDIOBJ WINAPI GetCurrentObject(HDC handle, UINT type) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return zefwin::HandleOf(dc->state.pen.get());
    case OBJ_BRUSH:
      return zefwin::HandleOf(dc->state.brush.get());
    case OBJ_FONT:
      return zefwin::HandleOf(dc->state.font.get());
    case OBJ_BITMAP:
      return zefwin::HandleOf(dc->state.bitmap.get());
    default:
      return nullptr;
  }
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF color) {
  return zefwin::Exchange(handle, &DcState::textColor, color, CLR_INVALID);
}

COLORREF WINAPI GetTextColor(HDC handle) { return zefwin::Read(handle, &DcState::textColor, CLR_INVALID); }

COLORREF WINAPI SetBkColor(HDC handle, COLORREF color) {
  return zefwin::Exchange(handle, &DcState::bkColor, color, CLR_INVALID);
}

COLORREF WINAPI GetBkColor(HDC handle) { return zefwin::Read(handle, &DcState::bkColor, CLR_INVALID); }

int WINAPI SetBkMode(HDC handle, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return zefwin::Exchange(handle, &DcState::bkMode, mode, 0);
}

int WINAPI GetBkMode(HDC handle) { return zefwin::Read(handle, &DcState::bkMode, 0); }

int WINAPI SetPolyFillMode(HDC handle, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return zefwin::Exchange(handle, &DcState::fillMode, mode, 0);
}

BOOL WINAPI SetViewportOrgEx(HDC handle, int x, int y, LPPOINT old) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->state.origin;
  // Only coordinates given later shift; an existing clip is in device coordinates and stays where
  // it is on the bitmap.
  dc->state.origin = {x, y};
  return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT old) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->state.origin;
  dc->state.origin = zefwin::Offset(dc->state.origin, dx, dy);
  return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC handle, LPPOINT origin) {
  DeviceContext* dc = FindDc(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.origin;
  return TRUE;
}

int WINAPI SelectClipRgn(HDC handle, HRGN region) {
  DeviceContext* dc = FindDc(handle);
  if (!dc) return ERROR;
  if (!region) {
    dc->state.clipped = false;
    dc->state.clip.clear();
    return SIMPLEREGION;
  }
  const auto found = zefwin::Find<zefwin::Region>(region, OBJ_REGION);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  dc->state.clip = found->rects;
  dc->state.clipped = true;
  return zefwin::Complexity(dc->state.clip);
}

int WINAPI IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  return zefwin::ClipWith(handle, left, top, right, bottom, RGN_AND);
}

int WINAPI ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  return zefwin::ClipWith(handle, left, top, right, bottom, RGN_DIFF);
}

int WINAPI GetClipBox(HDC handle, LPRECT box) {
  DeviceContext* dc = FindDc(handle);
  if (!dc || !box) return ERROR;
  const zefwin::RectList rects = zefwin::DrawableRects(dc->state);
  RECT result = zefwin::Box(rects);
  // Device coordinates back to logical: an unclipped bitmap 100 wide with origin x 10 answers -10
  // to 90.
  result = {result.left - dc->state.origin.x, result.top - dc->state.origin.y, result.right - dc->state.origin.x,
            result.bottom - dc->state.origin.y};
  *box = result;
  return zefwin::Complexity(rects);
}
