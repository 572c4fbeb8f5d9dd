// Windows-1252, the code page of every narrow text of the system, against
// UTF-8 (the localisation files) and UTF-16 (the texts of dialog templates).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lk {

// The Windows-1252 form of a UTF-8 text; none when the text is not valid
// UTF-8 or holds a character that the code page lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

std::u16string Cp1252ToUtf16(std::string_view text);
// Characters that the code page lacks become '?'.
std::string Utf16ToCp1252(std::u16string_view text);

}  // namespace lk
