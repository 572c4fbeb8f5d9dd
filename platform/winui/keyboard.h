// The keyboard. There is none: which keys are held down is what a test or
// the host program says (zefwin::SetKeyDown); no key is down by default.
// The key state is the process's, the same on every thread.
#pragma once

#include <optional>

#include "win32/types.h"

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70
// The letter and digit keys are their upper-case characters, 'A' and '0'.

// The top bit (the value is negative) while the key is held down; 0 while
// it is up and for a value that names no key (outside 0 to 255).
ZEFWIN_API SHORT WINAPI GetAsyncKeyState(int key);

namespace zefwin {

// Holds a key down or lets it go; values outside 0 to 255 are ignored.
ZEFWIN_EXPORT void SetKeyDown(int key, bool down);
ZEFWIN_EXPORT void ReleaseAllKeys();

// The character a key gives with the keys held now, on a US layout: the
// letters (upper case with Shift, control characters 1 to 26 with Control),
// the digits and their Shift characters, space, tab, return, backspace and
// escape. None for any other key, and for those but the letters while
// Control is held.
std::optional<char> CharacterOfKey(WPARAM key);

}  // namespace zefwin
