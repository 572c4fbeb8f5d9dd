/*
 * Keeps one process-wide table of window classes, those that modules register and the built-in
 * controls, and finds them by name or atom. Registering copies the caller's record and texts into
 * a shared WindowClass; creating a window and asking for class information both go through
 * FindClass. The helpers that read the table take no lock themselves, so their callers must hold
 * the user lock.
 */
#include "winui/window_class.h"

#include <strings.h>

#include <algorithm>
#include <new>

#include "winui/builtin_classes.h"
#include "winui/class_table.h"
#include "winui/commctrl.h"
#include "winui/dialog.h"
#include "winui/text_copy.h"
#include "winui/trackbar.h"
#include "winui/user_errors.h"

namespace zefwin {
namespace {

// The ten built-in classes take 0xC000 to 0xC009, so the first registered class gets 0xC00A.
constexpr ATOM kFirstAtom = 0xC000;

// windowExtra becomes the class's cbWndExtra; of the classes listed, only the dialog class asks
// for such bytes.
struct BuiltinClass {
  const char* name;
  WNDPROC procedure;
  int windowExtra;
};

// DefDlgProcA is the dialog class's procedure.
const BuiltinClass kBuiltinClasses[] = {
    {"BUTTON", ButtonProcedure, 0},     {"STATIC", StaticProcedure, 0},          {"EDIT", EditProcedure, 0},
    {"#32770", DefDlgProcA, DLGWINDOWEXTRA}, {WC_LISTVIEWA, ListViewProcedure, 0},
    {WC_TABCONTROLA, TabControlProcedure, 0},

    {"LISTBOX", ListBoxProcedure, 0},
    {"COMBOBOX", ComboBoxProcedure, 0},
    {"SCROLLBAR", ScrollBarProcedure, 0},
    {TRACKBAR_CLASSA, TrackbarProcedure, 0},
};

// Classes are shared pointers because each window holds its own class too. Both lists draw their
// atoms from the one counter.
struct ClassTable {
  std::vector<std::shared_ptr<WindowClass>> registered;
  std::vector<std::shared_ptr<WindowClass>> builtin;
  ATOM nextAtom = kFirstAtom;
};

// Copies the texts, so the caller's strings need not outlive the call. The record is copied first
// and its pointers are then set to the copies; the other way round, the copy would overwrite them.
// A menu given as an integer resource is no text and stays as it is.
std::shared_ptr<WindowClass> MakeClass(const WNDCLASSEXA& info, ATOM atom, bool builtin) {
  auto made = std::make_shared<WindowClass>();
  made->name = info.lpszClassName;
  if (info.lpszMenuName && !IS_INTRESOURCE(info.lpszMenuName)) made->menuName = info.lpszMenuName;
  made->atom = atom;
  made->builtin = builtin;
  made->info = info;
  made->info.cbSize = sizeof(WNDCLASSEXA);
  made->info.lpszClassName = made->name.c_str();
  if (!made->menuName.empty()) made->info.lpszMenuName = made->menuName.c_str();
  return made;
}

// Made on first use, with the user lock held.
ClassTable& Classes() {
  // The static runs the lambda once, on the first call, so the built-in classes get their atoms
  // before any registered one.
  static ClassTable* table = [] {
    auto* made = new ClassTable;  // never destroyed: classes may be asked for at exit
    for (const BuiltinClass& builtin : kBuiltinClasses) {
      WNDCLASSEXA info{};
      info.lpfnWndProc = builtin.procedure;
      info.cbWndExtra = builtin.windowExtra;
      info.style = CS_GLOBALCLASS;
      info.lpszClassName = builtin.name;
      made->builtin.push_back(MakeClass(info, made->nextAtom++, true));
    }
    return made;
  }();
  return *table;
}

// `name` may be an atom in place of a pointer, as MAKEINTATOM makes it; it must be told apart
// before it is read as text.
bool NameMatches(const WindowClass& candidate, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return candidate.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  return strcasecmp(candidate.name.c_str(), name) == 0;
}

// Searches registered classes only, so a module may register its own "BUTTON", which FindClass
// then prefers for that module. The iterator holds only while the lock is kept and the list is
// unchanged.
std::vector<std::shared_ptr<WindowClass>>::iterator OwnClass(LPCSTR name, HINSTANCE instance) {
  auto& registered = Classes().registered;
  return std::find_if(registered.begin(), registered.end(), [&](const std::shared_ptr<WindowClass>& candidate) {
    return candidate->info.hInstance == instance && NameMatches(*candidate, name);
  });
}

ATOM Register(const WNDCLASSEXA& info) {
  // A new class needs a real, non-empty text as its name; an atom will not do.
  if (!info.lpfnWndProc || !info.lpszClassName || IS_INTRESOURCE(info.lpszClassName) || !*info.lpszClassName ||
      info.cbClsExtra < 0 || info.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    std::unique_lock<std::mutex> lock = LockUser();
    ClassTable& table = Classes();
    if (OwnClass(info.lpszClassName, info.hInstance) != table.registered.end()) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
    table.registered.push_back(MakeClass(info, table.nextAtom, false));
    // The counter moves on only after the class is in the list, so running out of memory uses up
    // no atom.
    return table.nextAtom++;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

}  // namespace

// Within another module's classes the earliest registered match wins. Sets no last error:
// CreateWindowExA and GetClassInfoExA each report a null answer, also for a null name, with their
// own code.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  ClassTable& table = Classes();
  const auto own = OwnClass(name, instance);
  if (own != table.registered.end()) return *own;
  for (const auto* list : {&table.registered, &table.builtin}) {
    for (const std::shared_ptr<WindowClass>& candidate : *list) {
      if (NameMatches(*candidate, name)) return candidate;
    }
  }
  return nullptr;
}

}  // namespace zefwin

// Widens the record to the extended form with a null small icon, so both calls share the same
// checks.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
  if (!wndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WNDCLASSEXA info{sizeof(WNDCLASSEXA),       wndClass->style,         wndClass->lpfnWndProc,
                         wndClass->cbClsExtra,      wndClass->cbWndExtra,    wndClass->hInstance,
                         wndClass->hIcon,           wndClass->hCursor,       wndClass->hbrBackground,
                         wndClass->lpszMenuName,    wndClass->lpszClassName, nullptr};
  return zefwin::Register(info);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wndClass) {
  if (!wndClass || wndClass->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return zefwin::Register(*wndClass);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (!className) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  auto& registered = zefwin::Classes().registered;
  const auto own = zefwin::OwnClass(className, instance);
  if (own == registered.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows of any module count here, since FindClass also hands a class to modules that did not
  // register it.
  if ((*own)->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  registered.erase(own);
  return TRUE;
}

// The caller's cbSize is not checked; it is overwritten along with the rest of the record.
BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA wndClass) {
  if (!wndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  const std::shared_ptr<zefwin::WindowClass> found = zefwin::FindClass(className, instance);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wndClass = found->info;
  // Atoms start at 0xC000, so the atom also serves as a nonzero success value.
  return found->atom;
}

// Asks for the extended record and drops cbSize and the small icon; `wndClass` stays untouched
// when no class is found.
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass) {
  WNDCLASSEXA info{};
  info.cbSize = sizeof(info);
  if (!wndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BOOL found = GetClassInfoExA(instance, className, &info);
  if (found) {
    *wndClass = WNDCLASSA{info.style,   info.lpfnWndProc,   info.cbClsExtra,   info.cbWndExtra,
                          info.hInstance, info.hIcon,       info.hCursor,      info.hbrBackground,
                          info.lpszMenuName, info.lpszClassName};
  }
  return found;
}

int WINAPI GetClassNameA(HWND window, LPSTR name, int size) {
  std::unique_lock<std::mutex> lock = zefwin::LockUser();
  const zefwin::Window* found = zefwin::FindWindowOrFail(window);
  if (!found) return 0;
  // The name is copied out while the lock is still held, so the window and its class cannot go
  // away meanwhile.
  return zefwin::CopyText(found->windowClass->name, name, size);
}
