// Texts between BSTRs and the 8-bit texts of the system code page.
#pragma once

#include <string>

#include "com/com.h"

namespace zefwin {

// The text of a BSTR in the system code page; null is "".
std::string NarrowText(BSTR text);
// A new BSTR of an 8-bit text; null when memory runs out.
BSTR WideBstr(const std::string& text);

}  // namespace zefwin
