// UTF-8, the encoding of the localisation files, read into Windows-1252, the
// code page of every narrow text of the system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lk {

// The Windows-1252 form of a UTF-8 text; none when the text is not valid
// UTF-8 or holds a character that the code page lacks.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

}  // namespace lk
