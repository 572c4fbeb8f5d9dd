// Tag persistence: the keys and value texts under which a tag's values are
// saved for every index combination, and reading them back. Values are
// written and read raw: a saved setting comes back as it was stored.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "framework/sdktagtext.h"
#include "include/sdktags.h"

namespace {

constexpr const char* kLengthSuffix = ".Length";
constexpr long kFirstReadSize = 64;
// No value text of a tag is longer: every value of the longest entry as
// "-2147483648/-2147483648" and a blank.
constexpr long kMaxValueTextSize = SDK_MAX_VALUE_COUNT * 24 + 1;

void Write(SDKTagWriterFunc writer, void* context, const std::string& key, const char* value,
           const char* section) {
  const long r = writer(context, key.c_str(), value, section);
  if (r < 0) SDKThrow(r);
}

// The key's value; "" when it is absent. The buffer grows while the value
// may have been cut, up to the longest value a tag has.
std::string Read(SDKTagReaderFunc reader, void* context, const std::string& key, const char* section) {
  std::vector<char> buffer(kFirstReadSize);
  for (;;) {
    const long size = static_cast<long>(buffer.size());
    buffer[0] = '\0';
    const long r = reader(context, key.c_str(), "", buffer.data(), size, section);
    if (r < 0) SDKThrow(r);
    // A reader is outside code: its text ends within the buffer whatever
    // it answered.
    buffer[buffer.size() - 1] = '\0';
    if (r < size - 1) return std::string(buffer.data());
    if (size >= kMaxValueTextSize) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    buffer.assign(static_cast<size_t>(size) * 2, '\0');
  }
}

// The value count a length key names; -4501 for one the tag cannot hold,
// before anything is allocated.
long CountOf(const std::string& text) {
  const char* p = text.c_str();
  const long count = SDKReadDecimal(p);
  if (count < 0 || count > SDK_MAX_VALUE_COUNT) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return count;
}

// Moves to the next piece of a value text (pieces are separated by
// blanks); false when the text has no further piece.
bool NextPiece(const char*& p) {
  while (*p == ' ') ++p;
  return *p != '\0';
}

void SkipPiece(const char*& p) {
  while (*p != '\0' && *p != ' ') ++p;
}

}  // namespace

std::string SDKTagBaseC::GetCombinationKey() {
  std::string key = GetName();
  char index[16];
  for (const SDKIndexDescriptor& d : indexTable_) {
    snprintf(index, sizeof index, "(%ld)", d.tag->GetLong(0));
    key += index;
  }
  return key;
}

void SDKTagBaseC::Save(SDKTagWriterFunc writer, void* context, const char* section) {
  SDKTagIndexIterC(*this, SDKTagIndexIterC::kEveryCombination).ForEach([&] {
    const std::string key = GetCombinationKey();
    const long count = GetType() == SDK_TYPE_ASCII ? 1 : GetCount();
    if (count != 1) Write(writer, context, key + kLengthSuffix, std::to_string(count).c_str(), section);
    const std::optional<std::string> value = GetStoredText(count);
    Write(writer, context, key, value ? value->c_str() : nullptr, section);
  });
}

void SDKTagBaseC::Load(SDKTagReaderFunc reader, void* context, const char* section) {
  SDKTagIndexIterC(*this, SDKTagIndexIterC::kEveryCombination).ForEach([&] {
    const std::string key = GetCombinationKey();
    long count = GetType() == SDK_TYPE_ASCII ? 1 : GetCount();
    const std::string length = Read(reader, context, key + kLengthSuffix, section);
    if (!length.empty()) {
      count = CountOf(length);
      SetCount(count);
    }
    const std::string value = Read(reader, context, key, section);
    if (!value.empty()) SetStoredText(value.c_str(), count);
  });
}

std::optional<std::string> SDKTagLongC::GetStoredText(long count) {
  std::string text;
  for (long k = 0; k < count; ++k) {
    if (k > 0) text += ' ';
    text += std::to_string(GetLongRaw(k));
  }
  return text;
}

void SDKTagLongC::SetStoredText(const char* text, long count) {
  const char* p = text;
  for (long k = 0; k < count && NextPiece(p); ++k) {
    SetLongRaw(k, SDKReadDecimal(p));
    SkipPiece(p);
  }
}

std::optional<std::string> SDKTagRatC::GetStoredText(long count) {
  std::string text;
  for (long k = 0; k < count; ++k) {
    SDKRatC r;
    GetRatRaw(r, k);
    if (k > 0) text += ' ';
    text += std::to_string(r.numerator);
    if (r.denominator != 1) text += '/' + std::to_string(r.denominator);
  }
  return text;
}

void SDKTagRatC::SetStoredText(const char* text, long count) {
  const char* p = text;
  for (long k = 0; k < count && NextPiece(p); ++k) {
    const SDKRatC r = SDKReadRational(p);
    SetRatRaw(k, r.numerator, r.denominator);
    SkipPiece(p);
  }
}

std::optional<std::string> SDKTagAsciiC::GetStoredText(long) { return std::string(GetAsciiRaw()); }

void SDKTagAsciiC::SetStoredText(const char* text, long) { SetAsciiRaw(text); }
