// The surfaces windows draw on: one 32-bit bitmap per window, the size of
// its client area, and one for the screen; the DCs of GetDC and BeginPaint.
#include <cstring>
#include <map>
#include <mutex>

#include "gdi/device_context.h"
#include "gdi/window_surface.h"
#include "win32/error.h"
#include "winui/window.h"
#include "winui/window_message.h"
#include "winui/window_pos.h"

namespace zefwin {
namespace {

// Surfaces by window (null: the screen); locked, as windows of several
// threads draw.
struct SurfaceTable {
  std::mutex lock;
  std::map<HWND, std::shared_ptr<Bitmap>> surfaces;
};

SurfaceTable& Table() {
  static SurfaceTable* table = new SurfaceTable;  // never destroyed: windows may draw at exit
  return *table;
}

std::shared_ptr<Bitmap> Resized(const std::shared_ptr<Bitmap>& old, int width, int height) {
  auto made = std::make_shared<Bitmap>(std::max(width, 1), std::max(height, 1), 32, false);
  made->view.bottomUp = false;
  if (!old) return made;
  const int rows = std::min(old->view.height, made->view.height);
  const int bytes = std::min(old->view.stride, made->view.stride);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(made->view.bits + y * made->view.stride, old->view.bits + y * old->view.stride, bytes);
  }
  return made;
}

}  // namespace

std::shared_ptr<Bitmap> WindowSurface(HWND window, bool create) {
  RECT client{0, 0, kScreenWidth, kScreenHeight};
  if (window && !GetClientRect(window, &client)) return nullptr;
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  SurfaceTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Windows destroyed since are dropped here, as the window core does not tell.
  std::erase_if(table.surfaces, [](const auto& entry) { return entry.first && !IsWindow(entry.first); });
  std::shared_ptr<Bitmap>& surface = table.surfaces[window];
  if (!create && !surface) {
    table.surfaces.erase(window);
    return nullptr;
  }
  if (!surface || surface->view.width != std::max(width, 1) || surface->view.height != std::max(height, 1)) {
    surface = Resized(surface, width, height);
  }
  return surface;
}

void DropWindowSurface(HWND window) {
  SurfaceTable& table = Table();
  std::shared_ptr<Bitmap> gone;  // freed after the lock is let go
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.surfaces.find(window);
  if (found == table.surfaces.end()) return;
  gone = std::move(found->second);
  table.surfaces.erase(found);
}

}  // namespace zefwin

HDC WINAPI GetDC(HWND window) {
  try {
    std::shared_ptr<zefwin::Bitmap> surface = zefwin::WindowSurface(window, true);
    if (!surface) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    return zefwin::AddDc(OBJ_DC, window, std::move(surface));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found || found->type != OBJ_DC || found->window != window) return 0;
  zefwin::RemoveDc(dc);
  return 1;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (!window || !paint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HDC dc = GetDC(window);
  if (!dc) return nullptr;
  std::memset(paint, 0, sizeof(*paint));
  paint->hdc = dc;
  GetClientRect(window, &paint->rcPaint);
  paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  return paint && ReleaseDC(window, paint->hdc) == 1;
}
