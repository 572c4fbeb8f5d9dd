/*
 * Owns the windows and maps handles to them, in one table behind one lock. Lookups, insertion,
 * removal and the walks over parents expect the caller to hold that lock, while AttachState and
 * DetachState take it themselves. Top-level windows sit in the child list of a desktop window that
 * is made on first use.
 */
#include "winui/window_table.h"

#include <algorithm>
#include <unordered_map>

#include "win32/error.h"
#include "winui/window_message.h"

namespace zefwin {
namespace {

// Window handles are even numbers that are never given out twice.
constexpr uintptr_t kFirstHandle = 0x00020000;
// Handles run 0x00020000, 0x00020004 and so on. As multiples of 4 they never equal HWND_BOTTOM
// (1), HWND_TOPMOST (-1) or HWND_NOTOPMOST (-2).
constexpr uintptr_t kHandleStep = 4;

struct WindowTable {
  std::mutex lock;
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  uintptr_t next = kFirstHandle;
  HWND desktop = nullptr;
};

WindowTable& Table() {
  static WindowTable* table = new WindowTable;  // never destroyed: windows may be used at exit
  return *table;
}

std::shared_ptr<WindowClass> DesktopClass() {
  auto desktopClass = std::make_shared<WindowClass>();
  desktopClass->name = "#32769";
  desktopClass->builtin = true;
  desktopClass->info.lpfnWndProc = DefWindowProcA;
  // Counts the desktop itself, since AddWindow does not touch the class's count.
  desktopClass->windows = 1;
  return desktopClass;
}

}  // namespace

// The mutex is not recursive: a thread that holds it must not call anything that locks again.
std::unique_lock<std::mutex> LockUser() { return std::unique_lock<std::mutex>(Table().lock); }

// Growing the map does not move a Window, as each has its own allocation, but the pointer is good
// just until the window is erased, so it should not outlive the lock.
Window* FindWindowObject(HWND window) {
  const auto found = Table().windows.find(window);
  return found != Table().windows.end() ? found->second.get() : nullptr;
}

Window* FindWindowOrFail(HWND window) {
  Window* found = FindWindowObject(window);
  if (!found) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return found;
}

Window& DesktopObject() {
  WindowTable& table = Table();
  if (!table.desktop) {
    auto desktop = std::make_unique<Window>();
    desktop->windowClass = DesktopClass();
    desktop->procedure = DefWindowProcA;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->rect = RECT{0, 0, kScreenWidth, kScreenHeight};
    // Its thread stays 0, which makes SendMessageA run its procedure on the calling thread.
    table.desktop = AddWindow(std::move(desktop));
  }
  return *FindWindowObject(table.desktop);
}

// Takes ownership and gives the handle. Joining the siblings' list and counting the window in its
// class are left to the caller.
HWND AddWindow(std::unique_ptr<Window> window) {
  WindowTable& table = Table();
  const HWND handle = reinterpret_cast<HWND>(table.next);
  table.next += kHandleStep;
  window->handle = handle;
  table.windows.emplace(handle, std::move(window));
  return handle;
}

void EraseWindow(HWND window) {
  WindowTable& table = Table();
  const auto found = table.windows.find(window);
  if (found == table.windows.end()) return;
  // The siblings and the class are reached through the window, so both are updated before the
  // erase destroys it. A state still attached would be destroyed with the lock held, which
  // DetachState avoids.
  std::vector<HWND>& siblings = SiblingsOf(*found->second);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  --found->second->windowClass->windows;
  table.windows.erase(found);
}

std::vector<HWND>& SiblingsOf(const Window& window) {
  Window* parent = window.parent ? FindWindowObject(window.parent) : nullptr;
  // A parent that no longer exists counts as none, so the desktop's list is used.
  return parent ? parent->children : DesktopObject().children;
}

POINT ScreenOrigin(const Window& window) {
  POINT origin{window.rect.left, window.rect.top};
  // No window has a null handle, so the walk ends after the top-level window. A child at (5, 6) in
  // a parent at (100, 200) gives (105, 206).
  for (Window* parent = FindWindowObject(window.parent); parent; parent = FindWindowObject(parent->parent)) {
    origin.x += parent->rect.left;
    origin.y += parent->rect.top;
  }
  return origin;
}

void AttachState(HWND window, std::unique_ptr<WindowState> state) {
  std::unique_lock<std::mutex> lock = LockUser();
  // If the window is gone, the state is destroyed with the parameter, after the lock has been
  // released.
  if (Window* found = FindWindowObject(window)) found->state = std::move(state);
}

void DetachState(HWND window) {
  // Locals are destroyed in reverse order, so this must stay declared before the lock. A state's
  // destructor can then call functions that take the lock themselves.
  std::unique_ptr<WindowState> gone;  // destroyed after the lock is let go
  std::unique_lock<std::mutex> lock = LockUser();
  if (Window* found = FindWindowObject(window)) gone = std::move(found->state);
}

}  // namespace zefwin
