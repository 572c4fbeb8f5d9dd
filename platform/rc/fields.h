// The fields that resource statements share: numbers and styles, 16-bit
// coordinates and words, resource names, languages and memory flags.
#pragma once

#include <cstdint>
#include <string_view>

#include "rc/cursor.h"
#include "win32/resource_table.h"

namespace zefrc {

uint32_t ReadNumber(TokenCursor& cursor);
// A style expression applied to `base` (see Expression::Style).
uint32_t ReadStyle(TokenCursor& cursor, uint32_t base);
// A signed 16-bit value such as a dialog coordinate.
int16_t ReadShort(TokenCursor& cursor, std::string_view what);
uint16_t ReadWord(TokenCursor& cursor, std::string_view what);

// A resource name: a quoted text, an identifier that names no number, or a
// numeric id from 1 to 65535.
zefwin::ResourceName ReadResourceName(TokenCursor& cursor);
// "primary, sub" after LANGUAGE.
uint16_t ReadLanguage(TokenCursor& cursor);
// Skips a memory flag (DISCARDABLE, MOVEABLE and their kin), which mean
// nothing to a module loaded today; true when there was one.
bool TakeMemoryFlag(TokenCursor& cursor);

}  // namespace zefrc
