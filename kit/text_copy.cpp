/*
 * Cuts a text to fit a caller's buffer and terminates it.
 */
#include "text_copy.h"

#include <cstring>

namespace lk {

long CopyText(char* buffer, long size, const char* text) {
  if (!buffer || size < 1) return 0;
  const size_t length = text ? std::strlen(text) : 0;
  // Size 4 and "abcdef" give count 3, leaving buffer[3] for the terminator.
  const size_t count = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size) - 1;
  if (count) std::memcpy(buffer, text, count);
  buffer[count] = '\0';
  return static_cast<long>(count);
}

}  // namespace lk
