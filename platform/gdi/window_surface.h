// The surface a window draws on, for the DCs and the pictures of windows.
#pragma once

#include <memory>

#include "gdi/gdi_object.h"

namespace zefwin {

// The window's surface (null: the screen's), sized to its client area.
// Without `create`, null for a window that never drew; null also for no
// window (ERROR_INVALID_WINDOW_HANDLE is the caller's to set).
std::shared_ptr<Bitmap> WindowSurface(HWND window, bool create);

}  // namespace zefwin
