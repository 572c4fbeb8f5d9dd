// Checks on names that become parts of Windows paths.
#include "framework/sdkpathname.h"

namespace {

constexpr std::string_view kSeparators = "\\/";

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool SDKIsPathComponent(std::string_view name) {
  // A colon is refused because "C:name" would lead to another drive.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

bool SDKIsPlainPath(std::string_view path) {
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') path.remove_prefix(2);
  const size_t first = path.find_first_not_of(kSeparators);
  // Empty text, "C:" and "C:\" end here: no component is left.
  if (first == std::string_view::npos) return false;
  path.remove_prefix(first);
  for (;;) {
    const size_t end = path.find_first_of(kSeparators);
    // For the last component `end` is npos and substr takes the rest. A doubled or trailing
    // separator yields an empty component, which fails.
    if (!SDKIsPathComponent(path.substr(0, end))) return false;
    if (end == std::string_view::npos) return true;
    path.remove_prefix(end + 1);
  }
}
