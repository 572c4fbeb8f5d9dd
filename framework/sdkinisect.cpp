// Section writer and reader over the profile calls.
#include "framework/sdkinisect.h"

#include <algorithm>
#include <cstring>

#include "framework/sdktext.h"
#include "include/sdk.h"
#include "win32/profile.h"

namespace {

// Spare room kept past every entry the writer adds.
constexpr size_t kEntrySlack = 20;
// No section of a settings file comes near this; a buffer that would grow
// past it is refused rather than doubled into an overflow.
constexpr size_t kMaxSectionBuffer = size_t{1} << 30;
// What a section read answers when the section did not fit the buffer.
constexpr DWORD kListCut = 2;

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

size_t Doubled(size_t size) {
  if (size >= kMaxSectionBuffer) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  return size * 2;
}

}  // namespace

SDKIniSectionWriterC::SDKIniSectionWriterC() : buffer_(kInitialCapacity, '\0') {}

long SDKIniSectionWriterC::Add(const char* key, const char* value) {
  key = TextOrEmpty(key);
  value = TextOrEmpty(value);
  // Both lengths are taken once the null texts have become empty ones. "Dither" with "None" gives
  // 6 and 4: the entry takes 12 bytes, and more than 30 must be free before it is placed.
  const size_t keyLength = strlen(key);
  const size_t valueLength = strlen(value);
  size_t capacity = buffer_.size();
  while (capacity - used_ <= keyLength + valueLength + kEntrySlack) capacity = Doubled(capacity);
  // The new size is worked out first, so a refused doubling leaves the earlier entries as they
  // were. At least 19 zero bytes stay free past the new entry, and they end the list.
  buffer_.resize(capacity, '\0');
  char* at = buffer_.data() + used_;
  memcpy(at, key, keyLength);
  at[keyLength] = '=';
  memcpy(at + keyLength + 1, value, valueLength + 1);
  used_ += static_cast<uint32_t>(keyLength + 1 + valueLength + 1);
  return 0;
}

long SDKIniSectionWriterC::Write(const char* section, const char* file) {
  WritePrivateProfileSectionA(section, buffer_.data(), file);
  Clear();
  return 0;
}

void SDKIniSectionWriterC::Clear() {
  // The whole buffer is zeroed, not just the first byte, because Add counts on zeros after the
  // last entry. A grown buffer keeps its size.
  std::fill(buffer_.begin(), buffer_.end(), '\0');
  used_ = 0;
}

long SDKIniSectionReaderC::Load(const char* section, const char* file) {
  // The old entries point into the buffer, so they must go before it is refilled.
  Clear();
  size_t size = SDKIniSectionWriterC::kInitialCapacity;
  DWORD read;
  for (;;) {
    buffer_.assign(size, '\0');
    read = GetPrivateProfileSectionA(section, buffer_.data(), static_cast<DWORD>(size), file);
    // A cut read answers size - 2, so 8190 for the first buffer. A section of exactly that length
    // is read once more, which costs only time.
    if (read != size - kListCut) break;
    size = Doubled(size);
  }
  const char* end = buffer_.data() + read;
  for (char* line = buffer_.data(); line < end && *line;) {
    // Found before the "=" becomes a zero byte; afterwards strlen would stop at the key's end.
    char* next = line + strlen(line) + 1;
    if (char* equals = strchr(line, '=')) {
      *equals = '\0';
      // Only the first "=" splits, so "A=b=c" gives key "A" and value "b=c".
      entries_.push_back(Entry{line, equals + 1});
    }
    line = next;
  }
  // FindEntry takes the first match, so of a key that stands twice it finds the later line.
  std::reverse(entries_.begin(), entries_.end());
  return 0;
}

const SDKIniSectionReaderC::Entry* SDKIniSectionReaderC::FindEntry(const char* key) const {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return SDKEqualsNoCase(e.key, key); });
  return found == entries_.end() ? nullptr : &*found;
}

long SDKIniSectionReaderC::GetString(const char* key, const char* defaultText, char* out, long size) const {
  // A key with nothing after its "=" counts as present and gives an empty text, not the default.
  const Entry* entry = FindEntry(key);
  return SDKCopyText(out, size, entry ? entry->value : defaultText);
}

long SDKIniSectionReaderC::Find(const char* key, const char** value) const {
  const Entry* entry = FindEntry(key);
  if (value) *value = entry ? entry->value : nullptr;
  return entry ? 0 : -1;
}

long SDKIniSectionReaderC::Next(const char** key, const char** value) {
  if (cursor_ >= entries_.size()) return -1;
  const Entry& entry = entries_[cursor_++];
  if (key) *key = entry.key;
  if (value) *value = entry.value;
  return 0;
}

// Texts handed out by Find and Next point into the buffer and must not be used after this.
void SDKIniSectionReaderC::Clear() {
  entries_.clear();
  buffer_.clear();
  cursor_ = 0;
}
