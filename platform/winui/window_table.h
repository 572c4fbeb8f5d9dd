// The state behind window and class handles, and the one lock under which
// any thread reads or changes it. Window procedures are never called with
// the lock held.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "winui/window.h"

namespace zefwin {

// The state a built-in class (a control, the dialog) keeps for one of its
// windows: made at WM_NCCREATE, gone after WM_NCDESTROY, and used only on
// the window's thread.
class WindowState {
 public:
  virtual ~WindowState() = default;
};

struct WindowClass {
  std::string name;
  std::string menuName;
  ATOM atom = 0;
  bool builtin = false;
  WNDCLASSEXA info{};  // lpszClassName and lpszMenuName point at the texts above
  int windows = 0;     // windows of the class that exist
};

struct Window {
  HWND handle = nullptr;
  DWORD thread = 0;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG id = 0;
  HWND parent = nullptr;  // null for a top-level window: the desktop holds it
  HWND owner = nullptr;
  std::vector<HWND> children;  // top of the order first
  std::string text;
  RECT rect{};  // in the parent's client coordinates, or the screen's
  LONG userData = 0;
  std::vector<uint8_t> extra;
  std::vector<std::pair<std::string, HANDLE>> properties;
  std::unique_ptr<WindowState> state;
  bool destroying = false;
};

// Classes and windows can be looked at from any thread: all of it is
// guarded by this one lock.
std::unique_lock<std::mutex> LockUser();

// The rest are called with the lock held.
Window* FindWindowObject(HWND window);
// The same, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* FindWindowOrFail(HWND window);
Window& DesktopObject();
HWND AddWindow(std::unique_ptr<Window> window);
void EraseWindow(HWND window);
// The list the window sits in: its parent's children, or the desktop's.
std::vector<HWND>& SiblingsOf(const Window& window);
// The window's origin in screen coordinates.
POINT ScreenOrigin(const Window& window);

// The window's built-in state of type State; null when it has another or
// none. For the window's own thread.
template <class State>
State* StateOf(HWND window) {
  std::unique_lock<std::mutex> lock = LockUser();
  Window* found = FindWindowObject(window);
  return found ? dynamic_cast<State*>(found->state.get()) : nullptr;
}
void AttachState(HWND window, std::unique_ptr<WindowState> state);
void DetachState(HWND window);

// Calls the window's procedure on the calling thread, without the lock;
// 0 with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zefwin
