// The registered and built-in window classes (window_class.h says how a
// name is found). Called with the user lock held (window_table.h).
#pragma once

#include <memory>

#include "winui/window_table.h"

namespace zefwin {

// By name or atom, for `instance`: its own class first, then any module's,
// then a built-in one; null when there is none.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance);

}  // namespace zefwin
