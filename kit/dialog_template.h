// Dialog templates in their binary forms, classic and extended, read and
// written again with their texts translated.
//
// Classic header (18 bytes): style u32, extended style u32, item count u16,
// x, y, cx, cy i16. Extended header (26 bytes): version u16 (1), signature
// u16 (0xFFFF), help id u32, extended style u32, style u32, item count u16,
// x, y, cx, cy i16. Then the menu and the class (each: 0x0000 none, 0xFFFF
// and an ordinal, or a UTF-16 text with its terminator) and the caption
// (a text). With DS_SETFONT in the style: the point size u16 (extended: and
// weight u16, italic u8, character set u8) and the face name (a text).
// Each item starts on a 4-byte boundary. Classic item (18 bytes): style u32,
// extended style u32, x, y, cx, cy i16, id u16. Extended item (24 bytes):
// help id u32, extended style u32, style u32, x, y, cx, cy i16, id u32. Then
// its class and title (as the menu), and a u16 count of creation-data bytes
// that follow.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lk {

// Translates one text (Windows-1252); answers the text itself when it has
// no translation.
using TextTranslator = std::function<std::string(const std::string&)>;

// The template with its caption, the titles of its standard controls and its
// font ("face/points", as "MS Sans Serif/8") translated; none when the bytes
// are not a whole template. Controls of other classes keep their titles:
// custom controls read theirs as their binding when they are created and
// translate their captions themselves.
std::optional<std::vector<uint8_t>> TranslateDialogTemplate(const uint8_t* bytes, size_t size,
                                                            const TextTranslator& translate);

}  // namespace lk
