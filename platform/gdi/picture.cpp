// Pictures of windows: a window's surface with its visible children's
// drawn over it, written as a PNG file.
#include <png.h>

#include <vector>

#include "gdi/window_surface.h"
#include "win32/error.h"
#include "winui/window.h"
#include "winui/window_pos.h"

namespace zefwin {
namespace {

struct Picture {
  int width;
  int height;
  std::vector<uint8_t> rgb;  // top row first, three bytes a pixel
};

// Draws the window's surface at (left, top) of the picture, then its
// visible children, the bottom one of their order first.
void Compose(HWND window, Picture& picture, int left, int top, bool create) {
  const std::shared_ptr<Bitmap> surface = WindowSurface(window, create);
  if (surface) {
    const ImageView& view = surface->view;
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x) {
        const int px = left + x;
        const int py = top + y;
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
        const COLORREF color = view.Get(x, y);
        uint8_t* out = &picture.rgb[(static_cast<size_t>(py) * picture.width + px) * 3];
        out[0] = GetRValue(color);
        out[1] = GetGValue(color);
        out[2] = GetBValue(color);
      }
    }
  }
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (!(GetWindowLongA(*child, GWL_STYLE) & WS_VISIBLE)) continue;
    POINT at{0, 0};
    MapWindowPoints(*child, window, &at, 1);
    Compose(*child, picture, left + at.x, top + at.y, false);
  }
}

}  // namespace

bool SaveWindowPicture(HWND window, const char* path) {
  RECT client{};
  if (!path || !IsWindow(window) || !GetClientRect(window, &client)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  try {
    Picture picture{std::max<int>(client.right, 1), std::max<int>(client.bottom, 1), {}};
    picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
    Compose(window, picture, 0, 0, true);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, picture.rgb.data(), picture.width * 3, nullptr)) {
      png_image_free(&image);
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
}

}  // namespace zefwin
