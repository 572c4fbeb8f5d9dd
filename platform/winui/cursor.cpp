#include "winui/cursor.h"

#include <iterator>
#include <mutex>
#include <utility>

#include "win32/error.h"

namespace zefwin {
namespace {

constexpr WORD kSystemCursorIds[] = {32512, 32514, 32516, 32642, 32643, 32644, 32645, 32646, 32649};

// One object per system cursor, never written: its address is the handle.
HICON__ systemCursors[std::size(kSystemCursorIds)];

// SetCursor may come from any thread: the cursor shown and the record are
// kept under one lock.
struct CursorState {
  std::mutex lock;
  HCURSOR current = nullptr;
  std::vector<HCURSOR> changes;
};

CursorState& State() {
  static CursorState* state = new CursorState;  // never destroyed: cursors may be set at exit
  return *state;
}

}  // namespace

std::vector<HCURSOR> TakeCursorChanges() {
  std::lock_guard<std::mutex> guard(State().lock);
  return std::exchange(State().changes, {});
}

}  // namespace zefwin

HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name) {
  if (!module && IS_INTRESOURCE(name)) {
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (size_t i = 0; i < std::size(zefwin::kSystemCursorIds); ++i) {
      if (zefwin::kSystemCursorIds[i] == id) return &zefwin::systemCursors[i];
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  zefwin::CursorState& state = zefwin::State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.changes.push_back(cursor);
  return std::exchange(state.current, cursor);
}

HCURSOR WINAPI GetCursor(void) {
  zefwin::CursorState& state = zefwin::State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.current;
}
