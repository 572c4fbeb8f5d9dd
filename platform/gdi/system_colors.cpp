/*
 * Serves a fixed table of colours and one solid brush for each, under the same index. The brushes
 * are made on first use and kept, so asking again for an index gives the same handle. BrushOf
 * turns a handle value that is really a small number into one of these brushes, while other values
 * go to the object lookup.
 */
#include "gdi/system_colors.h"

#include <array>

#include "win32/error.h"

namespace zefwin {
namespace {

constexpr int kColorCount = COLOR_HOTLIGHT + 1;

// A grey desktop scheme of the system's own.
constexpr std::array<COLORREF, kColorCount> kColors = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 96, 128),     // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // unused
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
};

std::array<HBRUSH, kColorCount> MakeBrushes() {
  std::array<HBRUSH, kColorCount> brushes{};
  for (int i = 0; i < kColorCount; ++i) {
    auto brush = std::make_shared<Brush>(LOGBRUSH{BS_SOLID, kColors[i], 0});
    // Set before AddObject, as the pointer is moved away there.
    brush->stock = true;
    brushes[i] = static_cast<HBRUSH>(AddObject(std::move(brush)));
  }
  return brushes;
}

const std::array<HBRUSH, kColorCount>& Brushes() {
  static const auto brushes = MakeBrushes();  // made once, thread-safe
  return brushes;
}

}  // namespace

std::shared_ptr<Brush> BrushOf(HBRUSH handle) {
  const auto value = reinterpret_cast<ULONG_PTR>(handle);
  // Index plus one keeps 0 free for the null handle: COLOR_WINDOW is 5, so the value 6 gives
  // Brushes()[5], the white brush. Values above kColorCount are looked up as ordinary handles.
  if (value >= 1 && value <= kColorCount) return Find<Brush>(Brushes()[value - 1], OBJ_BRUSH);
  return Find<Brush>(handle, OBJ_BRUSH);
}

}  // namespace zefwin

DWORD WINAPI GetSysColor(int index) {
  // 0 is also the value of black, as for COLOR_WINDOWTEXT, so it does not tell a caller that the
  // index was out of range.
  return index >= 0 && index < zefwin::kColorCount ? zefwin::kColors[index] : 0;
}

HBRUSH WINAPI GetSysColorBrush(int index) {
  return index >= 0 && index < zefwin::kColorCount ? zefwin::Brushes()[index] : nullptr;
}
