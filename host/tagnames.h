// The names of the interface's settings by host number. No host message
// tells a setting's name, so the host knows them as it knows the numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zefhost {

// The setting's name; null for a number the interface does not name.
const char* TagName(uint16_t number);
// The number of the setting with this name, letter case aside.
std::optional<uint16_t> TagNumber(std::string_view name);

}  // namespace zefhost
