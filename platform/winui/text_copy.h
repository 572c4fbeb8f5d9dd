// Copying a text into a caller's buffer of `size` bytes, as every "A" call
// that fills a buffer does: cut to size - 1 characters and terminated;
// answers the characters copied (0 and nothing written for no buffer).
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zefwin {

inline int CopyText(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const size_t copied = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

}  // namespace zefwin
