/*
 * Keeps a table of held keys and works out characters from it. SetKeyDown and ReleaseAllKeys write
 * the table; GetAsyncKeyState and CharacterOfKey read it through IsHeld, which answers false for a
 * value past the table's end. CharacterOfKey takes Shift and Control from the table at the time of
 * the call, so they must be set before the key is translated.
 */
#include "winui/keyboard.h"

#include <array>
#include <atomic>

namespace zefwin {
namespace {

constexpr size_t kKeys = 256;
constexpr SHORT kHeldDown = static_cast<SHORT>(0x8000);
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Any thread may set or read a key: each key is an atomic flag.
std::array<std::atomic<bool>, kKeys>& Keys() {
  static std::array<std::atomic<bool>, kKeys> keys{};
  return keys;
}

bool IsHeld(WPARAM key) { return key < kKeys && Keys()[key].load(); }

}  // namespace

void SetKeyDown(int key, bool down) {
  if (key >= 0 && static_cast<size_t>(key) < kKeys) Keys()[static_cast<size_t>(key)].store(down);
}

void ReleaseAllKeys() {
  for (std::atomic<bool>& key : Keys()) key.store(false);
}

std::optional<char> CharacterOfKey(WPARAM key) {
  const bool shift = IsHeld(VK_SHIFT);
  const bool control = IsHeld(VK_CONTROL);
  if (key >= 'A' && key <= 'Z') {
    // Control wins over Shift: 'C' gives 3 with or without Shift.
    if (control) return static_cast<char>(key - 'A' + 1);
    return static_cast<char>(shift ? key : key - 'A' + 'a');
  }
  if (control) return std::nullopt;
  // The digit is the index into the table: '2' with Shift gives '@'.
  if (key >= '0' && key <= '9') return shift ? kShiftedDigits[key - '0'] : static_cast<char>(key);
  switch (key) {
    case VK_SPACE:
      return ' ';
    case VK_TAB:
      return '\t';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return '\b';
    case VK_ESCAPE:
      return '\x1B';
    default:
      return std::nullopt;
  }
}

}  // namespace zefwin

SHORT WINAPI GetAsyncKeyState(int key) {
  return key >= 0 && zefwin::IsHeld(static_cast<WPARAM>(key)) ? zefwin::kHeldDown : SHORT{0};
}
