/*
 * Keeps the tree of windows and each thread's focus, and takes a window through its creation and
 * destruction. Records are found by handle under one user lock, a std::mutex that a thread must
 * not take twice. So the functions here copy out what they need, let the lock go, and only then
 * send a message or run a callback, since that code may call back into them. After such a call a
 * window may be gone, so code that goes on with it looks its handle up again or checks it first.
 */
#include "winui/window.h"

#include <algorithm>
#include <new>

#include "gdi/gdi.h"
#include "win32/thread.h"
#include "winui/class_table.h"
#include "winui/thread_queue.h"
#include "winui/timer.h"
#include "winui/user_errors.h"
#include "winui/window_message.h"
#include "winui/window_table.h"

namespace zefwin {
namespace {

// Needs no user lock, since each thread sees its own copy.
thread_local HWND tFocus = nullptr;  // per thread: the focus is the thread's

struct Placement {
  int x, y, width, height;
};

// CW_USEDEFAULT in x discards y, and in width discards height: a default width gives 512 by 384
// whatever the height was. Negative sizes become 0, so a rectangle's right and bottom never lie
// before its left and top.
Placement PlacementOf(int x, int y, int width, int height) {
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = kScreenWidth / 2;
    height = kScreenHeight / 2;
  }
  return Placement{x, y, std::max(width, 0), std::max(height, 0)};
}

// Makes the window's record and links it in; null with the last error set.
HWND AddNewWindow(DWORD exStyle, LPCSTR className, DWORD style, const Placement& placement, HWND parent, HMENU menu,
                  HINSTANCE instance) {
  std::unique_lock<std::mutex> lock = LockUser();
  std::shared_ptr<WindowClass> windowClass = FindClass(className, instance);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && !FindWindowObject(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  window->thread = GetCurrentThreadId();
  window->procedure = windowClass->info.lpfnWndProc;
  window->extra.assign(static_cast<size_t>(windowClass->info.cbWndExtra), 0);
  // The class is moved away only after its procedure and extra byte count were read.
  window->windowClass = std::move(windowClass);
  window->instance = instance;
  window->style = style;
  window->exStyle = exStyle;
  const bool child = (style & WS_CHILD) != 0;
  // For a child the menu argument carries the control's id; a window without WS_CHILD gets id 0.
  window->id = child ? static_cast<LONG>(reinterpret_cast<LONG_PTR>(menu)) : 0;
  if (child) {
    window->parent = parent;
  } else if (parent && parent != DesktopObject().handle) {
    window->owner = parent;
  }
  window->rect = RECT{placement.x, placement.y, placement.x + placement.width, placement.y + placement.height};
  // UnregisterClassA refuses to drop the class while this count is above 0.
  ++window->windowClass->windows;
  const HWND handle = AddWindow(std::move(window));
  // The unique_ptr was moved into the table, so the record is looked up again by its handle.
  Window& added = *FindWindowObject(handle);
  // Asked for only now, because the window's parent decides which list this is.
  std::vector<HWND>& siblings = SiblingsOf(added);
  if (child) {
    siblings.push_back(handle);
  } else {
    // On top, but below the topmost windows unless it is one.
    const bool topmost = (exStyle & WS_EX_TOPMOST) != 0;
    // Finds the first place a window may take: the front for a topmost one, otherwise before the
    // first that is not topmost. With topmost T1, T2 and then A, B, a plain window goes in at
    // index 2, between T2 and A; if all are topmost, it goes to the end.
    const auto position = std::find_if(siblings.begin(), siblings.end(), [&](HWND sibling) {
      const Window* found = FindWindowObject(sibling);
      return topmost || (found && !(found->exStyle & WS_EX_TOPMOST));
    });
    siblings.insert(position, handle);
  }
  return handle;
}

// A copy, so that callers can walk it without the lock while windows come and go; empty for an
// unknown window.
std::vector<HWND> ChildrenOf(HWND window) {
  std::unique_lock<std::mutex> lock = LockUser();
  const Window* found = FindWindowObject(window);
  return found ? found->children : std::vector<HWND>();
}

// Owners are recorded only in the owned window, so this searches the desktop's children.
std::vector<HWND> OwnedBy(HWND window) {
  std::unique_lock<std::mutex> lock = LockUser();
  std::vector<HWND> owned;
  for (HWND top : DesktopObject().children) {
    const Window* found = FindWindowObject(top);
    if (found && found->owner == window) owned.push_back(top);
  }
  return owned;
}

// True when the window exists and was not being destroyed; marks it.
bool BeginDestruction(HWND window) {
  std::unique_lock<std::mutex> lock = LockUser();
  Window* found = FindWindowObject(window);
  if (!found || found->destroying) return false;
  found->destroying = true;
  return true;
}

// Marking the window first makes a nested call for it, say from its own WM_DESTROY, return at
// once. The record stays in the table through WM_NCDESTROY, so the procedure can still use the
// handle in both messages.
void Destroy(HWND window) {
  if (!BeginDestruction(window)) return;
  for (HWND owned : OwnedBy(window)) Destroy(owned);
  // Cleared without WM_KILLFOCUS.
  if (tFocus == window) tFocus = nullptr;
  KillWindowTimers(window);
  SendMessageA(window, WM_DESTROY, 0, 0);
  // Read after WM_DESTROY was handled, so children added or removed there are taken into account.
  for (HWND child : ChildrenOf(window)) Destroy(child);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  DropWindowSurface(window);
  std::unique_lock<std::mutex> lock = LockUser();
  EraseWindow(window);
}

// Runs `change` on the window's record; false with
// ERROR_INVALID_WINDOW_HANDLE when there is none.
template <class Change>
bool WithWindow(HWND window, Change change) {
  // Held while the change runs, so the change must neither send messages nor call a function that
  // takes the lock.
  std::unique_lock<std::mutex> lock = LockUser();
  Window* found = FindWindowOrFail(window);
  if (!found) return false;
  change(*found);
  return true;
}

// Sets or clears style bits; answers whether they were set before.
bool ChangeStyle(HWND window, DWORD bits, bool set, bool& existed) {
  bool before = false;
  // Tells a missing window from one whose bits were clear, as both answer false.
  existed = WithWindow(window, [&](Window& found) {
    before = (found.style & bits) != 0;
    found.style = set ? found.style | bits : found.style & ~bits;
  });
  return before;
}

// Walks up the parents, not the owners, and counts a window as inside itself.
bool IsInside(HWND window, HWND ancestor) {
  std::unique_lock<std::mutex> lock = LockUser();
  for (const Window* at = FindWindowObject(window); at; at = FindWindowObject(at->parent)) {
    if (at->handle == ancestor) return true;
  }
  return false;
}

// All levels of the recursion share `going`, so one FALSE from the callback ends the whole walk.
// The lock is free while the callback runs.
void EnumerateChildren(HWND parent, WNDENUMPROC callback, LPARAM lParam, bool& going) {
  for (HWND child : ChildrenOf(parent)) {
    if (!going) return;
    if (!IsWindow(child)) continue;
    going = callback(child, lParam) != FALSE;
    if (going) EnumerateChildren(child, callback, lParam, going);
  }
}

}  // namespace
}  // namespace zefwin

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const zefwin::Placement placement = zefwin::PlacementOf(x, y, width, height);
  HWND window = nullptr;
  try {
    // Comes before the window is made, so a failure here leaves no window behind.
    zefwin::ThreadMessageQueue::Current();
    window = zefwin::AddNewWindow(exStyle, className, style, placement, parent, menu, instance);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!window) return nullptr;
  // The record lists height before width and y before x. It carries the resolved placement, not
  // CW_USEDEFAULT.
  CREATESTRUCTA create{param,          instance,         menu,       parent,    placement.height, placement.width,
                       placement.y,    placement.x,      static_cast<LONG>(style), windowName, className, exStyle};
  // A refused WM_NCCREATE skips WM_CREATE, but the procedure still gets WM_DESTROY and
  // WM_NCDESTROY from the cleanup.
  if (!SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    zefwin::Destroy(window);
    return nullptr;
  }
  // Width in the low word, height in the high one: 512 by 384 is sent as 0x01800200.
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(placement.width, placement.height));
  SendMessageA(window, WM_MOVE, 0, MAKELPARAM(placement.x, placement.y));
  // The procedure may have destroyed the window during these messages.
  return IsWindow(window) ? window : nullptr;
}

BOOL WINAPI DestroyWindow(HWND window) {
  DWORD thread = 0;
  bool destroying = false;
  if (!zefwin::WithWindow(window, [&](zefwin::Window& found) {
        thread = found.thread;
        destroying = found.destroying;
      })) {
    return FALSE;
  }
  if (thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Called after WithWindow has released the lock, since Destroy takes it again and sends
  // messages.
  if (!destroying) zefwin::Destroy(window);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND window) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  return zefwin::FindWindowObject(window) != nullptr;
}

// The WS_CHILD bit alone decides which link is answered. Null can mean no parent or owner as well
// as a bad handle.
HWND WINAPI GetParent(HWND window) {
  HWND parent = nullptr;
  zefwin::WithWindow(window, [&](zefwin::Window& found) {
    parent = (found.style & WS_CHILD) ? found.parent : found.owner;
  });
  return parent;
}

HWND WINAPI SetParent(HWND window, HWND parent) {
  HWND before = nullptr;
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  zefwin::Window* found = zefwin::FindWindowObject(window);
  zefwin::Window& desktop = zefwin::DesktopObject();
  // Top-level windows are stored with a null parent, so the desktop's handle is turned into null.
  if (parent == desktop.handle) parent = nullptr;
  if (!found || (parent && !zefwin::FindWindowObject(parent)) || found == &desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The walk starts at the new parent itself, so it also catches a window given as its own parent.
  // A loop would leave the upward walks in IsInside and IsWindowVisible without an end.
  for (const zefwin::Window* at = zefwin::FindWindowObject(parent); at; at = zefwin::FindWindowObject(at->parent)) {
    if (at == found) {
      SetLastError(ERROR_INVALID_PARAMETER);  // a window cannot go inside itself
      return nullptr;
    }
  }
  // The window must leave the old list before its parent changes, as SiblingsOf goes by the
  // parent. It joins the new list at the front, and its style stays as it was.
  std::vector<HWND>& oldSiblings = zefwin::SiblingsOf(*found);
  oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), window), oldSiblings.end());
  // A top-level window answers the desktop, which keeps null for failure.
  before = found->parent ? found->parent : desktop.handle;
  found->parent = parent;
  zefwin::SiblingsOf(*found).insert(zefwin::SiblingsOf(*found).begin(), window);
  return before;
}

HWND WINAPI GetWindow(HWND window, UINT command) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  const zefwin::Window* found = zefwin::FindWindowOrFail(window);
  if (!found) return nullptr;
  if (command == GW_CHILD) return found->children.empty() ? nullptr : found->children.front();
  if (command == GW_OWNER) return found->owner;
  const std::vector<HWND>& siblings = zefwin::SiblingsOf(*found);
  const auto at = std::find(siblings.begin(), siblings.end(), window);
  switch (command) {
    case GW_HWNDFIRST:
      return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
      return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
      // Also covers a window that is not in the list, where stepping past the end would be
      // invalid.
      return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
      return at == siblings.begin() || at == siblings.end() ? nullptr : *(at - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

BOOL WINAPI IsChild(HWND parent, HWND window) { return window != parent && zefwin::IsInside(window, parent); }

HWND WINAPI GetDesktopWindow(void) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  return zefwin::DesktopObject().handle;
}

// TRUE even when the callback stopped the walk; a null parent means all windows from the desktop
// down.
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  if (!callback) return FALSE;
  bool going = true;
  zefwin::EnumerateChildren(parent ? parent : GetDesktopWindow(), callback, lParam, going);
  return TRUE;
}

// On failure `processId` is left untouched.
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  DWORD thread = 0;
  if (!zefwin::WithWindow(window, [&](zefwin::Window& found) { thread = found.thread; })) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return thread;
}

// Every command but SW_HIDE just sets WS_VISIBLE; size and position do not change.
BOOL WINAPI ShowWindow(HWND window, int command) {
  bool existed = false;
  const bool show = command != SW_HIDE;
  const bool before = zefwin::ChangeStyle(window, WS_VISIBLE, show, existed);
  if (existed && before != show) SendMessageA(window, WM_SHOWWINDOW, show, 0);
  return before;
}

BOOL WINAPI IsWindowVisible(HWND window) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  const zefwin::Window* at = zefwin::FindWindowObject(window);
  if (!at) return FALSE;
  for (; at; at = zefwin::FindWindowObject(at->parent)) {
    if (!(at->style & WS_VISIBLE)) return FALSE;
  }
  return TRUE;
}

BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  bool existed = false;
  const bool wasDisabled = zefwin::ChangeStyle(window, WS_DISABLED, !enable, existed);
  if (!existed) return FALSE;
  // The focus may sit on a descendant, which must lose it too. Only the calling thread's focus is
  // looked at.
  if (!enable && zefwin::tFocus && zefwin::IsInside(zefwin::tFocus, window)) SetFocus(nullptr);
  // True exactly when the state changed: disabled before and enabled now, or the reverse. The cast
  // lets any nonzero `enable` count as true.
  if (wasDisabled == static_cast<bool>(enable)) SendMessageA(window, WM_ENABLE, enable, 0);
  return wasDisabled;
}

// Looks at the window's own bit only, not at its parents'.
BOOL WINAPI IsWindowEnabled(HWND window) {
  BOOL enabled = FALSE;
  zefwin::WithWindow(window, [&](zefwin::Window& found) { enabled = !(found.style & WS_DISABLED); });
  return enabled;
}

HWND WINAPI SetFocus(HWND window) {
  if (window) {
    DWORD thread = 0;
    if (!zefwin::WithWindow(window, [&](zefwin::Window& found) { thread = found.thread; })) return nullptr;
    if (thread != GetCurrentThreadId()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return nullptr;
    }
  }
  const HWND before = zefwin::tFocus;
  if (before == window) return before;
  // Set before the messages go out, so GetFocus already answers the new window inside their
  // handlers.
  zefwin::tFocus = window;
  if (before && IsWindow(before)) SendMessageA(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // A WM_KILLFOCUS handler may have moved the focus elsewhere; then this window is not told that
  // it has it.
  if (window && zefwin::tFocus == window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
  return before;
}

HWND WINAPI GetFocus(void) { return zefwin::tFocus; }
