// The kit's text buffers: the bounded copy into a caller's buffer, the
// rotating scratch buffers and the translation of a shown text into one.
#include <array>
#include <cstring>
#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"

namespace {

constexpr size_t kScratchBuffers = 4;

}  // namespace

char* CopyStringBounded(char* destination, const char* source, size_t size) {
  if (size == 0) return destination;
  const char* text = source ? source : "";
  const size_t length = strnlen(text, size - 1);
  memcpy(destination, text, length);
  destination[length] = '\0';
  return destination;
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
  const std::string translated = SDKTranslate(text);
  return CopyStringBounded(GetScratchBuffer(), translated.c_str(), SDK_SCRATCH_SIZE);
}
