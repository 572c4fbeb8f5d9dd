/*
 * Compares, copies and translates short texts. A translation passes through the bounded copy into
 * a ring of per-thread buffers, so callers free nothing, but a text lasts only until the ring
 * comes round.
 */
#include "framework/sdktext.h"

#include <array>
#include <cstring>
#include <string>

#include "framework/sdkkit.h"

namespace {

constexpr size_t kScratchBuffers = 4;

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SDKEqualsNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  // The end of b stops the loop too, since it differs from any character a still has; the last
  // comparison then tells "ab" from "abc".
  for (; *a && FoldCase(*a) == FoldCase(*b); ++a, ++b) {
  }
  return FoldCase(*a) == FoldCase(*b);
}

char* CopyStringBounded(char* destination, const char* source, size_t size) {
  if (size == 0) return destination;
  const char* text = source ? source : "";
  const size_t length = strnlen(text, size - 1);
  memcpy(destination, text, length);
  destination[length] = '\0';
  return destination;
}

long SDKCopyText(char* out, long size, const char* text) {
  if (!out || size <= 0) return 0;
  return static_cast<long>(strlen(CopyStringBounded(out, text, static_cast<size_t>(size))));
}

char* GetScratchBuffer() {
  // One rotation per thread: the host thread and the stage threads both
  // translate texts.
  thread_local std::array<std::array<char, SDK_SCRATCH_SIZE>, kScratchBuffers> buffers{};
  thread_local size_t next = 0;
  next = (next + 1) % kScratchBuffers;
  return buffers[next].data();
}

const char* SDKTranslateText(const char* text) {
  if (!text) return nullptr;
  // The translation lives in a local string, so it has to be copied out before the return.
  const std::string translated = SDKTranslate(text);
  return CopyStringBounded(GetScratchBuffer(), translated.c_str(), SDK_SCRATCH_SIZE);
}
