#include "framework/sdktext.h"

#include <cstring>

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SDKEqualsNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && FoldCase(*a) == FoldCase(*b); ++a, ++b) {
  }
  return FoldCase(*a) == FoldCase(*b);
}

long SDKCopyText(char* out, long size, const char* text) {
  if (!out || size <= 0) return 0;
  const size_t length = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
  if (length > 0) memcpy(out, text, length);
  out[length] = '\0';
  return static_cast<long>(length);
}
