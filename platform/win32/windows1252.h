// Windows-1252, the code page of the system's narrow ("A") texts and of its
// resource scripts: widening to UTF-16 and narrowing back.
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

namespace zefwin {

ZEFWIN_EXPORT char16_t Windows1252ToUtf16(unsigned char byte);
// The byte that stands for a UTF-16 unit; '?' where the code page has none.
ZEFWIN_EXPORT char Utf16ToWindows1252(char16_t unit);

ZEFWIN_EXPORT std::u16string WidenWindows1252(std::string_view text);
ZEFWIN_EXPORT std::string NarrowToWindows1252(std::u16string_view text);

}  // namespace zefwin
