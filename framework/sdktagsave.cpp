// Tag persistence: the keys and value texts under which a tag's values are
// saved for every index combination, and reading them back. Values are
// written and read raw: a saved setting comes back as it was stored.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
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

// A whole number of 32 bits with an optional sign, ending at a blank or at
// the end of the text; none for anything else.
std::optional<long> ReadWhole(const char*& p) {
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return std::nullopt;
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = std::min(n * 10 + (*p - '0'), kLimit + 1);
  if (negative) n = -n;
  if (n < -kLimit || n >= kLimit) return std::nullopt;
  return static_cast<long>(n);
}

bool EndsPiece(char c) { return c == '\0' || c == ' '; }

// The value count a length key names; none for a text that is no count or
// a count the tag cannot hold, so that nothing is allocated for it.
std::optional<long> CountOf(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  const std::optional<long> count = ReadWhole(p);
  while (*p == ' ') ++p;
  if (!count || *p != '\0' || *count < 0 || *count > SDK_MAX_VALUE_COUNT) return std::nullopt;
  return count;
}

// Moves to the next piece of a value text (pieces are separated by
// blanks); false when the text has no further piece.
bool NextPiece(const char*& p) {
  while (*p == ' ') ++p;
  return *p != '\0';
}

// The pieces of a value text as rationals ("n", or "n/d" where a fraction
// may stand), at most `count` of them; none when a piece is not a number.
std::optional<std::vector<SDKRatC>> ReadPieces(const char* text, long count, bool fractions) {
  std::vector<SDKRatC> values;
  const char* p = text;
  while (static_cast<long>(values.size()) < count && NextPiece(p)) {
    const std::optional<long> numerator = ReadWhole(p);
    if (!numerator) return std::nullopt;
    std::optional<long> denominator = 1;
    if (fractions && *p == '/') denominator = ReadWhole(++p);
    if (!denominator || !EndsPiece(*p)) return std::nullopt;
    values.push_back(fractions ? SDKRatC(*numerator, *denominator) : SDKRatC(*numerator));
  }
  // Pieces past the count are not read, but a text that names no number at
  // all is no value of the tag.
  if (values.empty() && NextPiece(p)) return std::nullopt;
  return values;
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
  bool refused = false;
  SDKTagIndexIterC(*this, SDKTagIndexIterC::kEveryCombination).ForEach([&] {
    const std::string key = GetCombinationKey();
    long count = GetType() == SDK_TYPE_ASCII ? 1 : GetCount();
    const std::string length = Read(reader, context, key + kLengthSuffix, section);
    std::optional<long> announced;
    if (!length.empty()) {
      announced = CountOf(length);
      if (!announced) {
        refused = true;
        return;
      }
      count = *announced;
    }
    const std::string value = Read(reader, context, key, section);
    if (!value.empty() && !AcceptsStoredText(value.c_str())) {
      refused = true;
      return;
    }
    if (announced) SetCount(count);
    if (!value.empty()) SetStoredText(value.c_str(), count);
  });
  if (refused) SDKThrow(SDK_ERR_NOT_SUPPORTED);
}

std::optional<std::string> SDKTagLongC::GetStoredText(long count) {
  std::string text;
  for (long k = 0; k < count; ++k) {
    if (k > 0) text += ' ';
    text += std::to_string(GetLongRaw(k));
  }
  return text;
}

bool SDKTagLongC::AcceptsStoredText(const char* text) {
  return ReadPieces(text, SDK_MAX_VALUE_COUNT, false).has_value();
}

void SDKTagLongC::SetStoredText(const char* text, long count) {
  const std::optional<std::vector<SDKRatC>> values = ReadPieces(text, count, false);
  if (!values) return;
  for (size_t k = 0; k < values->size(); ++k) SetLongRaw(static_cast<long>(k), (*values)[k].numerator);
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

bool SDKTagRatC::AcceptsStoredText(const char* text) {
  return ReadPieces(text, SDK_MAX_VALUE_COUNT, true).has_value();
}

void SDKTagRatC::SetStoredText(const char* text, long count) {
  const std::optional<std::vector<SDKRatC>> values = ReadPieces(text, count, true);
  if (!values) return;
  for (size_t k = 0; k < values->size(); ++k)
    SetRatRaw(static_cast<long>(k), (*values)[k].numerator, (*values)[k].denominator);
}

std::optional<std::string> SDKTagAsciiC::GetStoredText(long) { return std::string(GetAsciiRaw()); }

void SDKTagAsciiC::SetStoredText(const char* text, long) { SetAsciiRaw(text); }
