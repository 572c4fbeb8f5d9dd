/*
 * Converts in two calls, one to measure and one to fill, passing explicit lengths so that null
 * characters inside a text survive.
 */
#include "com/wide_text.h"

#include <vector>

#include "win32/code_page.h"

namespace zefwin {

std::string NarrowText(BSTR text) {
  const int length = static_cast<int>(SysStringLen(text));
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

BSTR WideBstr(const std::string& text) {
  // Handled apart because MultiByteToWideChar fails for a length of zero; the result is a BSTR of
  // length 0.
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  std::vector<WCHAR> wide(static_cast<size_t>(size));
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(size));
}

}  // namespace zefwin
