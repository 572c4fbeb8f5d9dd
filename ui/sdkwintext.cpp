#include "ui/sdkwintext.h"

#include <cstring>

#include "framework/sdktext.h"

namespace {

void TranslateText(HWND window) {
  char text[SDK_SCRATCH_SIZE] = "";
  GetWindowTextA(window, text, sizeof text);
  const char* shown = SDKTranslateText(text);
  // A text set again would reach the window as a change it did not have.
  if (shown && std::strcmp(shown, text) != 0) SetWindowTextA(window, shown);
}

// Children of children belong to their own window, which translates them.
BOOL CALLBACK TranslateDirectChild(HWND child, LPARAM parent) {
  if (GetParent(child) == reinterpret_cast<HWND>(parent)) TranslateText(child);
  return TRUE;
}

}  // namespace

void SDKTranslateWindowTexts(HWND window) {
  if (!IsWindow(window)) return;
  TranslateText(window);
  EnumChildWindows(window, TranslateDirectChild, reinterpret_cast<LPARAM>(window));
}
