// The capability table accessor.
#include "include/sdkdefv.h"

namespace {

// Reads and changes numbers and texts in a flat table of key and value pairs, which section
// markers divide and an end marker closes. Every access is one linear search limited to the
// object's own section. Texts share the table with numbers: their keys carry an extra flag bit and
// their value is the pointer itself.
bool IsMarker(long key) { return key == SDK_DEF_END || key == SDK_DEF_SECTION || key == SDK_DEF_FREE; }

long TextKey(long key) { return static_cast<int32_t>(static_cast<uint32_t>(key) | SDK_DEF_TEXT); }

}  // namespace

SDKDefPair SDKDefText(int32_t key, const char* text) {
  return SDKDefPair{static_cast<int32_t>(TextKey(key)), reinterpret_cast<int32_t>(text)};
}

SDKDefPair* SDKDefValuesC::Find(long section, long key, bool claim) const {
  if (!table_ || IsMarker(key)) return nullptr;
  // Pairs before the first marker belong to section -1, which no model has.
  long current = SDK_DEF_SECTION;
  SDKDefPair* freePair = nullptr;
  for (SDKDefPair* pair = table_; pair->key != SDK_DEF_END; ++pair) {
    if (pair->key == SDK_DEF_SECTION) {
      current = pair->value;
    } else if (current == section) {
      if (pair->key == key) return pair;
      // The free pair is only remembered here, since the key may still follow it; claiming at once
      // could enter the key twice.
      if (pair->key == SDK_DEF_FREE && !freePair) freePair = pair;
    }
  }
  if (!claim || !freePair) return nullptr;
  freePair->key = static_cast<int32_t>(key);
  return freePair;
}

long SDKDefValuesC::GetLong(long key, long defaultValue) const {
  const SDKDefPair* pair = Find(section_, key, false);
  return pair ? pair->value : defaultValue;
}

const char* SDKDefValuesC::GetString(long key, const char* defaultText) const {
  const SDKDefPair* pair = Find(section_, TextKey(key), false);
  const char* text = pair ? reinterpret_cast<const char*>(pair->value) : nullptr;
  return text ? text : defaultText;
}

long SDKDefValuesC::SetLong(long key, long value, bool claim) {
  if (SDKDefPair* pair = Find(section_, key, claim)) pair->value = static_cast<int32_t>(value);
  // The value is returned even when no pair was found or claimed to hold it.
  return value;
}
