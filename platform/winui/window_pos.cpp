/*
 * Keeps the rectangles and the stacking order of windows and converts points between them.
 * SetWindowPos, which MoveWindow also uses, lets the procedure edit a WINDOWPOS, applies the
 * result under the user lock and then announces it with the lock released. Rectangles are stored
 * relative to the parent, so the functions that deal in screen coordinates add up the origins of
 * the ancestors through ScreenOrigin.
 */
#include "winui/window_pos.h"

#include <algorithm>

#include "winui/user_errors.h"
#include "winui/window_message.h"
#include "winui/window_table.h"

namespace zefwin {
namespace {

bool IsTopLevel(const Window& window) { return !window.parent; }

// Moves the window in its siblings' order as `insertAfter` asks; topmost
// top-level windows stay above the others.
void Reorder(Window& window, HWND insertAfter) {
  std::vector<HWND>& siblings = SiblingsOf(window);
  // Placing a window after itself changes nothing. Without this test it would be erased, not be
  // found as its own sibling and end up on top.
  if (insertAfter == window.handle) return;
  if (IsTopLevel(window)) {
    // The style bit is set before the position is worked out, because the placement further down
    // reads it.
    if (insertAfter == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) window.exStyle &= ~WS_EX_TOPMOST;
  }
  // Taken out before any position is looked up: erasing later would invalidate the iterators, and
  // the window would count among its own neighbours.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
  auto position = siblings.begin();
  if (insertAfter == HWND_BOTTOM) {
    position = siblings.end();
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    const auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
    // A handle that is not among the siblings leaves the position at the front, as HWND_TOP does.
    if (after != siblings.end()) position = after + 1;
  }
  if (IsTopLevel(window)) {
    // Keep the topmost ones first: a topmost window never goes below a
    // plain one, nor a plain one above a topmost one.
    const auto firstPlain = std::find_if(siblings.begin(), siblings.end(), [](HWND sibling) {
      const Window* found = FindWindowObject(sibling);
      return found && !(found->exStyle & WS_EX_TOPMOST);
    });
    // Take T1, T2, P1, P2 with two topmost windows first, so firstPlain is 2. A plain window sent
    // to the top asks for 0 and gets max(0, 2) = 2, just below T2. A topmost one sent to the
    // bottom asks for 4 and gets min(4, 2) = 2, still above P1.
    if (window.exStyle & WS_EX_TOPMOST) {
      position = std::min(position, firstPlain);
    } else {
      position = std::max(position, firstPlain);
    }
  }
  siblings.insert(position, window.handle);
}

// Applies the change; false when the window is gone.
bool Apply(const WINDOWPOS& position) {
  std::unique_lock<std::mutex> lock = LockUser();
  // Looked up afresh, since the procedure may have destroyed the window while handling
  // WM_WINDOWPOSCHANGING.
  Window* found = FindWindowObject(position.hwnd);
  if (!found) return false;
  RECT& rect = found->rect;
  if (!(position.flags & SWP_NOMOVE)) {
    // The size is read before the rectangle is overwritten, so a move keeps it: {10, 10, 110, 60}
    // moved to (30, 40) becomes {30, 40, 130, 90}.
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    rect = RECT{position.x, position.y, position.x + width, position.y + height};
  }
  if (!(position.flags & SWP_NOSIZE)) {
    // Measured from the left and top that the move has just set, so the move has to come first.
    // Negative sizes are cut to 0 again because the procedure may have written new ones.
    rect.right = rect.left + std::max(position.cx, 0);
    rect.bottom = rect.top + std::max(position.cy, 0);
  }
  if (!(position.flags & SWP_NOZORDER)) Reorder(*found, position.hwndInsertAfter);
  if (position.flags & SWP_SHOWWINDOW) found->style |= WS_VISIBLE;
  // Comes after the show flag, so hiding wins when both are given.
  if (position.flags & SWP_HIDEWINDOW) found->style &= ~WS_VISIBLE;
  return true;
}

// The window's client origin on the screen; false when it does not exist.
// Null is the screen itself.
bool OriginOf(HWND window, POINT& origin) {
  origin = POINT{0, 0};
  if (!window) return true;
  std::unique_lock<std::mutex> lock = LockUser();
  const Window* found = FindWindowOrFail(window);
  if (!found) return false;
  origin = ScreenOrigin(*found);
  return true;
}

// The window's rectangle on the screen, or its client rectangle.
BOOL RectOf(HWND window, bool onScreen, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::unique_lock<std::mutex> lock = LockUser();
  const Window* found = FindWindowOrFail(window);
  if (!found) return FALSE;
  // A child with the rectangle {5, 6, 25, 36} in a parent at (100, 200) gives {105, 206, 125, 236}
  // on the screen and {0, 0, 20, 30} as its client rectangle.
  const POINT origin = onScreen ? ScreenOrigin(*found) : POINT{0, 0};
  *rect = RECT{origin.x, origin.y, origin.x + found->rect.right - found->rect.left,
               origin.y + found->rect.bottom - found->rect.top};
  return TRUE;
}

}  // namespace
}  // namespace zefwin

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS position{window, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
  // The procedure could have overwritten the handle in the structure, and Apply changes whichever
  // window it names.
  position.hwnd = window;
  if (!zefwin::Apply(position)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Carries the values as the procedure left them, not the caller's arguments. Apply has released
  // the lock by now, so the procedure may call back into these functions.
  SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) { return zefwin::RectOf(window, true, rect); }

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) { return zefwin::RectOf(window, false, rect); }

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  POINT origin{};
  // OriginOf would accept a null window as the screen; here it is refused.
  if (!point || !window || !zefwin::OriginOf(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  POINT origin{};
  if (!point || !window || !zefwin::OriginOf(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT fromOrigin{}, toOrigin{};
  if (!zefwin::OriginOf(from, fromOrigin) || !zefwin::OriginOf(to, toOrigin)) return 0;
  // With origins (100, 50) and (30, 70) the shift is (70, -20), so the point (1, 2) becomes (71,
  // -18).
  const LONG dx = fromOrigin.x - toOrigin.x, dy = fromOrigin.y - toOrigin.y;
  // Null points are allowed: the caller then gets just the shift.
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Each part is cut to 16 bits, so -20 is returned as 0xFFEC in the high word. Two windows with
  // the same origin also give 0, which the result alone does not tell from a failure.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
