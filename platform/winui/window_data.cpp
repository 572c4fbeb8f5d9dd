// Window data (GetWindowLongA, SetWindowLongA), properties and texts.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "winui/user_errors.h"
#include "winui/window.h"
#include "winui/window_message.h"
#include "winui/window_table.h"

namespace zefwin {
namespace {

// The value at an index, for reading and writing; null with the last error
// set for an index the window does not have.
LONG* Slot(Window& window, int index) {
  // The named indices are negative, so they never clash with the extra bytes, which count up from
  // 0. The pointer leads into the window itself, so callers must finish with it before they let go
  // of the user lock.
  switch (index) {
    case GWL_STYLE:
      return reinterpret_cast<LONG*>(&window.style);
    case GWL_EXSTYLE:
      return reinterpret_cast<LONG*>(&window.exStyle);
    case GWL_USERDATA:
      return &window.userData;
    case GWL_ID:
      return &window.id;
    default:
      break;
  }
  // The sign is tested before the cast. An index of -1 would otherwise turn into the largest
  // size_t, and adding 4 would wrap to 3, which passes for a window with three or more extra
  // bytes. With 8 extra bytes, index 4 fits (4 + 4 <= 8) and index 5 does not.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= window.extra.size()) {
    // The index need not be a multiple of 4, so this pointer may be unaligned; both callers go
    // through memcpy instead of dereferencing it.
    return reinterpret_cast<LONG*>(window.extra.data() + index);
  }
  SetLastError(ERROR_INVALID_INDEX);
  return nullptr;
}

// A property's key: its name, or "#" and the atom.
std::string PropertyKey(LPCSTR name) {
  // Atom 100 becomes "#100", so the atom and the text "#100" name the same property. A null name
  // would count as atom 0, which is why callers turn null away first.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  return name;
}

// Names match without regard to case: "Icon" finds "ICON". The iterator holds until the list
// changes, so the lock must stay held while it is used.
std::vector<std::pair<std::string, HANDLE>>::iterator FindProperty(Window& window, const std::string& key) {
  return std::find_if(window.properties.begin(), window.properties.end(),
                      [&](const auto& property) { return strcasecmp(property.first.c_str(), key.c_str()) == 0; });
}

// A property's data, taken off the window with `remove`; null without one.
HANDLE TakeProperty(HWND window, LPCSTR name, bool remove) {
  if (!name) return nullptr;
  const std::string key = PropertyKey(name);
  std::unique_lock<std::mutex> lock = LockUser();
  Window* found = FindWindowObject(window);
  // Unlike SetPropA, a missing window leaves the last error as it was.
  if (!found) return nullptr;
  const auto existing = FindProperty(*found, key);
  if (existing == found->properties.end()) return nullptr;
  // Copied out first, since erasing invalidates the iterator. The handle itself is not freed; it
  // stays the caller's to release.
  const HANDLE data = existing->second;
  if (remove) found->properties.erase(existing);
  return data;
}

}  // namespace
}  // namespace zefwin

LONG WINAPI GetWindowLongA(HWND window, int index) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  zefwin::Window* found = zefwin::FindWindowOrFail(window);
  if (!found) return 0;
  switch (index) {
    case GWL_WNDPROC:
      // A pointer is returned as a LONG, which compiles only where pointers are no wider than a
      // LONG.
      return reinterpret_cast<LONG>(found->procedure);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG>(found->instance);
    case GWL_HWNDPARENT:
      // One index serves two fields: WS_CHILD in the current style decides whether the parent or
      // the owner is answered.
      return reinterpret_cast<LONG>((found->style & WS_CHILD) ? found->parent : found->owner);
    default: {
      LONG value = 0;
      // For an unknown index Slot has set the last error and the answer stays 0, which a stored 0
      // also gives.
      if (const LONG* slot = zefwin::Slot(*found, index)) std::memcpy(&value, slot, sizeof(value));
      return value;
    }
  }
}

LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  zefwin::Window* found = zefwin::FindWindowOrFail(window);
  if (!found) return 0;
  LONG before = 0;
  switch (index) {
    case GWL_WNDPROC:
      // A window must keep a procedure: CallWindowProcedure treats a null one like a window that
      // is gone.
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      // The old procedure is handed back so that a subclass can pass messages on to it through
      // CallWindowProcA.
      before = reinterpret_cast<LONG>(found->procedure);
      found->procedure = reinterpret_cast<WNDPROC>(value);
      return before;
    case GWL_HINSTANCE:
      before = reinterpret_cast<LONG>(found->instance);
      found->instance = reinterpret_cast<HINSTANCE>(value);
      return before;
    // The parent or owner can be read by this index but not changed by it.
    case GWL_HWNDPARENT:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    default: {
      LONG* slot = zefwin::Slot(*found, index);
      if (!slot) return 0;
      // The old value has to be read before the next line overwrites the same bytes.
      std::memcpy(&before, slot, sizeof(before));
      std::memcpy(slot, &value, sizeof(value));
      SetLastError(ERROR_SUCCESS);  // a previous value of 0 is no failure
      return before;
    }
  }
}

BOOL WINAPI SetPropA(HWND window, LPCSTR name, HANDLE data) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    // Built before the lock is taken, so this allocation does not hold up other threads.
    const std::string key = zefwin::PropertyKey(name);
    std::unique_lock<std::mutex> lock = zefwin::LockUser();
    zefwin::Window* found = zefwin::FindWindowOrFail(window);
    if (!found) return FALSE;
    const auto existing = zefwin::FindProperty(*found, key);
    if (existing != found->properties.end()) {
      // Setting a name again replaces the data in place. The old handle is neither returned nor
      // freed, so a caller that owns it must fetch it beforehand.
      existing->second = data;
    } else {
      found->properties.emplace_back(key, data);
    }
    return TRUE;
  } catch (const std::bad_alloc&) {
    // Reached when the key or the list cannot grow. Unwinding has released the lock by now and the
    // properties are as before.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

HANDLE WINAPI GetPropA(HWND window, LPCSTR name) { return zefwin::TakeProperty(window, name, false); }

HANDLE WINAPI RemovePropA(HWND window, LPCSTR name) { return zefwin::TakeProperty(window, name, true); }

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text goes through the window's procedure, which may keep it elsewhere or refuse it;
  // storing it in the window is what DefWindowProcA does.
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != FALSE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  // Leaves an empty string behind if the window is missing or its procedure writes nothing.
  text[0] = '\0';
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const LRESULT copied = SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text));
  text[size - 1] = '\0';  // whatever the procedure did, the text ends inside the buffer
  // The procedure's answer is not taken at its word: with a size of 10, an answer of 50 becomes 9
  // and -1 becomes 0. A size of at least 1, checked above, keeps the upper bound from falling
  // below 0.
  return static_cast<int>(std::clamp<LRESULT>(copied, 0, size - 1));
}

int WINAPI GetWindowTextLengthA(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}
