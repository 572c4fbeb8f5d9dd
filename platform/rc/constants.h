// The names that resource scripts use without defining them: window, dialog
// and control styles, dialog button ids, languages and version flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zefrc {

std::optional<uint32_t> LookupConstant(std::string_view name);

}  // namespace zefrc
